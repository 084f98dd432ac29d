// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/LineRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Reads one level of the voice menu tree (speech_lead) with the prompt and content files of its
// nodes (speech_files), in key order. A node whose prompt is no speech_files row, or names a file
// that is not there, is left out: the caller would hear nothing for it, and its key does nothing.
class MenuLevelLoader
{
public:
    MenuLevelLoader(QSqlDatabase db, QString programFolder);

    // The children of `parent`, or with `siblingsOfParent` the level `parent` itself belongs to.
    // Empty with the database's text in *error when the tree cannot be read.
    std::optional<QList<TSpeechLead>> load(int parent, bool siblingsOfParent, QString* error) const;

private:
    QSqlDatabase m_db;
    QString m_programFolder;
};
