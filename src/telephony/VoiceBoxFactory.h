// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class Clock;
class IniFile;
class SipVoiceBox;
class VoiceBox;

// Builds the voice box chosen in the settings. `kind` is "none" (also empty) or "sim", in any
// case. Returns nullptr with an empty error for none, nullptr with the reason in `error` when the
// kind is unknown, the line count is outside 1..64 or the simulator's control socket cannot be
// opened. For "sim" with a non-empty data folder the box listens there for quorvel-phone for as
// long as it lives. `clock` must outlive the box.
std::unique_ptr<VoiceBox> createVoiceBox(const QString& kind, int simLines, Clock& clock,
                                         const QString& dataFolder, QString* error = nullptr);

// The SIP lines of conf.ini ([sip] and [sip1], [sip2]...), started, keeping their files in "sip/"
// of the data folder. Null with the reason in `error` when the settings cannot be used or the SIP
// stack cannot start.
std::unique_ptr<SipVoiceBox> createSipVoiceBox(const IniFile& conf, const QString& dataFolder,
                                               QString* error = nullptr);
