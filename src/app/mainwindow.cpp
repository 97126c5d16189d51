#include "app/mainwindow.h"

#include "app/picturetile.h"
#include "app/programstate.h"
#include "app/windowservices.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QLabel *TransparentLabel(const Text &text, QRect geometry, QWidget *parent)
{
    auto *label = new QLabel(AnsiToQString(text), parent);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAccessibleName(label->text());
    return label;
}

} // namespace

MainWindow::MainWindow(WindowServices &services, ProgramState &state) : services(services), state(state)
{
    setWindowTitle(QStringLiteral("Kelvaro"));
    setFixedSize(377, 459);
    titleLabel = TransparentLabel("Kelvaro", {128, 8, 112, 32}, this);
    welcomeLabel = TransparentLabel(Ansi("欢迎"), {88, 48, 48, 32}, this);
    userNameLabel = TransparentLabel(Ansi("      用户名"), {144, 48, 184, 32}, this);

    const QString pictures = services.ProgramDirectory();
    const auto tile = [&](const char *file, const char *caption, QRect geometry, void (MainWindow::*handler)()) {
        auto *created = new PictureTile(QDir(pictures).filePath(QString::fromUtf8(file)), Ansi(caption), this);
        created->setGeometry(geometry);
        created->onPressed = [this, handler] { (this->*handler)(); };
        return created;
    };
    tileRegular = tile("tile-regular.png", "常规计时模式", {24, 104, 152, 56}, &MainWindow::TileRegularPressed);
    tileDeveloper = tile("tile-developer.png", "开发者计时模式", {192, 104, 160, 56}, &MainWindow::TileDeveloperPressed);
    tileSuggestion = tile("tile-suggestion.png", "建议提出", {24, 168, 152, 56}, &MainWindow::TileSuggestionPressed);
    tileAchievements =
        tile("tile-achievements.png", "成就系统", {192, 168, 160, 56}, &MainWindow::TileAchievementsPressed);
    tileUpdate = tile("tile-update.png", "检测更新系统", {24, 232, 152, 56}, &MainWindow::TileUpdatePressed);
    tileAbout = tile("tile-about.png", "关于：Kelvaro", {192, 232, 160, 56}, &MainWindow::TileAboutPressed);

    announcementGroup = new QGroupBox(AnsiToQString(Ansi("公告：")), this);
    announcementGroup->setGeometry(24, 296, 320, 128);
    announcementGroup->setAccessibleName(announcementGroup->title());
    announcementBox = new QPlainTextEdit(announcementGroup);
    announcementBox->setGeometry(8, 16, 304, 104);
    announcementBox->setReadOnly(true);
    announcementBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    announcementBox->setAccessibleName(announcementGroup->title());
}

void MainWindow::OnCreate()
{
    userNameLabel->setText(AnsiToQString(services.UserName()));
}

void MainWindow::TileRegularPressed() {}

void MainWindow::TileDeveloperPressed() {}

void MainWindow::TileSuggestionPressed() {}

void MainWindow::TileAchievementsPressed() {}

void MainWindow::TileUpdatePressed() {}

void MainWindow::TileAboutPressed() {}
