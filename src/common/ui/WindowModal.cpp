// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/WindowModal.h"

#include <QDialog>

int execWindowModal(QDialog& dialog)
{
    // exec() keeps a modality set before it; left unset it would block the whole program.
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec();
}
