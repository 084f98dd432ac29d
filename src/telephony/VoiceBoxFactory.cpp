// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/VoiceBoxFactory.h"

#include "telephony/SimVoiceBox.h"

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
        setError(QStringLiteral("unknown voice box '%1' (use none or sim)").arg(kind.trimmed()));
        return nullptr;
    }
    if (simLines < 1 || simLines > SimVoiceBox::MaxLines) {
        setError(QStringLiteral("the simulator takes 1 to %1 lines, not %2")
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
