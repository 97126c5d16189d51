#pragma once

#include "net/text.h"

#include <QString>

#include <array>

// One achievement: its key in section "成就" of the settings file and the texts of its row.
struct Achievement {
    Text key;
    Text title;
    Text description;
};

// The seven achievements in the order of the rows of AchievementsWindow.
const std::array<Achievement, 7> &Achievements();

// The section that holds the achievements, and the value of an earned one.
Text AchievementSection();
Text EarnedValue();

// Writes key = "真" into the settings file in settingsDirectory (WindowServices::SettingsDirectory). A failed
// write is not looked at: the achievement simply stays unrecorded.
void RecordAchievement(const QString &settingsDirectory, const Text &key);

// The key's value as the settings file holds it; empty when the file, section or key is missing.
Text ReadAchievement(const QString &settingsDirectory, const Text &key);
