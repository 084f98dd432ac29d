// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmImportProd.h"

#include "common/Clock.h"
#include "common/ProcessRunner.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Database.h"

#include <QAtomicInt>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString SampleName = QStringLiteral("impProd.xlsx");
QAtomicInt g_importConnections;
} // namespace

// What the worker thread and the dialog share while an import runs.
struct TfrmImportProd::Run
{
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::optional<ProductImport::Result> result; // written by the worker before it ends
    QString error;
};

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
}

QString TfrmImportProd::samplePath() const
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + u'/' + SampleName;
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return m_context.values->ProgramFolder + SampleName;
}

void TfrmImportProd::btBrowseClick()
{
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
    if (m_worker)
        return;
    auto run = std::make_shared<Run>();
    m_run = run;
    const QString databaseFile = m_context.database->filePath();
    const bool clear = m_clear->isChecked();
    const Clock* clock = m_context.clock;
    // The worker reads with a connection of its own (Qt connections belong to one thread) and
    // writes only once the file is read, in one short transaction.
    m_worker = QThread::create([run, path, databaseFile, clear, clock] {
        const QString name =
            QStringLiteral("quorvel-import-%1").arg(g_importConnections.fetchAndAddRelaxed(1));
        {
            QSqlDatabase db = Database::openConnection(databaseFile, name, &run->error);
            if (db.isValid()) {
                ProductImport::Control control;
                control.cancel = &run->cancel;
                control.progress = [run](qint64 done, qint64 total) {
                    run->total = total;
                    run->done = done;
                };
                run->result = ProductImport(db, *clock).run(path, clear, &run->error, control);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    connect(m_worker, &QThread::finished, this, &TfrmImportProd::finishImport);

    m_import->setEnabled(false);
    m_progress = new QProgressDialog(QStringLiteral("正在读取 %1 …").arg(QFileInfo(path).fileName()),
                                     QStringLiteral("取消"), 0, 0, this);
    m_progress->setObjectName(QStringLiteral("dlgImportProgress"));
    m_progress->setWindowTitle(QStringLiteral("菜谱导入"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(300);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        if (m_run)
            m_run->cancel = true;
        m_progress->setLabelText(QStringLiteral("正在取消…"));
    });
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmImportProd::showProgress);
    m_progressTimer->start(100);
    m_worker->start();
}

void TfrmImportProd::showProgress()
{
    if (!m_progress || !m_run)
        return;
    const qint64 total = m_run->total;
    if (total <= 0)
        return;
    m_progress->setRange(0, 1000);
    m_progress->setValue(int(std::min<qint64>(1000, m_run->done * 1000 / total)));
}

void TfrmImportProd::finishImport()
{
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    delete m_progressTimer;
    m_progressTimer = nullptr;
    delete m_progress;
    m_progress = nullptr;
    m_import->setEnabled(true);
    const std::shared_ptr<Run> run = std::move(m_run);
    if (!run->result)
        Prompter::instance().message(this, QStringLiteral("错误"), run->error, QMessageBox::Critical);
    else
        Prompter::instance().message(this, QStringLiteral("提示"), ProductImport::summary(*run->result));
    emit importFinished();
    if (run->result)
        accept();
}

TfrmImportProd::~TfrmImportProd()
{
    if (m_worker) {
        m_run->cancel = true;
        m_worker->wait();
        delete m_worker;
    }
}
