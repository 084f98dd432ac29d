// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/PromptLibrary.h"

#include "common/PrivateFiles.h"
#include "common/ProcessRunner.h"
#include "common/WaveFile.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"
#include "telephony/RecordingPaths.h"
#include "voice/PromptFiles.h"
#include "voice/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVariant>

namespace {

// The column order matches the value indexes read in readRows.
const QString Columns = QStringLiteral("file_id,ch_name,file_name,remark");

// `condition` goes between the table and the ordering, and an empty condition reads every row.
// Rows always come ordered by file_id.
QList<PromptFileRow> readRows(const QSqlDatabase& db, const QString& condition, const QVariantList& values,
                              QString* error)
{
    return StoreRows::all(db,
                          QStringLiteral("select ") + Columns + QStringLiteral(" from speech_files ") + condition +
                              QStringLiteral(" order by file_id"),
                          values, error, [](const QSqlQuery& q) {
                              return PromptFileRow{q.value(0).toInt(), q.value(1).toString(),
                                                   q.value(2).toString(), q.value(3).toString()};
                          });
}

bool startsLikeWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    // Only the 12-byte header is checked: "RIFF" at offset 0 and "WAVE" at offset 8. A shorter
    // file fails.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// Whole seconds a prompt plays, rounded up; 0 when unknown.
int seconds(const QString& path)
{
    const std::optional<WaveInfo> info = WaveFile::readInfo(path);
    // Rounding up: 1001 ms gives (1001+999)/1000 = 2 s, 1000 ms gives 1 s, and 0 ms gives 0.
    return info ? int((info->durationMs + 999) / 1000) : 0;
}

} // namespace

PromptLibrary::PromptLibrary(QSqlDatabase db, QString dataFolder, ProcessRunner& runner)
    : m_db(std::move(db)), m_dataFolder(std::move(dataFolder)), m_runner(runner)
{
}

QList<PromptFileRow> PromptLibrary::files(QString* error) const
{
    // Rows with file_id 0 or below are the ones remove refuses, and they are left out of this
    // list.
    return readRows(m_db, QStringLiteral("where file_id>0"), {}, error);
}

QList<PromptFileRow> PromptLibrary::allFiles(QString* error) const
{
    return readRows(m_db, QString(), {}, error);
}

std::optional<PromptFileRow> PromptLibrary::file(int fileId, QString* error) const
{
    const QList<PromptFileRow> rows = readRows(m_db, QStringLiteral("where file_id=?"), {fileId}, error);
    // A missing row gives nullopt with `error` untouched by this method. modify relies on that to
    // tell a deleted row from a failed read.
    return rows.isEmpty() ? std::nullopt : std::optional<PromptFileRow>(rows.first());
}

QString PromptLibrary::fullPath(const QString& fileName) const
{
    return PromptFiles::fullPath(m_dataFolder, fileName);
}

bool PromptLibrary::playsAsIs(const WaveInfo& info)
{
    // A file plays as is when it is 16-bit PCM, A-law or mu-law, mono, at WaveWriter's rate. An
    // 8-bit PCM file or a stereo file goes through the conversion instead.
    const bool coding = (info.formatTag == WaveFile::Pcm && info.bitsPerSample == 16) ||
                        info.formatTag == WaveFile::ALaw || info.formatTag == WaveFile::MuLaw;
    return coding && info.sampleRate == WaveWriter::SampleRate && info.channels == 1;
}

QString PromptLibrary::folderPath() const
{
    return QDir(m_dataFolder).filePath(QString::fromLatin1(FolderName));
}

QString PromptLibrary::storedName(int fileId) const
{
    // The stored name is relative and built from the id; file_id 12 gives FolderName + "/12.wav".
    return QString::fromLatin1(FolderName) + QLatin1Char('/') + QString::number(fileId) + QStringLiteral(".wav");
}

QString PromptLibrary::temporaryTemplate() const
{
    // The temporary name lies in the prompt folder itself, so the later move stays within one
    // folder.
    return QDir(folderPath()).filePath(QStringLiteral(".adding-XXXXXX.wav"));
}

bool PromptLibrary::prepareSound(const QString& source, QTemporaryFile& prepared, QString* error) const
{
    // Beside its final place, so that it is renamed there in one step.
    if (!PrivateFiles::makeFolder(folderPath(), error))
        return false;
    // Opening creates the file under a unique name, which is then reserved. It is closed at once
    // so that the copy or the converter can write to that path.
    if (!prepared.open())
        return StoreRows::fail(error, prepared.errorString());
    prepared.close();
    const QString target = prepared.fileName();
    const std::optional<WaveInfo> info = WaveFile::readInfo(source);
    // A file that readInfo cannot parse but that starts like a wave file is still handed to the
    // converter.
    if (!info && !startsLikeWave(source))
        return StoreRows::fail(error, QStringLiteral("所选文件不是声音文件（wav），无法读取"));
    if (info && playsAsIs(*info)) {
        // QFile::copy does not overwrite, so the empty temporary file is removed first.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return StoreRows::fail(error, QStringLiteral("无法复制声音文件到 %1").arg(folderPath()));
        return PrivateFiles::restrictPath(target, error);
    }
    // Any other wave file becomes 8 kHz mono 16-bit PCM, the sound every line plays.
    const QStringList arguments{source,
                                QStringLiteral("-r"),
                                QString::number(WaveWriter::SampleRate),
                                QStringLiteral("-c"),
                                QStringLiteral("1"),
                                QStringLiteral("-e"),
                                QStringLiteral("signed-integer"),
                                QStringLiteral("-b"),
                                QStringLiteral("16"),
                                target};
    // The exit code alone is not trusted: the output is read back as well.
    const int code = m_runner.RunAndWait(m_sox, arguments, true);
    const std::optional<WaveInfo> converted = code == 0 ? WaveFile::readInfo(target) : std::nullopt;
    // The converted file is accepted only when it can be read and meets the same rule as a file
    // copied unchanged.
    if (!converted || !playsAsIs(*converted))
        return StoreRows::fail(error, QStringLiteral("无法把该声音文件转换成 8 KHz 的声音文件"));
    return PrivateFiles::restrictPath(target, error);
}

// The row and the move of the prepared file share one transaction. When the move fails, the row
// write is rolled back with it.
bool PromptLibrary::store(PromptFileRow& row, const QString& prepared, bool isNew, QString* error)
{
    QString placed; // where the prepared sound went, to take it back when the commit fails
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            if (isNew) {
                const std::optional<int> next = Keys::nextKey(m_db, KeyColumn::SpeechFiles);
                if (!next)
                    return StoreRows::fail(e, QStringLiteral("无法分配文件编号"));
                row.file_id = *next;
            }
            // A new sound always gets the id-based name; without one, file_name stays as it was.
            if (!prepared.isEmpty())
                row.file_name = storedName(row.file_id);
            const QString target = fullPath(row.file_name);
            // Without a new sound the length is NULL: coalesce keeps the old time_len on update,
            // and the insert stores NULL.
            const QVariant length = prepared.isEmpty() ? QVariant() : QVariant(seconds(prepared));
            bool written = false;
            if (isNew) {
                written = Sql::exec(m_db,
                                    QStringLiteral("insert into speech_files(file_id,ch_name,file_name,time_len,"
                                                   "state,remark) values(?,?,?,?,0,?)"),
                                    {row.file_id, row.ch_name, row.file_name, length, Sql::textOrNull(row.remark)}, e);
            } else {
                const std::optional<int> changed = Sql::execCountingRows(
                    m_db,
                    QStringLiteral("update speech_files set ch_name=?,file_name=?,"
                                   "time_len=coalesce(?,time_len) where file_id=?"),
                    {row.ch_name, row.file_name, length, row.file_id}, e);
                // No row updated means the row was deleted after it was read.
                if (changed && *changed == 0)
                    return StoreRows::fail(e, QStringLiteral("该声音文件已被删除"));
                written = changed.has_value();
            }
            if (!written || prepared.isEmpty())
                return written;
            if (!PrivateFiles::moveIntoPlace(prepared, target, e))
                return false;
            placed = target;
            return true;
        },
        error);
    // When the commit fails after the move, the file of a new row is removed again; for a modified
    // row it is left where it was moved.
    if (!ok && isNew && !placed.isEmpty())
        QFile::remove(placed);
    return ok;
}

QString PromptLibrary::inputProblem(const QString& title, const QString& source)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("文件标题不能为空，请输入");
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return QStringLiteral("请选择声音文件");
    return {};
}

std::optional<int> PromptLibrary::add(const QString& title, const QString& source, QString* error)
{
    if (const QString why = inputProblem(title, source); !why.isEmpty()) {
        StoreRows::fail(error, why);
        return std::nullopt;
    }
    // QTemporaryFile removes the prepared file when it goes out of scope. After store has moved
    // it, nothing is left under that name.
    QTemporaryFile prepared(temporaryTemplate());
    if (!prepareSound(source, prepared, error))
        return std::nullopt;
    PromptFileRow row;
    row.ch_name = title.trimmed();
    if (!store(row, prepared.fileName(), true, error))
        return std::nullopt;
    return row.file_id;
}

bool PromptLibrary::modify(int fileId, const QString& title, const QString& source, QString* error)
{
    // Only the title is checked here, because an empty source is allowed and keeps the current
    // sound.
    if (title.trimmed().isEmpty())
        return StoreRows::fail(error, inputProblem(title, source));
    std::optional<PromptFileRow> row = file(fileId, error);
    // Empty error text means the row is gone; otherwise the read's error text is kept and
    // returned.
    if (!row)
        return error && error->isEmpty() ? StoreRows::fail(error, QStringLiteral("该声音文件已被删除")) : false;
    row->ch_name = title.trimmed();
    // Choosing the file the row already points to, compared after cleanPath, is not a new sound
    // and is not prepared again.
    const bool newSound = !source.isEmpty() && QDir::cleanPath(source) != QDir::cleanPath(fullPath(row->file_name));
    if (!newSound)
        return store(*row, QString(), false, error);
    if (const QString why = inputProblem(title, source); !why.isEmpty())
        return StoreRows::fail(error, why);
    QTemporaryFile prepared(temporaryTemplate());
    return prepareSound(source, prepared, error) && store(*row, prepared.fileName(), false, error);
}

QString PromptLibrary::refusalText(Removal why)
{
    return why == Removal::IsSystem ? QStringLiteral("不能删除系统使用的声音文件信息!") : QString();
}

// Ids of 0 or below are refused. The row is deleted in a transaction that also counts other rows
// naming the same file, and the file on disk is removed only after the commit.
PromptLibrary::Removal PromptLibrary::remove(int fileId, QString* error)
{
    if (fileId <= 0)
        return Removal::IsSystem;
    QString fileName;
    bool shared = false;
    const bool ok = Sql::inTransaction(
        m_db,
        [&](QString* e) {
            const std::optional<QVariant> name =
                Sql::scalar(m_db, QStringLiteral("select file_name from speech_files where file_id=?"), {fileId}, e);
            if (!name)
                return e && e->isEmpty() ? StoreRows::fail(e, QStringLiteral("该声音文件已被删除")) : false;
            fileName = name->toString();
            const std::optional<QVariant> others = Sql::scalar(
                m_db, QStringLiteral("select count(*) from speech_files where file_name=? and file_id<>?"),
                {fileName, fileId}, e);
            if (!others)
                return false;
            // When two rows name one file, deleting one of them leaves the file for the other.
            shared = others->toInt() > 0;
            return Sql::exec(m_db, QStringLiteral("delete from speech_files where file_id=?"), {fileId}, e);
        },
        error);
    if (!ok)
        return Removal::Failed;
    const QString path = fullPath(fileName);
    // A stored name that resolves outside the prompt folder is never removed from disk.
    if (!shared && !fileName.isEmpty() &&
        RecordingPaths::isInsideFolder(m_dataFolder, QString::fromLatin1(FolderName), path))
        QFile::remove(path);
    return Removal::Removed;
}
