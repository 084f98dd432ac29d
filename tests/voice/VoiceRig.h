// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/PasswordHash.h"
#include "common/WaveFile.h"
#include "telephony/EngineRig.h"
#include "voice/VoiceLineServices.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

// A line engine on the simulated box with the real voice services, on a fresh data folder with
// the shipped prompts and menu nodes. Line 0 is line number 1; its mailbox (when added) is box 1,
// numbered 8001.
class VoiceRig
{
public:
    static inline const QString Caller = QStringLiteral("13812345678");
    static inline const QString BoxNumber = QStringLiteral("8001");
    static constexpr int BoxId = 1;

    VoiceRig() = default;

    LineRecord& line() { return t.line(); }

    // A prompt of `ms` in speech_files/ with its speech_files row; returns its file_id.
    int addPrompt(const QString& name, int ms = 1000)
    {
        const int id =
            t.data.scalar(QStringLiteral("select coalesce(max(file_id),0)+1 from speech_files")).toInt();
        const QString relative = QStringLiteral("speech_files/") + name + QStringLiteral(".wav");
        t.prompt(relative, ms);
        t.data.exec(QStringLiteral("insert into speech_files(file_id,ch_name,file_name) values(?,?,?)"),
                    {id, name, relative});
        return id;
    }

    // A menu node; a content file id of 0 leaves the node without content.
    void addNode(int leadId, int parent, int type, const QString& name, const QString& key, int promptFileId,
                 int contentFileId = 0, int repeat = 0, const QString& partNo = {})
    {
        t.data.exec(
            QStringLiteral("insert into speech_lead(lead_id,parent_lead_id,lead_type,lead_name,press_key,"
                           "file_id,content_file_id,repeat_flag,part_no) values(?,?,?,?,?,?,?,?,?)"),
            {leadId, parent, type, name, key, promptFileId,
             contentFileId ? QVariant(contentFileId) : QVariant(QMetaType::fromType<int>()), repeat, partNo});
    }

    // The mailbox of line 1 with `storedPin` in its password column as the mailbox manager writes
    // it (a hash), or any other value.
    void addMailbox(const QString& storedPin, int ringNum = 2, int boxType = 0)
    {
        t.data.exec(
            QStringLiteral("insert into speech_box(box_id,box_name,part_no,password,nobody_msg,busy_msg,"
                           "ring_num,box_type,file_id,receive_nbr,msg_flag,line_no) "
                           "values(?,'前台',?,?,0,0,?,?,1,'',0,1)"),
            {BoxId, BoxNumber, storedPin, ringNum, boxType});
        line().LineBoxId = BoxId;
    }

    // An unheard message of mailbox 1 with a recording of `ms`.
    void addMessage(int callId, int ms = 2000)
    {
        const QString relative = QStringLiteral("wavefile/m%1.wav").arg(callId);
        t.prompt(relative, ms);
        t.data.exec(QStringLiteral("insert into call_info(call_id,call_type,status,box_id,rec_file,if_record,"
                                   "line_no,start_time) values(?,2,0,?,?,1,1,'2026-12-01 10:00:00')"),
                    {callId, BoxId, relative});
        t.engine->setNextCallId(callId + 1);
    }

    // The base names of the files played on line 0, in order.
    QStringList played() const
    {
        QStringList names;
        for (const QString& call : t.box.callLog(0))
            if (call.startsWith(QLatin1String("startPlayFile ")))
                names << QFileInfo(call.section(QLatin1Char(' '), 1, 1)).completeBaseName();
        return names;
    }

    // Runs the line until `name` starts playing after the prompt the last call found (at once when
    // it already has); false when it does not within `limitMs`.
    bool playsNext(const QString& name, int limitMs = 30000)
    {
        for (int ms = 0; ms <= limitMs; ms += LineEngine::PollIntervalMs) {
            const qsizetype at = played().indexOf(name, m_seen);
            if (at >= 0) {
                m_seen = at + 1;
                return true;
            }
            t.run(LineEngine::PollIntervalMs);
        }
        ADD_FAILURE() << name.toStdString() << " did not play; played: " << played().join(' ').toStdString();
        return false;
    }

    // Keys from the caller, one poll each.
    void press(const QString& keys)
    {
        for (const QChar key : keys) {
            t.box.dtmf(0, QString(key));
            t.run(LineEngine::PollIntervalMs);
        }
    }

    // A mailbox line whose box answers every caller after two rings (or, with `boxType` 1, only
    // the callers its rules name); its PIN is 1234.
    void mailboxLine(int boxType = 0)
    {
        line().SpeechMode = 2;
        addMailbox(PasswordHash::hash(QStringLiteral("1234")), 2, boxType);
    }

    // A call on the mailbox line, up to the mailbox menu.
    void greetedByMailbox()
    {
        t.box.startCall(0, Caller);
        ASSERT_TRUE(playsNext(QStringLiteral("mailbox_greeting")));
        ASSERT_TRUE(playsNext(QStringLiteral("menu_leave_message")));
    }

    // From the mailbox menu: "1", the prompt, then the message is being recorded.
    void startMessage()
    {
        press(QStringLiteral("1"));
        ASSERT_TRUE(playsNext(QStringLiteral("record_after_tone")));
        for (int ms = 0; ms < 20000 && line().LineState != LineStateCode::RecordingMessage; ms += 200)
            t.run(200);
        ASSERT_EQ(line().LineState, LineStateCode::RecordingMessage);
    }

    // "<id> type status rec box remark" of each call_info row, in id order.
    QStringList rowSummaries() const
    {
        QSqlQuery q(t.data.db());
        q.exec(QStringLiteral("select call_id, call_type, status, rec_file, box_id, remark from call_info "
                              "order by call_id"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 type=%2 status=%3 rec=%4 box=%5 remark=%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return rows;
    }

    // Length of a recording in the data folder, -1 when it is none.
    qint64 recordedMs(const QString& relative) const
    {
        const auto info = WaveFile::readInfo(t.data.file(relative));
        return info ? info->durationMs : -1;
    }

    QString status(int callId) const
    {
        return t.data.scalar(QStringLiteral("select status from call_info where call_id=?"), {callId})
            .toString();
    }

    VoiceLineServices services;
    EngineRig t{1, &services};

private:
    qsizetype m_seen = 0;
};
