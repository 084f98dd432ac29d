// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/LineMenu.h"
#include "telephony/LineBar.h"

#include <QToolBar>
#include <QVector>

struct AppContext;
class LineEngine;
class QMenu;
class QToolButton;

// The line bar: one button per telephone line (filled by the engine start-up through LineBar),
// each with its menu ("查看通话", "快速拨号", the voice mailbox and voice menu switches). Lines are
// numbered by the order their buttons were added (the line index of the engine).
class LineButtonBar : public QToolBar, public LineBar
{
    Q_OBJECT
public:
    // `context` must outlive the bar.
    LineButtonBar(AppContext& context, QWidget* parent);

    void setLineEngine(LineEngine* engine) { m_engine = engine; }
    LineEngine* lineEngine() const { return m_engine; }

    void addLineButton(int channel, const QString& text, int icon, const QString& hint) override;
    void addNoDeviceButton() override;
    // The engine's text (line breaks shown as such) and picture of a line's button.
    void setLineButton(int line, const QString& text, int iconIndex);
    int lineButtonCount() const { return int(m_lineButtons.size()); }
    QString lineButtonText(int line) const;
    int lineButtonIcon(int line) const;
    QToolButton* lineButton(int line) const;
    // The menu of a line button, prepared as it is when it opens (sets CurrentLine).
    QMenu* openLineMenu(int line);

    // "查看通话": the line's window; on a free line with its window closed, today's latest call.
    void viewCall(int line);
    // The voice mailbox / voice menu switch of a line.
    void toggleService(int line, LineMenu::Service service);

    // The "未回电 n" button: today's missed calls still to be returned (disabled at 0).
    void setUnreturnedCount(int count);
    QToolButton* unreturnedButton() const { return m_unreturned; }

signals:
    // "快速拨号" was chosen (the dial pad is to come up).
    void quickDialRequested();
    // The "未回电" button was clicked: the list of the calls to return is to come up.
    void unreturnedCallsRequested();

private:
    struct LineButton
    {
        QToolButton* button = nullptr;
        QMenu* menu = nullptr;
        QString text;
        int icon = 0;
    };

    void prepareLineMenu(int line);
    void showLineButton(int line);

    AppContext& m_context;
    LineEngine* m_engine = nullptr;
    QVector<LineButton> m_lineButtons;
    QToolButton* m_noDevice = nullptr;
    QToolButton* m_unreturned = nullptr;
};
