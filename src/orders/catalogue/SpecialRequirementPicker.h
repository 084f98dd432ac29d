// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Money.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One row of the special-requirement picker: a product_special row as the picker shows it.
struct SpecialRequirementChoice
{
    int id = 0;                  // product_special_id
    QString name;                // product_special_name
    bool chargeable = false;     // special_type is not 0
    std::optional<Money> amount; // "金额": the default surcharge on chargeable rows, empty otherwise
    bool selected = false;       // "选择"
};

// What an order line gets from the picker: the chosen names and their surcharge.
struct PickedRequirements
{
    QString text;    // the names of the selected rows in list order, joined by ","
    Money surcharge; // the sum of the amounts of the selected chargeable rows
    friend bool operator==(const PickedRequirements&, const PickedRequirements&) = default;
};

// The confirmation rule of the picker: every selected row, in list order, adds its name and a
// "," to the text, and its amount to the surcharge when it is chargeable and has one; the
// trailing "," goes at the end (only when the text is longer than one character, so a single
// unnamed requirement leaves ",").
PickedRequirements pickRequirements(const QList<SpecialRequirementChoice>& rows);

// Every product_special row as a picker row, in the order the table lists them.
std::optional<QList<SpecialRequirementChoice>> loadSpecialRequirementChoices(const QSqlDatabase& db,
                                                                             QString* error);

// The list behind the picker dialog, and the result it keeps between confirmations. One object
// lives for the whole run: amounts typed into the list stay until the list is reloaded, check
// marks are cleared each time the picker is shown (beginChoice), and the last confirmed result
// stays until the next confirmation.
//
// Columns: "选择" (check box, editable), "名称", "需额外收费" (check box, read-only), "金额"
// (editable on chargeable rows only; a text that is not an amount is refused).
class SpecialRequirementPicker : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        SelectColumn,
        NameColumn,
        ChargeableColumn,
        AmountColumn,
        ColumnCount
    };

    explicit SpecialRequirementPicker(QSqlDatabase db, QObject* parent = nullptr);

    // Reads the list again from product_special (on creation and after the special-requirements
    // view saved). False with the engine's text when it cannot be read; the list is then empty.
    bool reload(QString* error = nullptr);
    // Clears every "选择" mark; the picker does this each time it is shown.
    void beginChoice();
    // Takes the selected rows as the result (closing with OK). Closing with Cancel simply does
    // not call this, which leaves the previous result.
    void confirm();

    QString requirementText() const { return m_result.text; }
    Money surcharge() const { return m_result.surcharge; }
    const PickedRequirements& result() const { return m_result; }
    const QList<SpecialRequirementChoice>& choices() const { return m_rows; }
    // The first row whose name contains `text` (case-insensitive), for incremental search; -1
    // when none does.
    int findByName(const QString& text) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // An amount typed into "金额" was refused; `message` tells the user why.
    void refused(const QString& message);

private:
    QSqlDatabase m_db;
    QList<SpecialRequirementChoice> m_rows;
    PickedRequirements m_result;
};
