// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TfrmSysConf.h"

#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "telephony/LineEngine.h"
#include "telephony/ModemVoiceBox.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/ui/LineStatusView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {

// Sets the object name and returns the same pointer, so widgets can be created, named and assigned
// in one expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Zero margins keep the row aligned with the form's other fields. The field takes all spare width,
// and the button keeps its natural size.
QWidget* withButton(QWidget* field, QPushButton* button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

// The editor holds working copies of the settings. The widgets are filled from it and copied back
// by rowsToEditor before any switch of line or any confirmation.
TfrmSysConf::TfrmSysConf(AppContext& context, LineEngine& engine, TelephoneSettings& settings,
                         QWidget* parent, Page page)
    : QDialog(parent), m_editor(engine, settings, context.db(), *context.conf,
                                context.values ? context.values->ProgramFolder : QString())
{
    setObjectName(QStringLiteral("frmSysConf"));
    setWindowTitle(QStringLiteral("电话基本设置"));

    m_pages = named(new QTabWidget(this), "pages");

    // Page "电话线路设置".
    auto* linesPage = new QWidget(m_pages);
    m_lines = named(new QListWidget(linesPage), "lbLines");
    // The list row equals the index passed to the editor's showLine, so the captions must come in
    // line order.
    m_lines->addItems(m_editor.lineCaptions());
    cbRingFlag = named(new QCheckBox(linesPage), "cbRingFlag");
    edRingFileName = named(new QLineEdit(linesPage), "edRingFileName");
    auto* ringButton = named(new QPushButton(QStringLiteral("..."), linesPage), "btRingFile");
    cbAutoRec = named(new QCheckBox(linesPage), "cbAutoRec");
    edSpeechType = named(new QComboBox(linesPage), "edSpeechType");
    edSpeechType->addItems(
        {QStringLiteral("未启动"), QStringLiteral("启动自动语音导航"), QStringLiteral("启动自动语音信箱")});
    // Without the voice menu and the mailboxes the line keeps its stored mode but offers no switch.
    if (!engine.voiceServicesAvailable())
        markNotYetAvailable(edSpeechType);
    cbAutoRej = named(new QCheckBox(linesPage), "cbAutoRej");
    edAccNbr = named(new QLineEdit(linesPage), "edAccNbr");

    auto* lineRows = new QFormLayout;
    lineRows->addRow(QStringLiteral("启用电话铃声"), cbRingFlag);
    lineRows->addRow(QStringLiteral("铃声声音文件"), withButton(edRingFileName, ringButton, linesPage));
    lineRows->addRow(QStringLiteral("启动电话录音"), cbAutoRec);
    lineRows->addRow(QStringLiteral("启动自动语音服务"), edSpeechType);
    lineRows->addRow(QStringLiteral("启用电话拒接功能"), cbAutoRej);
    lineRows->addRow(QStringLiteral("线路对应电话号码"), edAccNbr);
    auto* linesLayout = new QHBoxLayout(linesPage);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("请选择要设置的线路："), linesPage));
    listColumn->addWidget(m_lines);
    linesLayout->addLayout(listColumn);
    linesLayout->addLayout(lineRows, 1);
    m_pages->addTab(linesPage, QStringLiteral("电话线路设置"));

    // Page "其他设置".
    auto* otherPage = new QWidget(m_pages);
    edPath = named(new QLineEdit(otherPage), "edPath");
    auto* pathButton = named(new QPushButton(QStringLiteral("..."), otherPage), "btPath");
    edCfgSize = named(new QSpinBox(otherPage), "edCfgSize");
    // Below 1 is stored as the minimum; above the maximum is refused on confirmation.
    edCfgSize->setRange(0, TelephoneSettingsEditor::MaxFreeSpaceMb);
    edLocalHead = named(new QLineEdit(otherPage), "edLocalHead");
    edPreNbr = named(new QLineEdit(otherPage), "edPreNbr");
    edInPreNbr = named(new QLineEdit(otherPage), "edInPreNbr");
    const QString prefixHint =
        QStringLiteral("某些交换机上会自动在来电号码前加上前缀，系统可自动删除此前缀号码");
    edInPreNbr->setToolTip(prefixHint);
    cbAutoOut = named(new QCheckBox(otherPage), "cbAutoOut");
    cbShow = named(new QCheckBox(otherPage), "cbShow");
    edSpeedOff = named(new QSpinBox(otherPage), "edSpeedOff");
    edSpeedHang = named(new QSpinBox(otherPage), "edSpeedHang");
    for (QSpinBox* speed : {edSpeedOff, edSpeedHang})
        speed->setRange(-99, 99); // what is typed is kept within 1..5 when it is stored

    auto* otherRows = new QFormLayout(otherPage);
    otherRows->addRow(QStringLiteral("数据文件存放路径"), withButton(edPath, pathButton, otherPage));
    otherRows->addRow(QStringLiteral("磁盘剩余空间报警伐值(MB)"), edCfgSize);
    otherRows->addRow(QStringLiteral("本地区号"), edLocalHead);
    otherRows->addRow(QStringLiteral("分机拨外线号码（例如8,)"), edPreNbr);
    otherRows->addRow(QStringLiteral("需要删除来电号码前缀（例如9）"), edInPreNbr);
    otherRows->labelForField(edInPreNbr)->setToolTip(prefixHint);
    otherRows->addRow(QStringLiteral("来电界面最小化"), cbAutoOut);
    otherRows->addRow(QStringLiteral("隐藏来电和呼出界面"), cbShow);
    otherRows->addRow(QStringLiteral("摘机灵敏度（请不要修改）"), edSpeedOff);
    otherRows->addRow(QStringLiteral("挂机灵敏度（请不要修改）"), edSpeedHang);
    m_pages->addTab(otherPage, QStringLiteral("其他设置"));

    // SIP lines and modems are set in conf.ini; the screen shows them and how they are doing.
    if (auto* sip = dynamic_cast<SipVoiceBox*>(engine.voiceBox()))
        m_pages->addTab(
            new LineStatusView(
                QStringLiteral("sipLines"),
                {QStringLiteral("通道"), QStringLiteral("类型"), QStringLiteral("账号"),
                 QStringLiteral("注册状态")},
                [sip] {
                    std::vector<QStringList> rows;
                    for (const SipVoiceBox::LineStatus& l : sip->lineStatus())
                        rows.push_back({QString::number(rows.size()), l.kind, l.name, l.registration});
                    return rows;
                }),
            QStringLiteral("SIP线路"));
    if (auto* modem = dynamic_cast<ModemVoiceBox*>(engine.voiceBox()))
        m_pages->addTab(modemPage(*modem), QStringLiteral("调制解调器线路"));

    const DialogButtons buttons = okCancelButtons(this, QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons.row);

    // Fill the rows, then follow the user.
    const TelephoneSettingsEditor::OtherRows& other = m_editor.otherRows;
    edPath->setText(other.datapath);
    edCfgSize->setValue(other.freespace);
    edLocalHead->setText(other.localhead);
    edPreNbr->setText(other.prenbr);
    edInPreNbr->setText(other.inprenbr);
    cbAutoOut->setChecked(other.ifoutform);
    cbShow->setChecked(other.ifshowform);
    edSpeedOff->setValue(other.speedoff);
    edSpeedHang->setValue(other.speedhang);
    // A negative shownLine means no line is selected, and the line fields keep their empty
    // defaults.
    if (m_editor.shownLine() >= 0) {
        m_lines->setCurrentRow(m_editor.shownLine());
        editorToLineRows();
    }
    // The page value is used as a tab index, so its values must follow the order in which the tabs
    // are added above.
    m_pages->setCurrentIndex(page);

    // Connected only after filling, so the initial setCurrentRow does not trigger lbLinesClick and
    // copy still-empty fields into the editor.
    connect(m_lines, &QListWidget::currentRowChanged, this, &TfrmSysConf::lbLinesClick);
    connect(ringButton, &QPushButton::clicked, this, &TfrmSysConf::btRingFileClick);
    connect(pathButton, &QPushButton::clicked, this, &TfrmSysConf::btPathClick);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmSysConf::btOkClick);
}

QWidget* TfrmSysConf::modemPage(ModemVoiceBox& modem)
{
    auto* page = new QWidget(m_pages);
    auto* rows = new QFormLayout(page);
    // Each tuple gives a field's object name, label and shown command; the fields are read-only
    // because these values are set in conf.ini.
    for (const auto& [name, caption, value] :
         {std::tuple{"modemInit", QStringLiteral("初始化命令"), modem.settings().init},
          std::tuple{"modemCallerId", QStringLiteral("来电显示命令"), modem.settings().callerId}}) {
        auto* shown = named(new QLineEdit(value, page), name);
        shown->setReadOnly(true);
        rows->addRow(caption, shown);
    }
    rows->addRow(new LineStatusView(
        QStringLiteral("modemLines"),
        {QStringLiteral("通道"), QStringLiteral("串口"), QStringLiteral("语音"), QStringLiteral("状态")},
        [&modem] {
            std::vector<QStringList> lines;
            for (const ModemVoiceBox::LineStatus& l : modem.lineStatus())
                lines.push_back({QString::number(lines.size()), l.port, l.voice, l.state});
            return lines;
        },
        page));
    rows->addRow(
        new QLabel(QStringLiteral("以上设置在配置文件 conf.ini 的 [modem] 中修改，重新启动后生效。"), page));
    return page;
}

void TfrmSysConf::rowsToEditor()
{
    LineSettings& line = m_editor.lineRows;
    line.RejectEnabled = cbAutoRej->isChecked();
    // Stored as 1 or 0; editorToLineRows shows the box checked only for exactly 1.
    line.AutoRecord = cbAutoRec->isChecked() ? 1 : 0;
    // The combo index (0 to 2) is stored directly as the speech mode.
    line.SpeechMode = edSpeechType->currentIndex();
    line.RingSoundEnabled = cbRingFlag->isChecked();
    line.RingFile = edRingFileName->text();
    line.OwnNumber = edAccNbr->text();

    TelephoneSettingsEditor::OtherRows& other = m_editor.otherRows;
    other.datapath = edPath->text();
    other.freespace = edCfgSize->value();
    other.localhead = edLocalHead->text();
    other.prenbr = edPreNbr->text();
    other.inprenbr = edInPreNbr->text();
    other.ifoutform = cbAutoOut->isChecked();
    other.ifshowform = cbShow->isChecked();
    other.speedoff = edSpeedOff->value();
    other.speedhang = edSpeedHang->value();
}

void TfrmSysConf::editorToLineRows()
{
    const LineSettings& line = m_editor.lineRows;
    cbRingFlag->setChecked(line.RingSoundEnabled);
    edRingFileName->setText(line.RingFile);
    cbAutoRec->setChecked(line.AutoRecord == 1);
    // Out-of-range stored modes are shown at the nearest end, for example 5 as 2 and -1 as 0. The
    // stored value changes only when rowsToEditor later copies the combo back.
    edSpeechType->setCurrentIndex(std::clamp(line.SpeechMode, 0, 2));
    cbAutoRej->setChecked(line.RejectEnabled);
    edAccNbr->setText(line.OwnNumber);
}

void TfrmSysConf::lbLinesClick()
{
    const int row = m_lines->currentRow();
    // Ignores a cleared selection (-1) and a re-selection of the shown line. The order below
    // matters: the fields are saved for the old line before the editor switches, otherwise they
    // would overwrite the new line.
    if (row < 0 || row == m_editor.shownLine())
        return;
    rowsToEditor();
    m_editor.showLine(row);
    editorToLineRows();
}

void TfrmSysConf::btRingFileClick()
{
    // The chooser opens only while the ring sound is enabled.
    if (!cbRingFlag->isChecked())
        return;
    const QString file =
        FileChooser::instance().openFile(this, QStringLiteral("选择铃声声音文件"),
                                         edRingFileName->text().trimmed(), QStringLiteral("声音文件(*.wav)"));
    // A cancelled choice returns an empty string and leaves the field unchanged.
    if (!file.isEmpty())
        edRingFileName->setText(file);
}

void TfrmSysConf::btPathClick()
{
    const QString folder = FileChooser::instance().folder(this, QStringLiteral("选择目录"), edPath->text());
    if (!folder.isEmpty())
        edPath->setText(folder);
}

void TfrmSysConf::btOkClick()
{
    // Copied first, so the refusal check sees what was typed, including the line now shown.
    rowsToEditor();
    // A refused value keeps the dialog open on its field, so nothing typed is lost.
    if (const auto refused = m_editor.refusal(); refused.field != TelephoneSettingsEditor::Refusal::None) {
        // Both refusable fields are on the other-settings page, so that tab is brought forward
        // before focusing one.
        m_pages->setCurrentIndex(OtherPage);
        QWidget* field = refused.field == TelephoneSettingsEditor::Refusal::LocalHead
                             ? static_cast<QWidget*>(edLocalHead)
                             : static_cast<QWidget*>(edCfgSize);
        Prompter::instance().message(this, QStringLiteral("提示"), refused.message, QMessageBox::Warning);
        field->setFocus();
        return;
    }
    const QString problem = m_editor.confirm();
    // An error from confirm is shown, and the dialog then closes as accepted.
    if (!problem.isEmpty())
        Prompter::instance().message(this, QStringLiteral("错误"), problem, QMessageBox::Critical);
    accept();
}
