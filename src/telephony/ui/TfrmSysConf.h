// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/TelephoneSettingsEditor.h"

#include <QDialog>

struct AppContext;
class LineEngine;
class ModemVoiceBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TelephoneSettings;

// "电话基本设置": the settings of each line and the program-wide telephone settings. Changes reach
// the running engine at once; "确定" stores them.
class TfrmSysConf : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        LinesPage = 0, // "电话线路设置"
        OtherPage = 1, // "其他设置"
    };

    TfrmSysConf(AppContext& context, LineEngine& engine, TelephoneSettings& settings,
                QWidget* parent = nullptr, Page page = LinesPage);

    void lbLinesClick();
    void btRingFileClick();
    void btPathClick();
    void btOkClick();

private:
    // The modems of conf.ini, read-only: the commands every modem gets and each line's state.
    QWidget* modemPage(ModemVoiceBox& modem);
    void rowsToEditor();
    void editorToLineRows();

    TelephoneSettingsEditor m_editor;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_lines = nullptr;
    QCheckBox* cbRingFlag = nullptr;
    QLineEdit* edRingFileName = nullptr;
    QCheckBox* cbAutoRec = nullptr;
    QComboBox* edSpeechType = nullptr;
    QCheckBox* cbAutoRej = nullptr;
    QLineEdit* edAccNbr = nullptr;
    QLineEdit* edPath = nullptr;
    QSpinBox* edCfgSize = nullptr;
    QLineEdit* edLocalHead = nullptr;
    QLineEdit* edPreNbr = nullptr;
    QLineEdit* edInPreNbr = nullptr;
    QCheckBox* cbAutoOut = nullptr;
    QCheckBox* cbShow = nullptr;
    QSpinBox* edSpeedOff = nullptr;
    QSpinBox* edSpeedHang = nullptr;
};
