#pragma once

#include <QString>

#include <functional>

class QObject;

// What the playback module gives MusicPlayer. The module holds everything that needs Qt Multimedia and is loaded
// at the first playback, so the multimedia libraries stay out of the program's start.
struct PlaybackEvents {
    std::function<void(QObject *player, qint64 position)> progressed;
    // The playback is over by itself: reachedEnd is true when the whole file was played, false after an error.
    // May come more than once for one player.
    std::function<void(QObject *player, bool reachedEnd)> finished;
};

struct PlaybackModule {
    // A new player owned by parent, with a sound output; events come on the thread of parent.
    QObject *(*create)(QObject *parent, const PlaybackEvents &events);
    void (*play)(QObject *player, const QString &path);
    void (*stop)(QObject *player);
};

// The one symbol the module exports.
#define KELVARO_PLAYBACK_MODULE_ENTRY "KelvaroPlaybackModule"
using PlaybackModuleEntry = const PlaybackModule *(*)();
