// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the sample import workbook that "查看导入文件的样本" opens from the small table beside
// this file: catalogue-sample TABLE.csv OUT.xlsx
#include "common/Workbook.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: catalogue-sample TABLE.csv OUT.xlsx\n";
        return 2;
    }
    Workbook::Sheet sheet{QStringLiteral("菜谱"), {}, {}, {2}};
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
                values << (c == 2 && number ? QVariant(price) : QVariant(cells.at(c)));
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
