// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/DialPad.h"

#include "app/ui/PhoneIcons.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCornerMargin = 8;
} // namespace

// Builds the pad hidden: a title, the number row, a four-row key grid and the dial button. Only
// popUp shows it. The event filters on the number box's line edit and on the parent feed
// eventFilter below.
DialPad::DialPad(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlDial"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("拨号盘"), this);
    // Clicks on the title pass through to the pad, so mousePressEvent hides the pad for them too.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title);

    auto* numberRow = new QHBoxLayout;
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("cbNumber"));
    makeHistoryBox(m_number);
    m_number->setMinimumWidth(160);
    // Return typed in the box is caught in eventFilter and dials; the editable combo box never
    // handles it itself.
    m_number->lineEdit()->installEventFilter(this);
    numberRow->addWidget(m_number);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("btBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("回退"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, [this] {
        QString text = m_number->currentText();
        // chop(1) on empty text leaves it empty, so extra presses of the back key do nothing.
        text.chop(1);
        m_number->setEditText(text);
    });
    numberRow->addWidget(back);
    layout->addLayout(numberRow);

    auto* digits = new QGridLayout;
    const QString keys = QStringLiteral("123456789");
    // Indices 0 to 8 fill three columns row by row: '5' (i = 4) lands at row 1, column 1. Index 9
    // is '0' at row 3, column 1, beside the dial button at column 2.
    for (int i = 0; i < 10; ++i) {
        const QChar digit = i < 9 ? keys[i] : QLatin1Char('0');
        auto* key = new QPushButton(QString(digit), this);
        key->setObjectName(QStringLiteral("bt") + digit);
        key->setAutoDefault(false);
        // The keys leave the focus in the number box, where Return dials and digits can be typed.
        key->setFocusPolicy(Qt::NoFocus);
        key->setFixedSize(48, 36);
        connect(key, &QPushButton::clicked, this,
                [this, digit] { m_number->setEditText(m_number->currentText() + digit); });
        digits->addWidget(key, i < 9 ? i / 3 : 3, i < 9 ? i % 3 : 1);
    }
    auto* dialButton = new QPushButton(QStringLiteral("拨号"), this);
    dialButton->setObjectName(QStringLiteral("btDial"));
    dialButton->setToolTip(QStringLiteral("拨号"));
    dialButton->setIcon(PhoneIcons::icon(1));
    dialButton->setFixedHeight(36);
    connect(dialButton, &QPushButton::clicked, this, &DialPad::dial);
    digits->addWidget(dialButton, 3, 2);
    layout->addLayout(digits);
    adjustSize();
    hide();
    // Keeps the pad in its corner when the parent is resized.
    if (parent)
        parent->installEventFilter(this);
}

DialPad::~DialPad()
{
    QString error;
    // The history is saved only when loadHistory or setHistoryPath gave a path. The warning has no
    // parent because the pad is being destroyed.
    if (!m_historyPath.isEmpty() && !m_history.save(m_historyPath, &error))
        Prompter::instance().message(nullptr, QStringLiteral("警告"), error, QMessageBox::Warning);
}

void DialPad::loadHistory(const QString& path)
{
    m_historyPath = path;
    m_history.load(path);
    // addItems into an empty editable box makes the first number the edit text, so the text is
    // cleared afterwards.
    m_number->clear();
    m_number->addItems(m_history.numbers());
    m_number->setEditText(QString());
}

QString DialPad::number() const
{
    return m_number->currentText();
}

void DialPad::placeInCorner()
{
    if (parentWidget())
        move(parentWidget()->rect().right() - width() - kCornerMargin, kCornerMargin);
}

void DialPad::popUp()
{
    // Sizes the pad before placing it, because placeInCorner uses its current width.
    adjustSize();
    placeInCorner();
    show();
    raise();
    m_number->setFocus();
}

void DialPad::dial()
{
    const QString number = m_number->currentText().trimmed();
    // An empty or one-character number (after trimming) is ignored, and the pad stays open.
    if (number.size() <= 1)
        return;
    m_history.use(number);
    m_number->clear();
    m_number->addItems(m_history.numbers());
    m_number->setEditText(QString());
    // The number is copied before hiding, because hideEvent clears the box.
    hide();
    emit dialRequested(number);
}

void DialPad::mousePressEvent(QMouseEvent*)
{
    hide();
}

void DialPad::keyPressEvent(QKeyEvent* event)
{
    // Return anywhere on the pad (the dial button focused, say) dials.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        dial();
    else
        QFrame::keyPressEvent(event);
}

void DialPad::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    m_number->setEditText(QString());
}

bool DialPad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dial();
            // Consuming the key keeps the line edit from also acting on Return.
            return true;
        }
    }
    // Repositions only while visible; popUp places the pad anyway when it opens.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeInCorner();
    return QFrame::eventFilter(watched, event);
}
