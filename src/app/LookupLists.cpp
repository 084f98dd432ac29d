// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LookupLists.h"

#include "data/SqlUtil.h"
#include "data/WholeList.h"

#include <QSqlError>
#include <QSqlQuery>

const QList<int>& LookupLists::paramTypes()
{
    // open() reads the types in this order and stops at the first failure, so the order decides
    // which lists are refreshed when one fails.
    static const QList<int> types = {0, 3, 4, 1, 5, 6, 7, 8};
    return types;
}

LookupLists::LookupLists(QSqlDatabase db, QObject* parent) : QObject(parent), m_db(std::move(db))
{
    // Each model is a child of this object and is deleted with it; params() hands out these same
    // pointers for the object's lifetime.
    for (int type : paramTypes())
        m_params.insert(type, new QSqlQueryModel(this));
}

QSqlQueryModel* LookupLists::params(int paramType)
{
    // A type not in paramTypes() has no model, and value() falls back to nullptr.
    return m_params.value(paramType, nullptr);
}

bool LookupLists::fill(QSqlQueryModel& model, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(m_db);
    if (!Sql::exec(q, sql, values, error))
        return false;
    WholeList::show(model, std::move(q));
    return true;
}

bool LookupLists::open(QString* error)
{
    if (!fill(m_employees, QStringLiteral("select emp_id, emp_name from emp order by emp_id"), {}, error))
        return false;
    // A failure part-way leaves the earlier lists refreshed and the later ones holding their
    // previous rows, with no reloaded() signal.
    for (int type : paramTypes()) {
        if (!fill(*m_params[type],
                  QStringLiteral("select param_id, param_value from sys_params where param_type_id=? "
                                 "order by param_id"),
                  {type}, error))
            return false;
    }
    if (!fill(m_products, QStringLiteral("select product_id, product_name from product order by product_id"),
              {}, error))
        return false;
    if (!fill(m_mealPeriods, QStringLiteral("select lun_id, lun_name from lun_type order by lun_id"), {},
              error))
        return false;
    // Reached only when every list has been read, so listeners never react to a half-done reload.
    emit reloaded();
    return true;
}
