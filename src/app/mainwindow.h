#pragma once

#include "net/text.h"

#include <QWidget>

class PictureTile;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class WindowServices;
struct ProgramState;

// The launcher: greets the user, shows the announcement and opens the other windows from six tiles.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(WindowServices &services, ProgramState &state);

    // Creation handler: runs before the window is shown.
    void OnCreate();

    void TileRegularPressed();
    void TileDeveloperPressed();
    void TileSuggestionPressed();
    void TileAchievementsPressed();
    void TileUpdatePressed();
    void TileAboutPressed();

    QLabel *titleLabel = nullptr;
    QLabel *welcomeLabel = nullptr;
    QLabel *userNameLabel = nullptr;
    PictureTile *tileRegular = nullptr;
    PictureTile *tileDeveloper = nullptr;
    PictureTile *tileSuggestion = nullptr;
    PictureTile *tileAchievements = nullptr;
    PictureTile *tileUpdate = nullptr;
    PictureTile *tileAbout = nullptr;
    QGroupBox *announcementGroup = nullptr;
    QPlainTextEdit *announcementBox = nullptr;

private:
    WindowServices &services;
    ProgramState &state;
};
