// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/WaveFile.h"
#include "telephony/ChannelEvents.h"
#include "telephony/SipSettings.h"

#include <QString>
#include <memory>
#include <optional>

#include <linphone/core.h>

// One SIP line of the voice box: its account, the call it holds, and what the engine asked of
// that call (a prompt playing, a recording running) together with the events it has not taken.
struct SipLine
{
    struct Recording
    {
        int handle = -1;
        std::unique_ptr<WaveWriter> writer; // the engine's file, written at the end
        qint64 fromByte = 0;                // where this recording starts in the call's recorder
    };
    struct Play
    {
        int handle = -1;
        QString file;
        bool intoCall = true;
        bool started = false;
        bool filler = false;          // the silence that keeps a call without sound card sounding
        std::optional<qint64> endsAt; // for sounds not played into the call
    };

    SipLineConfig config;
    LinphoneAccount* account = nullptr;
    QString registration = QStringLiteral("未注册");
    LinphoneCall* call = nullptr; // referenced while the line holds it
    bool incoming = false;
    bool accepted = false;
    bool connected = false;
    bool streamsRunning = false;
    bool endedHere = false;
    bool playerWatched = false;
    bool recorderStarted = false; // the stack records the call into tempRecord
    bool micOn = true;
    bool speakerOn = true;
    QString tempRecord;
    std::optional<qint64> nextRingAt;
    ChannelEvents events;
    std::optional<Recording> recording;
    QString lastDelivered;
    QString recordError;
    std::optional<Play> play;
};
