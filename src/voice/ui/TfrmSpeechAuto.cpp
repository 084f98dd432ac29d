// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmSpeechAuto.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "voice/ui/TfrmSpeechLead.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the rule grid, in the same order as its header labels.
enum RuleColumn
{
    TelColumn,
    FileColumn,
    StateColumn,
};

// The box is checked only for a stored value of exactly 1. box() writes back 1 or 0, so any other
// stored value is saved as 0.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int value)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(value == 1);
    return box;
}

} // namespace

// The program folder given to the prompt library is empty when the context has no program values.
TfrmSpeechAuto::TfrmSpeechAuto(AppContext& context, MailboxDirectory& directory, int boxId, QWidget* parent)
    : QDialog(parent), m_context(context), m_directory(directory),
      m_library(context.db(), context.values ? context.values->ProgramFolder : QString(), *context.processRunner)
{
    setObjectName(QStringLiteral("frmSpeechAuto"));
    QString error;
    // If the mailbox cannot be read, a default row is used and the error text is dropped. save()
    // skips a row whose id is MailboxRow::NewBox.
    m_box = m_directory.mailbox(boxId, &error).value_or(MailboxRow{});
    setWindowTitle(QStringLiteral("配置语音信箱: ") + m_box.box_name);
    // This list feeds every fillFiles call. Only btEditFilesClick reloads it.
    m_files = m_library.allFiles();

    edReceiveNbr = new QLineEdit(m_box.receive_nbr, this);
    edReceiveNbr->setObjectName(QStringLiteral("edReceiveNbr"));
    edReceiveNbr->setMaxLength(20);
    edFile = new QComboBox(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    fillFiles(edFile, m_box.file_id);
    edRingNum = new QSpinBox(this);
    edRingNum->setObjectName(QStringLiteral("edRingNum"));
    edRingNum->setRange(1, 20);
    // A stored count outside the spin box range is pulled to its nearest end, for example 0
    // becomes 1 and 25 becomes 20.
    edRingNum->setValue(std::clamp(m_box.ring_num, 1, 20));
    auto* rings = new QHBoxLayout;
    rings->addWidget(new QLabel(QStringLiteral("响铃"), this));
    rings->addWidget(edRingNum);
    rings->addWidget(new QLabel(QStringLiteral("声后启动"), this));
    rings->addStretch();
    cbMsgFlag = checkBox(this, "cbMsgFlag", QStringLiteral("启动留言自动通知"), m_box.msg_flag);
    cbBusy = checkBox(this, "cbBusy", QStringLiteral("占线时启动"), m_box.busy_msg);
    cbNobody = checkBox(this, "cbNobody", QStringLiteral("无人接听启动"), m_box.nobody_msg);
    cbBoxType = checkBox(this, "cbBoxType", QStringLiteral("只对以下号码启动语音信箱"), m_box.box_type);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("通知号码"), edReceiveNbr);
    form->addRow(QStringLiteral("留言提示音:"), edFile);
    form->addRow(rings);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* c : {cbMsgFlag, cbBusy, cbNobody})
        flags->addWidget(c);
    flags->addStretch();
    form->addRow(flags);
    form->addRow(cbBoxType);

    gridRules = new QTableWidget(0, 3, this);
    gridRules->setObjectName(QStringLiteral("gridRules"));
    gridRules->setHorizontalHeaderLabels(
        {QStringLiteral("电话号码"), QStringLiteral("留言提示音"), QStringLiteral("状态")});
    gridRules->horizontalHeader()->setStretchLastSection(true);
    gridRules->horizontalHeader()->resizeSection(TelColumn, 160);
    gridRules->horizontalHeader()->resizeSection(FileColumn, 200);
    gridRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One grid row per stored rule of this mailbox, in the order the directory returns them.
    for (const MailboxRule& rule : m_directory.rules(m_box.box_id))
        addRuleRow(rule);

    auto* ruleButtons = new QHBoxLayout;
    QPushButton* addRule = namedButton(this, "btAddRule", QStringLiteral("增加号码"));
    QPushButton* deleteRule = namedButton(this, "btDeleteRule", QStringLiteral("删除号码"));
    QPushButton* editFiles = namedButton(this, "btEditFiles", QStringLiteral("修改语音文件"));
    QPushButton* close = namedButton(this, "btClose", QStringLiteral("关闭"));
    // With auto-default off, Enter in the number field does not trigger Delete or Close.
    for (QPushButton* b : {addRule, deleteRule, editFiles, close})
        b->setAutoDefault(false);
    ruleButtons->addWidget(addRule);
    ruleButtons->addWidget(deleteRule);
    ruleButtons->addWidget(editFiles);
    ruleButtons->addStretch();
    ruleButtons->addWidget(close);
    connect(addRule, &QPushButton::clicked, this, &TfrmSpeechAuto::btAddRuleClick);
    connect(deleteRule, &QPushButton::clicked, this, &TfrmSpeechAuto::btDeleteRuleClick);
    connect(editFiles, &QPushButton::clicked, this, &TfrmSpeechAuto::btEditFilesClick);
    // Close goes through accept() and so through done(), which saves.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(gridRules, 1);
    layout->addLayout(ruleButtons);
    resize(560, 460);
}

void TfrmSpeechAuto::fillFiles(QComboBox* box, int current) const
{
    // Clearing first lets the same combo be refilled after the files change.
    box->clear();
    for (const PromptFileRow& f : m_files)
        box->addItem(f.ch_name, f.file_id);
    // A file id that is no longer in the library gets a marked entry carrying that id. For
    // example, id 12 stays selected as a deleted file, and saving keeps 12. Because of this, the
    // findData on the next line always succeeds.
    if (box->findData(current) < 0)
        box->addItem(QStringLiteral("声音文件 %1（已删除）").arg(current), current);
    box->setCurrentIndex(box->findData(current));
}

void TfrmSpeechAuto::addRuleRow(const MailboxRule& rule)
{
    // Rules are appended at the end. The number is a plain editable item, while file and state are
    // combo boxes the grid owns.
    const int row = gridRules->rowCount();
    gridRules->insertRow(row);
    gridRules->setItem(row, TelColumn, new QTableWidgetItem(rule.tel));
    auto* file = new QComboBox(gridRules);
    fillFiles(file, rule.file_id);
    gridRules->setCellWidget(row, FileColumn, file);
    auto* state = new QComboBox(gridRules);
    state->addItems({MailboxDirectory::ruleStateText(0), MailboxDirectory::ruleStateText(1)});
    // State 1 selects index 1 and any other value selects index 0. rules() writes the index back,
    // so only 0 or 1 is saved.
    state->setCurrentIndex(rule.State == 1 ? 1 : 0);
    gridRules->setCellWidget(row, StateColumn, state);
}

void TfrmSpeechAuto::btAddRuleClick()
{
    // A new rule starts with the mailbox's greeting, in use.
    addRuleRow({QString(), edFile->currentData().toInt(), 1});
    // Selects the new row and opens the editor on its number cell, so it can be typed in at once.
    gridRules->setCurrentCell(gridRules->rowCount() - 1, TelColumn);
    gridRules->editItem(gridRules->item(gridRules->rowCount() - 1, TelColumn));
}

void TfrmSpeechAuto::btDeleteRuleClick()
{
    const int row = gridRules->currentRow();
    // currentRow() is -1 when no row is current, and then nothing is removed.
    if (row >= 0)
        gridRules->removeRow(row);
}

void TfrmSpeechAuto::btEditFilesClick()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改语音文件"));
    // The editor is a child of the stack dialog, so both are deleted when this method returns.
    auto* editor = new TfrmSpeechLead(m_context, TfrmSpeechLead::Pages::FilesOnly, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(editor);
    dialog.resize(editor->size());
    execWindowModal(dialog);
    // Titles may have changed and files come or gone.
    m_files = m_library.allFiles();
    // Each combo is refilled keeping its current id. A file deleted in the editor then shows as a
    // marked entry instead of vanishing.
    fillFiles(edFile, edFile->currentData().toInt());
    for (int row = 0; row < gridRules->rowCount(); ++row)
        if (auto* file = qobject_cast<QComboBox*>(gridRules->cellWidget(row, FileColumn)))
            fillFiles(file, file->currentData().toInt());
}

MailboxRow TfrmSpeechAuto::box() const
{
    // Starting from m_box keeps the fields this dialog does not edit, the mailbox id among them.
    MailboxRow row = m_box;
    row.receive_nbr = edReceiveNbr->text().trimmed();
    row.file_id = edFile->currentData().toInt();
    row.ring_num = edRingNum->value();
    row.msg_flag = cbMsgFlag->isChecked() ? 1 : 0;
    row.busy_msg = cbBusy->isChecked() ? 1 : 0;
    row.nobody_msg = cbNobody->isChecked() ? 1 : 0;
    row.box_type = cbBoxType->isChecked() ? 1 : 0;
    return row;
}

QList<MailboxRule> TfrmSpeechAuto::rules() const
{
    QList<MailboxRule> rows;
    for (int row = 0; row < gridRules->rowCount(); ++row) {
        const QTableWidgetItem* tel = gridRules->item(row, TelColumn);
        const auto* file = qobject_cast<QComboBox*>(gridRules->cellWidget(row, FileColumn));
        const auto* state = qobject_cast<QComboBox*>(gridRules->cellWidget(row, StateColumn));
        // These fallbacks apply only if a cell has no item or widget: an empty number, the
        // mailbox's stored greeting, and state 1.
        rows.append({tel ? tel->text() : QString(), file ? file->currentData().toInt() : m_box.file_id,
                     state ? state->currentIndex() : 1});
    }
    return rows;
}

bool TfrmSpeechAuto::save()
{
    if (m_box.box_id == MailboxRow::NewBox)
        return true; // the mailbox went meanwhile: nothing to save into
    QString error;
    // The mailbox fields and all grid rules are saved together. On failure the reason is shown and
    // the window stays open.
    if (!m_directory.saveSettings(box(), rules(), &error)) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    return true;
}

void TfrmSpeechAuto::done(int result)
{
    // Closing saves, whichever way the window is closed.
    if (!save())
        return;
    QDialog::done(result);
}
