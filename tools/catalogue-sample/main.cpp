// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a sample import workbook that "查看导入文件的样本" opens from a small table beside this
// file: catalogue-sample TABLE.csv OUT.xlsx [SHEET [MONEY-COLUMN]] (the menu's by default: sheet
// "菜谱", prices in the third column; a money column of -1 writes every cell as text).
#include "common/Workbook.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3 || args.size() > 5) {
        err << "usage: catalogue-sample TABLE.csv OUT.xlsx [SHEET [MONEY-COLUMN]]\n";
        return 2;
    }
    const QString sheetName = args.size() > 3 ? args.at(3) : QStringLiteral("菜谱");
    const int money = args.size() > 4 ? args.at(4).toInt() : 2;
    Workbook::Sheet sheet{sheetName, {}, {}, {}};
    if (money >= 0)
        sheet.moneyColumns << money;
    QString error;
    const bool read = Workbook::readCsv(
        args.at(1),
        [&](const QString&, int row, const QStringList& cells) {
            if (row == 0) {
                sheet.headings = cells;
                return true;
            }
            QVariantList values;
            for (int c = 0; c < cells.size(); ++c) {
                bool number = false;
                const double price = cells.at(c).toDouble(&number);
                values << (c == money && number ? QVariant(price) : QVariant(cells.at(c)));
            }
            sheet.rows << values;
            return true;
        },
        &error);
    if (!read || !Workbook::writeXlsx(args.at(2), {sheet}, &error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}
