// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/Prompter.h"

#include "common/ui/WindowModal.h"

#include <cstdio>

namespace {
Prompter* g_installed = nullptr;
}

Prompter& Prompter::instance()
{
    static QMessageBoxPrompter fallback;
    return g_installed ? *g_installed : fallback;
}

void Prompter::install(Prompter* prompter)
{
    g_installed = prompter;
}

// A box belongs to the window of `parent`: it blocks that window only and comes up with it, so
// that a question left open never keeps the operator from a call window.
void QMessageBoxPrompter::message(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    execWindowModal(box);
}

bool QMessageBoxPrompter::ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return execWindowModal(box) == QMessageBox::Yes;
}

void ConsolePrompter::message(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

bool ConsolePrompter::ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    message(parent, caption, text, icon);
    return false;
}

void ScriptedPrompter::message(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon)
{
    captions << caption;
    shown << text;
}

bool ScriptedPrompter::ask(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon)
{
    captions << caption;
    shown << text;
    return answers.isEmpty() ? false : answers.takeFirst();
}
