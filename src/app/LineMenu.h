// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

class LineEngine;
class QDate;

// The rules of a line button's menu: the captions of its entries, switching a line's voice
// mailbox or voice menu on and off, and the line's latest call of the day.
namespace LineMenu {

// The image-list picture of a free line.
inline constexpr int IdleIcon = 0;

enum class Service
{
    VoiceMenu = 1, // SpeechMode 1
    Mailbox = 2,   // SpeechMode 2
};

QString mailboxEntry(int speechMode);   // "启动语音信箱" or "停止语音信箱"
QString voiceMenuEntry(int speechMode); // "启动语音导航" or "停止语音导航"
// Quick dial is offered only on a line whose button shows the idle picture.
bool quickDialEnabled(int buttonIcon);

struct Toggle
{
    bool ok = false;
    int speechMode = 0; // the line's mode afterwards
    QString caption;    // the line button's caption afterwards
    QString error;      // when not ok: the database's text; nothing was changed
};
// Starts the service on the line when it is not running, stops it otherwise (the two services
// exclude each other: starting one replaces the other) through LineEngine::setSpeechMode.
// `caption` loses everything from its first line break and, when starting, gets the service's
// marker on a new line.
Toggle toggle(LineEngine& engine, int line, Service service, const QString& caption);

struct LatestCall
{
    QString callTel;
    int callType = 0;
    int lineNo = 0;
};
// The most recent call_info row of `today` on line `lineNo`; empty when there is none (or on a
// database error, with its text in *error).
std::optional<LatestCall> latestCallToday(const QSqlDatabase& db, int lineNo, const QDate& today,
                                          QString* error = nullptr);

} // namespace LineMenu
