// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/TFrmDevInfo.h"

#include "sms/SmsGateway.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Header labels are set but the header is hidden. rebuild runs on either gateway signal, so the
// list follows new reports and slots that connect or drop while the window is open.
TFrmDevInfo::TFrmDevInfo(SmsGateway& gateway, QWidget* parent) : QDialog(parent), m_gateway(gateway)
{
    setObjectName(QStringLiteral("TFrmDevInfo"));
    setWindowTitle(QStringLiteral("已连接的手机信息"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvInfo"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("设备"), QStringLiteral("参数"), QStringLiteral("值")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(520, 260);
    connect(&m_gateway, &SmsGateway::phoneInfoChanged, this, &TFrmDevInfo::rebuild);
    connect(&m_gateway, &SmsGateway::slotStatusChanged, this, &TFrmDevInfo::rebuild);
}

// Rebuilds first to show what the gateway already knows, then asks the phones again. Their answers
// come back through phoneInfoChanged, which triggers another rebuild.
void TFrmDevInfo::refresh()
{
    rebuild();
    m_gateway.requestPhoneInfo();
}

void TFrmDevInfo::rebuild()
{
    m_list->clear();
    // Only slots 1 and 2 are checked, and a slot that is not connected adds no rows.
    for (int slot = 1; slot <= 2; ++slot) {
        if (!m_gateway.slotStatus(slot).connected())
            continue;
        const PhoneInfo info = m_gateway.phoneInfo(slot);
        const QString port = m_gateway.port(slot);
        // An empty value adds no row; a shown value is cut to its first 100 characters.
        const auto add = [&](const QString& parameter, const QString& value) {
            if (!value.isEmpty())
                m_list->addTopLevelItem(new QTreeWidgetItem({port, parameter, value.left(100)}));
        };
        // Manufacturer and model are joined with a space only when both are set. Otherwise the
        // manufacturer alone is used, so a model without a manufacturer gives an empty value and
        // no row.
        add(QStringLiteral("手机型号"), info.manufacturer.isEmpty() || info.model.isEmpty()
                                            ? info.manufacturer
                                            : info.manufacturer + QLatin1Char(' ') + info.model);
        add(QStringLiteral("序列号(IMEI)"), info.imei);
        add(QStringLiteral("固件版本"), info.firmware);
        // A negative signal adds no row; 57 is shown as "57%".
        add(QStringLiteral("信号强度"),
            info.signalPercent >= 0 ? QStringLiteral("%1%").arg(info.signalPercent) : QString());
        add(QStringLiteral("网络"), info.network);
    }
}

QStringList TFrmDevInfo::rows() const
{
    QStringList r;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Columns are joined by '|' in display order, giving one string per top-level row.
        r.append(item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2));
    }
    return r;
}
