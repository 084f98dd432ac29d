// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

// Runs `dialog` and waits for its answer, modal only to the window it belongs to (its parent's
// window and what that window belongs to): every other window of the program, the call windows
// above all, keeps taking clicks and keys while it is open. A dialog without a parent has no
// window to belong to and is modal to the whole program (start-up, before any call window).
// Every dialog and question the screens wait on runs through here instead of QDialog::exec().
int execWindowModal(QDialog& dialog);
