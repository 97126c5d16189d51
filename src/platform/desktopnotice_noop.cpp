#include "platform/desktopnotice.h"

// This system has no notification service that the program knows of.
void ShowDesktopNotice(const QString &, const QString &) {}
