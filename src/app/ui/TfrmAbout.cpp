// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TfrmAbout.h"

#include "core/ProgramValues.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Every text comes from `values`; the window title joins "关于" and the product name with no space
// between them.
TfrmAbout::TfrmAbout(const ProgramValues& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于") + values.ProductName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);

    auto* product = new QLabel(values.ProductName, this);
    product->setObjectName(QStringLiteral("lbProduct"));
    QFont big = product->font();
    // The product name is drawn bold and 10 points larger than the label's default font.
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    product->setFont(big);
    layout->addWidget(product);

    auto addLine = [&](const QString& text, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // An empty text hides its label, so the layout leaves no gap for it. The version line
        // always shows, because of its "版本: " prefix.
        label->setVisible(!text.isEmpty());
        layout->addWidget(label);
        return label;
    };
    addLine(QStringLiteral("版本: ") + values.FileVersion, "lbVersion");
    addLine(values.CompanyName, "lbCompany");
    addLine(values.CompanyWeb, "lbWeb");
    addLine(values.NoticeText, "lbNotice");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    // Only `accepted` is connected. Esc and the title bar's close still reject the dialog, as
    // QDialog does by default.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
