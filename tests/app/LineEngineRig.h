// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"
#include "support/FakeLineView.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/VoiceServices.h"

#include <array>

// Two simulated lines (line numbers 1 and 2) behind an engine, for the main window's operations
// on lines.
struct LineEngineRig
{
    // An empty prenbr means numbers are dialled with no prefix.
    explicit LineEngineRig(const QString& prenbr = {})
    {
        box.initialize();
        EngineSettings settings;
        settings.prenbr = prenbr;
        settings.ProgramFolder = folder.path();
        settings.RecordFolder = folder.file("wavefile/");
        // The engine keeps pointers to the members declared above it; those are built in
        // declaration order, so they already exist when this body runs.
        engine = std::make_unique<LineEngine>(&box, clock, folder.db(), callLog, voice, display, settings);
        engine->setDeviceOpen(true);
        for (int channel = 0; channel < 2; ++channel) {
            // Channel c becomes line number c + 1, so engine index 1 is line_no 2 in the database.
            engine->addLine(channel, channel + 1, &views[size_t(channel)]);
            views[size_t(channel)].attach(engine.get(), channel);
        }
    }

    TempDataFolder folder;
    VirtualClock clock;
    SimVoiceBox box{clock, 2};
    CallLogRepository callLog{folder.db()};
    NullVoiceServices voice;
    FakeEngineDisplay display;
    std::array<FakeLineView, 2> views;
    // Declared last, so it is destroyed first, before the box, folder and views it points to.
    std::unique_ptr<LineEngine> engine;
};
