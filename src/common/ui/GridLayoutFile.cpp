// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/GridLayoutFile.h"

#include "common/IniFile.h"
#include "common/PrivateFiles.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStringList>

namespace GridLayoutFile {

namespace {

// The numbers of a comma-separated list; empty when any item is not a number.
QList<int> numbers(const QString& text)
{
    QList<int> list;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok)
            return {};
        list << n;
    }
    return list;
}

QString joined(const QList<int>& list)
{
    QStringList items;
    for (int n : list)
        items << QString::number(n);
    return items.join(u',');
}

} // namespace

bool restore(QHeaderView* header, const QString& path, const QString& section)
{
    if (!header || !QFileInfo::exists(path))
        return false;
    IniFile ini(path);
    if (!ini.load())
        return false;
    const int count = header->count();
    const QList<int> order = numbers(ini.readString(section, QStringLiteral("Order")));
    const QList<int> widths = numbers(ini.readString(section, QStringLiteral("Widths")));
    const QList<int> hidden = numbers(ini.readString(section, QStringLiteral("Hidden")));
    if (order.size() != count || widths.size() != count || hidden.size() != count)
        return false;
    QList<int> seen(count, 0);
    for (int logical : order) {
        if (logical < 0 || logical >= count || seen[logical]++)
            return false;
    }
    for (int visual = 0; visual < count; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    for (int logical = 0; logical < count; ++logical) {
        if (widths[logical] > 0 && widths[logical] < 5000)
            header->resizeSection(logical, widths[logical]);
        header->setSectionHidden(logical, hidden[logical] != 0);
    }
    return true;
}

bool save(const QHeaderView* header, const QString& path, const QString& section, QString* error)
{
    if (!header)
        return false;
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    QList<int> order, widths, hidden;
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    for (int logical = 0; logical < header->count(); ++logical) {
        widths << header->sectionSize(logical);
        hidden << (header->isSectionHidden(logical) ? 1 : 0);
    }
    IniFile ini(path);
    const bool ok = ini.writeString(section, QStringLiteral("Order"), joined(order)) &&
                    ini.writeString(section, QStringLiteral("Widths"), joined(widths)) &&
                    ini.writeString(section, QStringLiteral("Hidden"), joined(hidden));
    if (!ok && error)
        *error = ini.lastError();
    return ok;
}

} // namespace GridLayoutFile
