// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/TFrmSmsCfg.h"

#include "common/IniFile.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Set as the PIN box's placeholder when a PIN is stored, so the box shows that one exists without
// showing the PIN itself.
const QString PinPlaceholder = QStringLiteral("已设置");

// "COM1:" … "COM10:" as the list shows them, then the serial devices this machine has.
QStringList portChoices()
{
    // Ten fixed COM entries come first, then the device files under /dev that match the three
    // patterns, sorted by name. QDir::System is needed to list device nodes, which are not regular
    // files.
    QStringList ports;
    for (int i = 1; i <= 10; ++i)
        ports << QStringLiteral("COM%1:").arg(i);
    for (const QString& name :
         QDir(QStringLiteral("/dev"))
             .entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("rfcomm*")},
                        QDir::System | QDir::Files, QDir::Name))
        ports << QStringLiteral("/dev/") + name;
    return ports;
}

// The list shows "COM3:", the file stores "com3:"; device paths stay as they are.
QString storedPort(const QString& shown)
{
    const QString t = shown.trimmed();
    // Only values that start with "COM", in any case, are lowered: "COM3:" becomes "com3:", while
    // "/dev/ttyUSB0" stays as it is.
    return t.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? t.toLower() : t;
}

} // namespace

TFrmSmsCfg::TFrmSmsCfg(IniFile& ini, QString programFolder, QWidget* parent)
    : QDialog(parent), m_ini(ini), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("FrmSmsCfg"));
    setWindowTitle(QStringLiteral("手机设置"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvSetting"));
    m_tree->setHeaderHidden(true);
    // m_nodes[0] and m_nodes[1] are the two phone nodes under "设备", and m_nodes[2] is "其他设置";
    // showPage takes these indices.
    auto* devices = new QTreeWidgetItem(m_tree, {QStringLiteral("设备")});
    m_nodes[0] = new QTreeWidgetItem(devices, {QStringLiteral("手机1")});
    m_nodes[1] = new QTreeWidgetItem(devices, {QStringLiteral("手机2")});
    m_nodes[2] = new QTreeWidgetItem(m_tree, {QStringLiteral("其他设置")});
    m_tree->expandAll();
    m_tree->setMaximumWidth(140);
    // Selecting "设备" itself matches no node, so the page shown does not change.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        for (int i = 0; i < 3; ++i)
            if (item == m_nodes[size_t(i)])
                showPage(i);
    });

    // Page 0 is the phone page that both phones share, and page 1 holds the other settings;
    // showPage maps node 2 to page 1.
    m_pages = new QStackedWidget(this);
    auto* phone = new QWidget(m_pages);
    auto* other = new QWidget(m_pages);
    buildPhonePage(phone);
    buildOtherPage(other);
    m_pages->addWidget(phone);
    m_pages->addWidget(other);

    QPushButton* ok = namedButton(this, "btOK", QStringLiteral("确定"));
    QPushButton* cancel = namedButton(this, "btCancel", QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // Loading runs last, once every widget and connection exists, so the first page shown is
    // filled from the file.
    reload();
}

void TFrmSmsCfg::buildPhonePage(QWidget* page)
{
    const auto check = [page](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const auto line = [page](const char* name) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    // One set of widgets serves both phones. showSlot fills them from the chosen phone's settings,
    // and takeSlot copies them back on every change.
    m_receive = check("ckReceive", QStringLiteral("允许接收短信  (请注意，选中后会清空手机内的短信)"));
    m_send = check("ckSend", QStringLiteral("允许发送短信"));
    m_useReceiveLog = check("ckReceiveLog", QStringLiteral("保存接收短信记录"));
    m_receiveLog = line("edReceiveLog");
    m_useSendLog = check("ckSendLog", QStringLiteral("保存发送短信记录"));
    m_sendLog = line("edSendLog");
    m_port = new QComboBox(page);
    m_port->setObjectName(QStringLiteral("cbPort"));
    m_port->setEditable(true);
    m_port->addItems(portChoices());
    m_portLabel = new QLabel(QStringLiteral("串口："), page);
    m_connection = new QComboBox(page);
    m_connection->setObjectName(QStringLiteral("cbConnection"));
    for (const SmsConfigFile::ConnectionType& type : SmsConfigFile::connectionTypes())
        m_connection->addItem(type.caption);
    m_pin = line("edPin");
    m_pin->setEchoMode(QLineEdit::Password);
    // The PIN box takes at most 8 characters and masks what is typed.
    m_pin->setMaxLength(8);

    const auto browseButton = [this, page](QLineEdit* box) {
        auto* b = new QPushButton(QStringLiteral("浏览"), page);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, box] { browse(box); });
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(b);
        return row;
    };
    auto* form = new QFormLayout(page);
    form->addRow(m_receive);
    form->addRow(m_send);
    form->addRow(m_useReceiveLog);
    form->addRow(browseButton(m_receiveLog));
    form->addRow(m_useSendLog);
    form->addRow(browseButton(m_sendLog));
    form->addRow(m_portLabel, m_port);
    form->addRow(QStringLiteral("连接类型："), m_connection);
    form->addRow(QStringLiteral("手机PIN码："), m_pin);
    form->addRow(new QLabel(QStringLiteral("如有设置手机密码，请输入"), page));

    // Any change to these widgets copies the whole page into the current phone's settings through
    // takeSlot. takeSlot ignores changes made while m_loading is set.
    for (QCheckBox* box : {m_receive, m_send, m_useReceiveLog, m_useSendLog})
        connect(box, &QCheckBox::toggled, this, [this] { takeSlot(); });
    for (QLineEdit* box : {m_receiveLog, m_sendLog})
        connect(box, &QLineEdit::textChanged, this, [this] { takeSlot(); });
    connect(m_port, &QComboBox::currentTextChanged, this, [this] { takeSlot(); });
    connect(m_connection, &QComboBox::currentIndexChanged, this, [this] { connectionChanged(); });
    // Typing replaces the stored PIN; an untouched box keeps it.
    connect(m_pin, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_loading)
            slot().pin = text;
    });
}

void TFrmSmsCfg::buildOtherPage(QWidget* page)
{
    m_retries = new QSpinBox(page);
    m_retries->setObjectName(QStringLiteral("seRetries"));
    // Retries range from 1 to 1000, and the wait from 1 to 3600 seconds.
    m_retries->setRange(1, 1000);
    m_timeout = new QSpinBox(page);
    m_timeout->setObjectName(QStringLiteral("seTimeout"));
    m_timeout->setRange(1, 3600);
    m_useGatewayLog = new QCheckBox(QStringLiteral("手机连接日志信息"), page);
    m_useGatewayLog->setObjectName(QStringLiteral("ckGatewayLog"));
    m_gatewayLog = new QLineEdit(page);
    m_gatewayLog->setObjectName(QStringLiteral("edGatewayLog"));
    auto* b = new QPushButton(QStringLiteral("浏览"), page);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this] { browse(m_gatewayLog); });
    auto* file = new QHBoxLayout;
    file->addWidget(m_gatewayLog, 1);
    file->addWidget(b);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("发送短信允许重试次数"), m_retries);
    form->addRow(QStringLiteral("发送短信等待秒数"), m_timeout);
    form->addRow(m_useGatewayLog);
    form->addRow(QStringLiteral("文件："), file);
    // Each change copies all four general values into m_config; nothing reaches the file before
    // confirm().
    connect(m_retries, &QSpinBox::valueChanged, this, [this] { takeGeneral(); });
    connect(m_timeout, &QSpinBox::valueChanged, this, [this] { takeGeneral(); });
    connect(m_useGatewayLog, &QCheckBox::toggled, this, [this] { takeGeneral(); });
    connect(m_gatewayLog, &QLineEdit::textChanged, this, [this] { takeGeneral(); });
}

void TFrmSmsCfg::reload()
{
    // The file is read again, so unconfirmed edits are dropped. m_loading stops the setValue and
    // setText calls below from copying values back through takeGeneral.
    m_ini.load();
    m_config = SmsConfigFile::read(m_ini, m_programFolder);
    m_loading = true;
    m_retries->setValue(m_config.sendingRetries);
    m_timeout->setValue(m_config.sendingTimeout);
    m_useGatewayLog->setChecked(m_config.useGatewayLog);
    m_gatewayLog->setText(m_config.gatewayLog);
    m_loading = false;
    // showPage(0) is also called directly because setCurrentItem emits currentItemChanged only
    // when the current item actually changes.
    m_tree->setCurrentItem(m_nodes[0]);
    showPage(0);
}

void TFrmSmsCfg::showPage(int node)
{
    // Node 2 shows the other-settings page and leaves m_slot as it was.
    if (node == 2) {
        m_pages->setCurrentIndex(1);
        return;
    }
    // m_slot changes before showSlot reads slot(), so the widgets are filled from the newly chosen
    // phone.
    m_slot = node;
    showSlot();
    m_pages->setCurrentIndex(0);
}

void TFrmSmsCfg::showSlot()
{
    // m_loading stops the signals these setters raise from writing a half-filled page back into
    // the settings.
    m_loading = true;
    const SlotSettings& s = slot();
    m_receive->setChecked(s.receive);
    m_send->setChecked(s.send);
    m_useReceiveLog->setChecked(s.useReceiveLog);
    m_receiveLog->setText(s.receiveLog);
    m_useSendLog->setChecked(s.useSendLog);
    m_sendLog->setText(s.sendLog);
    m_connection->setCurrentIndex(SmsConfigFile::connectionIndex(s.connection));
    // MatchFixedString compares without case. A stored port that is not in the list gives -1,
    // which clears the selection, and the stored text is then put in the edit field.
    const int port = m_port->findText(s.port, Qt::MatchFixedString); // "com1:" finds "COM1:"
    m_port->setCurrentIndex(port);
    if (port < 0)
        m_port->setEditText(s.port);
    // The box is emptied, and only the placeholder shows whether a PIN is stored.
    m_pin->clear();
    m_pin->setPlaceholderText(s.pin.isEmpty() ? QString() : PinPlaceholder);
    m_loading = false;
    // This runs with m_loading off. Besides enabling the port box and setting its label, it writes
    // the shown connection type back into the phone's settings.
    connectionChanged();
}

void TFrmSmsCfg::takeSlot()
{
    if (m_loading)
        return;
    SlotSettings& s = slot();
    s.receive = m_receive->isChecked();
    s.send = m_send->isChecked();
    s.useReceiveLog = m_useReceiveLog->isChecked();
    s.receiveLog = m_receiveLog->text();
    s.useSendLog = m_useSendLog->isChecked();
    s.sendLog = m_sendLog->text();
    // A disabled port box leaves the stored port unchanged. An enabled one is stored through
    // storedPort, so "COM2:" is kept as "com2:".
    if (m_port->isEnabled())
        s.port = storedPort(m_port->currentText());
}

void TFrmSmsCfg::connectionChanged()
{
    using P = SmsConfigFile::ConnectionType::Port;
    const SmsConfigFile::ConnectionType& type =
        SmsConfigFile::connectionTypes().at(std::max(0, m_connection->currentIndex()));
    // An infrared connection has no port; the stored one stays as it was.
    m_port->setEnabled(type.port != P::None);
    // An address-type connection relabels the box as a device address; every other type shows the
    // serial port caption.
    m_portLabel->setText(type.port == P::Address ? QStringLiteral("设备地址：") : QStringLiteral("串口："));
    // While showSlot runs, the type is only shown; after that, a change is stored in the current
    // phone's settings.
    if (!m_loading)
        slot().connection = type.value;
}

void TFrmSmsCfg::takeGeneral()
{
    if (m_loading)
        return;
    m_config.sendingRetries = m_retries->value();
    m_config.sendingTimeout = m_timeout->value();
    m_config.useGatewayLog = m_useGatewayLog->isChecked();
    m_config.gatewayLog = m_gatewayLog->text();
}

void TFrmSmsCfg::browse(QLineEdit* box)
{
    // The save dialog starts from the box's current text. Cancelling returns an empty path, and
    // the box keeps its text.
    const QString chosen =
        FileChooser::instance().saveFile(this, QStringLiteral("Please select file"), box->text(),
                                         QStringLiteral("*.txt"), QStringLiteral("txt"));
    if (!chosen.isEmpty())
        box->setText(chosen);
}

// The checks run in order, and any of them can stop the save and leave the dialog open. A refusal
// stops it outright, a port conflict and port warnings each need the user's yes, and a failed
// write shows its error. Only a successful write closes the dialog, and the result tells the
// caller whether it saved.
bool TFrmSmsCfg::confirm()
{
    Prompter& prompter = Prompter::instance();
    const QString refused = SmsConfigFile::refusal(m_config);
    if (!refused.isEmpty()) {
        prompter.message(this, QStringLiteral("提示"), refused, QMessageBox::Warning);
        return false;
    }
    if (SmsConfigFile::portConflict(m_config) &&
        !prompter.ask(this, QStringLiteral("提示"),
                      QStringLiteral("当前串口设置给其他串口设置一样，是否继续 ?"), QMessageBox::Question))
        return false;
    // Each port warning becomes one line of the question.
    const QStringList missing = SmsConfigFile::portWarnings(m_config);
    if (!missing.isEmpty() && !prompter.ask(this, QStringLiteral("提示"),
                                            missing.join(QLatin1Char('\n')) +
                                                QStringLiteral("。\n手机插上后才能连接，仍然保存吗？"),
                                            QMessageBox::Question))
        return false;
    QString error;
    if (!SmsConfigFile::write(m_ini, m_config, &error)) {
        prompter.message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
        return false;
    }
    accept();
    return true;
}
