// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QLineEdit;
class QTableView;
class SpecialRequirementPicker;

// The special-requirement picker "选择配料": one instance for the whole run, created on first use
// by order entry. Order entry calls choose() and, when it returns true, reads requirementText()
// and surcharge(). The special-requirements view calls reloadList() after each save.
class TfrmSelProductSpec : public QDialog
{
    Q_OBJECT
public:
    // The picker of this run, created (with its list loaded) on the first call. `parent` owns it
    // from then on; later calls ignore their arguments.
    static TfrmSelProductSpec* instance(QSqlDatabase db, QWidget* parent);
    // The picker when it has been created, else nullptr.
    static TfrmSelProductSpec* existing();

    // Shows the picker modally with every "选择" mark cleared; true after "确定(&S)". The result
    // is kept until the next confirmation, so after "取消(&C)" the previous one stays.
    bool choose();
    QString requirementText() const;
    Money surcharge() const;
    void reloadList();

    SpecialRequirementPicker* picker() const { return m_picker; }
    QTableView* grid() const { return m_grid; }

    // Constructed through instance(); public for tests that need a picker of their own.
    TfrmSelProductSpec(QSqlDatabase db, QWidget* parent);
    ~TfrmSelProductSpec() override;

    void accept() override;

private:
    SpecialRequirementPicker* m_picker = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    static QPointer<TfrmSelProductSpec> s_instance;
};
