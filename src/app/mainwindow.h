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

    // Creation handler: runs before the window is shown; greets the user and records the user's achievement.
    void OnCreate();
    // Reads the announcement into its box once the launcher is on screen, which stays usable meanwhile; the box
    // says that it is being read until then. Closing the launcher ends the read.
    void ShowAnnouncement();
    // Creation, then the window on screen, then the announcement once the window has been painted.
    void Open();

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
    // Over the announcement box while the announcement is read; null otherwise.
    QLabel *readingHint = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool announcementStarted = false;
    WindowServices &services;
    ProgramState &state;
};
