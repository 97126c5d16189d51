/*
 * Builds a fixed window of seven rows, each with a title, a description and a hidden medal.
 * OnCreate reads every achievement from the settings file into the shared ProgramState and shows
 * the medal of each row whose value is the earned value. Rows follow the order of Achievements(),
 * and the width tables below are indexed by that same row.
 */
#include "settings/achievementswindow.h"

#include "app/controls.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "settings/achievements.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr std::array<int, 7> titleWidths{72, 88, 88, 120, 80, 80, 80};
constexpr std::array<int, 7> descriptionWidths{128, 128, 136, 80, 96, 144, 144};

} // namespace

AchievementsWindow::AchievementsWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("成就"), 267, 485, parent), state(state)
{
    CloseOnEscape();
    const QPixmap medal(QDir(services.ProgramDirectory()).filePath(QStringLiteral("medal.png")));
    for (int row = 0; row < 7; ++row) {
        const Achievement &achievement = Achievements().at(row);
        // Rows are 64 pixels apart, starting at y = 8: row 6 starts at 392 and its description
        // ends at 440.
        const int y = 8 + 64 * row;
        titleLabels[row] =
            MakeLabel(achievement.title, {16, y, titleWidths[row], 32}, this, {.pixelSize = 15, .bold = true});
        descriptionLabels[row] =
            MakeLabel(achievement.description, {16, y + 32, descriptionWidths[row], 16}, this, {.pixelSize = 11});
        medals[row] = new QLabel(this);
        medals[row]->setGeometry(168, y, 64, 56);
        medals[row]->setPixmap(medal);
        medals[row]->setAlignment(Qt::AlignCenter);
        medals[row]->setAccessibleName(AnsiToQString(achievement.title + Ansi("：已获得")));
        // Stays hidden until OnCreate finds the row's value earned.
        medals[row]->hide();
    }
}

void AchievementsWindow::OnCreate()
{
    // The file is read in this order; each value lands in its row's place.
    static const std::array<int, 7> readingOrder{1, 0, 2, 3, 4, 5, 6};
    const QString settingsDirectory = services.SettingsDirectory();
    for (const int row : readingOrder)
        state.achievementValues[row] = ReadAchievement(settingsDirectory, Achievements().at(row).key);
    for (int row = 0; row < 7; ++row)
        medals[row]->setVisible(state.achievementValues[row] == EarnedValue());
}
