// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program-wide telephone settings the line engine reads. The start-up code fills them from
// conf.ini and the settings dialog changes them while the engine runs; the engine never reads
// configuration files itself.
struct EngineSettings
{
    QString inprenbr;        // prefix a switchboard puts in front of caller numbers, removed again
    QString prenbr;          // outside-line prefix put in front of every number dialled
    bool ifshowform = false; // never show the call window for calls
    bool ifoutform = false;  // a notice instead of the call window when the program is not active
    int debug = 0;           // not 0: events are written to debug.log
    QString ProgramFolder;   // folder of debug.log
    QString RecordFolder;    // recordings are written here, one file per call id
    int freespace = 0;       // MB; with less free space for recordings the operator is warned (0: never)
};
