// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box and question of the screens goes through a Prompter, so that widget tests
// can answer questions in advance and read what was shown instead of blocking on a dialog.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // A message with one OK button.
    virtual void message(QWidget* parent, const QString& caption, const QString& text,
                         QMessageBox::Icon icon = QMessageBox::Information) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(QWidget* parent, const QString& caption, const QString& text,
                     QMessageBox::Icon icon = QMessageBox::Question) = 0;

    // The prompter the screens use; a QMessageBoxPrompter unless a test installed another.
    static Prompter& instance();
    static void install(Prompter* prompter); // nullptr restores the default
};

class QMessageBoxPrompter : public Prompter
{
public:
    void message(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;
    bool ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;
};

// For a start without anybody at the screen (proving an installation): every message goes to
// standard error, every question is answered No.
class ConsolePrompter : public Prompter
{
public:
    void message(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;
    bool ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;
};

// For widget tests: records every text shown and answers questions from a queue (No when empty).
class ScriptedPrompter : public Prompter
{
public:
    void message(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;
    bool ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon) override;

    QStringList shown;       // texts of messages and questions, in order
    QStringList captions;    // their captions
    QList<bool> answers;     // consumed from the front by ask()
};

// Installs a ScriptedPrompter for the lifetime of the object.
class ScopedScriptedPrompter : public ScriptedPrompter
{
public:
    ScopedScriptedPrompter() { Prompter::install(this); }
    ~ScopedScriptedPrompter() override { Prompter::install(nullptr); }
};
