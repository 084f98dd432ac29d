// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmSpeechLead.h"

#include "common/RowListModel.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "telephony/ui/TfrmPlayVoice.h"
#include "voice/ui/ButtonRow.h"
#include "voice/ui/MenuChart.h"
#include "voice/ui/TfrmAddFile.h"
#include "voice/ui/TfrmNewLead.h"
#include "voice/ui/TfrmRecordPrompt.h"
#include "voice/ui/VoiceScreenText.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Shows prompt file rows in three columns: title, file name and description. Row storage and
// headers come from RowListModel, and only data is overridden.
class PromptFileModel : public RowListModel<PromptFileRow>
{
public:
    explicit PromptFileModel(QObject* parent)
        : RowListModel({QStringLiteral("文件标题"), QStringLiteral("录音文件"), QStringLiteral("内容详细描述")},
                       parent)
    {
    }

    // Only DisplayRole is answered. Any other role, or an index that rowAt cannot resolve, gives
    // an empty QVariant. Column 2 and any higher column fall to the default branch and show the
    // remark.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const PromptFileRow* row = rowAt(index);
        if (!row || role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row->ch_name;
        case 1:
            return row->file_name;
        default:
            return row->remark;
        }
    }
};

using VoiceScreenText::failure;
using VoiceScreenText::programFolder;
using VoiceScreenText::say;

namespace {

// Text of the chart page's help panel, which btHelpClick shows and hides.
const QString HelpText = QStringLiteral(
    "节点类型：\n"
    "  语音：来电者按下该节点的按键后，播放“播放内容”，然后重复播放。\n"
    "  回上级目录：回到上一级菜单。\n"
    "  目录：打开该节点下的子节点，作为新的一级菜单。\n"
    "  转留言系统：进入留言系统，可以留言或收听留言。\n\n"
    "每个节点的“提示声音”在上级菜单中按按键顺序播放，例如“订餐请按1”。\n"
    "双击节点展开它的子节点；选中节点后可以添加、修改或删除节点。\n"
    "欢迎词和系统使用的节点不能删除；有子节点的节点要先删除子节点。\n\n"
    "建议声音文件的格式：PCM，12 KHz,8位,单声道,11kb/秒。"
    "添加的文件会自动转换为电话线路播放的 8 KHz 单声道格式。");

} // namespace

// Both m_tree and m_library work on the context's database. With Pages::FilesOnly the chart page
// is never built, so m_chart and gbHelp stay null; the chart handlers (btAddNodeClick,
// btEditNodeClick, btDeleteNodeClick, btHelpClick) are only usable with Pages::All.
TfrmSpeechLead::TfrmSpeechLead(AppContext& context, Pages pages, QWidget* parent)
    : QWidget(parent), m_context(context), m_tree(context.db()),
      m_library(context.db(), programFolder(context), *context.processRunner)
{
    setObjectName(QStringLiteral("frmSpeechLead"));
    setWindowTitle(QStringLiteral("自动语音导航管理"));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    if (pages == Pages::All)
        pcPages->addTab(buildChartPage(), QStringLiteral("语音导航流程配置"));
    pcPages->addTab(buildFilesPage(), QStringLiteral("导航语音文件管理"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    resize(820, 560);
    // Fills the files grid. No row is current yet, so reloadFiles has no selection to restore
    // here.
    reloadFiles();
}

TfrmSpeechLead::~TfrmSpeechLead() = default;

// Static so the same text serves as the disabled button's tooltip and as btRecordClick's message.
QString TfrmSpeechLead::noMicrophoneHint()
{
    return QStringLiteral("没有找到录音设备（麦克风），无法录制声音");
}

QWidget* TfrmSpeechLead::buildChartPage()
{
    auto* page = new QWidget(pcPages);
    auto* toolbar = new QHBoxLayout;
    // The chart is given the same m_tree the node handlers edit, so both see one tree.
    m_chart = new MenuChart(m_tree, page);
    addButtons(page, toolbar,
               {{"btAddNode", "添加节点", [this] { btAddNodeClick(); }},
                {"btEditNode", "修改节点", [this] { btEditNodeClick(); }},
                {"btDeleteNode", "删除节点", [this] { btDeleteNodeClick(); }}});
    toolbar->addSpacing(16);
    addButtons(page, toolbar,
               {{"btZoomIn", "放大", [this] { m_chart->zoomIn(); }},
                {"btZoomOut", "缩小", [this] { m_chart->zoomOut(); }},
                {"btZoomFit", "100%", [this] { m_chart->zoomToFit(); }}});
    toolbar->addStretch();
    addButtons(page, toolbar, {{"btHelp", " 查看使用帮助", [this] { btHelpClick(); }}});

    gbHelp = new QGroupBox(QStringLiteral("流程配置帮助"), page);
    gbHelp->setObjectName(QStringLiteral("gbHelp"));
    auto* helpText = new QLabel(HelpText, gbHelp);
    helpText->setWordWrap(true);
    helpText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    (new QVBoxLayout(gbHelp))->addWidget(helpText);
    // Fixed width keeps the chart's share of the row stable. The panel starts hidden until
    // btHelpClick shows it.
    gbHelp->setFixedWidth(260);
    gbHelp->hide();

    auto* body = new QHBoxLayout;
    // Stretch factor 1 gives the chart all width the help panel does not take.
    body->addWidget(m_chart, 1);
    body->addWidget(gbHelp);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);
    auto* hint = new QLabel(QStringLiteral("提示: 双击展开子节点"), page);
    hint->setObjectName(QStringLiteral("lbHint"));
    layout->addWidget(hint);
    return page;
}

QWidget* TfrmSpeechLead::buildFilesPage()
{
    auto* page = new QWidget(pcPages);
    // The model is owned by this widget rather than the page.
    m_files = new PromptFileModel(this);
    gridFiles = readOnlyGrid(page, "gridFiles", m_files);
    // The remark column is hidden in the grid, though the model still serves it.
    gridFiles->setColumnHidden(2, true);
    gridFiles->horizontalHeader()->resizeSection(0, 220);
    // The index from doubleClicked is not used: btEditFileClick reads the grid's current index
    // instead.
    connect(gridFiles, &QTableView::doubleClicked, this, &TfrmSpeechLead::btEditFileClick);

    auto* buttons = new QHBoxLayout;
    // The button returned by addButtons is kept as btRecord and is the one disabled below when no
    // microphone is found.
    btRecord = addButtons(page, buttons,
                          {{"btAddFile", "添加", [this] { btAddFileClick(); }},
                           {"btEditFile", "修改", [this] { btEditFileClick(); }},
                           {"btDeleteFile", "删除", [this] { btDeleteFileClick(); }},
                           {"btCancelFile", "取消", [this] { reloadFiles(); }},
                           {"btPlayFile", "播放声音文件", [this] { btPlayClick(); }},
                           {"btRecord", " 录制声音", [this] { btRecordClick(); }}});
    buttons->addStretch();
    // Checked once at construction. btRecordClick checks again when clicked.
    if (!TfrmRecordPrompt::hasMicrophone()) {
        btRecord->setEnabled(false);
        btRecord->setToolTip(noMicrophoneHint());
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gridFiles, 1);
    layout->addLayout(buttons);
    return page;
}

// ---------------------------------------------------------------------------------------------
// The flow chart

std::optional<int> TfrmSpeechLead::selectedNodeOrSay()
{
    // Callers return at once on nullopt; the user has then already been told to select a node.
    const std::optional<int> id = m_chart->selectedNode();
    if (!id)
        say(this, QStringLiteral("请先选择一个节点"));
    return id;
}

void TfrmSpeechLead::btAddNodeClick()
{
    const std::optional<int> parent = selectedNodeOrSay();
    if (!parent)
        return;
    // The parent is expanded again after the dialog is accepted, so the new child is shown before
    // selectNode picks it.
    m_chart->expand(*parent);
    SpeechLeadRow node;
    node.parent_lead_id = *parent;
    // Set by the save callback. It is 0 when add failed, and holds the new node's id once the
    // dialog is accepted.
    int added = 0;
    TfrmNewLead dialog(QStringLiteral("新增语音导航配置"), node, m_library.files(),
                       [this, &added](const SpeechLeadRow& row) {
                           QString error;
                           const std::optional<int> id = m_tree.add(row, &error);
                           added = id.value_or(0);
                           // The dialog gets an empty string on success and the tree's error text
                           // otherwise.
                           return id ? QString() : error;
                       },
                       this);
    if (execWindowModal(dialog) != QDialog::Accepted)
        return;
    m_chart->expand(*parent);
    m_chart->selectNode(added);
}

void TfrmSpeechLead::btEditNodeClick()
{
    const std::optional<int> id = selectedNodeOrSay();
    if (!id)
        return;
    QString error;
    // The node is read back from the tree so the dialog starts from the stored values. A missing
    // node with no error text means the row is gone, which is reported as deleted.
    const std::optional<SpeechLeadRow> node = m_tree.node(*id, &error);
    if (!node) {
        say(this, error.isEmpty() ? QStringLiteral("该节点已被删除") : error);
        return;
    }
    TfrmNewLead dialog(QStringLiteral("修改语音导航配置"), *node, m_library.files(),
                       [this](const SpeechLeadRow& row) {
                           QString error;
                           // Same contract as the add callback: empty string on success, error
                           // text on failure.
                           return m_tree.update(row, &error) ? QString() : error;
                       },
                       this);
    // The chart redraws the node only when the dialog was accepted.
    if (execWindowModal(dialog) == QDialog::Accepted)
        m_chart->nodeChanged(*id);
}

void TfrmSpeechLead::btDeleteNodeClick()
{
    const std::optional<int> id = selectedNodeOrSay();
    if (!id)
        return;
    // Welcome and system nodes are refused before the user is asked anything. Any other refusal
    // from canRemove is not acted on here; it can only surface after remove returns.
    const VoiceMenuTree::Removal shipped = m_tree.canRemove(*id);
    if (shipped == VoiceMenuTree::Removal::IsWelcome || shipped == VoiceMenuTree::Removal::IsSystem) {
        say(this, VoiceMenuTree::refusalText(shipped));
        return;
    }
    const std::optional<SpeechLeadRow> node = m_tree.node(*id);
    // If the node cannot be read, the question is still asked with an empty name.
    const QString name = node ? node->lead_name : QString();
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除 ") + name + QStringLiteral("吗？")))
        return;
    QString error;
    // remove reports Failed with error text, Allowed, or another refusal. Only Allowed means the
    // node is gone, so only then is the chart told.
    const VoiceMenuTree::Removal result = m_tree.remove(*id, &error);
    if (result == VoiceMenuTree::Removal::Failed) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    if (result != VoiceMenuTree::Removal::Allowed) {
        say(this, VoiceMenuTree::refusalText(result));
        return;
    }
    m_chart->nodeRemoved(*id);
    say(this, QStringLiteral("删除成功"), QMessageBox::Information);
}

void TfrmSpeechLead::btHelpClick()
{
    gbHelp->setVisible(!gbHelp->isVisible());
}

// ---------------------------------------------------------------------------------------------
// The prompt files

void TfrmSpeechLead::reloadFiles()
{
    // The selection is remembered by file_id, not by row, because rows may move after the reload.
    // On a read error, setRows still receives whatever files returned.
    const std::optional<PromptFileRow> selected = selectedFile();
    QString error;
    m_files->setRows(m_library.files(&error));
    if (!error.isEmpty())
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    if (selected)
        selectFile(selected->file_id);
}

std::optional<PromptFileRow> TfrmSpeechLead::selectedFile() const
{
    const QModelIndex current = gridFiles->currentIndex();
    // Guards against a current index left past the end of a shorter row list.
    if (!current.isValid() || current.row() >= m_files->rows().size())
        return std::nullopt;
    return m_files->rows().at(current.row());
}

void TfrmSpeechLead::selectFile(int fileId)
{
    const QList<PromptFileRow>& rows = m_files->rows();
    // Linear search by id. If no row matches, the grid's selection is left as it was.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].file_id == fileId) {
            gridFiles->selectRow(i);
            gridFiles->setCurrentIndex(m_files->index(i, 0));
            return;
        }
}

// Shared by the add and record buttons. On success, reloadFiles first restores the old selection,
// and selectFile then moves it to the new file. On failure the grid is not reloaded.
bool TfrmSpeechLead::addPromptFile(const QString& title, const QString& source)
{
    QString error;
    const std::optional<int> id = m_library.add(title, source, &error);
    if (!id) {
        Prompter::instance().message(this, QStringLiteral("错误"),
                                     failure(QStringLiteral("添加失败，请重新添加"), error), QMessageBox::Warning);
        return false;
    }
    reloadFiles();
    selectFile(*id);
    return true;
}

void TfrmSpeechLead::btAddFileClick()
{
    // Opened with an empty title and no file.
    TfrmAddFile dialog(QStringLiteral("添加文件"), QString(), QString(), this);
    if (execWindowModal(dialog) == QDialog::Accepted)
        addPromptFile(dialog.title(), dialog.file());
}

void TfrmSpeechLead::btEditFileClick()
{
    const std::optional<PromptFileRow> row = selectedFile();
    if (!row)
        return;
    // The dialog starts with the stored title and the file's full path from the library.
    TfrmAddFile dialog(QStringLiteral("修改文件"), row->ch_name, m_library.fullPath(row->file_name), this);
    if (execWindowModal(dialog) != QDialog::Accepted)
        return;
    QString error;
    // A failed modify only warns; the grid is reloaded either way, so it shows what is stored.
    if (!m_library.modify(row->file_id, dialog.title(), dialog.file(), &error))
        Prompter::instance().message(this, QStringLiteral("错误"),
                                     failure(QStringLiteral("修改失败，请重新修改"), error), QMessageBox::Warning);
    reloadFiles();
}

void TfrmSpeechLead::btDeleteFileClick()
{
    const std::optional<PromptFileRow> row = selectedFile();
    if (!row)
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("确认"), QStringLiteral("确定要删除该声音文件吗？")))
        return;
    QString error;
    // IsSystem is explained to the user and Failed shows the error. Any other result gets no
    // message. After confirmation the grid is reloaded in every case.
    const PromptLibrary::Removal result = m_library.remove(row->file_id, &error);
    if (result == PromptLibrary::Removal::IsSystem)
        say(this, PromptLibrary::refusalText(result));
    else if (result == PromptLibrary::Removal::Failed)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    reloadFiles();
}

void TfrmSpeechLead::btPlayClick()
{
    const std::optional<PromptFileRow> row = selectedFile();
    // Refuses when nothing is selected, when fullPath is empty, or when the file is not on disk.
    const QString path = row ? m_library.fullPath(row->file_name) : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        say(this, QStringLiteral("请选择声音文件"));
        return;
    }
    // One player window is shared. Its info rows are cleared first so a previous file's details do
    // not remain.
    TfrmPlayVoice* player = TfrmPlayVoice::shared(this);
    player->clearInfo();
    player->addInfo(QStringLiteral("文件标题"), row->ch_name);
    player->addInfo(QStringLiteral("录音文件"), row->file_name);
    player->setFilePath(path);
    player->showAndPlay();
}

void TfrmSpeechLead::btRecordClick()
{
    // Checked again here because a microphone may be removed after the page was built.
    if (!TfrmRecordPrompt::hasMicrophone()) {
        say(this, noMicrophoneHint());
        return;
    }
    // The recorded file goes through addPromptFile just like a file chosen in TfrmAddFile.
    TfrmRecordPrompt dialog(programFolder(m_context), this);
    if (execWindowModal(dialog) == QDialog::Accepted)
        addPromptFile(dialog.title(), dialog.recordedFile());
}
