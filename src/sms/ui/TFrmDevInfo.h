// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTreeWidget;
class SmsGateway;

// "已连接的手机信息": what every connected phone reports, one row per fact (device, parameter,
// value). The phones are asked on their slots' threads; the list is rebuilt from the gateway's
// latest reports whenever one arrives, so the window never waits for a phone.
class TFrmDevInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDevInfo(SmsGateway& gateway, QWidget* parent = nullptr);

    // Asks the phones again and shows what is known now.
    void refresh();
    // The rows as shown, "device|parameter|value" each.
    QStringList rows() const;

private:
    void rebuild();

    SmsGateway& m_gateway;
    QTreeWidget* m_list = nullptr;
};
