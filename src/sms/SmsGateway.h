// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sms/GsmLibrary.h"
#include "sms/SlotEngine.h"
#include "sms/SmsLogs.h"
#include "sms/SmsSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>

class Clock;
class IniFile;
class ModemWorker;
class QThread;

// The GSM gateway as the rest of the program uses it, living on the user-interface thread: the
// two modem slots (each a ModemWorker on its own thread), the queue writer, the sending
// dispatch (one queue file at a time, to the first slot that can send) and what the status
// panel and the "手机设置" menu show. Nothing it holds is touched by another thread: the
// workers get copies of the settings and report back by queued signals.
class SmsGateway : public QObject
{
    Q_OBJECT
public:
    SmsGateway(GsmLibrary& library, IniFile& smsIni, QString programFolder, QString databasePath,
               Clock& clock, QObject* parent = nullptr);
    ~SmsGateway() override;

    // (Re)starts both slots from the settings as they are now ("重新连接手机", after the
    // settings window, at start-up).
    void startConnections();
    // Ends both slots, aborting a connect or send in progress; returns within about a second.
    void shutdown();

    // Writes one queue file per recipient (the numbers as given, the text with its line breaks),
    // all or none: a message to many is one action, so when a file cannot be written even after
    // the queue folder was reset to the program folder, the files already written for it are
    // removed again and `error` says why. Safe against the sending dispatch, which runs on this
    // same thread and so never sees a message half queued.
    struct Queued
    {
        QStringList paths;
        QString error; // empty when every recipient was queued
        bool ok() const { return error.isEmpty(); }
    };
    Queued queueMessage(const QStringList& recipients, const QString& text);
    // How many parts one message may take ("SMSNumber"), as the last start read it.
    int maxParts() const { return m_general.smsNumber; }

    // One line of the gateway log for slot 1 or 2, or -1 for the gateway as a whole.
    void logEvent(int slot, const QString& text);

    SlotStatus slotStatus(int slot) const;
    QString panelText() const { return m_panelText; }
    // "查看手机信息": some slot's phone is connected.
    bool phoneInfoAvailable() const;
    // "重新连接手机": some connected slot sends.
    bool reconnectAvailable() const;
    // Asks every connected slot for its phone's report again; phoneInfoChanged follows for each.
    // The slots asked (0, 1 or 2).
    int requestPhoneInfo();
    // What the slot's phone last reported (refreshed after each connect and every half minute);
    // empty while the slot is not connected.
    PhoneInfo phoneInfo(int slot) const;
    QString port(int slot) const { return m_slots.at(size_t(slot - 1)).settings.port; }
    // One line per started slot for the status panel's tooltip: its port, state, and for a
    // connected phone its signal and network.
    QString statusDetails() const;

    // The slot that sends next: the first of 1, 2 that is connected and sends; 0 when none.
    static int sendingSlot(const SlotStatus& one, const SlotStatus& two);

    SmsLogs& logs() { return m_logs; }

signals:
    void panelTextChanged(const QString& text);
    void menuStateChanged();
    void slotStatusChanged(int slot);
    void phoneInfoChanged(int slot);
    // A row was added to SmsRecordTable (received, or the outcome of a send).
    void recordsChanged();
    // One run of the sending step ended (SendOutcome as int).
    void sendFinished(int slot, int outcome);

private:
    struct Slot
    {
        QThread* thread = nullptr;
        ModemWorker* worker = nullptr;
        SlotSettings settings;
        SlotStatus status;
        PhoneInfo info;
    };
    void stopSlot(Slot& slot);
    void dispatch();
    void onStatus(const SlotStatus& status);
    void onSendFinished(int slot, int outcome);
    QString queueFolder() const;

    GsmLibrary& m_library;
    IniFile& m_ini;
    QString m_programFolder;
    QString m_databasePath;
    Clock& m_clock;
    SmsLogs m_logs;
    GatewaySettings m_general;
    std::array<Slot, 2> m_slots;
    QTimer m_sendTimer;
    bool m_sending = false;
    QString m_panelText;
};
