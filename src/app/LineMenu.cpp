// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineMenu.h"

#include "common/DateText.h"
#include "data/SqlUtil.h"
#include "telephony/LineEngine.h"

#include <QDate>
#include <QSqlQuery>

QString LineMenu::mailboxEntry(int speechMode)
{
    return speechMode == int(Service::Mailbox) ? QStringLiteral("停止语音信箱")
                                               : QStringLiteral("启动语音信箱");
}

QString LineMenu::voiceMenuEntry(int speechMode)
{
    return speechMode == int(Service::VoiceMenu) ? QStringLiteral("停止语音导航")
                                                 : QStringLiteral("启动语音导航");
}

bool LineMenu::quickDialEnabled(int buttonIcon)
{
    return buttonIcon == IdleIcon;
}

LineMenu::Toggle LineMenu::toggle(LineEngine& engine, int line, Service service, const QString& caption)
{
    LineRecord& record = engine.line(line);
    // The line is starting when its mode differs from the service. With the voice menu running
    // (mode 1), toggling Mailbox starts it and writes 2, replacing the menu.
    const bool starting = record.SpeechMode != int(service);
    const int mode = starting ? int(service) : 0;

    Toggle result;
    // The conf_id=12 row of the line holds its mode. The in-memory record changes only after the
    // database accepts the update, so the two never disagree.
    const auto changed = Sql::execCountingRows(
        engine.database(), QStringLiteral("update sysconfig set conf_value=? where conf_id=12 and line_no=?"),
        {QString::number(mode), record.LineNo}, &result.error);
    // An empty result is a database error. Its text is already in result.error and ok stays false.
    if (!changed)
        return result;
    if (*changed < 1) {
        // Without its settings row the line would fall back at the next start: not switched.
        result.error = QStringLiteral("线路 %1 没有设置记录，语音服务未能切换。").arg(record.LineNo);
        return result;
    }
    record.SpeechMode = mode;

    result.ok = true;
    result.speechMode = mode;
    // The cut is at whichever of '\r' and '\n' comes first, so "L1\r\n [marker]" becomes "L1"
    // before a new marker is added. A stopped service leaves only that first line.
    qsizetype cut = caption.size();
    for (QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = caption.indexOf(c);
        if (at >= 0 && at < cut)
            cut = at;
    }
    result.caption = caption.left(cut);
    if (starting)
        result.caption += service == Service::Mailbox ? QStringLiteral("\n [已启动信箱]")
                                                      : QStringLiteral("\n [已启动导航]");
    return result;
}

std::optional<LineMenu::LatestCall> LineMenu::latestCallToday(const QSqlDatabase& db, int lineNo,
                                                              const QDate& today, QString* error)
{
    // Both ends come from the same day; the query's "<" treats range.to as exclusive.
    const auto range = DateText::dayRange(today, today);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select call_tel, call_type, line_no from call_info where start_time>=:from and "
                             "start_time<:to and line_no=:line order by start_time desc"));
    q.bindValue(QStringLiteral(":from"), range.from);
    q.bindValue(QStringLiteral(":to"), range.to);
    q.bindValue(QStringLiteral(":line"), lineNo);
    // With newest first, the first row is the latest call. Having no row and having a failed query
    // both give nullopt, and only the latter fills *error.
    if (!Sql::exec(q, error) || !q.next())
        return std::nullopt;
    return LatestCall{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()};
}
