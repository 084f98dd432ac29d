// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;
class QLineEdit;

// The product import dialog "菜谱导入": a workbook (.xls, .xlsx or .csv) whose sheets list dishes
// by position (name, unit, price, quick code, category name) under a heading row, an option to
// clear the catalogue first, and the sample workbook to start from.
class TfrmImportProd : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportProd(AppContext& context, QWidget* parent = nullptr);

    // The sample workbook: impProd.xlsx beside the program, else in the program folder.
    QString samplePath() const;

    QLineEdit* fileBox() const { return m_file; }
    QCheckBox* clearBox() const { return m_clear; }

    void btBrowseClick();
    void btSampleClick();
    void btImportClick();

private:
    AppContext& m_context;
    QLineEdit* m_file = nullptr;
    QCheckBox* m_clear = nullptr;
};
