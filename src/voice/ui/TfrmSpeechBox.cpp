// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmSpeechBox.h"

#include "common/RowListModel.h"
#include "common/ui/GridPainters.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Keys.h"
#include "telephony/CallRecordings.h"
#include "telephony/ui/TfrmPlayVoice.h"
#include "voice/ui/ButtonRow.h"
#include "voice/ui/MailboxTableModel.h"
#include "voice/ui/TfrmSetPin.h"
#include "voice/ui/TfrmSpeechAuto.h"
#include "voice/ui/VoiceScreenText.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// A read-only list of message calls with six columns. It answers only the display role.
class MessageListModel : public RowListModel<CallLogRow>
{
public:
    explicit MessageListModel(QObject* parent)
        : RowListModel({QStringLiteral("客户名称"), QStringLiteral("电话号码"), QStringLiteral("呼入时间"),
                        QStringLiteral("留言时长"), QStringLiteral("归属地"), QStringLiteral("状态")},
                       parent)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const CallLogRow* row = rowAt(index);
        // A row outside the list, or any other role, gets an empty value.
        if (!row || role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row->cust_name;
        case 1:
            return row->call_tel;
        case 2:
            return row->start_time;
        case 3:
            return CallLog::durationText(row->call_dur);
        case 4:
            return row->GuiShuDi;
        // Column 5, the state, is derived from both call_type and status.
        default:
            return CallLog::statusText(row->call_type, row->status);
        }
    }
};

using VoiceScreenText::say;

namespace {

std::function<int()> boxIds(const AppContext& context, const VoiceScreenHooks& hooks)
{
    // A generator supplied through the hooks takes precedence over the database key.
    if (hooks.nextBoxId)
        return hooks.nextBoxId;
    const QSqlDatabase db = context.db();
    // The database handle is captured by value so the lambda can outlive this call. When nextKey
    // gives no key, the id is 1.
    return [db] { return Keys::nextKey(db, KeyColumn::SpeechBox).value_or(1); };
}

void showError(QWidget* parent, const QString& text)
{
    Prompter::instance().message(parent, QStringLiteral("错误"), text, QMessageBox::Critical);
}

} // namespace

TfrmSpeechBox::TfrmSpeechBox(AppContext& context, VoiceScreenHooks hooks, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(std::move(hooks)),
      m_directory(context.db(), boxIds(context, m_hooks))
{
    setObjectName(QStringLiteral("frmSpeechBox"));
    setWindowTitle(QStringLiteral("语音信箱管理"));

    m_boxes = new MailboxTableModel(this);
    gridBoxes = new QTableView(this);
    gridBoxes->setObjectName(QStringLiteral("gridBoxes"));
    gridBoxes->setModel(m_boxes);
    gridBoxes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridBoxes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBoxes->horizontalHeader()->setStretchLastSection(true);
    // The box type column is edited by choosing one of the two texts for values 0 and 1.
    gridBoxes->setItemDelegateForColumn(
        MailboxTableModel::BoxType,
        new ChoiceDelegate({MailboxDirectory::boxTypeText(0), MailboxDirectory::boxTypeText(1)}, gridBoxes));
    applyGridLook(gridBoxes);
    gridBoxes->horizontalHeader()->resizeSection(MailboxTableModel::BoxName, 160);
    gridBoxes->horizontalHeader()->resizeSection(MailboxTableModel::BoxType, 150);

    auto* buttons = new QHBoxLayout;
    // "撤销" only reloads from the database, which drops every unsaved edit, a new row included.
    addButtons(this, buttons,
               {{"btInsert", "新增", [this] { btInsertClick(); }},
                {"btDelete", "删除", [this] { btDeleteClick(); }},
                {"btPost", "保存", [this] { btPostClick(); }},
                {"btCancelEdit", "撤销", [this] { reload(); }},
                {"btSetPin", "设置密码", [this] { btSetPinClick(); }},
                {"btConfig", "语音信箱配置", [this] { btConfigClick(); }}});
    buttons->addStretch();

    m_messages = new MessageListModel(this);
    auto* messagesBox = new QGroupBox(QStringLiteral("留言记录"), this);
    gridMessages = readOnlyGrid(messagesBox, "gridMessages", m_messages);
    // With this policy, a right-click on the message grid shows the two actions added below.
    gridMessages->setContextMenuPolicy(Qt::ActionsContextMenu);
    acListen = new QAction(QStringLiteral("收听留言"), gridMessages);
    acListen->setObjectName(QStringLiteral("acListen"));
    acDeleteMessage = new QAction(QStringLiteral("删除留言"), gridMessages);
    acDeleteMessage->setObjectName(QStringLiteral("acDeleteMessage"));
    gridMessages->addActions({acListen, acDeleteMessage});
    connect(acListen, &QAction::triggered, this, &TfrmSpeechBox::listenToMessage);
    connect(acDeleteMessage, &QAction::triggered, this, &TfrmSpeechBox::deleteMessage);
    connect(gridMessages, &QTableView::doubleClicked, this, &TfrmSpeechBox::listenToMessage);
    (new QVBoxLayout(messagesBox))->addWidget(gridMessages);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(gridBoxes, 1);
    topLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(messagesBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(860, 600);

    // Messages follow the current mailbox row. reload() also calls reloadMessages directly, for
    // when the row number does not change.
    connect(gridBoxes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSpeechBox::reloadMessages);
    reload();
}

TfrmSpeechBox::~TfrmSpeechBox() = default;

QString TfrmSpeechBox::recordingsFolder() const
{
    // The hook takes precedence; without it, the program folder is used, or empty text when there
    // are no program values.
    if (m_hooks.recordingsFolder)
        return m_hooks.recordingsFolder();
    return m_context.values ? m_context.values->ProgramFolder : QString();
}

void TfrmSpeechBox::reload()
{
    // The selection is remembered by box id before the rows are replaced, so it survives a change
    // of order.
    const std::optional<MailboxRow> selected = selectedBox();
    QString error;
    m_boxes->setRows(m_directory.mailboxes(m_hooks.lineNumbers ? m_hooks.lineNumbers() : QList<int>(), &error));
    // An error is shown but whatever rows came back stay in the grid.
    if (!error.isEmpty())
        showError(this, error);
    // Falls back to the first row when the old box is gone, or to no row when the list is empty.
    int row = m_boxes->rowCount() > 0 ? 0 : -1;
    for (int r = 0; selected && r < m_boxes->rows().size(); ++r)
        if (m_boxes->rows()[r].box_id == selected->box_id)
            row = r;
    if (row >= 0)
        gridBoxes->setCurrentIndex(m_boxes->index(row, 0));
    reloadMessages();
}

std::optional<MailboxRow> TfrmSpeechBox::selectedBox() const
{
    const QModelIndex current = gridBoxes->currentIndex();
    // This guards against an index left over from before the rows were replaced.
    if (!current.isValid() || current.row() >= m_boxes->rows().size())
        return std::nullopt;
    return m_boxes->rows().at(current.row());
}

std::optional<MailboxRow> TfrmSpeechBox::selectedStoredBox()
{
    const std::optional<MailboxRow> box = selectedBox();
    // An unsaved new row carries MailboxRow::NewBox. Setting a PIN or opening the configuration
    // needs a stored id.
    if (box && box->box_id == MailboxRow::NewBox) {
        say(this, QStringLiteral("请先保存或撤销!"));
        return std::nullopt;
    }
    return box;
}

void TfrmSpeechBox::btInsertClick()
{
    // Only one unsaved new row is allowed at a time.
    if (m_boxes->hasNewRow()) {
        say(this, QStringLiteral("请先保存或撤销!"));
        return;
    }
    const QList<int> lines = m_hooks.lineNumbers ? m_hooks.lineNumbers() : QList<int>();
    // The new box is given the first line number from the hook, or 0 when there is none.
    const int row = m_boxes->appendNew(lines.isEmpty() ? 0 : lines.first());
    const QModelIndex first = m_boxes->index(row, MailboxTableModel::PartNo);
    gridBoxes->setCurrentIndex(first);
    gridBoxes->edit(first);
}

void TfrmSpeechBox::btDeleteClick()
{
    const std::optional<MailboxRow> box = selectedBox();
    if (!box)
        return;
    // The question is asked even for an unsaved row, before either kind of removal.
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除吗？")))
        return;
    if (box->box_id == MailboxRow::NewBox) {
        // An unsaved row exists only in the model, so it is removed there without touching the
        // database.
        m_boxes->removeNew(gridBoxes->currentIndex().row());
        return;
    }
    QString error;
    const MailboxDirectory::Removal result = m_directory.remove(box->box_id, &error);
    // A protected box gets its refusal text and the grid is left as it is. A failure shows the
    // error and still reloads.
    if (result == MailboxDirectory::Removal::Protected) {
        say(this, MailboxDirectory::refusalText(result));
        return;
    }
    if (result == MailboxDirectory::Removal::Failed)
        showError(this, error);
    reload();
}

bool TfrmSpeechBox::btPostClick()
{
    gridBoxes->setCurrentIndex(gridBoxes->currentIndex()); // ends an edit in progress
    // With nothing changed there is nothing to save, and that counts as success.
    if (!m_boxes->hasChanges())
        return true;
    QList<MailboxRow> rows = m_boxes->changedRows();
    QString error;
    if (!m_directory.save(rows, &error)) {
        showError(this, error);
        return false;
    }
    // The id is read from the list after save() has run. Once reloaded, the selection moves to
    // that box if it is among the stored rows.
    const int lastNew = rows.isEmpty() ? MailboxRow::NewBox : rows.last().box_id;
    reload();
    for (int r = 0; r < m_boxes->rows().size(); ++r)
        if (m_boxes->rows()[r].box_id == lastNew)
            gridBoxes->setCurrentIndex(m_boxes->index(r, 0));
    return true;
}

void TfrmSpeechBox::btSetPinClick()
{
    const std::optional<MailboxRow> box = selectedStoredBox();
    if (!box)
        return;
    TfrmSetPin dialog(box->box_name, this);
    // Anything but Accepted leaves the PIN unchanged. The typed PIN goes straight to the
    // directory.
    if (execWindowModal(dialog) != QDialog::Accepted)
        return;
    QString error;
    if (!m_directory.setPin(box->box_id, dialog.pin(), &error)) {
        showError(this, error);
        return;
    }
    say(this, QStringLiteral("密码已设置"), QMessageBox::Information);
}

void TfrmSpeechBox::btConfigClick()
{
    const std::optional<MailboxRow> box = selectedStoredBox();
    if (!box)
        return;
    TfrmSpeechAuto dialog(m_context, m_directory, box->box_id, this);
    // The dialog saves on closing, so the list is reloaded to show what it changed.
    execWindowModal(dialog);
    reload();
}

// ---------------------------------------------------------------------------------------------
// Messages

void TfrmSpeechBox::reloadMessages()
{
    const std::optional<MailboxRow> box = selectedBox();
    // m_messagesOf records which mailbox the listed messages belong to.
    m_messagesOf = box ? box->box_id : MailboxRow::NewBox;
    QString error;
    // A mailbox not yet stored has no messages.
    m_messages->setRows(m_messagesOf != MailboxRow::NewBox ? m_directory.messages(m_messagesOf, &error) : QList<CallLogRow>());
    if (!error.isEmpty())
        showError(this, error);
    // Listening and deleting are offered only while the list has messages.
    const bool any = m_messages->rowCount() > 0;
    acListen->setEnabled(any);
    acDeleteMessage->setEnabled(any);
}

std::optional<CallLogRow> TfrmSpeechBox::selectedMessage() const
{
    const QModelIndex current = gridMessages->currentIndex();
    if (!current.isValid() || current.row() >= m_messages->rows().size())
        return std::nullopt;
    return m_messages->rows().at(current.row());
}

void TfrmSpeechBox::listenToMessage()
{
    const std::optional<CallLogRow> message = selectedMessage();
    if (!message)
        return;
    // Whether the file can be played is checked before playing. Only a playable message is marked
    // as heard.
    const bool playable = CallRecordings::playableFile(recordingsFolder(), message->rec_file).has_value();
    playCallRecording(this, recordingsFolder(), *message);
    if (!playable)
        return;
    QString error;
    // A failed mark is shown, but the list is still reloaded.
    if (!m_directory.markHeard(message->call_id, &error))
        showError(this, error);
    // The row number is kept across the reload, so the same position stays current after the state
    // changes.
    const int row = gridMessages->currentIndex().row();
    reloadMessages();
    gridMessages->setCurrentIndex(m_messages->index(row, 0));
}

void TfrmSpeechBox::deleteMessage()
{
    const std::optional<CallLogRow> message = selectedMessage();
    if (!message)
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除留言吗？")))
        return;
    QString error;
    // nullopt means the deletion failed. Otherwise the flag, computed against the context's
    // current date, is passed on to the todayChanged hook when set.
    const std::optional<bool> today =
        CallLog::deleteCalls(m_context.db(), recordingsFolder(), {*message}, m_context.now().date(), &error);
    if (!today) {
        showError(this, error);
        return;
    }
    reloadMessages();
    if (*today && m_hooks.todayChanged)
        m_hooks.todayChanged();
}
