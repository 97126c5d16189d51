#include "timers/musicplayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

MusicPlayer::MusicPlayer(QObject *parent) : QObject(parent) {}

MusicPlayer::~MusicPlayer()
{
    StopAll();
}

void MusicPlayer::PlayOnce(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    // One player per playback, so that playbacks may overlap as the timers ask for them.
    auto *player = new QMediaPlayer(this);
    // Without an audio output the media backend decodes nothing; with no sound device the backend falls back
    // to a silent sink that still runs in real time.
    player->setAudioOutput(new QAudioOutput(player));
    players.append(player);
    connect(player, &QMediaPlayer::positionChanged, this,
            [this, path](qint64 position) { Q_EMIT Progressed(path, position); });
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player, path](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia && status != QMediaPlayer::InvalidMedia)
            return;
        Release(player);
        Q_EMIT Finished(path, status == QMediaPlayer::EndOfMedia);
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player, path](QMediaPlayer::Error error) {
        if (error == QMediaPlayer::NoError || !players.contains(player))
            return;
        Release(player);
        Q_EMIT Finished(path, false);
    });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

void MusicPlayer::StopAll()
{
    const QList<QMediaPlayer *> stopping = players;
    for (QMediaPlayer *player : stopping) {
        Release(player);
        player->stop();
    }
}

void MusicPlayer::Release(QMediaPlayer *player)
{
    if (!players.removeOne(player))
        return;
    player->disconnect(this);
    // The player may be the sender of the signal being handled.
    player->deleteLater();
}
