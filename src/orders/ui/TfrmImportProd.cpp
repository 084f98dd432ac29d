// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmImportProd.h"

#include "common/Clock.h"
#include "common/ProcessRunner.h"
#include "common/ui/BackgroundTask.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Database.h"
#include "data/WorkerConnection.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {
// The file name of the sample workbook that samplePath looks for.
const QString SampleName = QStringLiteral("impProd.xlsx");
} // namespace

TfrmImportProd::TfrmImportProd(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmImportProd"));
    setWindowTitle(QStringLiteral("菜谱导入"));
    resize(520, 170);

    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("edtFile"));
    QPushButton* browse = namedButton(this, "btBrowse", QStringLiteral("..."));
    QPushButton* sample = namedButton(this, "btSample", QStringLiteral("查看导入文件的样本"));
    m_clear = new QCheckBox(QStringLiteral("清空原有菜谱"), this);
    m_clear->setObjectName(QStringLiteral("cbClear"));
    QPushButton* import = namedButton(this, "btImport", QStringLiteral("导入"));
    m_import = import;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(ProductImport::NoFileMessage), this));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(sample);
    optionRow->addStretch();
    optionRow->addWidget(m_clear);
    optionRow->addWidget(import);
    layout->addLayout(optionRow);

    connect(browse, &QPushButton::clicked, this, &TfrmImportProd::btBrowseClick);
    connect(sample, &QPushButton::clicked, this, &TfrmImportProd::btSampleClick);
    connect(import, &QPushButton::clicked, this, &TfrmImportProd::btImportClick);
    m_task = new BackgroundTask(this);
    connect(m_task, &BackgroundTask::progress, this, &TfrmImportProd::showProgress);
    connect(m_task, &BackgroundTask::finished, this, &TfrmImportProd::finishImport);
}

QString TfrmImportProd::samplePath() const
{
    // The executable's folder is tried first. ProgramFolder is returned even when the file is
    // missing there too, so btSampleClick checks that it exists.
    const QString besideProgram = QCoreApplication::applicationDirPath() + u'/' + SampleName;
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return m_context.values->ProgramFolder + SampleName;
}

void TfrmImportProd::btBrowseClick()
{
    // The current text is the starting path of the file dialog. An empty result means the dialog
    // was cancelled, and the box keeps its text.
    const QString path = FileChooser::instance().openFile(this, QStringLiteral("菜谱导入"), m_file->text(),
                                                          QStringLiteral("Excel文件 (*.xls *.xlsx *.csv)"));
    if (!path.isEmpty())
        m_file->setText(path);
}

void TfrmImportProd::btSampleClick()
{
    const QString path = samplePath();
    if (!QFileInfo::exists(path)) {
        Prompter::instance().message(this, QStringLiteral("提示"), QStringLiteral("找不到样本文件：") + path,
                                     QMessageBox::Warning);
        return;
    }
    // The desktop's default program for the file; the path is one argument, never a command.
    if (m_context.processRunner->RunAndWait(QStringLiteral("xdg-open"), {path}, false) < 0)
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QStringLiteral("无法打开样本文件：") + path, QMessageBox::Warning);
}

void TfrmImportProd::btImportClick()
{
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     QString::fromUtf8(ProductImport::NoFileMessage));
        m_file->setFocus();
        return;
    }
    // A click while an import runs is ignored. Normally the button is already disabled then, from
    // just after start() below.
    if (m_task->isRunning())
        return;
    // The result is held by both the worker lambda and m_result through the shared_ptr, so it
    // outlives whichever side finishes first. The worker fills it and finishImport reads it.
    auto result = std::make_shared<std::optional<ProductImport::Result>>();
    m_result = result;
    const QString databaseFile = m_context.database->filePath();
    const bool clear = m_clear->isChecked();
    // The worker gets only copies of values and the clock pointer, not this or any widget, because
    // the widgets belong to the GUI thread.
    const Clock* clock = m_context.clock;
    // The worker reads with a connection of its own and writes only once the file is read, in
    // one short transaction.
    m_task->start([result, path, databaseFile, clear, clock](const Workbook::Control& control, QString* error) {
        return runWithOwnConnection(
            databaseFile,
            [&](const QSqlDatabase& db, QString* e) {
                *result = ProductImport(db, *clock).run(path, clear, e, control);
                // The worker succeeds exactly when the import produced a result. An empty optional
                // means the failure text is in e.
                return result->has_value();
            },
            error);
    });

    m_import->setEnabled(false);
    // A range of 0..0 shows a busy indicator until the first progress signal sets the range to
    // 0..1000.
    m_progress = new QProgressDialog(QStringLiteral("正在读取 %1 …").arg(QFileInfo(path).fileName()),
                                     QStringLiteral("取消"), 0, 0, this);
    m_progress->setObjectName(QStringLiteral("dlgImportProgress"));
    m_progress->setWindowTitle(QStringLiteral("菜谱导入"));
    m_progress->setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, the dialog stays up after cancel or after reaching the
    // maximum, until finishImport deletes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // An import that ends within 300 ms finishes without the dialog appearing.
    m_progress->setMinimumDuration(300);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        // Cancel only asks the task to stop. The worker ends on its own, and finishImport still
        // runs.
        m_task->cancel();
        m_progress->setLabelText(QStringLiteral("正在取消…"));
    });
}

void TfrmImportProd::showProgress(int permille)
{
    if (!m_progress)
        return;
    // permille counts thousandths, so 250 fills a quarter of the bar.
    m_progress->setRange(0, 1000);
    m_progress->setValue(permille);
}

void TfrmImportProd::finishImport(bool ok, const QString& error)
{
    delete m_progress;
    m_progress = nullptr;
    m_import->setEnabled(true);
    // Moving out of m_result drops the dialog's hold on the result, so each import's result is
    // read once.
    const std::shared_ptr<std::optional<ProductImport::Result>> result = std::move(m_result);
    // A failed or cancelled run, or one that produced no result, shows the error text reported by
    // the task.
    if (!ok || !result || !*result)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    else
        Prompter::instance().message(this, QStringLiteral("提示"), ProductImport::summary(**result));
    emit importFinished();
    // Only a successful import closes the dialog. After an error the operator can pick another
    // file.
    if (ok)
        accept();
}

TfrmImportProd::~TfrmImportProd() = default;
