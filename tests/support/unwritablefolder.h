#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

// A folder in which no file can be created, even by root (which ignores permission bits): dir made read-only,
// or /proc/self where that does not stop the caller. RestoreWritable(dir) before dir is removed.
inline QString UnwritableFolder(const QTemporaryDir &dir)
{
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    QFile probe(dir.filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return dir.path();
    probe.remove();
    return QStringLiteral("/proc/self");
}

inline void RestoreWritable(const QTemporaryDir &dir)
{
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}
