// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "voice/PromptLibrary.h"
#include "voice/VoiceMenuTree.h"

#include <QWidget>

struct AppContext;
class MenuChart;
class PromptFileModel;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTableView;

// The voice menu editor ("自动语音导航管理"): the menu as a flow chart whose nodes are added,
// changed and deleted in place ("语音导航流程配置"), and the prompt files the nodes and the
// mailboxes play ("导航语音文件管理"). The mailbox configuration shows the files page alone.
class TfrmSpeechLead : public QWidget
{
    Q_OBJECT
public:
    enum class Pages
    {
        All,
        FilesOnly,
    };
    TfrmSpeechLead(AppContext& context, Pages pages = Pages::All, QWidget* parent = nullptr);
    ~TfrmSpeechLead() override;

    QTabWidget* pages() const { return pcPages; }
    MenuChart* chart() const { return m_chart; }
    QTableView* filesGrid() const { return gridFiles; }

    // The flow chart's toolbar. Nodes are added to and deleted from the selected node.
    void btAddNodeClick();
    void btEditNodeClick();
    void btDeleteNodeClick();
    void btHelpClick();
    // The prompt files page, on the selected row.
    void btAddFileClick();
    void btEditFileClick();
    void btDeleteFileClick();
    void btPlayClick();
    void btRecordClick();
    void reloadFiles();

    // The recording button is disabled with this tooltip when the computer has no microphone.
    static QString noMicrophoneHint();

private:
    QWidget* buildChartPage();
    QWidget* buildFilesPage();
    std::optional<int> selectedNodeOrSay();
    std::optional<PromptFileRow> selectedFile() const;
    void selectFile(int fileId);
    // Stores a new prompt recorded or chosen by the user; true when stored.
    bool addPromptFile(const QString& title, const QString& source);

    AppContext& m_context;
    VoiceMenuTree m_tree;
    PromptLibrary m_library;
    QTabWidget* pcPages = nullptr;
    MenuChart* m_chart = nullptr;
    QGroupBox* gbHelp = nullptr;
    PromptFileModel* m_files = nullptr;
    QTableView* gridFiles = nullptr;
    QPushButton* btRecord = nullptr;
};
