#pragma once

#include "net/text.h"

#include <QString>

// What the window toolkit does not give. One implementation file per operating system.

// Login name of the account the process runs as; empty when it cannot be read.
Text PlatformUserName();

// Folder of the running program file, found from the executable itself, without a trailing separator.
QString PlatformProgramDirectory();

// The system's own view of connectivity: false only when it knows there is no usable connection.
bool PlatformReportsConnection();

// A GET of the page with a short time-out; true when any HTTP answer arrived.
bool PlatformPageAnswers(const QByteArray &url, int timeoutMilliseconds);

// Bytes of physical memory the process uses now; 0 when the system does not tell. Read from any thread.
qint64 PlatformResidentBytes();
