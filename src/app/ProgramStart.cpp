// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramStart.h"

#include <QFileInfo>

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
    if (demo && !databaseFile.exists() && !databaseFile.isSymLink() &&
        !start.conf->hasKey(QStringLiteral("other"), QStringLiteral("voicebox"))) {
        // A demo shop gets simulated lines so that calls can be tried at once.
        if (!start.conf->writeString(QStringLiteral("other"), QStringLiteral("voicebox"), QStringLiteral("sim")) ||
            !start.conf->writeInt(QStringLiteral("other"), QStringLiteral("simlines"), 2)) {
            start.m_message = start.conf->lastError();
            return start;
        }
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
