// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TicketRenderer.h"

#include "orders/Ticket.h"
#include "orders/TicketLayout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr double LabelPt = 9;
constexpr double ValuePt = 10;
constexpr double TitlePt = 10;
constexpr double HeadingPt = 10;
constexpr double SummaryPt = 11;
constexpr double FooterPt = 10;
constexpr double RowGapMm = 0.8;
constexpr double TopMarginMm = 1.5;
constexpr double MinFittedPt = 6;
constexpr double CellGapMm = 0.8;

} // namespace

// Millimetres of the template to device pixels, and text measured and drawn on that device.
// Every text call measures when given no painter and draws as well when given one, so that the
// height a block is measured at is the height it is drawn at.
class TicketRenderer::Context
{
public:
    Context(QPaintDevice* device, const TicketLayout& layout)
        : m_device(device), m_dotsPerMmX(device->logicalDpiX() / 25.4), m_dotsPerMmY(device->logicalDpiY() / 25.4),
          m_leftMm(layout.printableLeftMm()), m_widthMm(layout.printableWidthMm)
    {
    }

    double widthMm() const { return m_widthMm; }
    double xPx(double mm) const { return (m_leftMm + mm) * m_dotsPerMmX; }
    double yPx(double mm) const { return mm * m_dotsPerMmY; }

    double ascentMm(const QFont& font) const { return QFontMetricsF(font, m_device).ascent() / m_dotsPerMmY; }
    double lineHeightMm(const QFont& font) const { return QFontMetricsF(font, m_device).height() / m_dotsPerMmY; }
    double advanceMm(const QString& text, const QFont& font) const
    {
        return QFontMetricsF(font, m_device).horizontalAdvance(text) / m_dotsPerMmX;
    }

    // `text` in the box from `xMm` that is `widthMm` wide, wrapped at word boundaries, or
    // anywhere when a word alone is too wide. Returns the height taken, in mm.
    double text(QPainter* painter, const QString& text, const QFont& font, double xMm, double topMm, double widthMm,
                Qt::Alignment align) const
    {
        QTextLayout layout(text, font, m_device);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const double widthPx = qMax(1.0, widthMm * m_dotsPerMmX);
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        if (height == 0)
            height = QFontMetricsF(font, m_device).height();
        if (painter)
            layout.draw(painter, QPointF(xPx(xMm), yPx(topMm)));
        return height / m_dotsPerMmY;
    }

    // A short text (a heading, an amount) on one line, aligned in its column. When it is wider
    // than the column it stands out of it evenly (centred) or to the left (right-aligned); with
    // `fit` it is set smaller instead, so that a large amount never runs into the next column.
    // Returns the height taken, in mm.
    double cell(QPainter* painter, const QString& text, QFont font, double xMm, double topMm, double widthMm,
                Qt::Alignment align, bool fit = false) const
    {
        const QFontMetricsF metrics(font, m_device);
        const double height = metrics.height() / m_dotsPerMmY;
        if (!painter)
            return height;
        double textMm = metrics.horizontalAdvance(text) / m_dotsPerMmX;
        const double ascent = metrics.ascent();
        // Columns of the templates touch each other: a fitted text keeps a gap to its neighbour.
        const double room = widthMm - CellGapMm;
        if (fit && textMm > room && textMm > 0) {
            font.setPointSizeF(qMax(MinFittedPt, font.pointSizeF() * room / textMm));
            textMm = QFontMetricsF(font, m_device).horizontalAdvance(text) / m_dotsPerMmX;
        }
        double x = xMm;
        if (align & Qt::AlignRight)
            x = xMm + widthMm - textMm;
        else if (align & Qt::AlignHCenter)
            x = xMm + (widthMm - textMm) / 2;
        painter->setFont(font);
        painter->setPen(Qt::black);
        // On the baseline of the full-size text, so a smaller amount stays in line with its row.
        painter->drawText(QPointF(xPx(x), yPx(topMm) + ascent), text);
        return height;
    }

    void dashedRule(QPainter* painter, double yMm) const
    {
        if (!painter)
            return;
        QPen pen(Qt::black);
        pen.setWidthF(0.25 * m_dotsPerMmY);
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawLine(QPointF(xPx(0), yPx(yMm)), QPointF(xPx(m_widthMm), yPx(yMm)));
    }

private:
    QPaintDevice* m_device;
    double m_dotsPerMmX;
    double m_dotsPerMmY;
    double m_leftMm;
    double m_widthMm;
};

TicketRenderer::TicketRenderer(const TicketLayout& layout) : m_layout(layout) {}

QFont TicketRenderer::font(double pointSize, bool bold)
{
    QFont f(QString::fromLatin1(FontFamily));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

std::vector<TicketRenderer::Block> TicketRenderer::blocks(const TicketJob& job, const Ticket& t, const Context& c) const
{
    const TicketLayout& l = m_layout;
    const QFont labelFont = font(LabelPt);
    const QFont valueFont = font(ValuePt);
    // Labels are smaller than their values: they sit on the same baseline.
    const double labelShift = c.ascentMm(valueFont) - c.ascentMm(labelFont);

    // A label and its value in one row, the value from `valueX` (or just after a longer label)
    // up to `rightMm`. Returns the row's height.
    auto field = [&c, labelFont, valueFont, labelShift](QPainter* p, double top, const QString& label, double labelX,
                                                        const QString& value, double valueX, double rightMm) {
        const double labelWidth = c.advanceMm(label, labelFont);
        const double x = qMax(valueX, labelX + labelWidth + 0.3);
        const double labelHeight =
            labelShift + c.cell(p, label, labelFont, labelX, top + labelShift, labelWidth, Qt::AlignLeft);
        const double valueHeight = c.text(p, value, valueFont, x, top, rightMm - x, Qt::AlignLeft);
        return qMax(labelHeight, valueHeight);
    };

    std::vector<Block> out;

    // Order header: title, the header rows, a dashed rule.
    out.push_back({0, [&c, &l, &job, &t, field](QPainter* p, double top) {
                       const double titleHeight =
                           c.text(p, job.shop, font(TitlePt, true), 0, top + TopMarginMm, c.widthMm(), Qt::AlignHCenter);
                       double row = top + qMax(l.firstRowMm, TopMarginMm + titleHeight + 0.5);
                       auto next = [&row, &l](double height) { row += qMax(l.rowPitchMm, height + 0.3); };
                       const QString orderNo = QString::number(t.orderId);
                       if (l.paymentOnOwnRow) {
                           next(field(p, row, QStringLiteral("订单号:"), l.labelX, orderNo, l.valueX, c.widthMm()));
                           next(field(p, row, QStringLiteral("付款方式:"), l.labelX, t.paymentName, l.valueX, c.widthMm()));
                       } else {
                           const double h1 =
                               field(p, row, QStringLiteral("订单号:"), l.labelX, orderNo, l.valueX, l.paymentLabelX - 0.5);
                           const double h2 = field(p, row, QStringLiteral("付款方式:"), l.paymentLabelX, t.paymentName,
                                                   l.paymentLabelX, c.widthMm());
                           next(qMax(h1, h2));
                       }
                       next(field(p, row, QStringLiteral("姓名:"), l.labelX, t.custName, l.valueX, c.widthMm()));
                       next(field(p, row, QStringLiteral("电话:"), l.labelX, t.shipTel, l.valueX, c.widthMm()));
                       next(field(p, row, QStringLiteral("地址:"), l.labelX, t.shipAddr, l.valueX, c.widthMm()));
                       next(field(p, row, QStringLiteral("备注:"), l.labelX, t.remark, l.valueX, c.widthMm()));
                       const double ruleY = qMax(top + l.headerHeightMm - 1.0, row + 0.5);
                       c.dashedRule(p, ruleY);
                       return ruleY + 1.0 - top;
                   }});

    const double linePt = l.lineFontPt;
    // One line row: name, unit price (when the template has the column), quantity, subtotal.
    auto lineRow = [&c, &l](QPainter* p, double top, const QFont& f, const QString& name, const QString& price,
                            const QString& amount, const QString& subtotal) {
        double height = 0;
        if (l.lineOnTwoRows) {
            height = c.text(p, name, f, l.name.x, top, l.name.width, Qt::AlignLeft);
            top += height;
        }
        double cells = 0;
        if (!l.lineOnTwoRows)
            cells = c.text(p, name, f, l.name.x, top, l.name.width - CellGapMm, Qt::AlignLeft);
        if (l.price.exists())
            cells = qMax(cells, c.cell(p, price, f, l.price.x, top, l.price.width, Qt::AlignHCenter, true));
        cells = qMax(cells, c.cell(p, amount, f, l.amount.x, top, l.amount.width, Qt::AlignHCenter, true));
        cells = qMax(cells, c.cell(p, subtotal, f, l.subtotal.x, top, l.subtotal.width, Qt::AlignRight, true));
        return height + cells + RowGapMm;
    };

    // Line heading; the narrow ticket has no unit price and prints its heading in the line font.
    const double headingPt = l.lineOnTwoRows ? linePt : HeadingPt;
    out.push_back({0, [&c, &l, headingPt](QPainter* p, double top) {
                       const QFont f = font(headingPt);
                       double h = c.cell(p, QStringLiteral("菜名"), f, l.name.x, top, l.name.width, Qt::AlignLeft);
                       if (l.price.exists())
                           c.cell(p, QStringLiteral("单价"), f, l.price.x, top, l.price.width, Qt::AlignHCenter);
                       c.cell(p, QStringLiteral("数量"), f, l.amount.x, top, l.amount.width, Qt::AlignHCenter);
                       c.cell(p, QStringLiteral("小计"), f, l.subtotal.x, top, l.subtotal.width, Qt::AlignRight);
                       return h + RowGapMm;
                   }});

    for (const TicketLine& line : t.lines) {
        out.push_back({0, [&line, linePt, lineRow](QPainter* p, double top) {
                           return lineRow(p, top, font(linePt), line.name, line.price.format(),
                                          QString::number(line.amount), line.total.format());
                       }});
    }

    // Totals: the sum of the quantities under the quantities, the sum of the subtotals under them.
    out.push_back({0, [&c, &l, &t](QPainter* p, double top) {
                       c.dashedRule(p, top + 0.6);
                       const double row = top + 1.4;
                       const QFont f = font(SummaryPt);
                       const double labelRight = l.lineOnTwoRows ? l.amount.x : l.name.right();
                       double h = c.cell(p, QStringLiteral("合计:"), f, l.name.x, row, labelRight - l.name.x, Qt::AlignLeft);
                       h = qMax(h, c.cell(p, QString::number(t.amountSum()), f, l.amount.x, row, l.amount.width,
                                          Qt::AlignHCenter, true));
                       h = qMax(h, c.cell(p, t.totalSum().format(), f, l.subtotal.x, row, l.subtotal.width, Qt::AlignRight, true));
                       return row + h + RowGapMm - top;
                   }});

    // Order footer: the times and the shop's footer line.
    out.push_back({0, [&c, &l, &job, &t, field](QPainter* p, double top) {
                       double row = top + 1.0;
                       row += field(p, row, QStringLiteral("订餐时间:"), l.labelX, t.saleTime, l.valueX, c.widthMm()) + 0.5;
                       row += field(p, row, QStringLiteral("送餐时间:"), l.labelX, t.shipTime, l.valueX, c.widthMm()) + 1.0;
                       row += c.text(p, job.service, font(FooterPt), 0, row, c.widthMm(), Qt::AlignHCenter);
                       return row + 2.0 - top;
                   }});

    for (Block& b : out)
        b.heightMm = b.draw(nullptr, 0);
    return out;
}

double TicketRenderer::ticketHeightMm(const TicketJob& job, const Ticket& ticket, QPaintDevice* device) const
{
    const Context c(device, m_layout);
    double height = 0;
    for (const Block& b : blocks(job, ticket, c))
        height += b.heightMm;
    return height;
}

int TicketRenderer::render(const TicketJob& job, QPaintDevice* device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const int pages = render(job, painter, device);
    painter.end();
    return pages;
}

int TicketRenderer::render(const TicketJob& job, QPainter& painter, QPaintDevice* device) const
{
    auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
    const Context c(device, m_layout);
    const double usable = m_layout.paperHeightMm - m_layout.pageFooterMm;
    int pages = 1;
    double y = 0;
    auto newPage = [&]() {
        if (!paged->newPage())
            return false;
        ++pages;
        y = 0;
        return true;
    };
    for (const Ticket& ticket : job.tickets) {
        const std::vector<Block> parts = blocks(job, ticket, c);
        double height = 0;
        for (const Block& b : parts)
            height += b.heightMm;
        // A ticket is kept on one page when it fits on one.
        if (paged && y > 0 && y + height > usable && !newPage())
            return pages;
        for (const Block& b : parts) {
            if (paged && y > 0 && y + b.heightMm > usable && !newPage())
                return pages;
            b.draw(&painter, y);
            y += b.heightMm;
        }
    }
    return pages;
}
