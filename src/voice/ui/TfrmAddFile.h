// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

// The prompt file dialog ("添加文件" / "修改文件"): a title and a wave file chosen on the disk.
class TfrmAddFile : public QDialog
{
    Q_OBJECT
public:
    TfrmAddFile(const QString& caption, const QString& title, const QString& file, QWidget* parent = nullptr);

    QString title() const;
    QString file() const;
    // "浏览...": the file chooser for a wave file.
    void btBrowseClick();
    // Refuses an empty title or file with the library's message, else accepts.
    void btOkClick();

private:
    QLineEdit* edTitle = nullptr;
    QLineEdit* edFile = nullptr;
};
