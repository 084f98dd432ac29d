// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLog.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Finding the recording of a logged call.
namespace CallRecordings {

// The file to play for a stored rec_file: the same name with ".mp3" when that file exists (the
// compressor replaces wave recordings by mp3 files), else with ".wav"; empty when neither exists
// or can be read. A wave file still being written counts: it plays what it holds so far.
std::optional<QString> playableFile(const QString& dataFolder, const QString& storedRecFile);

// The player's info rows for a call: "通话号码", "客户名称", "开始时间", "结束时间", "号码归属地",
// "备注".
QList<QPair<QString, QString>> infoRows(const CallLogRow& call);

// The call_info row of `callId`; empty when there is none (or on a database error, in *error).
std::optional<CallLogRow> loadCall(const QSqlDatabase& db, int callId, QString* error = nullptr);

} // namespace CallRecordings

// The recording file of a call, as the call log plays it (mp3 before wav); empty when the call
// has no recording or its file is missing.
std::optional<QString> recordingFileOfCall(const QSqlDatabase& db, const QString& dataFolder, int callId);
