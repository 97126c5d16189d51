#pragma once

#include "timers/musicplayer.h"

#include <QStringList>

// Records what a window asks of the program's player into the scripted services' call list, so the order
// of boxes and playback shows; plays nothing.
class RecordingMusicPlayer : public MusicPlayer {
public:
    explicit RecordingMusicPlayer(QStringList &calls) : calls(calls) {}
    void PlayOnce(const QString &path) override { calls.append(QStringLiteral("play:") + path); }
    void StopAll() override { calls.append(QStringLiteral("stop-music")); }

private:
    QStringList &calls;
};
