// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/PrivateFiles.h"
#include "common/ProcessRunner.h"
#include "maintenance/RecordingCompressor.h"
#include "support/TempDataFolder.h"
#include "common/WaveFile.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

// A data folder with recordings and the call rows that point at them.
struct RecordingShop
{
    // A fresh temporary data folder per shop, so each test starts from its own database and files.
    TempDataFolder folder;
    QStringList inProgress; // what the lines are "recording" now

    // The recordings live under "wavefile/", which the helpers below and the crash test write
    // into; it is made here so a writer never finds the folder missing.
    RecordingShop() { PrivateFiles::makeFolder(folder.file("wavefile"), nullptr); }

    QString file(const QString& relative) const { return folder.file(relative); }

    // A wave recording of `ms` milliseconds of hum (0: a header without sound).
    void writeWave(const QString& relative, int ms) const
    {
        WaveWriter writer;
        ASSERT_TRUE(writer.open(file(relative)));
        // Widening to qint64 before multiplying keeps long durations from overflowing int; 100 ms
        // asks for SampleRate*100/1000 samples, a tenth of a second.
        writer.appendTone(qint64(ms) * WaveWriter::SampleRate / 1000);
        writer.close();
    }
    void writeRawALaw(const QString& relative, int bytes) const
    {
        QByteArray samples(bytes, '\0');
        // Each byte is 0xd5 with its low six bits flipped by (i*7)&0x3f, so the data changes from
        // byte to byte; i=1 gives 0xd5^0x07 = 0xd2.
        for (int i = 0; i < bytes; ++i)
            samples[i] = char(0xd5 ^ ((i * 7) & 0x3f));
        writeBytes(relative, samples);
    }
    void writeBytes(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(file(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void addCallRow(int callId, const QString& recFile, int callType = 0) const
    {
        // The row always has if_record=1, ZIP_STATE=0 and FILE_SIZE 0.01, with the given rec_file,
        // whether or not the file exists.
        folder.exec(
            "insert into call_info(call_id, start_time, call_tel, call_type, if_record, rec_file, FILE_SIZE, "
            "ZIP_STATE) values(?, '2026-12-01 10:00:00', '13900000000', ?, 1, ?, 0.01, 0)",
            {callId, callType, recFile});
    }
    void addRecordedCall(int callId, const QString& recFile, int ms, int callType = 0) const
    {
        // Only a .wav name gets a file written here; for any other name the caller writes the file
        // itself (for example with writeRawALaw) or leaves the row pointing at nothing.
        if (recFile.endsWith(".wav", Qt::CaseInsensitive))
            writeWave(recFile, ms);
        addCallRow(callId, recFile, callType);
    }
    QString recFile(int callId) const
    {
        return folder.scalar("select rec_file from call_info where call_id=?", {callId}).toString();
    }

    RecordingCompressor::Hooks hooks() const
    {
        RecordingCompressor::Hooks h;
        const QString data = folder.path();
        h.dataFolder = [data] { return data; };
        // inProgress is reached through a pointer, so the compressor sees later changes to the
        // list; the shop must outlive any compressor given these hooks.
        const QStringList* writing = &inProgress;
        h.recordingsInProgress = [writing] { return *writing; };
        return h;
    }

    // Waits for the pass under way (watched by `finished`) to end; the number it converted.
    static int passResult(RecordingCompressor& compressor, QSignalSpy& finished)
    {
        // A compressor that is no longer busy has already emitted passFinished (a pass with
        // nothing to convert ends inside runOnce), so only a running pass is waited for, up to 120
        // s; a timeout gives -1.
        if (compressor.isBusy() && !finished.wait(120000))
            return -1;
        // takeFirst consumes the signal, so a second call on the same spy waits for the next pass;
        // its first argument is the number converted.
        return finished.isEmpty() ? -1 : finished.takeFirst().at(0).toInt();
    }
    static int waitForPass(RecordingCompressor& compressor)
    {
        // The spy starts listening only now, so a pass that already ended before this call is not
        // seen and gives -1.
        QSignalSpy finished(&compressor, &RecordingCompressor::passFinished);
        return passResult(compressor, finished);
    }

    // One whole pass with `runner` (the real programs when null); the number converted.
    int compressOnce(ProcessRunner* runner = nullptr)
    {
        // Built even when `runner` is given, so the reference handed to the compressor stays valid
        // for the compressor's whole life.
        QProcessRunner real;
        RecordingCompressor compressor(folder.db(), runner ? *runner : real, hooks());
        QSignalSpy finished(&compressor, &RecordingCompressor::passFinished);
        compressor.runOnce();
        return passResult(compressor, finished);
    }
};
