// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/OrderExport.h"

#include "common/Workbook.h"

// Sixteen headings; their order is the cell order of every row write() builds, so the two lists
// must change together.
QStringList OrderExport::headings()
{
    return {QStringLiteral("订单号"),   QStringLiteral("客户号"),   QStringLiteral("客户名称"),
            QStringLiteral("订餐时间"), QStringLiteral("订单类型"), QStringLiteral("状态"),
            QStringLiteral("付款方式"), QStringLiteral("总金额"),   QStringLiteral("送餐地址"),
            QStringLiteral("联系电话"), QStringLiteral("明细编号"), QStringLiteral("菜名"),
            QStringLiteral("特殊要求"), QStringLiteral("单价"),     QStringLiteral("数量"),
            QStringLiteral("小计")};
}

bool OrderExport::write(const QList<OrderExportRow>& rows, const QString& path, QString* error)
{
    Workbook::Sheet sheet;
    sheet.name = QStringLiteral("订单");
    sheet.headings = headings();
    // Zero-based positions of the order total, unit price and line subtotal in the heading list,
    // the amount columns handed to Workbook.
    sheet.moneyColumns = {7, 13, 15};
    // One sheet row for each export row, so an order's own columns repeat on every one of its
    // lines.
    for (const OrderExportRow& r : rows) {
        const OrderListRow& o = r.order;
        const OrderLineRow& l = r.line;
        // A customer id of -999 becomes an empty cell. Amounts go in as doubles so the sheet holds
        // numbers, and type and status are written by name.
        sheet.rows << QVariantList{o.orderId,
                                   o.custId == -999 ? QVariant() : QVariant(o.custId),
                                   o.custName,
                                   o.saleTime,
                                   orderTypeName(o.orderType),
                                   orderStatusName(o.status),
                                   o.paymentName,
                                   o.totalPrice.toDouble(),
                                   o.shipAddr,
                                   o.shipTel,
                                   l.detailId,
                                   l.productName,
                                   l.specialDesc,
                                   l.price.toDouble(),
                                   l.amount,
                                   l.total.toDouble()};
    }
    // The workbook holds this single sheet.
    return Workbook::writeXlsx(path, {sheet}, error);
}
