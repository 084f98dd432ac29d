// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/CustomerRecords.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QSqlTableModel;
class QTabWidget;
class QTableView;

// The special numbers dialog ("特殊号码管理"): the blacklist and the do-not-record list that the
// line engine consults for every call, each edited in place.
class TfrmCustBlack : public QDialog
{
    Q_OBJECT
public:
    TfrmCustBlack(const QSqlDatabase& db, std::function<QDateTime()> now, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QSqlTableModel* model(SpecialList list) const;
    QTableView* grid(SpecialList list) const;

    // The navigator of the page in front.
    void insertRow();
    void deleteRows();
    bool saveRows();
    void cancelEdits();

private:
    struct Page
    {
        SpecialList list;
        QSqlTableModel* model = nullptr;
        QTableView* grid = nullptr;
    };
    Page makePage(SpecialList list, const QString& caption, const char* name);
    const Page& current() const;

    QSqlDatabase m_db;
    std::function<QDateTime()> m_now;
    QTabWidget* m_pages = nullptr;
    Page m_blacklist;
    Page m_noRecord;
};
