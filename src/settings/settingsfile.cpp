#include "settings/settingsfile.h"

#include "platform/platform.h"
#include "settings/profiletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Never the current directory.
SettingsFile::SettingsFile(const QString &folder)
    : path(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("配置文件.ini")))
{
}

Text SettingsFile::Read(const Text &section, const Text &key, const Text &defaultText, int bufferSize) const
{
    // Writes replace the file in one step, so a read needs no lock: it sees the old file or the new one.
    QFile file(path);
    const QByteArray content = !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return ReadProfileText(content, section, key, defaultText, bufferSize);
}

bool SettingsFile::Write(const Text &section, const Text &key, const Text &value) const
{
    // The user's configuration folder may not exist yet; the program's own always does.
    if (path.isEmpty() || !PlatformMakePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    return PlatformUpdateFile(path, [&](const QByteArray &content) -> std::optional<QByteArray> {
        QByteArray changed = WriteProfileText(content, section, key, value);
        if (changed == content)
            return std::nullopt;
        return changed;
    });
}
