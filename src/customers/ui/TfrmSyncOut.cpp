// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmSyncOut.h"

#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "customers/exchange/ContactExchange.h"
#include "customers/ui/CustomerGroupTree.h"
#include "data/Database.h"
#include "data/WorkerConnection.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("通讯录数据同步");
const QString FileFilter = QStringLiteral("通讯录文件(vCard) (*.vcf)");
const QString FailedExport = QStringLiteral("导出客户资料到通讯录文件(vCard)中失败！");
const QString FailedImport = QStringLiteral("导入通讯录文件(vCard)联系人失败！");
// Each folder item keeps its full category path under this role, while its visible text is only
// the last level.
constexpr int PathRole = Qt::UserRole;
} // namespace

// Step one chooses the direction. Step two holds a stacked layout with one page per direction, and
// its check lambda decides whether the wizard may go on.
TfrmSyncOut::TfrmSyncOut(AppContext& context, QWidget* parent)
    : ExchangeWizard(Caption, QStringLiteral("导出"), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmSyncOut"));
    QWidget* first = addStep(QStringLiteral("第一步"));
    m_toFile = new QRadioButton(QStringLiteral("将客户资料导到通讯录文件(vCard)中"), first);
    m_toFile->setObjectName(QStringLiteral("rbExport"));
    m_fromFile = new QRadioButton(QStringLiteral("将通讯录文件(vCard)中的联系人导入到客户资料中"), first);
    m_fromFile->setObjectName(QStringLiteral("rbImport"));
    // Export is the default. The stacked layout shows its first added page, the group page, until
    // a toggle arrives, so the page and this default agree.
    m_toFile->setChecked(true);
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(new QLabel(QStringLiteral("请选择数据同步方式"), first));
    firstLayout->addWidget(m_toFile);
    firstLayout->addWidget(m_fromFile);
    firstLayout->addStretch();

    // Returns true when the current direction's choice is made: a group for export, a folder for
    // import. Otherwise it tells the user and returns false.
    QWidget* second = addStep(QStringLiteral("第二步"), [this] {
        if (exporting()) {
            if (m_groups->selectedGroup())
                return true;
            Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("请选择要导出的客户组!"));
            return false;
        }
        if (!chosenFolder().isEmpty())
            return true;
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("请选择要导入的通讯录文件夹!"));
        return false;
    });
    auto* pages = new QStackedLayout(second);
    m_groupPage = new QWidget(second);
    m_groups = new CustomerGroupTree(context.db(), m_groupPage);
    auto* groupLayout = new QVBoxLayout(m_groupPage);
    groupLayout->addWidget(new QLabel(QStringLiteral("请选择要导出的客户组"), m_groupPage));
    groupLayout->addWidget(m_groups, 1);
    pages->addWidget(m_groupPage);

    m_filePage = new QWidget(second);
    m_file = new QLineEdit(m_filePage);
    m_file->setObjectName(QStringLiteral("edtFile"));
    QPushButton* browse = namedButton(m_filePage, "btBrowse", QStringLiteral("..."));
    m_folders = new QTreeWidget(m_filePage);
    m_folders->setObjectName(QStringLiteral("tvFolders"));
    m_folders->setHeaderHidden(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    auto* fileLayout = new QVBoxLayout(m_filePage);
    fileLayout->addWidget(new QLabel(QStringLiteral("请选择要导入的通讯录文件(vCard)"), m_filePage));
    fileLayout->addLayout(fileRow);
    fileLayout->addWidget(new QLabel(QStringLiteral("请选择要导入的通讯录文件夹"), m_filePage));
    fileLayout->addWidget(m_folders, 1);
    pages->addWidget(m_filePage);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = FileChooser::instance().openFile(this, Caption, m_file->text(), FileFilter);
        if (path.isEmpty())
            return;
        m_file->setText(path);
        loadFolders();
    });
    // A typed path is read when editing finishes, just as a browsed path is.
    connect(m_file, &QLineEdit::editingFinished, this, &TfrmSyncOut::loadFolders);
    // toggled fires both when the export button is checked and when it is unchecked, so this one
    // handler switches the page and the action caption both ways.
    connect(m_toFile, &QRadioButton::toggled, this, [this, pages](bool toFile) {
        pages->setCurrentWidget(toFile ? m_groupPage : m_filePage);
        actionButton()->setText(toFile ? QStringLiteral("导出") : QStringLiteral("导入"));
    });
}

bool TfrmSyncOut::exporting() const
{
    return m_toFile->isChecked();
}

// The tree is cleared first, so on an empty path or a read error it stays empty and the step check
// finds no folder. Example: a category with levels A, B and C yields items keyed A, A+sep+B and
// A+sep+B+sep+C under the root, and a later A+sep+D reuses the item A.
bool TfrmSyncOut::loadFolders()
{
    m_folders->clear();
    const QString path = m_file->text().trimmed();
    if (path.isEmpty())
        return false;
    QString error;
    const std::optional<QStringList> paths = ContactExchange::categoriesOf(path, &error);
    if (!paths) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    // Every contact is below the root: choosing it imports the whole file.
    const QString rootName = QString::fromUtf8(ContactExchange::DefaultGroup);
    auto* root = new QTreeWidgetItem(m_folders, {rootName});
    root->setData(0, PathRole, rootName);
    QHash<QString, QTreeWidgetItem*> items;
    for (const QString& category : *paths) {
        // The root item already stands for this name.
        if (category == rootName)
            continue;
        QString prefix;
        QTreeWidgetItem* parent = root;
        for (const QString& level : category.split(ContactExchange::PathSeparator)) {
            prefix = prefix.isEmpty() ? level : prefix + ContactExchange::PathSeparator + level;
            // The first lookup of a prefix inserts a null slot, which the next line fills in.
            QTreeWidgetItem*& item = items[prefix];
            if (!item) {
                item = new QTreeWidgetItem(parent, {level});
                item->setData(0, PathRole, prefix);
            }
            parent = item;
        }
    }
    m_folders->expandAll();
    // With the root selected, going on without a choice imports the whole file.
    m_folders->setCurrentItem(root);
    return true;
}

QString TfrmSyncOut::chosenFolder() const
{
    const QList<QTreeWidgetItem*> items = m_folders->selectedItems();
    // Only the first selected item counts; with no selection the result is empty.
    return items.isEmpty() ? QString() : items.first()->data(0, PathRole).toString();
}

void TfrmSyncOut::showSummary()
{
    if (exporting())
        summaryLabel()->setText(QStringLiteral("导出的客户组：") + m_groups->selectedName() +
                                QStringLiteral("\n\n提示：选择导出系统将所选分组及其下级分组中的客户导到通讯录文件(vCard)中。"));
    else
        summaryLabel()->setText(QStringLiteral("导入的文件夹: ") + chosenFolder() +
                                QStringLiteral("\n\n提示：选择导入系统将通讯录文件中该文件夹下的联系人导入到同名的客户分组中。"));
}

// Runs when the background task ends. Listeners get syncFinished in both cases, but only success
// closes the wizard; after a failure it stays open for another try.
void TfrmSyncOut::finish(bool ok, const QString& error, const QString& success)
{
    setBusy(false);
    if (ok)
        Prompter::instance().message(this, QStringLiteral("系统提示："), success);
    else
        Prompter::instance().message(this, QStringLiteral("系统提示："),
                                     (exporting() ? FailedExport : FailedImport) + u'\n' + error,
                                     QMessageBox::Critical);
    emit syncFinished(ok);
    if (ok)
        accept();
}

void TfrmSyncOut::runAction()
{
    // The task gets the database file path, not the page's connection, and works through a
    // connection that runWithOwnConnection opens.
    const QString databaseFile = m_context.database->filePath();
    if (exporting()) {
        const QString group = m_groups->selectedName();
        const QString path =
            FileChooser::instance().saveFile(this, Caption, group + QStringLiteral(".vcf"), FileFilter, QStringLiteral("vcf"));
        if (path.isEmpty())
            return;
        ContactExchange::Scope scope;
        scope.all = false;
        // The step check already required a group; 0 is used only if none is selected.
        scope.group = m_groups->selectedGroup().value_or(0);
        // Shared by the worker closure, which writes the count, and the finished handler, which
        // reads it for the success message.
        auto written = std::make_shared<int>(0);
        setBusy(true);
        // Connected before start, as a single-shot connection, so each run's handler is removed
        // once it fires and repeated runs do not stack handlers.
        connect(
            task(), &BackgroundTask::finished, this,
            [this, group, path, written](bool ok, const QString& error) {
                finish(ok, error,
                       QStringLiteral("系统成功将[ %1 ]客户分组中的%2个客户导出到[ %3 ]中！")
                           .arg(group)
                           .arg(*written)
                           .arg(QFileInfo(path).fileName()));
            },
            Qt::SingleShotConnection);
        task()->start([scope, path, databaseFile, written](const Workbook::Control& control, QString* error) {
            return runWithOwnConnection(
                databaseFile,
                [&](const QSqlDatabase& db, QString* e) {
                    const std::optional<int> n = ContactExchange::exportContacts(db, scope, path, e, control);
                    *written = n.value_or(0);
                    return n.has_value();
                },
                error);
        });
        return;
    }
    const QString folder = chosenFolder();
    const QString path = m_file->text().trimmed();
    // A pointer is copied into the task, which dereferences it while it runs.
    const Clock* clock = m_context.clock;
    auto result = std::make_shared<ContactExchange::ImportResult>();
    setBusy(true);
    connect(
        task(), &BackgroundTask::finished, this,
        [this, folder, result](bool ok, const QString& error) {
            finish(ok, error,
                   QStringLiteral("系统成功将[ %1 ]下的联系人相关资料导入到[ %1 ]客户组！\n").arg(folder) +
                       ContactExchange::summary(*result));
        },
        Qt::SingleShotConnection);
    task()->start([path, folder, databaseFile, clock, result](const Workbook::Control& control, QString* error) {
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* e) {
                const auto r = ContactExchange::importContacts(db, *clock, path, e, control, folder);
                // The result is copied only on success; on failure the finish message uses the
                // error, not this summary.
                if (r)
                    *result = *r;
                return r.has_value();
            },
            error);
    });
}
