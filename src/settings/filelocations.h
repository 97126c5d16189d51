#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where the program keeps the user's files. A program in a folder its user can write (a build, the per-user
// install, an unpacked archive) keeps them beside itself, as it always has; an installed one, whose folder
// belongs to the system, keeps them in the user's XDG folders. Chosen once at start.
struct FileLocations {
    // The folder of the settings file; empty when there is none (no home), and then nothing is written.
    QString settingsDirectory;
    // Where music.mp3 is looked for, in this order.
    QStringList musicDirectories;

    // The first music.mp3 that exists; the one in the last folder when there is none.
    QString MusicFile() const;
};

// A program under /usr is never in a folder of the user's, even for root: nothing is written into what a
// package installed.
FileLocations ChooseFileLocations(const QString &programDirectory, const QProcessEnvironment &environment);
