// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The peak memory of this process (VmHWM), and setting it back to what is in use now, so a
// benchmark can report the peak of one piece of work.

#include <QFile>

namespace PeakMemory {

inline qint64 kilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline void reset()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace PeakMemory
