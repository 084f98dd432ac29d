// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "orders/catalogue/ProductImport.h"

#include <QDialog>
#include <atomic>
#include <memory>

struct AppContext;
class QCheckBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class BackgroundTask;

// The product import dialog "菜谱导入": a workbook (.xls, .xlsx or .csv) whose sheets list dishes
// by position (name, unit, price, quick code, category name) under a heading row, an option to
// clear the catalogue first, and the sample workbook to start from. The import reads the file on
// a worker thread behind a progress bar with "取消"; the windows stay workable meanwhile.
class TfrmImportProd : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportProd(AppContext& context, QWidget* parent = nullptr);
    ~TfrmImportProd() override;

    // The sample workbook: impProd.xlsx beside the program, else in the program folder.
    QString samplePath() const;

    QLineEdit* fileBox() const { return m_file; }
    QCheckBox* clearBox() const { return m_clear; }

    void btBrowseClick();
    void btSampleClick();
    // Starts the import; its end is shown when importFinished is emitted.
    void btImportClick();
    // The progress dialog of a running import; null when none runs.
    QProgressDialog* progressDialog() const { return m_progress; }

signals:
    // A started import ended (stored, refused or cancelled) and its message was shown.
    void importFinished();

private:
    void finishImport(bool ok, const QString& error);
    void showProgress(int permille);

    AppContext& m_context;
    QLineEdit* m_file = nullptr;
    QCheckBox* m_clear = nullptr;
    QPushButton* m_import = nullptr;
    QProgressDialog* m_progress = nullptr;
    BackgroundTask* m_task = nullptr;
    std::shared_ptr<std::optional<ProductImport::Result>> m_result;
};
