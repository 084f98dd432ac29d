// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class ProcessRunner;
class QTemporaryFile;
struct WaveInfo;

// One voice prompt file (a speech_files row).
struct PromptFileRow
{
    int file_id = 0;
    QString ch_name;   // title
    QString file_name; // relative to the data folder ("speech_files/3.wav") or a full path
    QString remark;
};

// The voice prompts the menu and the mailboxes play: the speech_files rows and their wave files
// in the folder "speech_files/" of the data folder. A file added here is checked to be a wave
// file the lines can play (8 kHz mono PCM); any other wave file is converted to that with sox on
// the way in, and a file that is not a wave file is refused. Rows with ids of 0 and below are the
// shipped prompts: they may be changed, never deleted. Every change is one transaction.
class PromptLibrary
{
public:
    static constexpr const char* FolderName = "speech_files";

    // `dataFolder` is where the relative file names start; `runner` starts sox.
    PromptLibrary(QSqlDatabase db, QString dataFolder, ProcessRunner& runner);

    // The shop's prompts (file_id > 0) in id order.
    QList<PromptFileRow> files(QString* error = nullptr) const;
    // Every prompt, the shipped ones too, in id order.
    QList<PromptFileRow> allFiles(QString* error = nullptr) const;
    std::optional<PromptFileRow> file(int fileId, QString* error = nullptr) const;

    // The file a stored file_name names: a relative name (also one written with backslashes) lies
    // below the data folder; a full path is taken as it is.
    QString fullPath(const QString& fileName) const;

    // Whether the lines play `info` as it is: PCM (or G.711) at 8 kHz, one channel.
    static bool playsAsIs(const WaveInfo& info);

    // Why a title and a chosen file cannot be taken ("文件标题不能为空，请输入", "请选择声音文件");
    // empty when they can.
    static QString inputProblem(const QString& title, const QString& source);

    // Copies `source` (converted when needed) to speech_files/<new id>.wav and stores its row with
    // the trimmed `title`. Returns the new id; empty with the Chinese reason in *error ("文件标题
    // 不能为空，请输入", "请选择声音文件", or why the file could not be taken). The source file is
    // only read.
    std::optional<int> add(const QString& title, const QString& source, QString* error);
    // Changes the title and, when `source` is not empty and not the row's own file, the sound
    // (stored as speech_files/<id>.wav).
    bool modify(int fileId, const QString& title, const QString& source, QString* error);

    enum class Removal
    {
        Removed,
        IsSystem, // "不能删除系统使用的声音文件信息!"
        Failed,   // reason in *error
    };
    static QString refusalText(Removal why);
    // Deletes the row, then its file when it lies in the prompt folder and no other row names it
    // (a stored name outside the folder, such as "../data/calllog2.db", is never deleted).
    Removal remove(int fileId, QString* error);

    // The program that converts sound files; "sox" from the PATH unless a test sets another.
    void setSoxProgram(const QString& program) { m_sox = program; }

private:
    QString folderPath() const;
    QString storedName(int fileId) const;
    QString temporaryTemplate() const;
    // Writes the playable form of `source` to `prepared` (a temporary file in the prompt folder).
    bool prepareSound(const QString& source, QTemporaryFile& prepared, QString* error) const;
    // Puts the prepared sound at the row's place and stores the row, in one transaction; a new
    // row gets its id and file name.
    bool store(PromptFileRow& row, const QString& prepared, bool isNew, QString* error);

    QSqlDatabase m_db;
    QString m_dataFolder;
    ProcessRunner& m_runner;
    QString m_sox = QStringLiteral("sox");
};
