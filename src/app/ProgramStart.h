// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DataFolder.h"
#include "app/SingleInstance.h"
#include "common/IniFile.h"
#include "data/Database.h"

#include <memory>

// The first chores of a start, before any window: the data folder, the single-instance lock,
// the configuration and the database, in the order that keeps a second copy and an interrupted
// start from doing harm. The lock comes before the database, so a copy started at the same
// moment is turned away before it reads or creates anything; a demo shop's configuration is
// written before its database exists, so a start killed half-way is finished by the next one.
class ProgramStart
{
public:
    enum class Outcome
    {
        Started,
        AlreadyRunning, // another copy holds the data folder
        Failed,         // message() says why
    };

    static ProgramStart begin(const DataFolder& folder, bool demo);

    Outcome outcome() const { return m_outcome; }
    // The reason for the user when the start cannot go on; empty when started.
    QString message() const { return m_message; }
    // Problems the user should hear of that did not stop the start (a file's permissions that
    // could not be restricted).
    QStringList warnings() const { return m_warnings; }
    // The program's exit status when it stops here: 0 started, 1 otherwise.
    int exitCode() const { return m_outcome == Outcome::Started ? 0 : 1; }

    // Valid when started; keep them alive while the program runs (the instance holds the lock).
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<IniFile> conf;
    std::unique_ptr<Database> database;

private:
    Outcome m_outcome = Outcome::Failed;
    QString m_message;
    QStringList m_warnings;
};
