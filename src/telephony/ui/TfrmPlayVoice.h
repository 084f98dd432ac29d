// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "telephony/RecordingPlayback.h"

#include <QDialog>
#include <QPair>
#include <functional>
#include <memory>

class QSqlDatabase;
struct CallLogRow;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;
class PositionBar;

// The recording player ("录音播放器"): a small window that stays on top and plays one recording,
// with the call's details under its controls. One player serves the whole program (shared());
// closing it stops the sound and hides it for the next use.
class TfrmPlayVoice : public QDialog
{
    Q_OBJECT
public:
    // Plays through `player`, which the window keeps.
    explicit TfrmPlayVoice(std::unique_ptr<MediaPlayer> player, QWidget* parent = nullptr);
    ~TfrmPlayVoice() override;

    // The program's player, made on first use as a child of `mainWindow`'s window.
    static TfrmPlayVoice* shared(QWidget* mainWindow);
    // What shared() plays through; the desktop's media back-end unless a test sets another.
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
    static void setPlayerFactory(PlayerFactory factory);

    void clearInfo();
    void addInfo(const QString& key, const QString& value);
    void setFilePath(const QString& path) { m_playback.setFilePath(path); }
    // Shows the window and plays the file from the start.
    void showAndPlay();

    RecordingPlayback& playback() { return m_playback; }
    // The window's controls as the user works them.
    void btPlayClick();
    void btPauseClick();
    void btStopClick();
    void btForwardClick();
    void btBackClick();
    // Draws the caption, the knob, the time and the scale as the playback stands now.
    void refreshDisplay();
    QString timeLabelText() const;
    QStringList scaleTexts() const;
    QList<QPair<QString, QString>> infoRows() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void timerTick();

    std::unique_ptr<MediaPlayer> m_player;
    RecordingPlayback m_playback;
    QTimer* m_timer = nullptr;
    PositionBar* m_bar = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_scale[6] = {};
    QPushButton* m_pause = nullptr;
    QSlider* m_volume = nullptr;
    QTableWidget* m_info = nullptr;
};

// Plays a logged call's recording in the program's player (mp3 before wav). A call without a
// readable recording gives "录音文件不存在,或已损坏" and leaves the player as it is.
void playCallRecording(QWidget* parent, const QString& dataFolder, const CallLogRow& call);
// The same for a call known by its id (the order screens play the call an order came with).
void openCallRecording(QWidget* parent, const QSqlDatabase& db, const QString& dataFolder, int callId);
