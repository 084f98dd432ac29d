// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/TelephoneSettings.h"

#include "common/IniFile.h"
#include "common/PrivateFiles.h"
#include "data/SqlUtil.h"
#include "telephony/EngineSettings.h"
#include "telephony/LineRecord.h"

#include <QDir>
#include <QSqlQuery>

namespace {
const QString kOther = QStringLiteral("other");

// Appends "/" only when it is missing, so "data" and "data/" both give "data/"; an empty folder
// gives "/".
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

// Copies the six fields exactly as they stand in the record; unlike applyTo it trims nothing.
LineSettings LineSettings::fromRecord(const LineRecord& record)
{
    LineSettings s;
    s.RingSoundEnabled = record.RingSoundEnabled;
    s.RingFile = record.RingFile;
    s.AutoRecord = record.AutoRecord;
    s.SpeechMode = record.SpeechMode;
    s.RejectEnabled = record.RejectEnabled;
    s.OwnNumber = record.OwnNumber;
    return s;
}

void LineSettings::applyTo(LineRecord& record) const
{
    record.RejectEnabled = RejectEnabled;
    record.AutoRecord = AutoRecord;
    record.SpeechMode = SpeechMode;
    record.RingSoundEnabled = RingSoundEnabled;
    // Trimmed here so spaces typed in the dialog never reach the engine's record.
    record.RingFile = RingFile.trimmed();
    record.OwnNumber = OwnNumber.trimmed();
}

bool LineSettings::load(const QSqlDatabase& db, int lineNo, LineSettings* out, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Each row of the line holds one setting under its conf_id, and the rows come back in whatever
    // order the database returns them.
    q.prepare(QStringLiteral("select conf_id,conf_value from sysconfig where line_no=:line"));
    q.bindValue(QStringLiteral(":line"), lineNo);
    if (!Sql::exec(q, error))
        return false;
    LineSettings s;
    while (q.next()) {
        const QString value = q.value(1).toString();
        // Ids outside 9 to 14 are skipped, so other rows of the same line do not disturb these
        // fields.
        switch (q.value(0).toInt()) {
        case 9:
            // Only the exact text "0" turns the flag off; an empty value or " 0" with a space
            // counts as on, because the value is not trimmed before this comparison.
            s.RingSoundEnabled = value != QLatin1String("0");
            break;
        case 10:
            s.RingFile = value.trimmed();
            break;
        case 11:
            // toInt gives 0 for text that is not a number, so such a row reads as no automatic
            // recording.
            s.AutoRecord = value.trimmed().toInt();
            break;
        case 12:
            s.SpeechMode = value.trimmed().toInt();
            break;
        case 13:
            s.RejectEnabled = value != QLatin1String("0");
            break;
        case 14:
            s.OwnNumber = value.trimmed();
            break;
        default:
            break;
        }
    }
    // *out is written only after every row was read, so a failed query leaves it untouched.
    if (out)
        *out = s;
    return true;
}

bool LineSettings::save(const QSqlDatabase& db, int lineNo, const LineSettings& s, QString* error)
{
    const QString sql = QStringLiteral("update sysconfig set conf_value=? where conf_id=? and line_no=?");
    // AutoRecord is stored through this flag, so any non-zero value, for example 2, is saved as
    // "1".
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const QList<QPair<int, QString>> rows = {
        {13, flag(s.RejectEnabled)},
        {11, flag(s.AutoRecord != 0)},
        {9, flag(s.RingSoundEnabled)},
        {12, QString::number(s.SpeechMode)},
        {10, s.RingFile},
        {14, s.OwnNumber},
    };
    // A savepoint is a transaction of its own when none is running and nests inside the settings
    // dialog's transaction over all lines: the six rows are stored together or not at all.
    if (!Sql::run(db, QStringLiteral("savepoint line_settings"), error))
        return false;
    // Rolls back to the savepoint and then releases it, so an enclosing transaction carries on
    // without this line's rows. The two statements pass no error pointer, so the first failure's
    // text stays in *error. It returns false so that callers can write return undo().
    const auto undo = [&db] {
        Sql::run(db, QStringLiteral("rollback to line_settings"), nullptr);
        Sql::run(db, QStringLiteral("release line_settings"), nullptr);
        return false;
    };
    int changedRows = 0;
    for (const auto& [confId, value] : rows) {
        // An empty result means the statement failed, and every row of this line already updated
        // is undone with it.
        const auto changed = Sql::execCountingRows(db, sql, {value, confId, lineNo}, error);
        if (!changed)
            return undo();
        // An update changes only rows that exist and never inserts one, so a line holding only
        // some of the six rows is saved with just those.
        changedRows += *changed;
    }
    // A line without its settings rows would fall back at the next start: not reported as saved.
    if (changedRows == 0) {
        if (error)
            *error = QStringLiteral("线路 %1 没有设置记录，设置未能保存。").arg(lineNo);
        return undo();
    }
    // Success is reported only when the release itself succeeds; its failure text goes to *error.
    return Sql::run(db, QStringLiteral("release line_settings"), error);
}

void TelephoneSettings::load(const IniFile& conf)
{
    // For most keys a default-constructed object supplies the fallback, so the member initialisers
    // in the header stay the one place for those defaults.
    const TelephoneSettings defaults;
    datapath = conf.readString(kOther, QStringLiteral("datapath"), defaults.datapath);
    freespace = conf.readInt(kOther, QStringLiteral("freespace"), defaults.freespace);
    // A stored 0 or negative value becomes 50 MB here, while the dialog stores an entry below 1 as
    // MinimumEnteredFreeSpaceMb (10 MB).
    if (freespace <= 0)
        freespace = DefaultFreeSpaceMb;
    localhead = conf.readString(kOther, QStringLiteral("localhead"), defaults.localhead);
    prenbr = conf.readString(kOther, QStringLiteral("prenbr"));
    inprenbr = conf.readString(kOther, QStringLiteral("inprenbr"));
    ifoutform = conf.readBool(kOther, QStringLiteral("ifoutform"), false);
    ifshowform = conf.readBool(kOther, QStringLiteral("ifshowform"), false);
    // The last two arguments are the same 1 to 5 range as MinSensitivity and MaxSensitivity.
    speedoff = conf.readInt(kOther, QStringLiteral("speedoff"), defaults.speedoff, 1, 5);
    speedhang = conf.readInt(kOther, QStringLiteral("speedhang"), defaults.speedhang, 1, 5);
    debug = conf.readInt(kOther, QStringLiteral("debug"), 0);
    first = conf.readInt(kOther, QStringLiteral("first"), defaults.first);
}

QString TelephoneSettings::resolveFolder(const QString& datapath, const QString& programFolder)
{
    // Trimmed first, so " /srv/rec" still counts as absolute. For example, "/srv/rec/.." gives
    // "/srv/", and "rec" with program folder "/opt/app" gives "/opt/app/rec/".
    const QString path = datapath.trimmed();
    if (QDir::isAbsolutePath(path))
        return withSlash(QDir::cleanPath(path));
    // The slash on the program folder keeps "/opt/app" and "rec" from joining into "/opt/apprec".
    return withSlash(QDir::cleanPath(withSlash(programFolder) + path));
}

bool TelephoneSettings::createSubFolders(const QString& folder, QString* error)
{
    // The folders are made in this order and the first failure stops the loop; folders already
    // created stay.
    for (const char* sub : {"backup/", "wavefile/", "docs/"}) {
        const QString path = withSlash(folder) + QLatin1String(sub);
        // makeFolder's own error text is dropped, and the message below names the path instead.
        if (!PrivateFiles::makeFolder(path, nullptr)) {
            if (error)
                *error = QStringLiteral("无法创建") + path + QStringLiteral("目录");
            return false;
        }
    }
    return true;
}

bool TelephoneSettings::setUpDataFolder(const QString& programFolder, QString* error)
{
    QString folder = resolveFolder(datapath, programFolder);
    // At start-up a configured folder that does not exist is not an error: the program folder is
    // used instead, unlike in the dialog's confirm(), which refuses it.
    if (!QDir(folder).exists())
        folder = withSlash(programFolder);
    if (!createSubFolders(folder, error))
        return false;
    // Set only after the sub-folders exist, so on failure DataFolder keeps its previous value.
    DataFolder = folder;
    return true;
}

void TelephoneSettings::applyTo(EngineSettings& engine, const QString& programFolder) const
{
    engine.inprenbr = inprenbr;
    engine.prenbr = prenbr;
    engine.ifshowform = ifshowform;
    engine.ifoutform = ifoutform;
    engine.debug = debug;
    engine.ProgramFolder = programFolder;
    // RecordFolder() is built from DataFolder, so before setUpDataFolder has run the engine
    // receives a bare relative "wavefile/".
    engine.RecordFolder = RecordFolder();
    engine.freespace = freespace;
}
