// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDevice>
#include <QString>

class QFile;

// Callers' voices, numbers and the shop's customers are personal data: every folder the program
// creates is 0700 and every file it writes 0600, whatever the umask. Each function here says in
// Chinese what failed, so that a permission that could not be set is reported, never ignored.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions FolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `path` and its missing parents, each new folder 0700 from its creation; folders that
// exist are left as they are. False with the reason in *error.
bool makeFolder(const QString& path, QString* error);

// Opens `file` (a QFile or a QSaveFile's target through restrict below) for writing; a file it
// creates is 0600 from its creation, an existing one is set to 0600. False with the reason.
bool openForWriting(QFile& file, QIODevice::OpenMode mode, QString* error);

// Sets 0600 on an open file (QFile, QSaveFile before commit). False with the reason.
bool restrict(QFileDevice& file, QString* error);

// Sets 0600 on the file at `path`. False with the reason.
bool restrictPath(const QString& path, QString* error);

// Replaces the file at `path` by `bytes` as a whole (written beside it, then moved into place),
// 0600. False with the reason in the system's words in *reason; the old file is then untouched.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* reason);

// Puts the complete file `from` in the place of `to` in one step: `from` is flushed to the disk,
// renamed over `to` (whatever was there is replaced at once, never half) and the folder's entry
// flushed too, so that after a power cut either the old or the new file is found. Both must be
// on one file system. False with the reason; `to` is then as it was.
bool moveIntoPlace(const QString& from, const QString& to, QString* error);

// Creates the file `path` holding `bytes`, 0600, never replacing a file of that name: it is
// written beside under a hidden temporary name, flushed, and then given its name in one step, so
// another program watching the folder sees either no file or the complete one. False with the
// reason; *taken (when given) tells that a file of that name already existed.
bool saveNew(const QString& path, const QByteArray& bytes, bool* taken, QString* error);

} // namespace PrivateFiles
