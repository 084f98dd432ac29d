// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/DatabaseSnapshot.h"

#include <QString>
#include <functional>

class QWidget;

// Runs `work` on a thread of its own while a progress window over `parent` shows `label` and the
// progress `work` reports; the event loop goes on meanwhile, so calls keep ringing in and the
// line poll keeps its pace. Returns what `work` returned. `work` must not touch widgets or the
// program's database connection.
bool runInBackground(QWidget* parent, const QString& label,
                     const std::function<bool(const DatabaseSnapshot::Progress& progress)>& work);
