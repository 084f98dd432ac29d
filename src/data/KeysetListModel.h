// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/KeysetQuery.h"

#include <QAbstractItemModel>
#include <QSqlRecord>

// The base of the long lists (customers, calls, ...): rows are read a page at a time as the view
// scrolls (canFetchMore/fetchMore), each page one keyset statement read to its end, so a list
// shows its first screen at once and holds no read open while it is shown. A subclass keeps the
// rows: it empties them in clearRows() and appends one in appendRow(); the base announces them.
// Flat by default; a tree overrides index(), parent() and rowCount().
class KeysetListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 200;

    explicit KeysetListModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // Reads every remaining page.
    void fetchAll();
    // Whether rows beyond those read may follow.
    bool hasMoreRows() const { return !m_reader.atEnd(); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    // A new list over `query`: the old rows go and the first `firstPage` rows are read, within one
    // model reset. False with the engine's text; the list is then empty.
    bool startList(KeysetQuery query, QString* error = nullptr, int firstPage = PageSize);
    // startList, and the number of rows the whole list holds: the rows read when that was all of
    // them, otherwise what `count` answers. -1 with the engine's text; the list is then empty.
    int startCountedList(KeysetQuery query, const BoundQuery& count, QString* error = nullptr,
                         int firstPage = PageSize);
    // Reads up to `limit` more rows and announces them; the number read (-1 on an error).
    int readMore(int limit, QString* error = nullptr);
    // Ends the list: no further page is read.
    void stopReading() { m_reader = {}; }

    const QSqlDatabase& database() const { return m_db; }

    virtual int loadedRows() const = 0;
    virtual void clearRows() = 0;
    virtual void appendRow(const QSqlRecord& row) = 0;
    // Called once the rows from `first` on have been appended, before they are announced, for
    // what a subclass reads with them (an order's lines). False with the engine's text fails the
    // page.
    virtual bool rowsRead(int first, QString* error)
    {
        Q_UNUSED(first);
        Q_UNUSED(error);
        return true;
    }

private:
    QSqlDatabase m_db;
    KeysetReader m_reader;
};
