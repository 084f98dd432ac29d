// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where the user manual (an HTML page) is looked for, in this order: a "manual" folder beside
// the program, the installed data folder (<prefix>/share/quorvel/manual next to <prefix>/bin),
// and, for a program run from its build folder, the manual of the source tree.
QStringList userManualCandidates(const QString& programDir);
// The first of the candidates that exists; empty when there is none.
QString findUserManual(const QString& programDir);
