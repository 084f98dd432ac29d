// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "common/WaveFile.h"
#include "support/FakeLineView.h"
#include "support/ForwardingVoiceBox.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <vector>

// Scenario tables name the line states without the enum's name.
using enum LineStateCode;

// Passes every driver call on to the simulated box and notes when the line was seized and
// released, so tests can see the blocking pauses between the two.
class StampingBox : public ForwardingVoiceBox
{
public:
    StampingBox(VoiceBox& box, const Clock& clock) : ForwardingVoiceBox(box), m_clock(clock) {}

    void offHook(int channel) override
    {
        stamp(channel, "offHook");
        ForwardingVoiceBox::offHook(channel);
    }
    void hangUp(int channel) override
    {
        stamp(channel, "hangUp");
        ForwardingVoiceBox::hangUp(channel);
    }
    void startDial(int channel, const QString& digits, int mode) override
    {
        stamp(channel, "startDial");
        ForwardingVoiceBox::startDial(channel, digits, mode);
    }
    int startRecordFile(int channel, const QString& file) override
    {
        m_recording = file;
        return ForwardingVoiceBox::startRecordFile(channel, file);
    }
    void stopRecordFile(int channel, int handle) override
    {
        ForwardingVoiceBox::stopRecordFile(channel, handle);
        if (failedDelivery)
            QFile::resize(m_recording, WaveWriter::HeaderBytes);
    }
    QString recordError(int channel) override
    {
        return failedDelivery ? *failedDelivery : ForwardingVoiceBox::recordError(channel);
    }

    // "<ms> <call>" of line 0.
    QStringList stamps;
    // Plays a box that could not deliver its recordings: each keeps only its header, and the box
    // gives this reason (empty: a box that cannot tell).
    std::optional<QString> failedDelivery;

private:
    void stamp(int channel, const char* call)
    {
        if (channel == 0)
            stamps.append(QStringLiteral("%1 %2").arg(m_clock.elapsedMs()).arg(QLatin1String(call)));
    }

    const Clock& m_clock;
    QString m_recording;
};

// A line engine over a simulated box, a virtual clock, a fresh database and fake windows. Time
// moves only through run(), one 200 ms poll at a time, and the state of line 0 is sampled after
// every poll.
class EngineRig
{
public:
    explicit EngineRig(int lines = 1, VoiceServices* voice = nullptr)
        : box(clock, lines), stamped(box, clock), log(data.db()), m_voice(voice ? voice : &m_nullVoice)
    {
        QDir(data.path()).mkpath(QStringLiteral("wavefile"));
        box.initialize();
        makeEngine(lines);
    }

    // The program starts again on the same data folder and box, as after a crash: nothing of the
    // old engine is shut down.
    void restart()
    {
        const int lines = engine->LineCount();
        engine.reset(); // without shutdown(): the engine's destructor only stops the poll
        views.clear();
        makeEngine(lines);
    }

    LineRecord& line(int index = 0) { return engine->line(index); }

    void run(int ms)
    {
        sample();
        for (int t = 0; t < ms; t += LineEngine::PollIntervalMs) {
            clock.advance(LineEngine::PollIntervalMs);
            sample();
        }
    }

    // A wave file of the given length to play on the box.
    QString prompt(const QString& name, int ms)
    {
        const QString path = data.file(name);
        WaveWriter w;
        w.open(path);
        w.appendSilence(qint64(ms) * WaveWriter::SampleRate / 1000);
        w.close();
        return path;
    }

    // The driver calls of a line, without the queue clearing and set-up calls that every reset
    // repeats, with the data folder written as "<data>/" and failure reasons left out.
    QStringList driverCalls(int index = 0) const
    {
        static const QRegularExpression reason(QStringLiteral(" \\(.*\\)$"));
        QStringList calls;
        for (QString entry : box.callLog(index)) {
            if (entry == QLatin1String("clearEvents") || entry.startsWith(QLatin1String("setOffHookType")) ||
                entry.startsWith(QLatin1String("setLocalTelSpeed")))
                continue;
            entry.replace(data.path(), QStringLiteral("<data>/"));
            entry.remove(reason);
            calls.append(entry);
        }
        return calls;
    }

    // The call_info rows in id order, one text each. A recorded row must carry its file's size in
    // MB, an unrecorded one an empty file name and no size; anything else fails the test.
    QStringList rows() const
    {
        QSqlQuery q(data.db());
        q.exec(QStringLiteral("select call_id, call_type, status, call_tel, cust_id, cust_name, GuiShuDi, "
                              "if_record, rec_file, FILE_SIZE, call_dur, line_no, BOX_ID, remark "
                              "from call_info order by call_id"));
        QStringList result;
        while (q.next()) {
            QString rec = QStringLiteral("0");
            const QString file = q.value(8).toString();
            if (q.value(7).toInt() == 1) {
                const QString path = QDir::isAbsolutePath(file) ? file : data.file(file);
                const double expected = double(QFileInfo(path).size()) / 1024.0 / 1024.0;
                if (q.value(9).isNull() || qAbs(q.value(9).toDouble() - expected) > 1e-9)
                    ADD_FAILURE() << "file_size " << q.value(9).toString().toStdString() << " for "
                                  << file.toStdString();
                rec = QString(file).replace(data.path(), QString());
            } else if (!file.isEmpty() || q.value(8).isNull() || !q.value(9).isNull()) {
                ADD_FAILURE() << "unrecorded row " << q.value(0).toInt() << " has rec_file '"
                              << file.toStdString() << "' and file_size "
                              << q.value(9).toString().toStdString();
            }
            result.append(
                QStringLiteral("%1 type=%2 status=%3 tel=%4 cust=%5/%6 loc=%7 rec=%8 dur=%9 line=%10")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                         q.value(6).toString(), rec, q.value(10).toString())
                    .arg(q.value(11).toString()) +
                (q.value(12).toInt() ? QStringLiteral(" box=") + q.value(12).toString() : QString()) +
                (q.value(13).toString().isEmpty() ? QString()
                                                  : QStringLiteral(" remark=") + q.value(13).toString()));
        }
        return result;
    }

    TempDataFolder data;
    VirtualClock clock;
    SimVoiceBox box;
    StampingBox stamped;
    CallLogRepository log;
    FakeEngineDisplay display;
    std::vector<std::unique_ptr<FakeLineView>> views;
    std::unique_ptr<LineEngine> engine;
    // LineState of line 0 after each poll, repeats left out.
    std::vector<LineStateCode> states{LineStateCode::Idle};

private:
    void makeEngine(int lines)
    {
        EngineSettings settings;
        settings.ProgramFolder = data.path();
        settings.RecordFolder = data.file(QStringLiteral("wavefile/"));
        engine = std::make_unique<LineEngine>(&stamped, clock, data.db(), log, *m_voice, display, settings);
        for (int i = 0; i < lines; ++i) {
            views.push_back(std::make_unique<FakeLineView>());
            const int index = engine->addLine(i, i + 1, views.back().get());
            views.back()->attach(engine.get(), index);
            engine->line(index).AutoRecord = 1;
        }
        engine->setDeviceOpen(true);
        engine->start();
    }

    void sample()
    {
        if (states.back() != engine->line(0).LineState)
            states.push_back(engine->line(0).LineState);
    }

    NullVoiceServices m_nullVoice;
    VoiceServices* m_voice;
};
