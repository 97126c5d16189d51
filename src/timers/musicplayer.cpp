#include "timers/musicplayer.h"

#include "platform/platform.h"
#include "timers/playbackmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Loaded at the first playback: beside the program when installed, else where the build put it.
const PlaybackModule *LoadedPlaybackModule()
{
    static const PlaybackModule *const module = [] {
        const QString fileName = QFileInfo(QStringLiteral(KELVARO_PLAYBACK_MODULE)).fileName();
        for (const QString &path : {QDir(PlatformProgramDirectory()).filePath(fileName),
                                    QStringLiteral(KELVARO_PLAYBACK_MODULE)}) {
            if (!QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            // Stays loaded for the rest of the run: players made by it may still be playing at exit.
            if (const auto entry = reinterpret_cast<PlaybackModuleEntry>(library.resolve(KELVARO_PLAYBACK_MODULE_ENTRY)))
                return entry();
        }
        return static_cast<const PlaybackModule *>(nullptr);
    }();
    return module;
}

} // namespace

MusicPlayer::MusicPlayer(QObject *parent) : QObject(parent) {}

MusicPlayer::~MusicPlayer()
{
    StopAll();
}

void MusicPlayer::PlayOnce(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    // Without the module nothing can be decoded: the same as an undecodable file, silent.
    const PlaybackModule *module = LoadedPlaybackModule();
    if (module == nullptr)
        return;
    // One player per playback, so that playbacks may overlap as the timers ask for them. A player already
    // released reports nothing more.
    PlaybackEvents events;
    events.progressed = [this, path](QObject *player, qint64 position) {
        if (players.contains(player))
            Q_EMIT Progressed(path, position);
    };
    events.finished = [this, path](QObject *player, bool reachedEnd) {
        if (!players.contains(player))
            return;
        Release(player);
        Q_EMIT Finished(path, reachedEnd);
    };
    QObject *player = module->create(this, events);
    players.append(player);
    module->play(player, path);
}

void MusicPlayer::StopAll()
{
    const QList<QObject *> stopping = players;
    for (QObject *player : stopping) {
        Release(player);
        LoadedPlaybackModule()->stop(player);
    }
}

void MusicPlayer::Release(QObject *player)
{
    if (!players.removeOne(player))
        return;
    // The player may be the sender of the signal being handled.
    player->deleteLater();
}
