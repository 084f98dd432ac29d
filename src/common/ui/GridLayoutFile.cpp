// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridLayoutFile.h"

#include "common/IniFile.h"
#include "common/PrivateFiles.h"

#include <QFileInfo>
#include <QHeaderView>

namespace {
const QString kKey = QStringLiteral("header");
}

// The stored value is the header's saveState() bytes as base64 text under the key "header", one
// section per grid, so several grids can share one file.
bool GridLayoutFile::restore(QHeaderView* header, const QString& path, const QString& grid)
{
    if (!header || !QFileInfo::exists(path))
        return false;
    IniFile ini(path);
    if (!ini.load())
        return false;
    const QByteArray state = QByteArray::fromBase64(ini.readString(grid, kKey).toLatin1());
    // An empty entry decodes to an empty array, so the header is left as it is and false is
    // returned; otherwise the result is whatever restoreState() reports.
    return !state.isEmpty() && header->restoreState(state);
}

bool GridLayoutFile::save(const QHeaderView* header, const QString& path, const QString& grid, QString* error)
{
    if (!header)
        return false;
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    IniFile ini(path);
    // The load result is not checked, so saving goes ahead when the file does not exist yet.
    ini.load();
    if (ini.writeString(grid, kKey, QString::fromLatin1(header->saveState().toBase64())))
        return true;
    if (error)
        *error = ini.lastError();
    return false;
}
