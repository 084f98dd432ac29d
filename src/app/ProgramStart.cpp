// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramStart.h"

#include "telephony/TelephoneSettings.h"

#include <QFileInfo>

namespace {

// A demo shop starts ready to use: simulated lines so that calls can be tried at once, and the
// telephone settings as the settings dialog leaves them once confirmed, so that the first screen
// after the login is the main window. Keys already in the file are the user's and stay.
bool writeDemoSettings(IniFile& conf)
{
    const TelephoneSettings defaults;
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("voicebox"), QStringLiteral("sim")},
        {QStringLiteral("simlines"), QStringLiteral("2")},
        {QStringLiteral("freespace"), QString::number(defaults.freespace)},
        {QStringLiteral("localhead"), defaults.localhead},
        {QStringLiteral("ifoutform"), QStringLiteral("0")},
        {QStringLiteral("IfShowForm"), QStringLiteral("0")},
        {QStringLiteral("speedoff"), QString::number(defaults.speedoff)},
        {QStringLiteral("speedhang"), QString::number(defaults.speedhang)},
        {QStringLiteral("first"), QStringLiteral("0")},
    };
    const QString other = QStringLiteral("other");
    for (const auto& [key, value] : values)
        if (!conf.hasKey(other, key) && !conf.writeString(other, key, value))
            return false;
    return true;
}

} // namespace

ProgramStart ProgramStart::begin(const DataFolder& folder, bool demo)
{
    ProgramStart start;
    if (!folder.ensureExists(&start.m_message))
        return start;

    start.instance = std::make_unique<SingleInstance>(folder.root());
    if (!start.instance->acquire()) {
        start.instance.reset();
        start.m_outcome = Outcome::AlreadyRunning;
        start.m_message = SingleInstance::alreadyRunningMessage();
        return start;
    }
    if (!start.instance->permissionProblem().isEmpty())
        start.m_warnings << start.instance->permissionProblem();

    start.conf = std::make_unique<IniFile>(folder.confIni());
    const QFileInfo databaseFile(folder.databaseFile());
    if (demo && !databaseFile.exists() && !databaseFile.isSymLink() && !writeDemoSettings(*start.conf)) {
        start.m_message = start.conf->lastError();
        return start;
    }

    start.database = Database::open(folder.root(), DatabaseSetup{demo, {}}, &start.m_message);
    if (!start.database)
        return start;
    if (!start.database->notice().isEmpty())
        start.m_warnings << start.database->notice();
    start.m_message.clear();
    start.m_outcome = Outcome::Started;
    return start;
}
