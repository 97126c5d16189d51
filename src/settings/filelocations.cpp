/*
 * Decides where settings and music live. A program whose folder is writable and not under /usr
 * keeps them beside itself. Otherwise they go in a kelvaro folder under the XDG config and data
 * bases. MusicFile then searches the music folders in order, so a per-user copy in the data folder
 * wins over one beside the program.
 */
#include "settings/filelocations.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An XDG base folder: the variable when it holds an absolute path; unset, empty or relative means the
// default below the home folder.
QString BaseFolder(const QProcessEnvironment &environment, const QString &variable, const QString &underHome)
{
    const QString value = environment.value(variable);
    // For example, XDG_CONFIG_HOME=relative/dir is ignored, and with HOME=/home/u the result is
    // /home/u/.config.
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = environment.value(QStringLiteral("HOME"));
    // Without an absolute HOME there is no base. ProgramFolderIn turns that into an empty folder,
    // which leaves settings unwritten.
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

QString ProgramFolderIn(const QString &base)
{
    return base.isEmpty() ? QString() : base + QStringLiteral("/kelvaro");
}

bool IsSystemFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // The slash in the prefix keeps a folder such as /usrlocal from counting.
    return clean == QStringLiteral("/usr") || clean.startsWith(QStringLiteral("/usr/"));
}

} // namespace

QString FileLocations::MusicFile() const
{
    const QString name = QStringLiteral("music.mp3");
    for (const QString &folder : musicDirectories)
        if (QFileInfo(QDir(folder).filePath(name)).isFile())
            return QDir(folder).filePath(name);
    return musicDirectories.isEmpty() ? QString() : QDir(musicDirectories.last()).filePath(name);
}

FileLocations ChooseFileLocations(const QString &programDirectory, const QProcessEnvironment &environment)
{
    if (!IsSystemFolder(programDirectory) && PlatformCanCreateFilesIn(programDirectory))
        return {.settingsDirectory = programDirectory, .musicDirectories = {programDirectory}};
    FileLocations locations;
    locations.settingsDirectory =
        ProgramFolderIn(BaseFolder(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")));
    const QString data =
        ProgramFolderIn(BaseFolder(environment, QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")));
    if (!data.isEmpty())
        locations.musicDirectories << data;
    locations.musicDirectories << programDirectory;
    return locations;
}
