// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

struct AppContext;
class HistoryComboBox;
class QLabel;
class QPushButton;

// Workspace view "手机号码归属地查询": where a mobile number belongs, shown as a card.
class TfrmArea130 : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmArea130(AppContext& context, QWidget* parent = nullptr);

    void btFindClick();

private:
    void showCard(const QString& province, const QString& city, const QString& areaCode, const QString& type);

    AppContext& m_context;
    HistoryComboBox* m_number = nullptr;
    QPushButton* m_find = nullptr;
    QLabel* m_province = nullptr;
    QLabel* m_city = nullptr;
    QLabel* m_areaCode = nullptr;
    QLabel* m_type = nullptr;
};
