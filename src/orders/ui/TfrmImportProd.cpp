// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmImportProd.h"

#include "common/ProcessRunner.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "orders/catalogue/ProductImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString SampleName = QStringLiteral("impProd.xlsx");
}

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
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result =
        ProductImport(m_context.db(), *m_context.clock).run(path, m_clear->isChecked(), &error);
    QApplication::restoreOverrideCursor();
    if (!result) {
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return;
    }
    Prompter::instance().message(this, QStringLiteral("提示"), ProductImport::summary(*result));
    accept();
}
