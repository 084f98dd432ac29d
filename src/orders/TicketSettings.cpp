// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/TicketSettings.h"

#include "common/IniFile.h"
#include "orders/TicketLayout.h"

#include <QDir>
#include <QUrl>

namespace {
const QString kTcpScheme = QStringLiteral("tcp://");
} // namespace

PrinterTarget PrinterTarget::parse(const QString& text)
{
    const QString value = text.trimmed();
    PrinterTarget target;
    if (value.isEmpty() || value.compare(QStringLiteral("default"), Qt::CaseInsensitive) == 0)
        return target;
    if (value.startsWith(kTcpScheme, Qt::CaseInsensitive)) {
        // url.port() returns DefaultRawPort when the text has no port. The path may only be empty
        // or "/", so nothing but host and port is accepted.
        const QUrl url(value, QUrl::StrictMode);
        const int port = url.port(DefaultRawPort);
        const bool bare = url.path().isEmpty() || url.path() == QLatin1String("/");
        if (!url.isValid() || url.host().isEmpty() || port < 1 || port > 65535 || !bare
            || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
            target.kind = Kind::Invalid;
            target.name = value;
            return target;
        }
        target.kind = Kind::RawTcp;
        target.name = url.host();
        target.port = quint16(port);
        return target;
    }
    if (value.startsWith(QLatin1Char('/'))) {
        target.kind = Kind::RawDevice;
        target.name = QDir::cleanPath(value);
        return target;
    }
    if (value.contains(QLatin1String("://")) || value.startsWith(QLatin1Char('.'))) {
        target.kind = Kind::Invalid;
        target.name = value;
        return target;
    }
    target.kind = Kind::SystemNamed;
    target.name = value;
    return target;
}

QString PrinterTarget::check(const QString& text)
{
    if (parse(text).kind == Kind::Invalid)
        return QStringLiteral("打印机设置无效：请填写 default、打印机名称、tcp://地址:端口 或设备路径（如 /dev/usb/lp0）");
    return {};
}

// Copies only the PrintSettings part read from conf. The struct adds no data of its own.
TicketSettings TicketSettings::load(const IniFile& conf)
{
    TicketSettings s;
    static_cast<PrintSettings&>(s) = PrintSettings::load(conf);
    return s;
}

// Examples: 0 or −3 give 1, 3 gives 3, and 5 or 7 give MaxCopies, 5.
int TicketSettings::clampCopies(int copies)
{
    if (copies <= 1)
        return 1;
    if (copies > 4)
        return MaxCopies;
    return copies;
}

const TicketLayout& TicketSettings::layout() const
{
    return TicketLayout::forWidthSetting(type);
}
