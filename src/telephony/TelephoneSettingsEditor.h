// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/TelephoneSettings.h"

#include <QSqlDatabase>
#include <QStringList>

class IniFile;
class LineEngine;

// What the telephone settings dialog does, without the dialog: it shows one line's six settings
// at a time and the program-wide values, changes the running engine at once and stores
// everything on confirmation. The dialog binds its rows to `lineRows` and `otherRows`.
class TelephoneSettingsEditor
{
public:
    // The rows of the "其他设置" page.
    struct OtherRows
    {
        QString datapath; // the data folder in use, as a path
        int freespace = 0;
        QString localhead;
        QString prenbr;
        QString inprenbr;
        bool ifoutform = false;
        bool ifshowform = false;
        int speedoff = 0;
        int speedhang = 0;
    };

    // Every reference must outlive the editor. `programFolder` is where relative data folders
    // start from.
    TelephoneSettingsEditor(LineEngine& engine, TelephoneSettings& settings, QSqlDatabase db, IniFile& conf,
                            QString programFolder);

    // "线路[" + line number + "]" for every line, in line order.
    QStringList lineCaptions() const;
    // Index of the line whose settings lineRows shows; -1 without lines.
    int shownLine() const { return m_shown; }
    // Writes lineRows into the shown line's engine fields at once (they stay even when the dialog
    // is cancelled), then fills lineRows from line `index`.
    void showLine(int index);

    // Why the rows cannot be stored, naming the field; empty when they can. The local area code
    // is empty (stored as the default) or 3 or 4 digits starting with 0; the free-space alarm
    // threshold is at most MaxFreeSpaceMb (below 1 it is stored as the minimum).
    struct Refusal
    {
        enum Field
        {
            None,
            LocalHead,
            FreeSpace,
        } field = None;
        QString message;
    };
    Refusal refusal() const;
    static constexpr int MaxFreeSpaceMb = 100000;

    // Confirmation ("确定"): nothing is stored while refusal() has a reason, which is returned. the shown line's rows go to the engine; every line's settings are
    // stored; each changed program-wide value is kept, written to conf.ini and, for the
    // sensitivities, sent to every line; first = 0 is written; then the data folder is checked
    // and taken into use. Returns the message to show, empty when all went well. A data folder
    // that does not exist or cannot be set up leaves the folder in use as it was, but everything
    // before it has taken effect.
    QString confirm();

    LineSettings lineRows;
    OtherRows otherRows;

private:
    LineEngine& m_engine;
    TelephoneSettings& m_settings;
    QSqlDatabase m_db;
    IniFile& m_conf;
    QString m_programFolder;
    int m_shown = -1;
};
