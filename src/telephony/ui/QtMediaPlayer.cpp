// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/QtMediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {
// Implements the MediaPlayer replies on Qt's QMediaPlayer: commands return Ok or an error text.
// play, pause, stop, close and seek refuse with a fixed text until a file is open. open blocks in
// a local event loop until the back-end reports the media loaded, invalid or failing, or until
// OpenTimeoutMs passes; m_open then guards the later calls. Positions, lengths and seeks are all
// milliseconds.
const QString Ok = QString::fromLatin1(MediaPlayer::OkReply);
} // namespace

QtMediaPlayer::QtMediaPlayer() : m_player(std::make_unique<QMediaPlayer>()), m_output(std::make_unique<QAudioOutput>())
{
    m_player->setAudioOutput(m_output.get());
}

QtMediaPlayer::~QtMediaPlayer()
{
    m_player->stop();
}

bool QtMediaPlayer::backendAvailable(QString* reason)
{
    // A temporary player reports whether a back-end loads, without touching any instance's state.
    QMediaPlayer probe;
    if (!probe.isAvailable()) {
        if (reason)
            *reason = QStringLiteral("no Qt multimedia back-end could be loaded");
        return false;
    }
    return true;
}

QString QtMediaPlayer::lastError() const
{
    const QString text = m_player->errorString();
    // Falls back to a fixed text when the back-end leaves its error string empty, e.g. when
    // loading merely ran out of time.
    return text.isEmpty() ? QStringLiteral("无法打开媒体文件") : text;
}

QString QtMediaPlayer::open(const QString& path)
{
    // A second open first closes the previous file.
    if (m_open)
        close();
    if (!m_player->isAvailable())
        return QStringLiteral("没有可用的媒体播放组件");
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    // Loading counts as settled once the media loaded, was found invalid, or the player reports an
    // error.
    const auto settled = [this] {
        const auto status = m_player->mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia ||
               m_player->error() != QMediaPlayer::NoError;
    };
    const auto check = [&] {
        if (settled())
            wait.quit();
    };
    // The connections use `wait` as context, so they end when it is destroyed at the end of open;
    // the lambdas capture locals by reference.
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &wait, check);
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &wait, check);
    QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, &wait, check);
    m_player->setSource(QUrl::fromLocalFile(path));
    // A back-end that settles synchronously inside setSource skips the wait.
    if (!settled()) {
        timeout.start(OpenTimeoutMs);
        // User input is held back while waiting, but other events still run; the single-shot timer
        // ends the wait after OpenTimeoutMs even if nothing settles.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Anything short of LoadedMedia without an error fails, including a timeout while still
    // loading; the error text is read before the source is cleared.
    if (m_player->mediaStatus() != QMediaPlayer::LoadedMedia || m_player->error() != QMediaPlayer::NoError) {
        const QString error = lastError();
        m_player->setSource(QUrl());
        return error;
    }
    m_open = true;
    return Ok;
}

QString QtMediaPlayer::play()
{
    if (!m_open)
        return QStringLiteral("没有打开的文件");
    m_player->play();
    // Only errors raised synchronously by play() are seen here.
    return m_player->error() == QMediaPlayer::NoError ? Ok : lastError();
}

QString QtMediaPlayer::pause()
{
    if (!m_open)
        return QStringLiteral("没有打开的文件");
    m_player->pause();
    return Ok;
}

QString QtMediaPlayer::resume()
{
    // Qt's play() continues from the paused position.
    return play();
}

QString QtMediaPlayer::stop()
{
    if (!m_open)
        return QStringLiteral("没有打开的文件");
    m_player->stop();
    return Ok;
}

QString QtMediaPlayer::close()
{
    if (!m_open)
        return QStringLiteral("没有打开的文件");
    m_player->stop();
    m_player->setSource(QUrl());
    m_open = false;
    return Ok;
}

QString QtMediaPlayer::seek(qint64 frames)
{
    if (!m_open)
        return QStringLiteral("没有打开的文件");
    // Frames are milliseconds here, passed straight to setPosition.
    m_player->setPosition(frames);
    return Ok;
}

qint64 QtMediaPlayer::lengthMs()
{
    // -1 when nothing is open.
    return m_open ? m_player->duration() : -1;
}

qint64 QtMediaPlayer::lengthFrames()
{
    return lengthMs();
}

qint64 QtMediaPlayer::position()
{
    return m_open ? m_player->position() : -1;
}

QString QtMediaPlayer::mode()
{
    if (!m_open)
        return QStringLiteral("closed");
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return QStringLiteral("playing");
    case QMediaPlayer::PausedState:
        return QStringLiteral("paused");
    default:
        return QStringLiteral("stopped");
    }
}

QString QtMediaPlayer::setVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return QStringLiteral("音量设置超出范围");
    // Maps 0..100 linearly onto the output's 0.0..1.0, e.g. 50 gives 0.5; out-of-range values
    // leave the volume unchanged.
    m_output->setVolume(float(volume) / 100.0f);
    return Ok;
}
