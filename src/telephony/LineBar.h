// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

class LineEngine;
class LineView;

// The main window's row of line buttons, as the engine start-up fills it. Later changes of a
// button's text and icon go through EngineDisplay.
class LineBar
{
public:
    // The single button shown when no voice box was found.
    static constexpr QStringView NoDeviceText = u" 无设备";
    static constexpr int NoDeviceIcon = 6;
    static constexpr QStringView NoDeviceHint = u"未找到USB语音答录盒";

    virtual ~LineBar() = default;
    // One button per channel, added in channel order. `icon` refers to the phone image list;
    // the button's drop-down opens the line menu of that channel.
    virtual void addLineButton(int channel, const QString& text, int icon, const QString& hint) = 0;
    // The button reading NoDeviceText, with NoDeviceIcon and NoDeviceHint.
    virtual void addNoDeviceButton() = 0;
};

// Makes the call window of each line. The windows live until destroyLineWindows(), called once
// when the engine shuts down.
class LineWindowFactory
{
public:
    virtual ~LineWindowFactory() = default;
    // The call window of the engine's line `line` (the channel with the same number). The window
    // reaches the line's record through engine.line(line).
    virtual LineView* createLineWindow(LineEngine& engine, int line) = 0;
    virtual void destroyLineWindows() = 0;
};
