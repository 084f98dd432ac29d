// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQueryModel>

// The shared pick-lists that screens bind their drop-downs to, opened once at start-up and
// re-read after the information settings change them. Each list has the id in column 0 and the
// text shown in column 1.
class LookupLists : public QObject
{
    Q_OBJECT
public:
    // The sys_params types opened, in the order they are opened.
    static const QList<int>& paramTypes();

    explicit LookupLists(QSqlDatabase db, QObject* parent = nullptr);

    // Opens (or re-reads) every list: emp, the sys_params types, product, lun_type. False with
    // the engine's text on the first list that fails.
    bool open(QString* error);

    QSqlQueryModel* employees() { return &m_employees; } // emp_id, emp_name
    // param_id, param_value of one type; nullptr for a type that is not opened.
    QSqlQueryModel* params(int paramType);
    QSqlQueryModel* products() { return &m_products; }       // product_id, product_name
    QSqlQueryModel* mealPeriods() { return &m_mealPeriods; } // lun_id, lun_name

signals:
    void reloaded();

private:
    bool fill(QSqlQueryModel& model, const QString& sql, const QVariantList& values, QString* error);

    QSqlDatabase m_db;
    QSqlQueryModel m_employees;
    QMap<int, QSqlQueryModel*> m_params;
    QSqlQueryModel m_products;
    QSqlQueryModel m_mealPeriods;
};
