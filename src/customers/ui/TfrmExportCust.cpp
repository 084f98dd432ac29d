// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmExportCust.h"

#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "customers/ui/CustomerGroupTree.h"
#include "data/Database.h"
#include "data/WorkerConnection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by the wizard's title and the save dialog's caption in runAction.
const QString Caption = QStringLiteral("客户资料导出");
// The radio buttons are built in this order, and each button's id is the enum's int value, so
// format() can turn checkedId() straight back into a Format.
constexpr CustomerExport::Format Formats[] = {CustomerExport::Format::Excel, CustomerExport::Format::Text,
                                              CustomerExport::Format::Xml, CustomerExport::Format::Html};
} // namespace

TfrmExportCust::TfrmExportCust(AppContext& context, QWidget* parent)
    : ExchangeWizard(Caption, QStringLiteral("导出"), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmExportCust"));
    // The first step may be passed only when "导出所有客户" is ticked or a group is selected; otherwise
    // it shows the message, moves focus to the tree and returns false.
    QWidget* first = addStep(QStringLiteral("第一步"), [this] {
        if (m_all->isChecked() || m_groups->selectedGroup())
            return true;
        Prompter::instance().message(this, QStringLiteral("提示"), QString::fromUtf8(CustomerExport::NoGroupMessage));
        m_groups->tree()->setFocus();
        return false;
    });
    m_groups = new CustomerGroupTree(context.db(), first);
    m_all = new QCheckBox(QStringLiteral("导出所有客户"), first);
    m_all->setObjectName(QStringLiteral("cbAll"));
    // Ticking "all" disables the tree, but a group picked earlier stays selected; runAction still
    // reads it, and scope.all decides which one counts.
    connect(m_all, &QCheckBox::toggled, m_groups, &QWidget::setDisabled);
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(new QLabel(QStringLiteral("请选择要导出的客户组"), first));
    firstLayout->addWidget(m_groups, 1);
    firstLayout->addWidget(m_all);

    QWidget* second = addStep(QStringLiteral("第二步"));
    auto* secondLayout = new QVBoxLayout(second);
    secondLayout->addWidget(new QLabel(QStringLiteral("选择导出文件类型"), second));
    m_formats = new QButtonGroup(this);
    for (CustomerExport::Format f : Formats) {
        auto* button = new QRadioButton(CustomerExport::caption(f), second);
        // The id is the enum value, not the loop position; setFormat and format() both depend on
        // this.
        m_formats->addButton(button, int(f));
        secondLayout->addWidget(button);
    }
    // The group is exclusive, so once Excel is checked here one button stays checked, and format()
    // never reads an id that was not set.
    m_formats->button(int(CustomerExport::Format::Excel))->setChecked(true);
    secondLayout->addStretch();
}

void TfrmExportCust::setFormat(CustomerExport::Format format)
{
    // The format must be one of Formats; any other value has no button.
    m_formats->button(int(format))->setChecked(true);
}

CustomerExport::Format TfrmExportCust::format() const
{
    // Reads back the id given in the constructor. Example: checking the Xml button yields
    // int(Format::Xml), which converts back to Format::Xml.
    return CustomerExport::Format(m_formats->checkedId());
}

void TfrmExportCust::showSummary()
{
    // When "all" is ticked, the selected group's name is left out even if a group is still
    // selected.
    const QString scope = m_all->isChecked() ? QStringLiteral("导出所有客户")
                                             : QStringLiteral("导出的客户组: ") + m_groups->selectedName();
    summaryLabel()->setText(scope + u'\n' + QStringLiteral("导出文件类型: ") + CustomerExport::caption(format()));
}

void TfrmExportCust::runAction()
{
    // Read once, so the suggested name, the filter, the default suffix and the worker all use the
    // same format.
    const CustomerExport::Format chosen = format();
    const QString path = FileChooser::instance().saveFile(this, Caption, QStringLiteral("客户资料.") +
                                                                             CustomerExport::suffix(chosen),
                                                          CustomerExport::fileFilter(chosen),
                                                          CustomerExport::suffix(chosen));
    // An empty path means the save dialog was cancelled; nothing is started and busy is never set.
    if (path.isEmpty())
        return;
    CustomerExport::Scope scope;
    scope.all = m_all->isChecked();
    // 0 stands for "no group" and occurs only when "all" is ticked, since the first step refuses
    // to pass otherwise.
    scope.group = m_groups->selectedGroup().value_or(0);
    // Only the database file path goes to the worker, because a QSqlDatabase connection may be
    // used only in the thread that created it; runWithOwnConnection opens one there.
    const QString databaseFile = m_context.database->filePath();
    setBusy(true);
    // Single-shot, so each run's handler fires once and handlers do not pile up across repeated
    // runs.
    connect(
        task(), &BackgroundTask::finished, this,
        [this](bool ok, const QString& error) {
            setBusy(false);
            if (!ok) {
                Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
                emit exportFinished(false);
                return;
            }
            Prompter::instance().message(this, QStringLiteral("提示"), QString::fromUtf8(CustomerExport::DoneMessage));
            emit exportFinished(true);
            // The wizard closes only after a successful export; after an error busy is cleared and
            // the wizard stays open for another try.
            accept();
        },
        Qt::SingleShotConnection);
    // Everything is captured by value because the lambda runs on the worker after runAction has
    // returned.
    task()->start([scope, chosen, path, databaseFile](const Workbook::Control& control, QString* error) {
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* e) {
                // The export's optional result is reduced to success or failure; on failure the
                // message goes through e.
                return CustomerExport::run(db, scope, chosen, path, e, control).has_value();
            },
            error);
    });
}
