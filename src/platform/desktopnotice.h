#pragma once

#include <QString>

// The id under which the program's desktop entry and icon are installed.
inline constexpr const char *desktopApplicationId = "org.kelvaro.Kelvaro";

// Shows a notification through the session's notification service, without waiting for it; nothing happens
// where there is none. Summary and body are plain text.
void ShowDesktopNotice(const QString &summary, const QString &body);
