// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/ui/TfrmAddFile.h"

#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "voice/PromptLibrary.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The fields start from `title` and `file`, and the title is limited to 50 characters. OK is wired
// to btOkClick instead of accept(), so the dialog closes only once the input passes the check.
TfrmAddFile::TfrmAddFile(const QString& caption, const QString& title, const QString& file, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddFile"));
    setWindowTitle(caption);
    edTitle = new QLineEdit(title, this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(50);
    edFile = new QLineEdit(file, this);
    edFile->setObjectName(QStringLiteral("edFile"));
    QPushButton* browse = namedButton(this, "btBrowse", QStringLiteral("浏览..."));
    browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件标题"), edTitle);
    form->addRow(QStringLiteral("声音文件"), fileRow);
    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    connect(browse, &QPushButton::clicked, this, &TfrmAddFile::btBrowseClick);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmAddFile::btOkClick);
    // 460 wide, and as tall as the layout asks.
    resize(460, sizeHint().height());
}

QString TfrmAddFile::title() const
{
    // The text is trimmed, so a title of only blanks reads as empty.
    return edTitle->text().trimmed();
}

QString TfrmAddFile::file() const
{
    return edFile->text().trimmed();
}

void TfrmAddFile::btBrowseClick()
{
    // The chooser opens in the folder of the file currently entered.
    const QString chosen = FileChooser::instance().openFile(this, QStringLiteral("声音文件"),
                                                            QFileInfo(file()).absolutePath(),
                                                            QStringLiteral("声音文件(wav) (*.wav)"));
    // A cancelled chooser returns an empty string and leaves the field as it was.
    if (!chosen.isEmpty())
        edFile->setText(chosen);
}

void TfrmAddFile::btOkClick()
{
    // The check is left to PromptLibrary::inputProblem on the trimmed values. A non-empty reason
    // is shown as a warning and the dialog stays open.
    const QString why = PromptLibrary::inputProblem(title(), file());
    if (!why.isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("提示"), why, QMessageBox::Warning);
        return;
    }
    accept();
}
