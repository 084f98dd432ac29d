// SPDX-License-Identifier: GPL-3.0-or-later
#include "customers/ui/TfrmImportCust.h"

#include "common/ProcessRunner.h"
#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "customers/ui/CustomerGroupTree.h"
#include "data/Database.h"
#include "data/WorkerConnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looked for first in the program's directory, then under ProgramFolder; see samplePath.
const QString SampleName = QStringLiteral("impCust.xlsx");
const QString Caption = QStringLiteral("客户资料导入");
} // namespace

// What the two worker steps hand on: the rows read, then what was stored.
struct TfrmImportCust::Pending
{
    // The trimmed file name as typed in the first step.
    QString path;
    // 0 only when no group was selected, which the second step prevents.
    int group = 0;
    QString groupName;
    // Filled by the read stage on the worker and read again by the store stage.
    QList<ExchangeRow> rows;
    // Rows whose numbers already belong to a customer; readDone's question is based on this, and
    // store receives it as well.
    QList<CustomerImport::TakenNumber> taken;
    // Empty until the store stage succeeds; storeDone treats a missing result as failure even when
    // ok is true.
    std::optional<CustomerImport::Result> result;
};

TfrmImportCust::TfrmImportCust(AppContext& context, QWidget* parent)
    : ExchangeWizard(Caption, QStringLiteral("导入"), parent), m_context(context)
{
    setObjectName(QStringLiteral("frmImportCust"));

    // Only checks that a name was typed; whether the file exists or can be read is reported later
    // by the worker's read.
    QWidget* first = addStep(QStringLiteral("第一步"), [this] {
        if (!m_file->text().trimmed().isEmpty())
            return true;
        Prompter::instance().message(this, QStringLiteral("提示"), QString::fromUtf8(CustomerImport::NoFileMessage));
        m_file->setFocus();
        return false;
    });
    m_file = new QLineEdit(first);
    m_file->setObjectName(QStringLiteral("edtFile"));
    QPushButton* browse = namedButton(first, "btBrowse", QStringLiteral("..."));
    QPushButton* sample = namedButton(first, "btSample", QStringLiteral("查看导入文件的样本"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    auto* firstLayout = new QVBoxLayout(first);
    // The no-file message doubles as the instruction above the file box.
    firstLayout->addWidget(new QLabel(QString::fromUtf8(CustomerImport::NoFileMessage), first));
    firstLayout->addLayout(fileRow);
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(sample);
    sampleRow->addStretch();
    firstLayout->addLayout(sampleRow);
    firstLayout->addWidget(new QLabel(QStringLiteral("文件的第一行是标题；以后每行一个客户：客户名称、性别、送餐地址、送餐地址2、"
                                                     "附近街道、地图方位、备注一、电话一至电话九。"),
                                      first));
    firstLayout->addStretch();
    // The open dialog starts from whatever path is already typed; cancelling it leaves the box
    // unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = FileChooser::instance().openFile(this, Caption, m_file->text(),
                                                              QStringLiteral("Excel文件 (*.xls *.xlsx *.csv *.txt)"));
        if (!path.isEmpty())
            m_file->setText(path);
    });
    connect(sample, &QPushButton::clicked, this, &TfrmImportCust::openSample);

    // Unlike export, import has no "all" choice, so a group must be selected.
    QWidget* second = addStep(QStringLiteral("第二步"), [this] {
        if (m_groups->selectedGroup())
            return true;
        Prompter::instance().message(this, QStringLiteral("提示"), QString::fromUtf8(CustomerImport::NoGroupMessage));
        m_groups->tree()->setFocus();
        return false;
    });
    m_groups = new CustomerGroupTree(context.db(), second);
    auto* secondLayout = new QVBoxLayout(second);
    secondLayout->addWidget(new QLabel(QStringLiteral("请选择要导入数据存放的客户组"), second));
    secondLayout->addWidget(m_groups, 1);
}

QString TfrmImportCust::samplePath() const
{
    // The copy beside the executable wins when it exists.
    const QString besideProgram = QCoreApplication::applicationDirPath() + u'/' + SampleName;
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    // Returned even when this file does not exist either; openSample checks before opening.
    return m_context.values->ProgramFolder + SampleName;
}

void TfrmImportCust::openSample()
{
    const QString path = samplePath();
    // The desktop's program for the file; the path is one argument, never a command.
    if (!QFileInfo::exists(path) ||
        m_context.processRunner->RunAndWait(QStringLiteral("xdg-open"), {path}, false) < 0)
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("无法打开样本文件：") + path,
                                     QMessageBox::Warning);
}

void TfrmImportCust::showSummary()
{
    // Shows the trimmed name, the same value runAction will read.
    summaryLabel()->setText(QStringLiteral("导入的客户组: ") + m_groups->selectedName() + u'\n' +
                            QStringLiteral("导入文件名: ") + m_file->text().trimmed());
}

void TfrmImportCust::runAction()
{
    // Shared between the GUI thread and both worker stages; m_pending keeps it alive until
    // storeDone can read the result.
    auto pending = std::make_shared<Pending>();
    pending->path = m_file->text().trimmed();
    pending->group = m_groups->selectedGroup().value_or(0);
    pending->groupName = m_groups->selectedName();
    m_pending = pending;
    const QString databaseFile = m_context.database->filePath();
    setBusy(true);
    // Only one finished handler is connected at a time: this stage points it at readDone, and
    // readDone later points it at storeDone.
    disconnect(m_onFinished);
    m_onFinished = connect(task(), &BackgroundTask::finished, this, &TfrmImportCust::readDone);
    // Reading the file needs no database, so it runs first; only then is a worker connection
    // opened to look up the numbers that are already taken.
    task()->start([pending, databaseFile](const Workbook::Control& control, QString* error) {
        std::optional<QList<ExchangeRow>> rows = CustomerImport::read(pending->path, error, control);
        if (!rows)
            return false;
        pending->rows = std::move(*rows);
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* e) {
                // takenNumbers reports failure only through e, so it is cleared first and an empty
                // error means success.
                e->clear();
                pending->taken = CustomerImport::takenNumbers(db, pending->rows, e);
                return e->isEmpty();
            },
            error);
    });
}

// Runs when the read stage finishes. On success it asks about taken numbers and starts the store
// stage, keeping the wizard busy throughout.
void TfrmImportCust::readDone(bool ok, const QString& error)
{
    const std::shared_ptr<Pending> pending = m_pending;
    // m_pending is left as it is here; the next runAction replaces it.
    if (!ok) {
        setBusy(false);
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        emit importFinished(false);
        return;
    }
    // Skip is the default. The question is asked only when some numbers are taken, and only a
    // "yes" answer switches to ImportAnyway.
    CustomerImport::TakenNumbers taken = CustomerImport::TakenNumbers::Skip;
    if (!pending->taken.isEmpty() &&
        Prompter::instance().ask(this, Caption,
                                 CustomerImport::takenSummary(pending->rows, pending->taken) +
                                     QStringLiteral("\n\n选择“是”仍然导入这些行；选择“否”跳过这些行（其他行照常导入）。"),
                                 QMessageBox::Warning))
        taken = CustomerImport::TakenNumbers::ImportAnyway;
    const QString databaseFile = m_context.database->filePath();
    // A raw pointer is passed to the worker and dereferenced there, so the context's clock must
    // outlive the store stage.
    const Clock* clock = m_context.clock;
    disconnect(m_onFinished);
    m_onFinished = connect(task(), &BackgroundTask::finished, this, &TfrmImportCust::storeDone);
    // Second worker stage: the stored rows go into the chosen group with the chosen handling of
    // taken numbers, all on the worker's own connection.
    task()->start([pending, databaseFile, clock, taken](const Workbook::Control& control, QString* error) {
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* e) {
                // The taken list is passed in so that store can apply the Skip or ImportAnyway
                // choice to exactly those rows.
                pending->result = CustomerImport::store(db, *clock, pending->rows, pending->group, taken, e,
                                                        control, &pending->taken);
                return pending->result.has_value();
            },
            error);
    });
}

void TfrmImportCust::storeDone(bool ok, const QString& error)
{
    setBusy(false);
    // Moving out of m_pending ends the shared state; the local copy keeps it alive until the
    // message has been shown.
    const std::shared_ptr<Pending> pending = std::move(m_pending);
    // Both checks are needed: the task can report success while the result is missing.
    if (!ok || !pending->result) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        emit importFinished(false);
        return;
    }
    // The summary names the group by the name captured at start, not by the tree's current
    // selection.
    Prompter::instance().message(this, QStringLiteral("提示"),
                                 CustomerImport::summary(*pending->result, pending->groupName));
    emit importFinished(true);
    accept();
}
