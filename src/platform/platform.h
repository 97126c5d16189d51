#pragma once

#include "net/text.h"

#include <QString>

#include <functional>
#include <optional>

// What the window toolkit does not give. One implementation file per operating system.

// Login name of the account the process runs as; empty when it cannot be read.
Text PlatformUserName();

// Folder of the running program file, found from the executable itself, without a trailing separator.
QString PlatformProgramDirectory();

// Whether this process may create files in folder: its rights, access lists and read-only mounts included,
// asked without creating anything. False for a folder that does not exist.
bool PlatformCanCreateFilesIn(const QString &folder);

// Makes folder and every missing folder above it, those it makes open to their user only; true when folder
// exists then.
bool PlatformMakePrivateFolder(const QString &folder);

// The system's own view of connectivity: false only when it knows there is no usable connection (no interface
// up besides loopback, or no default route).
bool PlatformReportsConnection();

// Replaces the whole file at path with what change makes of its current bytes (empty when the file is
// missing); change returns nullopt to leave the file alone. An exclusive lock on the file is held from the
// read to the replacement, so two running programs never lose each other's change. The new bytes go to a
// temporary file beside it which then takes the old one's place: a crash or power loss leaves either the old
// file or the new one, whole. False when the file could not be locked, read or replaced.
bool PlatformUpdateFile(const QString &path,
                        const std::function<std::optional<QByteArray>(const QByteArray &)> &change);

// Bytes of physical memory the process uses now; 0 when the system does not tell. Read from any thread.
qint64 PlatformResidentBytes();
