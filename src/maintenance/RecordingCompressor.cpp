// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/RecordingCompressor.h"

#include "common/DateText.h"
#include "common/PrivateFiles.h"
#include "common/ProcessRunner.h"
#include "data/SqlUtil.h"
#include "telephony/RecordingPaths.h"
#include "common/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

namespace {

// Temporary files of a conversion start with this: hidden, and never taken for a recording.
const QString TemporaryPrefix = QStringLiteral(".compress-");

QString recordingsFolderOf(const QString& dataFolder)
{
    // Adds the slash only when it is missing, so "/data" and "/data/" both give "/data/wavefile/".
    // Callers append file names directly to this trailing-slash result.
    const QString base = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    return base + QStringLiteral("wavefile/");
}

bool samePath(const QString& a, const QString& b)
{
    // A text comparison after cleanPath: "a//b" and "a/./b" match, but links and differing letter
    // case do not.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// lame reads 8- and 16-bit PCM wave files itself; anything else (A-law, mu-law, raw A-law
// samples without a header) goes through sox first.
enum class Source
{
    Empty,
    Pcm,
    WaveToConvert,
    RawALaw,
};

Source sourceKind(const QString& path)
{
    const std::optional<WaveInfo> info = WaveFile::readInfo(path);
    if (!info) {
        QFile file(path);
        // When readInfo fails, the first four bytes decide. A "RIFF" header it could not read goes
        // to sox as a wave; anything else is taken as headerless A-law.
        const bool riff = file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("RIFF");
        // An empty file is Empty whether or not it had a header.
        if (file.size() == 0)
            return Source::Empty;
        return riff ? Source::WaveToConvert : Source::RawALaw;
    }
    // A header with no samples counts as Empty, and prepare then skips the file.
    if (info->dataBytes == 0)
        return Source::Empty;
    const bool plainPcm =
        info->formatTag == WaveFile::Pcm && (info->bitsPerSample == 16 || info->bitsPerSample == 8);
    return plainPcm ? Source::Pcm : Source::WaveToConvert;
}

} // namespace

RecordingCompressor::RecordingCompressor(QSqlDatabase db, ProcessRunner& runner, Hooks hooks, QObject* parent)
    : QObject(parent), m_db(std::move(db)), m_runner(runner), m_hooks(std::move(hooks))
{
}

void RecordingCompressor::runOnce()
{
    // m_busy stays set until next() runs out of files, so a second call during a pass does
    // nothing.
    if (m_busy)
        return;
    m_busy = true;
    m_compressed = 0;
    // The data folder is read once per pass and kept for all of that pass's jobs. With no folder,
    // the queue stays empty and next() emits passFinished(0) at once.
    m_dataFolder = m_hooks.dataFolder ? m_hooks.dataFolder() : QString();
    const QString folder = recordingsFolderOf(m_dataFolder);
    m_queue.clear();
    if (!m_dataFolder.isEmpty() && QFileInfo(folder).isDir()) {
        // Temporaries of a pass that was cut off are removed before the listing. Their names start
        // with a dot, so the *.wav listing never picks them up.
        removeLeftovers(folder);
        // The name filter matches without regard to case: "Abc.WAV" is a recording too.
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            m_queue.append(folder + name);
    }
    next();
}

void RecordingCompressor::removeLeftovers(const QString& folder)
{
    // QDir::Hidden is needed because the temporary names start with a dot.
    const QStringList names =
        QDir(folder).entryList({TemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        QFile::remove(folder + name);
}

void RecordingCompressor::next()
{
    // Rejected files are dropped synchronously. At most one conversion is started, and its
    // callback calls next() again, so files are converted one at a time.
    while (!m_queue.isEmpty()) {
        Job job;
        if (prepare(m_queue.takeFirst(), &job)) {
            convert(job);
            return;
        }
    }
    m_busy = false;
    emit passFinished(m_compressed);
}

bool RecordingCompressor::prepare(const QString& wave, Job* job)
{
    // The in-progress list is fetched when each file is reached, not when the folder is listed.
    const QStringList writing = m_hooks.recordingsInProgress ? m_hooks.recordingsInProgress() : QStringList();
    for (const QString& file : writing)
        if (samePath(file, wave))
            return false;

    const QFileInfo info(wave);
    const QString stem = info.completeBaseName();
    job->wave = wave;
    job->mp3 = info.path() + QLatin1Char('/') + stem + QStringLiteral(".mp3");
    const QString stored = RecordingPaths::toStored(m_dataFolder, wave);

    // The program names recordings by their call's id; other names are looked up as stored.
    bool numbered = false;
    // A numeric stem such as "123.wav" looks up call 123 whatever its rec_file says. Any other
    // name is matched by its stored path.
    const int id = stem.toInt(&numbered);
    QString error;
    QSqlQuery q =
        numbered ? Sql::select(m_db,
                               QStringLiteral("select call_id, rec_file, call_type, ZIP_STATE, "
                                              "start_time from call_info where call_id=?"),
                               {id}, &error)
                 : Sql::select(m_db,
                               QStringLiteral("select call_id, rec_file, call_type, ZIP_STATE, "
                                              "start_time from call_info where rec_file=? and call_type<>2"),
                               {stored}, &error);
    // A file no row refers to is left untouched.
    if (!q.next())
        return false;
    const QString rowFile = RecordingPaths::resolve(m_dataFolder, q.value(1).toString());
    // The lookup by id does not filter on call_type, so voice messages (type 2) are excluded here.
    if (q.value(2).toInt() == 2)
        return false;
    const QDateTime before = m_hooks.convertBefore ? m_hooks.convertBefore() : QDateTime();
    // A text comparison against the bound in stored form; a call that started exactly at the bound
    // is not converted.
    if (before.isValid() && q.value(4).toString() >= DateText::toDbText(before))
        return false;
    if (!samePath(rowFile, wave)) {
        // A conversion cut off after its row was stored: the mp3 is in place and the row points
        // at it, only the wave's removal is missing.
        const QFileInfo mp3(job->mp3);
        // The wave is removed only when the row is marked compressed (ZIP_STATE 1), points at this
        // mp3, and that mp3 is a non-empty file.
        if (q.value(3).toInt() == 1 && samePath(rowFile, job->mp3) && mp3.isFile() && mp3.size() > 0)
            QFile::remove(wave);
        return false;
    }
    job->callId = q.value(0).toInt();
    job->storedWave = q.value(1).toString();
    job->temporaryWave = info.path() + QLatin1Char('/') + TemporaryPrefix + stem + QStringLiteral(".wav");
    job->temporaryMp3 = info.path() + QLatin1Char('/') + TemporaryPrefix + stem + QStringLiteral(".mp3");
    // Empty recordings are never converted, and they are looked at again on every pass.
    return sourceKind(wave) != Source::Empty;
}

void RecordingCompressor::convert(const Job& job)
{
    // For raw A-law, the input type, 8000 Hz rate and single channel must come before the input
    // file. The output is always 16-bit signed PCM in temporaryWave.
    const Source kind = sourceKind(job.wave);
    if (kind == Source::Pcm) {
        encode(job, job.wave);
        return;
    }
    QStringList arguments;
    if (kind == Source::RawALaw)
        arguments << QStringLiteral("-t") << QStringLiteral("al") << QStringLiteral("-r")
                  << QStringLiteral("8000") << QStringLiteral("-c") << QStringLiteral("1");
    arguments << job.wave << QStringLiteral("-e") << QStringLiteral("signed-integer") << QStringLiteral("-b")
              << QStringLiteral("16") << job.temporaryWave;
    m_runner.start(this, soxProgram, arguments, QString(), [this, job](int code) {
        // sox must exit with 0 and leave a non-empty file. Otherwise the wave stays as it was and
        // the pass moves on.
        if (code == 0 && QFileInfo(job.temporaryWave).size() > 0) {
            encode(job, job.temporaryWave);
            return;
        }
        removeTemporaries(job);
        next();
    });
}

void RecordingCompressor::encode(const Job& job, const QString& source)
{
    // 32 kbit/s: the rate lame accepts for 8 kHz telephone sound, and plenty for speech.
    const QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("32"), source,
                                job.temporaryMp3};
    // removeTemporaries and next() run whether or not store succeeded, so each job ends with its
    // temporaries removed.
    m_runner.start(this, lameProgram, arguments, QString(), [this, job](int code) {
        if (code == 0)
            store(job);
        removeTemporaries(job);
        next();
    });
}

void RecordingCompressor::store(const Job& job)
{
    const QFileInfo encoded(job.temporaryMp3);
    // The mp3's permissions must be restricted before it can replace anything.
    if (!encoded.isFile() || encoded.size() == 0 || !PrivateFiles::restrictPath(job.temporaryMp3, nullptr))
        return;
    // Megabytes are rounded to two decimals. For example, 100000 bytes is 0.0954 MB, which becomes
    // 0.1, and 1572864 bytes becomes 1.5.
    const double megabytes = std::round(double(encoded.size()) / 1024.0 / 1024.0 * 100.0) / 100.0;
    const QString storedMp3 = RecordingPaths::toStored(m_dataFolder, job.mp3);
    QString error;
    // The rename happens inside the row's transaction: a kill before the commit leaves the old
    // row with its wave file still there (and a spare mp3), a kill after it the new row with its mp3.
    const bool stored = Sql::inTransaction(
        m_db,
        [&](QString* problem) {
            // The row is matched on the rec_file read in prepare and on if_record = 1. If the
            // clean-up cleared the call, or the row changed in the meantime, no row matches. The
            // step then fails and the wave is kept.
            const std::optional<int> rows = Sql::execCountingRows(
                m_db,
                QStringLiteral("update call_info set rec_file=?, ZIP_STATE=1, FILE_SIZE=? "
                               "where call_id=? and rec_file=? and if_record=1"),
                {storedMp3, megabytes, job.callId, job.storedWave}, problem);
            return rows == 1 && PrivateFiles::moveIntoPlace(job.temporaryMp3, job.mp3, problem);
        },
        &error);
    if (!stored)
        return;
    // The wave is removed only after the row and the mp3 are both in place.
    QFile::remove(job.wave);
    ++m_compressed;
}

void RecordingCompressor::removeTemporaries(const Job& job)
{
    // Both temporary names are removed without checking whether they exist.
    QFile::remove(job.temporaryWave);
    QFile::remove(job.temporaryMp3);
}
