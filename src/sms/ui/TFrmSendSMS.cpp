// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/TFrmSendSMS.h"

#include "common/Routines.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "sms/SmsGateway.h"
#include "sms/SmsText.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

TFrmSendSMS::TFrmSendSMS(SmsGateway& gateway, QWidget* parent) : QDialog(parent), m_gateway(gateway)
{
    setObjectName(QStringLiteral("FrmSendSMS"));
    setWindowTitle(QStringLiteral("发送短信"));

    auto* group = new QGroupBox(QStringLiteral("发送号码"), this);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("lstPhone"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Creates a named button in the recipient box that runs the given action. autoDefault is off
    // so the button never becomes the dialog's default button.
    auto button = [this, group](const char* name, const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, group);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(run));
        return b;
    };
    // The pick button stays disabled, with its hint, until setRecipientPicker supplies a picker.
    m_pickButton = button("btAddPhone", QStringLiteral("选择收信人"), [this] { pickRecipients(); });
    markNotYetAvailable(m_pickButton);
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_pickButton, 0, 0);
    buttons->addWidget(button("btDelete", QStringLiteral("删除"), [this] { removeSelected(); }), 0, 1);
    buttons->addWidget(button("btImport", QStringLiteral("导入号码"), [this] { chooseFile(); }), 0, 2);
    buttons->addWidget(button("btInput", QStringLiteral("输入号码"), [this] { enterNumber(); }), 1, 0);
    buttons->addWidget(button("btClear", QStringLiteral("清空收信人"),
                              [this] {
                                  m_list->clear();
                                  listChanged();
                              }),
                       1, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list, 1);
    groupLayout->addLayout(buttons);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memContent"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lbCount"));
    connect(m_text, &QPlainTextEdit::textChanged, this, &TFrmSendSMS::textChanged);

    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setObjectName(QStringLiteral("btSend"));
    auto* leave = new QPushButton(QStringLiteral("退出"), this);
    leave->setObjectName(QStringLiteral("btExit"));
    connect(m_send, &QPushButton::clicked, this, &TFrmSendSMS::send);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_send);
    bottom->addWidget(leave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(new QLabel(QStringLiteral("短信内容"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_counter);
    layout->addLayout(bottom);
    resize(420, 480);
    // Running both once disables Send for the empty list and fills the counter with the figures
    // for empty text.
    listChanged();
    textChanged();
}

// A non-empty picker enables the button and clears the hint; an empty one disables it and shows
// the hint again.
void TFrmSendSMS::setRecipientPicker(PickRecipients pick)
{
    m_pick = std::move(pick);
    m_pickButton->setEnabled(bool(m_pick));
    m_pickButton->setToolTip(m_pick ? QString() : notYetAvailableHint());
}

void TFrmSendSMS::presetRecipients(const QStringList& numbers)
{
    // Clearing first makes the preset replace earlier recipients instead of adding to them.
    m_list->clear();
    appendRecipients(numbers);
}

void TFrmSendSMS::appendRecipients(const QStringList& numbers)
{
    // Numbers are added as given, duplicates included; listChanged then updates Send.
    m_list->addItems(numbers);
    listChanged();
}

void TFrmSendSMS::setText(const QString& text)
{
    m_text->setPlainText(text);
}

QStringList TFrmSendSMS::recipients() const
{
    QStringList numbers;
    for (int i = 0; i < m_list->count(); ++i)
        numbers << m_list->item(i)->text();
    return numbers;
}

QString TFrmSendSMS::text() const
{
    return m_text->toPlainText();
}

QString TFrmSendSMS::counterText() const
{
    return m_counter->text();
}

void TFrmSendSMS::textChanged()
{
    QString text = m_text->toPlainText();
    // Over the limit, the text is cut to what fits in ComposerByteLimit bytes.
    if (SmsText::composerBytes(text) > SmsText::ComposerByteLimit) {
        // Typing or pasting past the limit keeps what fits, with the cursor where it was.
        const int cursor = m_text->textCursor().position();
        text = SmsText::cutToBytes(text, SmsText::ComposerByteLimit);
        // The blocker stops setPlainText from emitting textChanged, which would run this method
        // again while the text is being replaced.
        const QSignalBlocker quiet(m_text);
        m_text->setPlainText(text);
        QTextCursor c = m_text->textCursor();
        // The cursor is clamped to the cut text: a cursor at 150 in a text cut to 130 characters
        // moves to 130.
        c.setPosition(std::min<int>(cursor, int(text.size())));
        m_text->setTextCursor(c);
    }
    // Bytes left are counted on the text after any cut.
    const int left = SmsText::ComposerByteLimit - SmsText::composerBytes(text);
    // Counted as it will be sent: the queue keeps the text on one line, a line break as "~".
    const int parts = int(SmsText::split(SmsText::fromOneLine(SmsText::toOneLine(text)), 255).parts.size());
    QString counter = QStringLiteral("还可输入%1字节，将分%2条短信发送").arg(left).arg(parts);
    // When the text needs more parts than the gateway allows, the counter adds a warning that
    // names that maximum.
    if (parts > m_gateway.maxParts())
        counter += QStringLiteral("（只允许%1条，多出的部分不会发送）").arg(m_gateway.maxParts());
    m_counter->setText(counter);
}

void TFrmSendSMS::listChanged()
{
    // Send is enabled only while at least one recipient is listed.
    m_send->setEnabled(m_list->count() > 0);
}

void TFrmSendSMS::removeSelected()
{
    // Deleting the selected items also removes them from the list widget; listChanged then
    // disables Send if none remain.
    qDeleteAll(m_list->selectedItems());
    listChanged();
}

void TFrmSendSMS::enterNumber()
{
    bool ok = false;
    // A cancelled dialog leaves ok false, so nothing is added. An accepted answer is stored as
    // DigitsOnly of the text, not as typed.
    const QString answer =
        QInputDialog::getText(this, QStringLiteral("请输入手机号码"), QStringLiteral("请输入手机号码"),
                              QLineEdit::Normal, QString(), &ok);
    // An answer without a digit would be a recipient no message can reach.
    if (ok && !DigitsOnly(answer).isEmpty())
        appendRecipients({DigitsOnly(answer)});
}

void TFrmSendSMS::chooseFile()
{
    const QString path = FileChooser::instance().openFile(this, QStringLiteral("导入号码"), QString(),
                                                          QStringLiteral("文本文件(*.txt)"));
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty())
        importFile(path);
}

void TFrmSendSMS::importFile(const QString& path)
{
    QFile file(path);
    // If the file can't be opened, the reason is shown and the list is left as it was.
    if (!file.open(QIODevice::ReadOnly)) {
        Prompter::instance().message(this, QStringLiteral("错误"),
                                     QStringLiteral("无法读取文件：%1").arg(file.errorString()),
                                     QMessageBox::Warning);
        return;
    }
    const SmsText::ImportedNumbers imported = SmsText::importNumbers(file.readAll());
    // Imported numbers are added to the current list, not put in its place. The message then gives
    // how many were imported and how many entries were discarded.
    appendRecipients(imported.numbers);
    Prompter::instance().message(this, QStringLiteral("提示"),
                                 QStringLiteral("成功导入") + QString::number(imported.numbers.size()) +
                                     QStringLiteral("条电话号码\r丢弃") +
                                     QString::number(imported.discarded) + QStringLiteral("条数据"),
                                 QMessageBox::Information);
}

void TFrmSendSMS::pickRecipients()
{
    if (!m_pick)
        return;
    // A picker that returns nothing, as on cancel, leaves the list untouched.
    if (const std::optional<QStringList> chosen = m_pick(this))
        appendRecipients(*chosen);
}

void TFrmSendSMS::send()
{
    const QStringList numbers = recipients();
    if (numbers.isEmpty())
        return;
    // The whole list goes to queueMessage in one call. On failure the error is shown and the
    // dialog stays open with recipients and text kept. On success accept() closes it.
    const SmsGateway::Queued queued = m_gateway.queueMessage(numbers, text());
    if (!queued.ok()) {
        Prompter::instance().message(this, QStringLiteral("错误"), queued.error, QMessageBox::Warning);
        return;
    }
    accept();
}
