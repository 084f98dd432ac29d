// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/exchange/CustomerImport.h"
#include "customers/ui/ExchangeWizard.h"

#include <memory>

struct AppContext;
class CustomerGroupTree;
class QLineEdit;

// "客户资料导入": a workbook (.xls, .xlsx, .csv or our own .txt) in the exchange layout, into a
// chosen customer group. The file is read on a worker thread; numbers that already belong to a
// customer are listed before anything is stored, with the choice to skip those rows (the
// default) or import them anyway; storing is one transaction.
class TfrmImportCust : public ExchangeWizard
{
    Q_OBJECT
public:
    explicit TfrmImportCust(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* fileBox() const { return m_file; }
    CustomerGroupTree* groupTree() const { return m_groups; }
    QString samplePath() const;

signals:
    // The import ended (stored, refused or cancelled) and its message was shown.
    void importFinished(bool stored);

protected:
    void showSummary() override;
    void runAction() override;

private:
    struct Pending;
    void readDone(bool ok, const QString& error);
    void storeDone(bool ok, const QString& error);
    void openSample();

    AppContext& m_context;
    QLineEdit* m_file = nullptr;
    CustomerGroupTree* m_groups = nullptr;
    std::shared_ptr<Pending> m_pending;
    QMetaObject::Connection m_onFinished;
};
