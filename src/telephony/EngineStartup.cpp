// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/EngineStartup.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/IniFile.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "core/UserRights.h"
#include "data/Keys.h"
#include "data/SqlUtil.h"
#include "telephony/LineBar.h"
#include "telephony/LineEngine.h"
#include "telephony/RecordingFolder.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/VoiceBox.h"
#include "telephony/VoiceBoxFactory.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The leading space is part of the caption. It is shared by the button made for each channel and
// by the reset after that line's settings load.
const QString kIdleText = QStringLiteral(" 空闲");
const QString kErrorCaption = QStringLiteral("错误");
} // namespace

EngineStartup::EngineStartup(AppContext& context, VoiceBox* box, LineEngine& engine, LineBar& bar,
                             StartupHooks hooks)
    : m_context(context), m_box(box), m_engine(engine), m_bar(bar), m_hooks(std::move(hooks))
{
}

// Keeps the message before showing it, so lastError() holds it even without a showMessage hook. It
// always answers false, so callers can write return fail(...).
bool EngineStartup::fail(const QString& text)
{
    m_lastError = text;
    if (m_hooks.showMessage)
        m_hooks.showMessage(kErrorCaption, text);
    return false;
}

// A null box, or an initialize result of 0 or less, leaves the device closed and the line count 0.
// StartEngine treats that as the showroom case. DeviceSelect 1 opens the box by the configured
// serial, which the bySerial test only allows when values is set.
void EngineStartup::openBox()
{
    bool open = false;
    if (m_box) {
        const bool bySerial = m_context.values && m_context.values->DeviceSelect == 1;
        const int result =
            bySerial ? m_box->initializeOfSerial(m_context.values->DeviceSerial) : m_box->initialize();
        open = result > 0;
    }
    m_engine.setDeviceOpen(open);
    // channelCount is read only after a successful open, and a negative count is taken as 0.
    m_lineCount = open ? std::max(0, m_box->channelCount()) : 0;
}

bool EngineStartup::moveSampleRowsToToday()
{
    // Without a box the workspace is a showroom: the sample calls, orders and messages are moved
    // to the present so that the today lists are not empty.
    const QSqlDatabase db = m_context.db();
    const QString now = DateText::toDbText(m_engine.clock().now());
    const QString demo = QStringLiteral("demo");
    QString error;
    // The three updates run one after another with no transaction around them. The first failure
    // skips the rest and shows its error.
    if (!Sql::exec(db, QStringLiteral("update call_info set start_time=? where preserve8=?"), {now, demo},
                   &error) ||
        !Sql::exec(db, QStringLiteral("update orders set sale_time=? where presave8=?"), {now, demo},
                   &error) ||
        !Sql::exec(db, QStringLiteral("update SmsRecordTable set SmsTime=? where client_no=-888"), {now},
                   &error))
        return fail(error);
    return true;
}

bool EngineStartup::provisionLine(int line)
{
    const QSqlDatabase db = m_context.db();
    const int channel = m_engine.line(line).LineIndex;
    const int serial = m_box->serialOf(channel);
    m_box->setOffHookType(channel, 0);

    QString error;
    const auto known =
        Sql::scalar(db, QStringLiteral("select line_no from line_conf where serial_no=?"), {serial}, &error);
    // The error is tested apart from the result because an unknown serial gives an empty result,
    // which is not an error.
    if (!error.isEmpty())
        return fail(error);
    int lineNo = 0;
    if (known) {
        lineNo = known->toInt();
    } else {
        // A channel seen for the first time gets its own copies of the per-line settings and of the
        // mailbox. Earlier rows under the same number (left by an interrupted start) are replaced.
        lineNo = m_nextLineNo;
        const QList<QPair<QString, QVariantList>> steps = {
            {QStringLiteral("delete from sysconfig where line_no=?"), {lineNo}},
            {QStringLiteral("insert into sysconfig(line_no,conf_id,conf_name,conf_value) "
                            "select ?,conf_id,conf_name,conf_value from sysconfig where line_no=-1"),
             {lineNo}},
            {QStringLiteral("delete from speech_box where line_no=?"), {lineNo}},
            {QStringLiteral(
                 "insert into speech_box(box_id,box_name,part_no,nobody_msg,busy_msg,ring_num,box_type,"
                 "file_id,receive_nbr,msg_flag,line_no) "
                 "select ?,box_name,part_no,nobody_msg,busy_msg,ring_num,box_type,file_id,receive_nbr,"
                 "msg_flag,? from speech_box where line_no=-1"),
             {m_nextBoxId, lineNo}},
            {QStringLiteral("insert into line_conf(line_no,acc_nbr,serial_no) values(?,'',?)"),
             {lineNo, serial}},
        };
        // transaction() cannot be called on the const handle, so a copy is used. Both copies name
        // the same connection, so the steps run inside it.
        QSqlDatabase txn = db;
        bool ok = txn.transaction();
        // Once a step fails, ok stays false, the later steps are skipped and that step's error is
        // kept.
        for (const auto& [sql, values] : steps)
            ok = ok && Sql::exec(db, sql, values, &error);
        ok = ok && txn.commit();
        if (!ok) {
            // A failed begin or commit leaves error empty, so the driver's own text is taken.
            if (error.isEmpty())
                error = txn.lastError().text();
            txn.rollback();
            return fail(error);
        }
        // The counters advance only after a commit, so a failed provisioning never uses up a
        // number.
        ++m_nextLineNo;
        ++m_nextBoxId;
    }
    m_engine.line(line).LineNo = lineNo;
    // Read back on both paths; a line without a mailbox row gets box id 0.
    const auto box = Sql::scalar(db, QStringLiteral("select a.box_id from speech_box a where a.line_no=?"),
                                 {lineNo}, &error);
    if (!error.isEmpty())
        return fail(error);
    m_engine.line(line).LineBoxId = box ? box->toInt() : 0;
    return true;
}

// Needs the LineNo that provisionLine set, which is why StartEngine provisions every line before
// loading any settings.
bool EngineStartup::loadLineSettings(int line)
{
    LineSettings settings;
    QString error;
    if (!LineSettings::load(m_context.db(), m_engine.line(line).LineNo, &settings, &error))
        return fail(error);
    settings.applyTo(m_engine.line(line));
    // The button reads idle again, now with the suffix of the line's voice mode.
    m_engine.setLineButton(line, kIdleText, 0);
    return true;
}

bool EngineStartup::setUpProgramSettings()
{
    if (m_context.conf)
        m_settings.load(*m_context.conf);
    const QString programFolder = m_context.values ? m_context.values->ProgramFolder : QString();
    QString error;
    if (!m_settings.setUpDataFolder(programFolder, &error))
        return fail(error);
    m_settings.applyTo(m_engine.settings(), programFolder);
    // The first-run dialog opens only when the first flag is 1 and at least one line exists.
    if (m_settings.first == 1 && m_lineCount > 0 && m_hooks.openFirstRunSettings)
        m_hooks.openFirstRunSettings();
    return true;
}

qint64 EngineStartup::freeSpaceMb(const QString& folder)
{
    return RecordingFolder::freeSpaceMb(folder);
}

void EngineStartup::checkFreeSpace()
{
    const QString folder = m_settings.RecordFolder();
    const qint64 free = m_hooks.freeSpace ? m_hooks.freeSpace(folder) : freeSpaceMb(folder);
    // Warns only when 0 <= free <= freespace. With freespace 500, 320 MB free warns, 800 does not,
    // and -1 (no volume) is skipped.
    if (free < 0 || free > m_settings.freespace)
        return;
    // An administrator gets the clean-up dialog instead of the message, provided that hook is set.
    if (UserRights::isAdministrator(m_context.values) && m_hooks.openRecordingCleanup) {
        m_hooks.openRecordingCleanup();
        return;
    }
    if (m_hooks.showMessage)
        m_hooks.showMessage(QStringLiteral("警告"),
                            QStringLiteral("磁盘空间不足,请使用admin用户登录该系统,清理声音文件"));
}

bool EngineStartup::StartEngine(LineWindowFactory& windows)
{
    // A second call does nothing and repeats the first outcome: true only if that run left no
    // error.
    if (m_started)
        return m_lastError.isEmpty();
    m_started = true;
    m_windows = &windows;
    const QSqlDatabase db = m_context.db();

    openBox();
    if (m_lineCount == 0 && !moveSampleRowsToToday())
        return false;

    // Both keys are read even when no line will be provisioned. A missing key fails with the
    // connection's last error.
    const auto nextLineNo = Keys::nextKey(db, KeyColumn::LineConf);
    const auto nextBoxId = Keys::nextKey(db, KeyColumn::SpeechBox);
    if (!nextLineNo || !nextBoxId)
        return fail(db.lastError().text());
    m_nextLineNo = *nextLineNo;
    m_nextBoxId = *nextBoxId;

    if (m_lineCount == 0)
        m_bar.addNoDeviceButton();
    for (int channel = 0; channel < m_lineCount; ++channel) {
        // The new line's index is the count before addLine, so its window is made for the index it
        // is about to get.
        const int line = m_engine.LineCount();
        LineView* view = windows.createLineWindow(m_engine, line);
        m_engine.addLine(channel, 0, view);
        m_bar.addLineButton(channel, kIdleText, 0, QStringLiteral("线路") + QString::number(channel));
    }

    for (int line = 0; line < m_engine.LineCount(); ++line)
        if (!provisionLine(line))
            return false;

    m_areaCodes = AreaCodeCache::load(db);

    for (int line = 0; line < m_engine.LineCount(); ++line)
        if (!loadLineSettings(line))
            return false;

    if (!setUpProgramSettings())
        return false;

    // Runs after setUpProgramSettings because both speeds come from m_settings; without a box the
    // loop does not run.
    for (int line = 0; m_box && line < m_engine.LineCount(); ++line) {
        const int channel = m_engine.line(line).LineIndex;
        m_box->setLocalTelSpeed(channel, m_settings.speedoff, 1);
        m_box->setLocalTelSpeed(channel, m_settings.speedhang, 0);
    }

    // The lines warn about a filling disk with the same measure as the check below.
    if (m_hooks.freeSpace)
        m_engine.setFreeSpaceProbe(m_hooks.freeSpace);
    // The poll starts only with an open device. Without one, the bar and settings exist but no
    // line runs.
    if (m_engine.DeviceOpen())
        m_engine.start();

    // When no key can be read, the engine keeps the next call id it already had.
    if (const auto nextCallId = Keys::nextKey(db, KeyColumn::CallInfo))
        m_engine.setNextCallId(*nextCallId);
    // Calls a previous run could not store go in before any new call.
    m_engine.storeRecoveredCalls();

    checkFreeSpace();
    return true;
}

void EngineStartup::ShutdownEngine()
{
    // Runs even when StartEngine failed or never ran; m_windows is then null and no windows are
    // freed.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Calls under way are finished and logged while their windows still exist.
    m_engine.shutdown();
    if (m_windows)
        m_windows->destroyLineWindows();
    if (m_box)
        m_box->disable();

    // Entries that started at or before midnight opening the day 90 days ago.
    const QDate firstKept = m_engine.clock().now().date().addDays(-CalendarKeepDays);
    const QString bound = DateText::toDbText(QDateTime(firstKept, QTime(0, 0)));
    QString error;
    // A failure is only reported, since every other shutdown step has already been done.
    if (!Sql::exec(m_context.db(), QStringLiteral("delete from date_info where Start<=?"), {bound}, &error))
        fail(QStringLiteral("无法清理过期的日程记录：\n") + error);
}

// A missing conf or clock gives null with *error cleared. "sip" is matched ignoring case and
// surrounding spaces. Every other kind goes to createVoiceBox together with the simlines count,
// which is read with default 2 and the bounds 1 and SimVoiceBox::MaxLines.
std::unique_ptr<VoiceBox> createConfiguredVoiceBox(const AppContext& context, QString* error)
{
    if (error)
        error->clear();
    if (!context.conf || !context.clock)
        return nullptr;
    const QString kind =
        context.conf->readString(QStringLiteral("other"), QStringLiteral("voicebox"), QStringLiteral("none"));
    const int lines = context.conf->readInt(QStringLiteral("other"), QStringLiteral("simlines"), 2, 1, SimVoiceBox::MaxLines);
    const QString folder = context.values ? context.values->ProgramFolder : QString();
    if (kind.trimmed().compare(QLatin1String("sip"), Qt::CaseInsensitive) == 0)
        return createSipVoiceBox(*context.conf, folder, error);
    return createVoiceBox(kind, lines, *context.clock, folder, error);
}
