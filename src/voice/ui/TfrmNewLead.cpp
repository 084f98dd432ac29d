// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmNewLead.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name from a Latin-1 literal and hands the same widget back, so creating, naming
// and assigning a widget fit in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A choice among the prompt files by title; `current` is offered even when it is a shipped file
// the list leaves out, so that editing a shipped node keeps its prompt.
void fillFiles(QComboBox* box, const QList<PromptFileRow>& files, const std::optional<int>& current,
               bool allowNone)
{
    // With allowNone the first entry carries an invalid QVariant. chosenFile turns that into
    // nullopt, which lets the content choice be cleared.
    if (allowNone)
        box->addItem(QString(), QVariant());
    bool found = false;
    for (const PromptFileRow& f : files) {
        box->addItem(f.ch_name, f.file_id);
        // found records whether `current` is one of the listed files, so the extra entry below is
        // added at most once.
        found = found || (current && f.file_id == *current);
    }
    // For example, if `current` is 7 and no listed file has id 7, an entry with data 7 is
    // appended, so findData finds it and node() keeps id 7.
    if (current && !found)
        box->addItem(QStringLiteral("系统声音文件 %1").arg(*current), *current);
    // Whenever `current` is set, its entry exists by now, so findData succeeds. The fallback
    // applies only without `current`: it picks the empty entry when allowed, or -1 for no
    // selection.
    const int at = current ? box->findData(*current) : -1;
    box->setCurrentIndex(at >= 0 ? at : (allowNone ? 0 : -1));
}

// An invalid QVariant comes from the empty entry or from having no selection, and it yields
// nullopt; any other entry yields its file id.
std::optional<int> chosenFile(const QComboBox* box)
{
    const QVariant id = box->currentData();
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

} // namespace

// m_node keeps the whole incoming row, so fields the dialog does not show survive into node(). An
// empty Store makes OK only check the node through VoiceMenuTree::problem.
TfrmNewLead::TfrmNewLead(const QString& caption, const SpeechLeadRow& node, const QList<PromptFileRow>& files,
                         Store store, QWidget* parent)
    : QDialog(parent), m_node(node), m_store(std::move(store))
{
    setObjectName(QStringLiteral("frmNewLead"));
    setWindowTitle(caption);

    edName = named(new QLineEdit(node.lead_name, this), "edName");
    edName->setMaxLength(50);
    edKey = named(new QComboBox(this), "edKey");
    // A shipped node that only speaks has no key, and keeps none.
    if (node.press_key.isEmpty() && VoiceMenuTree::isSystemNode(node.lead_id))
        edKey->addItem(QString());
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"})
        edKey->addItem(QString::fromLatin1(key));
    // A key that is not in the list, such as an empty key on a node that is not shipped, gives -1,
    // and std::max turns that into index 0. A shipped node with an empty key lands on its empty
    // entry.
    edKey->setCurrentIndex(std::max(0, edKey->findText(node.press_key)));
    edType = named(new QComboBox(this), "edType");
    edType->addItem(QStringLiteral("语音"), LeadType::Information);
    edType->addItem(QStringLiteral("回上级目录"), LeadType::Back);
    edType->addItem(QStringLiteral("目录"), LeadType::SubMenu);
    edType->addItem(QStringLiteral("转留言系统"), LeadType::ToMessageSystem);
    // The added entry uses the node's own type as data, so the findData on the next line always
    // finds it.
    if (edType->findData(node.lead_type) < 0) // a shipped type the editor does not offer stays
        edType->addItem(QStringLiteral("系统类型 %1").arg(node.lead_type), node.lead_type);
    edType->setCurrentIndex(edType->findData(node.lead_type));
    edFile = named(new QComboBox(this), "edFile");
    // The announcing prompt cannot be cleared, because allowNone is false. The content prompt
    // below can be cleared.
    fillFiles(edFile, files, node.file_id, false);
    edContent = named(new QComboBox(this), "edContent");
    fillFiles(edContent, files, node.content_file_id, true);
    edPartNo = named(new QLineEdit(node.part_no, this), "edPartNo");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("名称:"), edName);
    form->addRow(QStringLiteral("按键:"), edKey);
    form->addRow(QStringLiteral("类型:"), edType);
    form->addRow(QStringLiteral("提示声音:"), edFile);
    lbContent = new QLabel(QStringLiteral("播放内容:"), this);
    form->addRow(lbContent, edContent);
    auto* partNoLabel = new QLabel(QStringLiteral("   分机号:"), this);
    form->addRow(partNoLabel, edPartNo);
    // Transfers to extensions are not offered in the editor.
    partNoLabel->hide();
    edPartNo->hide();

    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmNewLead::btOkClick);
    // The content row follows the type as it changes. The direct call after the connect sets its
    // visibility for the starting type.
    connect(edType, &QComboBox::currentIndexChanged, this, &TfrmNewLead::showContentForType);
    showContentForType();
    resize(360, sizeHint().height());
}

void TfrmNewLead::showContentForType()
{
    const bool information = edType->currentData().toInt() == LeadType::Information;
    lbContent->setVisible(information);
    edContent->setVisible(information);
}

SpeechLeadRow TfrmNewLead::node() const
{
    SpeechLeadRow row = m_node;
    row.lead_name = edName->text().trimmed();
    // This can be the empty text that only a shipped, speaking node is offered.
    row.press_key = edKey->currentText();
    row.lead_type = edType->currentData().toInt();
    row.file_id = chosenFile(edFile);
    // Only an information node plays content; the others keep none.
    row.content_file_id = row.lead_type == LeadType::Information ? chosenFile(edContent) : std::nullopt;
    row.part_no = edPartNo->text().trimmed();
    return row;
}

void TfrmNewLead::btOkClick()
{
    const SpeechLeadRow row = node();
    // Both the store and the check answer empty for success, or a reason to show.
    const QString why = m_store ? m_store(row) : VoiceMenuTree::problem(row);
    if (!why.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"), why, QMessageBox::Warning);
        return;
    }
    // m_node is updated only after a successful store, so it stays in step with what was accepted.
    m_node = row;
    accept();
}
