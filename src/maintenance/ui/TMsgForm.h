// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Clock.h"

#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// A small notice that slides up at the bottom right of the screen's work area, stays for
// 5 seconds and slides away again, without taking the focus from whatever the operator is
// doing. Several may be on the screen at once; each moves on its own and destroys itself when
// it has slid out.
class TMsgForm : public QWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        Error = 0,
        Warning = 2,
        Information = 1, // any other value
    };
    enum class Phase
    {
        SlidingIn,
        Pausing,
        SlidingOut,
    };
    static constexpr int TickMs = 15;
    static constexpr int PauseMs = 5000;

    // `onClick` runs when the notice is clicked, before it slides out. `workArea` is the
    // screen's available area (the primary screen's when empty).
    TMsgForm(const QString& text, int kind, Clock& clock, std::function<void()> onClick,
             std::optional<QRect> workArea = std::nullopt);
    ~TMsgForm() override;

    // Creates and shows a notice.
    static TMsgForm* ShowNotice(const QString& text, int kind, Clock& clock,
                                std::function<void()> onClick = {});
    // Every notice still on the screen; the program closes them all when it ends.
    static QList<TMsgForm*> openNotices();
    static void closeAll();

    // The notice stays on the screen until it is clicked instead of sliding away after the pause.
    void keepUntilClicked() { m_untilClicked = true; }

    Phase phase() const { return m_phase; }
    QRect workArea() const { return m_workArea; }
    QString caption() const;
    QString text() const;
    // Left and right colours of the background gradient.
    QColor gradientEnd() const { return m_end; }

    // The slide speed in pixels for a step count.
    static int speedFor(int steps) { return steps * 3 / 11 + 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void tickIn();
    void tickOut();
    void startPause();
    void startSlideOut();
    void stopTimer();
    void finish();

    Clock& m_clock;
    std::function<void()> m_onClick;
    QRect m_workArea;
    QLabel* m_caption = nullptr;
    QLabel* m_message = nullptr;
    QColor m_end;
    Phase m_phase = Phase::SlidingIn;
    int m_steps = 0;
    std::optional<Clock::TimerId> m_timer;
    bool m_finished = false;
    bool m_untilClicked = false;
};
