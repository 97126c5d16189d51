/*
 * Implements the three PlaybackModule functions on QMediaPlayer and exports them through one C
 * entry point that returns a static table. MusicPlayer resolves that entry by name from the loaded
 * library. Create wires each player's signals to the PlaybackEvents callbacks, and Play and Stop
 * cast the handle back, so they accept only players made by Create.
 */
#include "timers/playbackmodule.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace {

QObject *Create(QObject *parent, const PlaybackEvents &events)
{
    auto *player = new QMediaPlayer(parent);
    // Without an audio output the media backend decodes nothing; with no sound device the backend falls back
    // to a silent sink that still runs in real time.
    player->setAudioOutput(new QAudioOutput(player));
    // The player itself is the context object, so these connections end when it is deleted. Each
    // lambda holds its own copy of the callback.
    QObject::connect(player, &QMediaPlayer::positionChanged, player,
                     [player, progressed = events.progressed](qint64 position) { progressed(player, position); });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [player, finished = events.finished](QMediaPlayer::MediaStatus status) {
                         // An invalid file can report both here and through errorOccurred, so
                         // finished may come twice for one player.
                         if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                             finished(player, status == QMediaPlayer::EndOfMedia);
                     });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [player, finished = events.finished](QMediaPlayer::Error error) {
                         if (error != QMediaPlayer::NoError)
                             finished(player, false);
                     });
    return player;
}

void Play(QObject *player, const QString &path)
{
    auto *media = static_cast<QMediaPlayer *>(player);
    media->setSource(QUrl::fromLocalFile(path));
    media->play();
}

void Stop(QObject *player)
{
    static_cast<QMediaPlayer *>(player)->stop();
}

} // namespace

// extern "C" keeps the symbol unmangled, so the library can be resolved by the plain entry-name
// string.
extern "C" Q_DECL_EXPORT const PlaybackModule *KelvaroPlaybackModule()
{
    static const PlaybackModule module{&Create, &Play, &Stop};
    return &module;
}
