// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How call_info.rec_file names a recording. Recordings live in the folder "wavefile/" of the data
// folder and are stored relative to the data folder ("wavefile/57.wav"), so a data folder that is
// restored or moved elsewhere keeps its recordings. A recording outside the data folder is stored
// with its full path.
namespace RecordingPaths {

// The folder a recordings folder belongs to: "/srv/shop/" for "/srv/shop/wavefile/".
QString dataFolderOf(const QString& recordFolder);

// rec_file for the recording at `path`.
QString toStored(const QString& dataFolder, const QString& path);

// The file a rec_file names. A relative name lies below the data folder. A full path from before
// (or from another machine, with backslashes) that lies below a "wavefile" folder is taken by its
// part below that folder's data folder, so it is found in this data folder; only when it is not
// there but still at its old place is the old place used.
QString resolve(const QString& dataFolder, const QString& stored);

// Whether `path` lies inside the recordings folder of `dataFolder` once every "..", symbolic link
// and repeated slash is resolved (a file that does not exist is judged by its folder). Anything
// that deletes or overwrites a recording named by a stored row asks this first: a rec_file such
// as "../data/calllog2.db", "/etc/passwd" or a link out of the folder must never lead there.
bool isInsideRecordings(const QString& dataFolder, const QString& path);

// resolve() and isInsideRecordings() for another folder of the data folder, `folderName`
// ("speech_files/"), whose files are stored the same way.
QString resolveIn(const QString& dataFolder, const QString& folderName, const QString& stored);
bool isInsideFolder(const QString& dataFolder, const QString& folderName, const QString& path);

} // namespace RecordingPaths
