// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Every file and folder choice of the screens goes through a FileChooser, so that widget tests
// can give the answer in advance instead of blocking on a dialog.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // An existing file to open; empty when the user cancelled. `filter` as QFileDialog takes it,
    // e.g. "声音文件(*.wav)".
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& start,
                             const QString& filter) = 0;
    // An existing folder; empty when the user cancelled.
    virtual QString folder(QWidget* parent, const QString& caption, const QString& start) = 0;
    // A file to write; empty when the user cancelled. A name typed without an extension gets
    // `extension` ("xlsx", no dot).
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                             const QString& extension) = 0;

    // The chooser the screens use; a QFileDialogChooser unless a test installed another.
    static FileChooser& instance();
    static void install(FileChooser* chooser); // nullptr restores the default
};

class QFileDialogChooser : public FileChooser
{
public:
    QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter) override;
    QString folder(QWidget* parent, const QString& caption, const QString& start) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                     const QString& extension) override;
};

// For widget tests: answers from a queue (empty, as a cancel, when it runs out) and records what
// was asked, installed for the lifetime of the object.
class ScopedScriptedChooser : public FileChooser
{
public:
    ScopedScriptedChooser() { install(this); }
    ~ScopedScriptedChooser() override { install(nullptr); }

    QString openFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter) override;
    QString folder(QWidget* parent, const QString& caption, const QString& start) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                     const QString& extension) override;

    struct Question
    {
        QString caption;
        QString start;
        QString filter; // empty for a folder choice
    };
    QList<Question> asked;
    QStringList answers; // consumed from the front

private:
    QString answer(Question question);
};
