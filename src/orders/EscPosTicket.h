// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TicketJob;
struct TicketLayout;

// The delivery ticket as the bytes a receipt printer takes directly: GBK text laid out in the
// template's character columns with ESC/POS commands (initialise, Chinese character mode,
// centred bold title, double-height total, feed and cut after every ticket).
namespace EscPosTicket {

// The commands, for tests and for anyone reading a captured print.
inline constexpr char Initialise[] = "\x1b\x40";
inline constexpr char ChineseMode[] = "\x1c\x26";
inline constexpr char AlignCentre[] = "\x1b\x61\x01";
inline constexpr char AlignLeft[] = "\x1b\x61\x00";
inline constexpr char BoldOn[] = "\x1b\x45\x01";
inline constexpr char BoldOff[] = "\x1b\x45\x00";
inline constexpr char DoubleHeight[] = "\x1d\x21\x01";
inline constexpr char NormalSize[] = "\x1d\x21\x00";
inline constexpr char FeedAndCut[] = "\x1b\x64\x04\x1d\x56\x01";

// Every ticket of `job`, `copies` times over (copy by copy), at the layout's character width.
QByteArray build(const TicketJob& job, const TicketLayout& layout, int copies);

// Printed width in Latin columns: ASCII takes one, anything else (a GBK double-byte character)
// two.
int textWidth(const QString& text);
// `text` cut into pieces of at most `width` columns (at least one piece; an empty text gives one
// empty piece). Line breaks in the text start a new piece.
QStringList wrap(const QString& text, int width);

} // namespace EscPosTicket
