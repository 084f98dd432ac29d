// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/SipCallPlayer.h"

#include <QFile>

// The player keeps a reference to the line vector, which must outlive it: onEnd searches that
// vector for the line whose player reached its end.
SipCallPlayer::SipCallPlayer(std::vector<SipLine>& lines, std::function<void(SipLine&)> finished)
    : lines(lines), finished(std::move(finished))
{
}

void SipCallPlayer::makeSilence(const QString& folder)
{
    // Any earlier silence file is removed first, so the filler is always the one written in this
    // run.
    silenceFile = folder + QStringLiteral("silence.wav");
    QFile::remove(silenceFile);
    WaveWriter silence;
    if (silence.open(silenceFile))
        silence.appendSilence(WaveWriter::SampleRate * 10);
    // Any failure, whether the file would not open or the samples would not write, clears
    // silenceFile, and keepSounding then leaves every call without filler.
    if (!silence.errorReason().isEmpty())
        silenceFile.clear();
}

void SipCallPlayer::start(SipLine& c)
{
    // A prompt waits until its call's streams run; start can be called again for the same line,
    // and the started flag keeps a running prompt from being reopened.
    if (!c.play || !c.play->intoCall || c.play->started || !c.call || !c.streamsRunning)
        return;
    LinphonePlayer* player = linphone_call_get_player(c.call);
    // playerWatched makes the end-of-file callback get added once per line, so one end never
    // reaches onEnd twice.
    if (player && !c.playerWatched) {
        LinphonePlayerCbs* cbs = linphone_factory_create_player_cbs(linphone_factory_get());
        linphone_player_cbs_set_user_data(cbs, this);
        // The lambda captures nothing, so it can serve as a C callback; it finds this player again
        // through the user data stored on the callbacks.
        linphone_player_cbs_set_eof_reached(cbs, [](LinphonePlayer* p) {
            static_cast<SipCallPlayer*>(
                linphone_player_cbs_get_user_data(linphone_player_get_current_callbacks(p)))
                ->onEnd(p);
        });
        linphone_player_add_callbacks(player, cbs);
        linphone_player_cbs_unref(cbs);
        c.playerWatched = true;
    }
    if (!player || linphone_player_open(player, c.play->file.toLocal8Bit().constData()) != 0 ||
        linphone_player_start(player) != 0) {
        // filler is read before the reset destroys the Play. A failed filler clears silenceFile
        // for all lines, while a failed prompt reports finished so the engine goes on.
        const bool filler = c.play->filler;
        c.play.reset();
        if (filler)
            silenceFile.clear(); // no second try on every tick
        else
            finished(c);
        return;
    }
    c.play->started = true;
}

void SipCallPlayer::stop(SipLine& c)
{
    // Only a started prompt has a player to close, but the reset also drops a prompt that never
    // started; finished is not called.
    if (c.play && c.play->started && c.call)
        if (LinphonePlayer* player = linphone_call_get_player(c.call))
            linphone_player_close(player);
    c.play.reset();
}

void SipCallPlayer::keepSounding(SipLine& c)
{
    // Silence only fills gaps: a line that already has a prompt, or one whose call carries no
    // sound yet, is left alone.
    if (silenceFile.isEmpty() || c.play || !c.call || !c.streamsRunning)
        return;
    SipLine::Play silence;
    silence.file = silenceFile;
    silence.filler = true;
    c.play = silence;
    start(c);
}

void SipCallPlayer::onEnd(LinphonePlayer* player)
{
    // A filler that ends just clears play, so the next keepSounding starts the silence again; only
    // a prompt's end reports finished.
    for (SipLine& c : lines) {
        if (c.call && c.play && c.play->started && linphone_call_get_player(c.call) == player) {
            linphone_player_close(player);
            const bool filler = c.play->filler;
            c.play.reset();
            if (!filler)
                finished(c);
        }
    }
}
