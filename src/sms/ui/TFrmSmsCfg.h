// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/SmsConfig.h"

#include <QDialog>
#include <array>

class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "手机设置": both modem modems and the general SMS options of Quorvel.ini. The window works on
// an edit copy read afresh each time it is shown; nothing reaches the file before "确定", which
// refuses what the gateway cannot use and writes everything at once. A stored PIN is never shown:
// its box reads "已设置" until something is typed, which replaces it.
class TFrmSmsCfg : public QDialog
{
    Q_OBJECT
public:
    TFrmSmsCfg(IniFile& ini, QString programFolder, QWidget* parent = nullptr);

    // Reads the file again and shows "手机1" (done by the wiring before each showing).
    void reload();
    // The page of the tree node: 0 "手机1", 1 "手机2", 2 "其他设置".
    void showPage(int node);
    const SmsConfig& editCopy() const { return m_config; }
    // "确定": true when written (and the dialog accepted).
    bool confirm();

private:
    void buildPhonePage(QWidget* page);
    void buildOtherPage(QWidget* page);
    void showSlot();
    void takeSlot();
    void takeGeneral();
    void connectionChanged();
    void browse(QLineEdit* box);
    SlotSettings& slot() { return m_config.modems.at(size_t(m_slot)); }

    IniFile& m_ini;
    QString m_programFolder;
    SmsConfig m_config;
    int m_slot = 0;
    bool m_loading = false;

    QTreeWidget* m_tree = nullptr;
    std::array<QTreeWidgetItem*, 3> m_nodes{};
    QStackedWidget* m_pages = nullptr;
    QCheckBox* m_receive = nullptr;
    QCheckBox* m_send = nullptr;
    QCheckBox* m_useReceiveLog = nullptr;
    QLineEdit* m_receiveLog = nullptr;
    QCheckBox* m_useSendLog = nullptr;
    QLineEdit* m_sendLog = nullptr;
    QLabel* m_portLabel = nullptr;
    QComboBox* m_port = nullptr;
    QComboBox* m_connection = nullptr;
    QLineEdit* m_pin = nullptr;
    QSpinBox* m_retries = nullptr;
    QSpinBox* m_timeout = nullptr;
    QCheckBox* m_useGatewayLog = nullptr;
    QLineEdit* m_gatewayLog = nullptr;
};
