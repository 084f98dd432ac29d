// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/EscPosTicket.h"

#include "common/TextCodec.h"
#include "orders/Ticket.h"
#include "orders/TicketLayout.h"

namespace EscPosTicket {

namespace {

int charWidth(QChar c)
{
    // A surrogate pair counts as 0 + 2 = 2 columns, the same as the single "？" that bytes() prints
    // for it.
    if (c.unicode() < 0x80)
        return 1;
    // A pair of surrogates is one character: the second half adds nothing.
    return c.isLowSurrogate() ? 0 : 2;
}

// Control characters in stored text would reach the printer as commands; they print as blanks.
// Line breaks are kept for wrap() to honour.
QString plain(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('\n'))
            continue;
        // DEL (0x7f) is blanked as well as the C0 control characters.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return out;
}

QString spaces(int n)
{
    // A negative count gives no padding, so a text wider than its column is not cut; it pushes the
    // rest of the line to the right.
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString padRight(const QString& text, int width)
{
    return text + spaces(width - textWidth(text));
}

QString padLeft(const QString& text, int width)
{
    return spaces(width - textWidth(text)) + text;
}

QString centre(const QString& text, int width)
{
    // Example: "单价" is 4 wide in a 6-column cell, giving 1 space on each side; with 3 free columns
    // the extra space goes to the right (1 left, 2 right).
    const int free = width - textWidth(text);
    if (free <= 0)
        return text;
    return spaces(free / 2) + text + spaces(free - free / 2);
}

// The document is assembled as text, commands included (they are all ASCII), and encoded once.
class Writer
{
public:
    // The layout is held by reference and must outlive the writer; the column widths are copied.
    explicit Writer(const TicketLayout& layout) : m_layout(layout), m_cols(layout.text) {}

    // Taken by array so that commands whose parameter is 0 keep it.
    template<size_t N>
    void command(const char (&bytes)[N])
    {
        // N - 1 drops the terminating zero, and the explicit length keeps embedded zero bytes that
        // a conversion stopping at the first zero would lose.
        m_doc += QString::fromLatin1(bytes, qsizetype(N - 1));
    }
    void line(const QString& text) { m_doc += text + QLatin1Char('\n'); }
    void rule() { line(QString(m_cols.total, QLatin1Char('-'))); }

    // A label with its value; a long value continues below, under itself.
    void field(const QString& label, const QString& value)
    {
        // Example: "姓名:" is 2 + 2 + 1 = 5 columns, so on a 32-column ticket the value wraps at 27
        // and its later pieces are indented by 5 spaces.
        const int indent = textWidth(label);
        // qMax keeps the width at least 1 when the label fills the line; each character then gets
        // a piece of its own.
        const QStringList pieces = wrap(plain(value), qMax(1, m_cols.total - indent));
        for (int i = 0; i < pieces.size(); ++i)
            line((i == 0 ? label : spaces(indent)) + pieces.at(i));
    }

    void centred(const QString& text)
    {
        // Centring is done by the printer command, not by padding; left alignment is restored
        // after the text.
        command(AlignCentre);
        for (const QString& piece : wrap(plain(text), m_cols.total))
            line(piece);
        command(AlignLeft);
    }

    // One line row: name, unit price, quantity, subtotal.
    void row(const QString& name, const QString& price, const QString& amount, const QString& subtotal)
    {
        // In the two-row layout the name gets full-width lines of its own and the figures follow
        // under a blank name column. Otherwise the first piece shares the line with the figures
        // and the other pieces follow below.
        const QStringList names = wrap(name, m_layout.lineOnTwoRows ? m_cols.total : m_cols.name());
        QString first;
        if (m_layout.lineOnTwoRows) {
            for (const QString& piece : names)
                line(piece);
            first = spaces(m_cols.name());
        } else {
            first = padRight(names.first(), m_cols.name());
        }
        // A layout with no price column leaves the unit price out.
        if (m_cols.price > 0)
            first += centre(price, m_cols.price);
        line(first + centre(amount, m_cols.amount) + padLeft(subtotal, m_cols.subtotal));
        if (!m_layout.lineOnTwoRows) {
            for (int i = 1; i < names.size(); ++i)
                line(names.at(i));
        }
    }

    void ticket(const TicketJob& job, const Ticket& t)
    {
        command(AlignCentre);
        command(BoldOn);
        for (const QString& piece : wrap(plain(job.shop), m_cols.total))
            line(piece);
        command(BoldOff);
        command(AlignLeft);

        const QString orderNo = QStringLiteral("订单号:") + QString::number(t.orderId);
        const QString payment = QStringLiteral("付款方式:") + plain(t.paymentName);
        const int half = m_cols.total / 2;
        // The order number and the payment method share a line only in the one-row layout and only
        // when each fits its half; the strict "<" leaves at least one blank column between them.
        if (!m_layout.lineOnTwoRows && textWidth(orderNo) < half && textWidth(payment) <= m_cols.total - half)
            line(padRight(orderNo, half) + payment);
        else {
            line(orderNo);
            field(QStringLiteral("付款方式:"), t.paymentName);
        }
        field(QStringLiteral("姓名:"), t.custName);
        field(QStringLiteral("电话:"), t.shipTel);
        field(QStringLiteral("地址:"), t.shipAddr);
        field(QStringLiteral("备注:"), t.remark);
        rule();

        row(QStringLiteral("菜名"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("小计"));
        for (const TicketLine& l : t.lines)
            row(plain(l.name), l.price.format(), QString::number(l.amount), l.total.format());
        rule();
        command(DoubleHeight);
        // The total uses the row layout with an empty price, so its quantity and sum fall under
        // those columns, printed at double height.
        row(QStringLiteral("合计:"), QString(), QString::number(t.amountSum()), t.totalSum().format());
        command(NormalSize);

        field(QStringLiteral("订餐时间:"), t.saleTime);
        field(QStringLiteral("送餐时间:"), t.shipTime);
        centred(job.service);
        command(FeedAndCut);
    }

    QByteArray bytes() const
    {
        // What GBK cannot hold prints as a full-width question mark: it takes the two columns the
        // character was given, so the columns stay in line.
        static const QByteArray replacement = TextCodec::encodeGbk(QStringLiteral("？")).bytes;
        QByteArray out;
        QString rest = m_doc;
        // GBK is encoded up to the first character it cannot hold, that character is replaced, and
        // encoding goes on with the rest; the loop ends when a piece encodes fully or no error
        // position is given.
        for (;;) {
            const TextCodec::EncodeResult r = TextCodec::encodeGbk(rest);
            out += r.bytes;
            if (r.ok || r.errorIndex < 0)
                return out;
            out += replacement;
            qsizetype skip = 1;
            // A complete surrogate pair is skipped as one character, so it gets only one
            // replacement.
            if (rest.at(r.errorIndex).isHighSurrogate() && r.errorIndex + 1 < rest.size()
                && rest.at(r.errorIndex + 1).isLowSurrogate())
                skip = 2;
            rest = rest.mid(r.errorIndex + skip);
        }
    }

private:
    const TicketLayout& m_layout;
    const TicketTextColumns m_cols;
    QString m_doc;
};

} // namespace

int textWidth(const QString& text)
{
    int width = 0;
    for (QChar c : text)
        width += charWidth(c);
    return width;
}

QStringList wrap(const QString& text, int width)
{
    QStringList pieces;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString piece;
        int used = 0;
        for (qsizetype i = 0; i < paragraph.size(); ++i) {
            const QChar c = paragraph.at(i);
            const int w = charWidth(c);
            // The break comes before the character that would overflow, never on an empty piece,
            // so a character wider than `width` still gets a piece. A low surrogate adds 0 columns
            // and never breaks a pair.
            if (w > 0 && used + w > width && !piece.isEmpty()) {
                pieces.append(piece);
                piece.clear();
                used = 0;
            }
            piece += c;
            used += w;
        }
        // Every paragraph adds its last piece even when it is empty, so a blank line in the text
        // stays a blank line.
        pieces.append(piece);
    }
    return pieces;
}

QByteArray build(const TicketJob& job, const TicketLayout& layout, int copies)
{
    Writer writer(layout);
    // Initialise and Chinese mode are sent once, before every copy; with `copies` of zero or less
    // only these two commands are produced.
    writer.command(Initialise);
    writer.command(ChineseMode);
    for (int copy = 0; copy < copies; ++copy) {
        for (const Ticket& ticket : job.tickets)
            writer.ticket(job, ticket);
    }
    return writer.bytes();
}

} // namespace EscPosTicket
