// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
FileChooser* g_installed = nullptr;
}

FileChooser& FileChooser::instance()
{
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
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString QFileDialogChooser::folder(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString QFileDialogChooser::saveFile(QWidget* parent, const QString& caption, const QString& start,
                                     const QString& filter, const QString& extension)
{
    QString path = QFileDialog::getSaveFileName(parent, caption, start, filter);
    if (!path.isEmpty() && !extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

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

QString ScopedScriptedChooser::answer(Question question)
{
    asked << std::move(question);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
