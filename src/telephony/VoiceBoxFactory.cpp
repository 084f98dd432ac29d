// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/VoiceBoxFactory.h"

#include "common/IniFile.h"
#include "telephony/ModemVoiceBox.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/SipVoiceBox.h"

#include <QDir>

std::unique_ptr<VoiceBox> createVoiceBox(const QString& kind, int simLines, Clock& clock,
                                         const QString& dataFolder, QString* error)
{
    auto setError = [error](const QString& message) {
        if (error)
            *error = message;
    };
    setError({});
    const QString k = kind.trimmed().toLower();
    if (k.isEmpty() || k == QLatin1String("none"))
        return nullptr;
    if (k != QLatin1String("sim")) {
        setError(IniFile::unknownValue(QStringLiteral("other"), QStringLiteral("voicebox"), kind.trimmed(),
                                       {QStringLiteral("none"), QStringLiteral("sim"), QStringLiteral("sip"),
                                        QStringLiteral("modem")}) +
                 QStringLiteral("，未打开语音盒。"));
        return nullptr;
    }
    if (simLines < 1 || simLines > SimVoiceBox::MaxLines) {
        setError(QStringLiteral("模拟语音盒的线路数必须在 1 到 %1 之间，而不是 %2。")
                     .arg(SimVoiceBox::MaxLines)
                     .arg(simLines));
        return nullptr;
    }
    auto box = std::make_unique<SimVoiceBox>(clock, simLines);
    if (!dataFolder.isEmpty()) {
        QString reason;
        if (!box->startControlServer(dataFolder, &reason)) {
            setError(reason);
            return nullptr;
        }
    }
    return box;
}

std::unique_ptr<SipVoiceBox> createSipVoiceBox(const IniFile& conf, const QString& dataFolder, QString* error)
{
    QString reason = QStringLiteral("没有数据文件夹。");
    auto settings = dataFolder.isEmpty() ? std::nullopt : SipSettings::read(conf, &reason);
    if (settings) {
        auto box = std::make_unique<SipVoiceBox>(std::move(*settings),
                                                 QDir(dataFolder).filePath(QStringLiteral("sip")));
        if (box->start(&reason))
            return box;
    }
    if (error)
        *error = QStringLiteral("SIP 线路未打开：") + reason;
    return nullptr;
}

std::unique_ptr<ModemVoiceBox> createModemVoiceBox(const IniFile& conf, Clock& clock, QString* error)
{
    QString reason;
    auto settings = ModemSettings::read(conf, &reason);
    if (!settings) {
        if (error)
            *error = QStringLiteral("调制解调器线路未打开：") + reason;
        return nullptr;
    }
    return std::make_unique<ModemVoiceBox>(std::move(*settings), clock);
}
