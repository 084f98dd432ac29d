// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Clock;
struct EngineSettings;

// debug.log in the program's data folder: one GBK line per entry, the date-time first. Events go
// in only while the debug setting is on; faults the operator must be able to look up later go in
// always. The file is private (0600) whatever the umask, and it is emptied once it has grown past
// SizeLimit, so it never fills the disk.
class DebugLog
{
public:
    static constexpr qint64 SizeLimit = 2097152;
    static constexpr const char* FileName = "debug.log";

    // Reads the folder and the debug setting from `settings` at every write, so changes made while
    // the program runs count at once. Both references must outlive the log.
    DebugLog(const EngineSettings& settings, const Clock& clock);

    // Only while the debug setting is not 0.
    void write(const QString& text) const;
    // Whatever the setting.
    void always(const QString& text) const;
    QString path() const;

private:
    const EngineSettings& m_settings;
    const Clock& m_clock;
};
