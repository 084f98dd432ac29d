// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/CallLog.h"
#include "voice/MailboxDirectory.h"
#include "voice/ui/VoiceScreenHooks.h"

#include <QWidget>

struct AppContext;
class MailboxTableModel;
class MessageListModel;
class QAction;
class QTableView;

// The mailbox manager ("语音信箱管理"): the mailboxes of the present lines, edited in the grid
// and saved together, their PINs set through "设置密码", their settings in the mailbox
// configuration; below, the messages left in the selected mailbox ("留言记录"), heard through the
// recording player and deleted from the grid's menu.
class TfrmSpeechBox : public QWidget
{
    Q_OBJECT
public:
    TfrmSpeechBox(AppContext& context, VoiceScreenHooks hooks, QWidget* parent = nullptr);
    ~TfrmSpeechBox() override;

    QTableView* boxesGrid() const { return gridBoxes; }
    QTableView* messagesGrid() const { return gridMessages; }
    MailboxTableModel* boxes() const { return m_boxes; }

    void reload();
    void btInsertClick();
    void btDeleteClick();
    bool btPostClick();
    void btSetPinClick();
    void btConfigClick();
    // The messages' menu.
    void listenToMessage();
    void deleteMessage();
    void reloadMessages();

private:
    std::optional<MailboxRow> selectedBox() const;
    // The selected mailbox once it is stored; says why not otherwise.
    std::optional<MailboxRow> selectedStoredBox();
    std::optional<CallLogRow> selectedMessage() const;
    QString recordingsFolder() const;

    AppContext& m_context;
    VoiceScreenHooks m_hooks;
    MailboxDirectory m_directory;
    MailboxTableModel* m_boxes = nullptr;
    MessageListModel* m_messages = nullptr;
    QTableView* gridBoxes = nullptr;
    QTableView* gridMessages = nullptr;
    QAction* acListen = nullptr;
    QAction* acDeleteMessage = nullptr;
    int m_messagesOf = MailboxRow::NewBox; // box_id whose messages are listed
};
