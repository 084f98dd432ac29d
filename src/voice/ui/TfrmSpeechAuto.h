// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/MailboxDirectory.h"
#include "voice/PromptLibrary.h"

#include <QDialog>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The mailbox configuration ("配置语音信箱: " + name): whom to notify, the greeting, after how many
// rings the mailbox answers, when it starts, and the callers it answers with a greeting of their
// own. What was changed is saved when the window closes; a failure keeps it open.
class TfrmSpeechAuto : public QDialog
{
    Q_OBJECT
public:
    TfrmSpeechAuto(AppContext& context, MailboxDirectory& directory, int boxId, QWidget* parent = nullptr);

    QTableWidget* rulesGrid() const { return gridRules; }
    void btAddRuleClick();
    void btDeleteRuleClick();
    // "修改语音文件": the prompt files page of the voice menu editor.
    void btEditFilesClick();
    // Saves and closes; false (and stays open) when saving failed.
    bool save();

    void done(int result) override;

private:
    void fillFiles(QComboBox* box, int current) const;
    void addRuleRow(const MailboxRule& rule);
    MailboxRow box() const;
    QList<MailboxRule> rules() const;

    AppContext& m_context;
    MailboxDirectory& m_directory;
    PromptLibrary m_library;
    MailboxRow m_box;
    QList<PromptFileRow> m_files;
    QLineEdit* edReceiveNbr = nullptr;
    QComboBox* edFile = nullptr;
    QSpinBox* edRingNum = nullptr;
    QCheckBox* cbMsgFlag = nullptr;
    QCheckBox* cbBusy = nullptr;
    QCheckBox* cbNobody = nullptr;
    QCheckBox* cbBoxType = nullptr;
    QTableWidget* gridRules = nullptr;
};
