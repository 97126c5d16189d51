#pragma once

#include "app/programwindow.h"

#include <array>

class QLabel;
struct ProgramState;

// Lists the seven achievements and shows a medal beside every one the settings file holds as earned.
class AchievementsWindow : public ProgramWindow {
    Q_OBJECT
public:
    AchievementsWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);
    void OnCreate() override;

    // One per row, in the order of Achievements().
    std::array<QLabel *, 7> titleLabels{};
    std::array<QLabel *, 7> descriptionLabels{};
    std::array<QLabel *, 7> medals{};

private:
    ProgramState &state;
};
