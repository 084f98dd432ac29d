// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/FileChooser.h"

#include "common/ui/WindowModal.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {
// Set by install() and not owned; while it is null, instance() hands out the QFileDialogChooser
// fallback, and install(nullptr) returns to it.
FileChooser* g_installed = nullptr;

// The dialog's "类型" column in Chinese: Qt's own names for it ("Folder", "Drive") are missing
// from its Chinese texts, and a file's kind comes from the system's English descriptions.
class ChineseFileTypes : public QFileIconProvider
{
public:
    QString type(const QFileInfo& info) const override
    {
        // Roots such as a drive are named 磁盘, every other folder 文件夹.
        if (info.isDir())
            return info.isRoot() ? QStringLiteral("磁盘") : QStringLiteral("文件夹");
        if (info.isFile()) {
            const QString suffix = info.suffix().toUpper();
            // Example: "Report.xlsx" gives "XLSX 文件"; a file without a suffix gives "文件".
            return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
        }
        return QStringLiteral("未知");
    }
};

// One file dialog of the program's own (the same on every desktop), modal only to the window that
// asks, wide enough for the file type names to be read in full.
QString chooseWith(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                   QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    // Declared before the dialog, so it is destroyed after the dialog that points at it.
    ChineseFileTypes types;
    QFileDialog dialog(parent, caption, start, filter);
    // The icon provider and the filter box lookup below only act on Qt's own dialog, not on a
    // native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // fileTypeCombo is the filter box inside Qt's dialog; when it is not found, the dialog keeps
    // its default sizing.
    if (auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        filters->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // At least 760 by 460, larger when the dialog's own size hint asks for more.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    // A cancelled dialog and an empty selection both give an empty string, the caller's sign that
    // nothing was chosen.
    if (execWindowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

FileChooser& FileChooser::instance()
{
    // Made on the first call of instance() and kept for the program's life, so the reference
    // handed out stays valid.
    static QFileDialogChooser fallback;
    return g_installed ? *g_installed : fallback;
}

void FileChooser::install(FileChooser* chooser)
{
    g_installed = chooser;
}

QString QFileDialogChooser::openFile(QWidget* parent, const QString& caption, const QString& start,
                                     const QString& filter)
{
    return chooseWith(parent, caption, start, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString QFileDialogChooser::folder(QWidget* parent, const QString& caption, const QString& start)
{
    return chooseWith(parent, caption, start, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen);
}

QString QFileDialogChooser::saveFile(QWidget* parent, const QString& caption, const QString& start,
                                     const QString& filter, const QString& extension)
{
    QString path = chooseWith(parent, caption, start, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    // The extension is added only when the chosen name has none: "report" with "xlsx" becomes
    // "report.xlsx", while "report.csv" stays as it is.
    if (!path.isEmpty() && !extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

// The parent is ignored, since no dialog is shown.
QString ScopedScriptedChooser::openFile(QWidget*, const QString& caption, const QString& start,
                                        const QString& filter)
{
    return answer({caption, start, filter});
}

QString ScopedScriptedChooser::folder(QWidget*, const QString& caption, const QString& start)
{
    return answer({caption, start, QString()});
}

QString ScopedScriptedChooser::saveFile(QWidget*, const QString& caption, const QString& start,
                                        const QString& filter, const QString&)
{
    return answer({caption, start, filter});
}

// Every question is recorded in asked, even when no answer is left; answers go out in order, and
// once they run out each question gets an empty string, as if the user had cancelled.
QString ScopedScriptedChooser::answer(Question question)
{
    asked << std::move(question);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
