// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/ButtonRow.h"

#include "common/ui/ViewParts.h"

#include <QBoxLayout>
#include <QPushButton>

// Each button has autoDefault switched off so that Enter does not press it. Each click is
// connected with `parent` as context, so the handlers stop firing once `parent` is destroyed. An
// empty list returns nullptr.
QPushButton* addButtons(QWidget* parent, QBoxLayout* row, std::initializer_list<ButtonSpec> buttons)
{
    QPushButton* last = nullptr;
    for (const ButtonSpec& b : buttons) {
        last = namedButton(parent, b.name, QString::fromUtf8(b.caption));
        last->setAutoDefault(false);
        QObject::connect(last, &QPushButton::clicked, parent, b.clicked);
        row->addWidget(last);
    }
    return last;
}
