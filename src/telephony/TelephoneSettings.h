// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

class IniFile;
struct EngineSettings;
struct LineRecord;

// The six settings of one line, kept as sysconfig rows of that line (conf_id 9 to 14). Rows of
// line -1 are the template every new line starts from.
struct LineSettings
{
    bool RingSoundEnabled = false; // 9: play a ring sound on the PC
    QString RingFile;              // 10: wave file of that ring
    int AutoRecord = 0;            // 11: 1 records calls
    int SpeechMode = 0;            // 12: 0 none, 1 voice menu, 2 voice mailbox
    bool RejectEnabled = false;    // 13: reject blacklisted callers
    QString OwnNumber;             // 14: the line's own number, shown and stored only

    static LineSettings fromRecord(const LineRecord& record);
    // Writes the settings into the engine's fields of the line; the ring file and the own number
    // are trimmed.
    void applyTo(LineRecord& record) const;

    // Reads the line's rows; a missing row leaves its default. False with the database's text in
    // *error when the rows cannot be read.
    static bool load(const QSqlDatabase& db, int lineNo, LineSettings* out, QString* error = nullptr);
    // Stores all six values in the line's existing rows, all or none (the one place that writes a
    // line's settings).
    static bool save(const QSqlDatabase& db, int lineNo, const LineSettings& settings,
                     QString* error = nullptr);
};

// The program-wide telephone settings of conf.ini (section "other", and "print" for the order
// tickets), as the program holds them while it runs.
class TelephoneSettings
{
public:
    static constexpr int DefaultFreeSpaceMb = 50;
    // A threshold below 1 entered in the settings dialog is stored as this.
    static constexpr int MinimumEnteredFreeSpaceMb = 10;
    static constexpr int MinSensitivity = 1;
    static constexpr int MaxSensitivity = 5;

    QString datapath = QStringLiteral("0"); // as configured; see DataFolder for the folder in use
    int freespace = DefaultFreeSpaceMb;     // free-space alarm threshold of the recording folder, MB
    QString localhead = QStringLiteral("0591");
    QString prenbr;   // outside-line prefix put in front of every number dialled
    QString inprenbr; // prefix a switchboard adds to caller numbers, removed again
    bool ifoutform = false;
    bool ifshowform = false;
    int speedoff = 2;  // off-hook detection sensitivity, 1..5
    int speedhang = 2; // hang-up detection sensitivity, 1..5
    int debug = 0;
    int first = 1; // 1: the settings dialog opens by itself at start-up

    // The data folder in use, ending with "/": recordings, backups and documents live below it.
    QString DataFolder;
    QString RecordFolder() const { return DataFolder + QStringLiteral("wavefile/"); }
    QString BackupFolder() const { return DataFolder + QStringLiteral("backup/"); }
    QString DocsFolder() const { return DataFolder + QStringLiteral("docs/"); }

    // Reads every key; missing keys keep their defaults and a threshold of 0 or below becomes 50.
    void load(const IniFile& conf);

    // `datapath` as a folder: absolute as it stands, otherwise below the program folder; trimmed;
    // ends with "/".
    static QString resolveFolder(const QString& datapath, const QString& programFolder);
    // Creates backup/, wavefile/ and docs/ below `folder` when missing. False with "无法创建" +
    // path + "目录" in *error when one cannot be created.
    static bool createSubFolders(const QString& folder, QString* error);
    // Start-up: the configured folder, or the program folder when that does not exist; then its
    // sub-folders.
    bool setUpDataFolder(const QString& programFolder, QString* error);

    // The values the line engine reads.
    void applyTo(EngineSettings& engine, const QString& programFolder) const;
};
