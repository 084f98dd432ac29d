// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/VoiceBoxFactory.h"

#include "common/IniFile.h"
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
    // Cleared first, so "none" or an empty kind returns null with an empty error.
    setError({});
    // Spaces and case are ignored: " SIM " is taken as "sim".
    const QString k = kind.trimmed().toLower();
    if (k.isEmpty() || k == QLatin1String("none"))
        return nullptr;
    // "sip" is named in the message but refused here; SIP lines are built by createSipVoiceBox.
    if (k != QLatin1String("sim")) {
        setError(
            QStringLiteral(
                "配置文件中 [other] 的 voicebox 的值“%1”无法识别（可用 none、sim 或 sip），未打开语音盒。")
                .arg(IniFile::shownValue(kind.trimmed())));
        return nullptr;
    }
    // A count such as 0, or one above SimVoiceBox::MaxLines, is refused before any box is made.
    if (simLines < 1 || simLines > SimVoiceBox::MaxLines) {
        setError(QStringLiteral("模拟语音盒的线路数必须在 1 到 %1 之间，而不是 %2。")
                     .arg(SimVoiceBox::MaxLines)
                     .arg(simLines));
        return nullptr;
    }
    auto box = std::make_unique<SimVoiceBox>(clock, simLines);
    // With an empty data folder no control server is started, and the box is still returned.
    if (!dataFolder.isEmpty()) {
        QString reason;
        // On failure the unique_ptr destroys the box and the server's reason is passed on.
        if (!box->startControlServer(dataFolder, &reason)) {
            setError(reason);
            return nullptr;
        }
    }
    return box;
}

std::unique_ptr<SipVoiceBox> createSipVoiceBox(const IniFile& conf, const QString& dataFolder, QString* error)
{
    // Preset because read is not called at all when the data folder is empty, so this is then the
    // reason reported.
    QString reason = QStringLiteral("没有数据文件夹。");
    auto settings = dataFolder.isEmpty() ? std::nullopt : SipSettings::read(conf, &reason);
    if (settings) {
        auto box = std::make_unique<SipVoiceBox>(std::move(*settings),
                                                 QDir(dataFolder).filePath(QStringLiteral("sip")));
        // A box that fails to start is destroyed on leaving the block, and the reason gets the
        // prefix below.
        if (box->start(&reason))
            return box;
    }
    if (error)
        *error = QStringLiteral("SIP 线路未打开：") + reason;
    return nullptr;
}
