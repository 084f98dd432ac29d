// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/KeysetListModel.h"

#include "data/SqlUtil.h"

#include <limits>

KeysetListModel::KeysetListModel(const QSqlDatabase& db, QObject* parent)
    : QAbstractItemModel(parent), m_db(db)
{
}

bool KeysetListModel::startList(KeysetQuery query, QString* error, int firstPage)
{
    // Clearing, replacing the reader and reading the first page all happen inside one reset, so a
    // view never sees old and new rows together.
    beginResetModel();
    clearRows();
    // A fresh reader has no last key, so its first page starts at the top of the list.
    m_reader = KeysetReader(m_db, std::move(query));
    int read = m_reader.readPage(
        firstPage, [this](const QSqlQuery& q) { appendRow(q.record()); }, error);
    // rowsRead(0) lets the subclass load what belongs to every row just appended; its failure
    // fails the whole start.
    if (read >= 0 && !rowsRead(0, error))
        read = -1;
    // On failure the list is left empty and the reader stopped, so canFetchMore() answers false.
    if (read < 0) {
        clearRows();
        stopReading();
    }
    endResetModel();
    return read >= 0;
}

int KeysetListModel::startCountedList(KeysetQuery query, const BoundQuery& count, QString* error,
                                      int firstPage)
{
    if (!startList(std::move(query), error, firstPage))
        return -1;
    // A short first page means the reader reached the end, so the loaded rows are the total and
    // the count statement is skipped: 37 rows with a first page of 200 return 37.
    if (!hasMoreRows())
        return loadedRows();
    // More rows follow: the number comes from a count of its own.
    const auto total = Sql::scalar(m_db, count.sql, count.values, error);
    if (total)
        return total->toInt();
    // A failed count empties the list again in a second reset, matching the documented empty list
    // on -1.
    beginResetModel();
    clearRows();
    stopReading();
    endResetModel();
    return -1;
}

int KeysetListModel::readMore(int limit, QString* error)
{
    QList<QSqlRecord> page;
    const int read = m_reader.readPage(
        limit, [&page](const QSqlQuery& q) { page << q.record(); }, error);
    // Nothing was read (end of list or an error), so no insertion is announced and read is 0 or
    // -1.
    if (page.isEmpty())
        return read;
    const int first = loadedRows();
    // The page is gathered first so the inserted range is known: 200 loaded rows plus 50 read
    // announce rows 200 to 249.
    beginInsertRows({}, first, first + int(page.size()) - 1);
    for (const QSqlRecord& row : page)
        appendRow(row);
    const bool complete = rowsRead(first, error);
    endInsertRows();
    if (!complete)
        stopReading(); // the rows stay; no page is read past a part that failed
    return complete ? read : -1;
}

void KeysetListModel::fetchAll()
{
    // Loops until the reader reports its end; a failed page also ends the loop, since the reader
    // stops after an error.
    while (hasMoreRows())
        if (readMore(std::numeric_limits<int>::max() / 2) < 0)
            break;
}

QModelIndex KeysetListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= loadedRows() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex KeysetListModel::parent(const QModelIndex&) const
{
    return {};
}

int KeysetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : loadedRows();
}

bool KeysetListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && hasMoreRows();
}

void KeysetListModel::fetchMore(const QModelIndex& parent)
{
    // Each view request reads one page of PageSize rows; no error text is collected on this path.
    if (!parent.isValid())
        readMore(PageSize);
}
