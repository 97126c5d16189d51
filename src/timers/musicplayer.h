#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The program's MP3 playback: a file is played once without waiting for it, and every playback started here
// can be stopped at once. It belongs to the program, not to a window, so music outlives the window that
// started it. Virtual so that tests can watch what a window asks for.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject *parent = nullptr);
    ~MusicPlayer() override;

    // Returns at once. A missing or undecodable file plays nothing and reports nothing to the user.
    virtual void PlayOnce(const QString &path);
    // Stops every playback started here; nothing is played afterwards.
    virtual void StopAll();
    // Playbacks started and not yet over.
    int PlayingCount() const { return static_cast<int>(players.size()); }

Q_SIGNALS:
    // The playback position moved, in milliseconds from the start of the file.
    void Progressed(const QString &path, qint64 position);
    // A playback is over by itself: reachedEnd is true when the whole file was played, false after an error.
    void Finished(const QString &path, bool reachedEnd);

private:
    void Release(QObject *player);

    QList<QObject *> players; // the playback module's players
};
