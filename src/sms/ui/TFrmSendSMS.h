// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SmsGateway;

// "发送短信": the recipients (one number a line, duplicates allowed) and the text, at most 138
// bytes, with what is left and how many SMS the text takes shown as it is typed. The program
// keeps one composer, so recipients and text are still there at the next use. "发送" queues the
// message for every recipient at once or, when that fails, for none, and stays open.
class TFrmSendSMS : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSendSMS(SmsGateway& gateway, QWidget* parent = nullptr);

    // "选择收信人": the picker's chosen numbers, or nothing when it was cancelled. Unset, the
    // button stays disabled.
    using PickRecipients = std::function<std::optional<QStringList>(QWidget* parent)>;
    void setRecipientPicker(PickRecipients pick);

    // A caller's preset: the list is emptied first.
    void presetRecipients(const QStringList& numbers);
    void setText(const QString& text);
    QStringList recipients() const;
    QString text() const;
    // "还可输入…": bytes left and the number of SMS the text takes.
    QString counterText() const;

    void appendRecipients(const QStringList& numbers);
    // "导入号码" of a chosen file; the message shown.
    void importFile(const QString& path);

private:
    void send();
    void removeSelected();
    void enterNumber();
    void chooseFile();
    void pickRecipients();
    void textChanged();
    void listChanged();

    SmsGateway& m_gateway;
    PickRecipients m_pick;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_pickButton = nullptr;
};
