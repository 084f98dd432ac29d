// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeModem.h"

#include <QJsonObject>
#include <QList>

// A GSM modem on a pseudo-terminal (tests/support/fake_gsm_modem.py): it answers a phone
// library's AT dialogue in PDU mode, keeps received messages until they are deleted, records
// every message sent to it, and can refuse the next send, ask for a PIN or have no SIM.
class FakeGsmModem : public FakeModem
{
public:
    struct Setup
    {
        QString pin; // the SIM asks for this PIN; empty: no PIN
        bool noSim = false;
        bool mute = false; // never answers
    };
    FakeGsmModem(const QString& folder, const Setup& setup);

    // A received UCS-2 message (reference -1: a message of its own) announced with +CMTI.
    bool deliver(const QString& number, const QString& text, int reference = -1, int count = 1, int part = 1);
    // A delivery report announced the same way.
    bool report(const QString& number);
    // The next send is answered "+CMS ERROR: code".
    bool failNextSend(int code);
    // What was sent: number, dcs, udh (hex, empty without header) and text of each message.
    QList<QJsonObject> sent();
    // How many messages the modem holds.
    int stored();

private:
    static Options options(const Setup& setup);
};
