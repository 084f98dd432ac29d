// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/SipLine.h"

#include <QString>
#include <functional>
#include <vector>

#include <linphone/player.h>

// The sound played into the calls of the SIP lines: the engine's prompts and, on a machine
// without sound card, the silence that keeps a call sounding while no prompt plays, since
// gateways end calls that send no sound (RTP) for a while.
class SipCallPlayer
{
public:
    // `finished`: a line's prompt ended, or could not be played (the engine goes on as after its
    // end). Never for the silence.
    SipCallPlayer(std::vector<SipLine>& lines, std::function<void(SipLine&)> finished);

    // Makes the silence in `folder` (with a trailing "/"); without it calls go without filler.
    void makeSilence(const QString& folder);
    // Starts the line's prompt once its call carries sound.
    void start(SipLine& line);
    void stop(SipLine& line);
    void keepSounding(SipLine& line);

private:
    void onEnd(LinphonePlayer* player);

    std::vector<SipLine>& lines;
    std::function<void(SipLine&)> finished;
    QString silenceFile; // played into calls while nothing else is, when there is no sound card
};
