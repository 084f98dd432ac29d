// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "customers/exchange/CustomerExport.h"
#include "customers/ui/ExchangeWizard.h"

struct AppContext;
class CustomerGroupTree;
class QButtonGroup;
class QCheckBox;

// "客户资料导出": the customers of a group (with the groups below it) or all of them, to an Excel
// workbook, tab-separated text, XML or an HTML page, written on a worker thread.
class TfrmExportCust : public ExchangeWizard
{
    Q_OBJECT
public:
    explicit TfrmExportCust(AppContext& context, QWidget* parent = nullptr);

    CustomerGroupTree* groupTree() const { return m_groups; }
    QCheckBox* allBox() const { return m_all; }
    void setFormat(CustomerExport::Format format);
    CustomerExport::Format format() const;

signals:
    void exportFinished(bool written);

protected:
    void showSummary() override;
    void runAction() override;

private:
    AppContext& m_context;
    CustomerGroupTree* m_groups = nullptr;
    QCheckBox* m_all = nullptr;
    QButtonGroup* m_formats = nullptr;
};
