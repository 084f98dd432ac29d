// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmArea130.h"

#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "customers/PhoneDirectory.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds one value label of the result card. It is selectable by mouse so a province or area code
// can be copied, and it is at least 200 pixels wide so the card keeps its width while the values
// are empty.
QLabel* cardValue(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(200);
    return label;
}
} // namespace

// The button and the number box's entered signal both run btFindClick, so the lookup runs on a
// click or on Enter in the box.
TfrmArea130::TfrmArea130(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmArea130"));
    setWindowTitle(QStringLiteral("手机号码归属地查询"));

    QLabel* title = viewTitle(QStringLiteral("手机号码归属地查询"), this);

    m_number = new HistoryComboBox(this);
    m_number->setObjectName(QStringLiteral("edNumber"));
    m_find = namedButton(this, "btFind", QStringLiteral("查询(&F)"));

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("手机号码："), this));
    search->addWidget(m_number);
    search->addWidget(m_find);
    search->addStretch();

    auto* card = new QGroupBox(QStringLiteral("查询结果"), this);
    auto* form = new QFormLayout(card);
    m_province = cardValue("lbProvince", card);
    m_city = cardValue("lbCity", card);
    m_areaCode = cardValue("lbAreaCode", card);
    m_type = cardValue("lbType", card);
    form->addRow(QStringLiteral("所属省份"), m_province);
    form->addRow(QStringLiteral("所属城市"), m_city);
    form->addRow(QStringLiteral("区号"), m_areaCode);
    form->addRow(QStringLiteral("号码类型"), m_type);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(search);
    layout->addWidget(card);
    layout->addStretch();

    connect(m_find, &QPushButton::clicked, this, &TfrmArea130::btFindClick);
    connect(m_number, &HistoryComboBox::entered, this, &TfrmArea130::btFindClick);
}

// Looks the number up with PhoneDirectory::findMobile. On a miss, every card value is cleared
// before the message appears, so an earlier hit never stays beside it. The number goes into the
// box's history whether it was found or not.
void TfrmArea130::btFindClick()
{
    const QString number = m_number->text();
    const auto segment = PhoneDirectory::findMobile(m_context.db(), number);
    if (segment) {
        // The four segment fields go to showCard in its parameter order: province, city, area
        // code, type.
        showCard(segment->sf, segment->cs, segment->qh, segment->lx);
    } else {
        showCard({}, {}, {}, {});
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     PhoneDirectory::mobileNotFoundMessage(number));
    }
    m_number->remember();
}

// Sets all four labels at once. Empty strings are how a failed lookup blanks the card.
void TfrmArea130::showCard(const QString& province, const QString& city, const QString& areaCode,
                           const QString& type)
{
    m_province->setText(province);
    m_city->setText(city);
    m_areaCode->setText(areaCode);
    m_type->setText(type);
}
