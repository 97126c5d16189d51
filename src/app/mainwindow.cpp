#include "app/mainwindow.h"

#include "app/aboutwindow.h"
#include "app/controls.h"
#include "app/errorreportwindow.h"
#include "app/picturetile.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "online/announcement.h"
#include "online/updatecheckwindow.h"
#include "settings/achievements.h"
#include "settings/achievementswindow.h"
#include "suggest/suggestionwindow.h"
#include "timers/developertimerwindow.h"
#include "timers/regulartimerwindow.h"
#include "verify/verificationwindow.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

const Text administrators = "Administrators";

} // namespace

MainWindow::MainWindow(WindowServices &services, ProgramState &state) : services(services), state(state)
{
    setWindowTitle(QStringLiteral("Kelvaro"));
    setFixedSize(377, 459);
    titleLabel = MakeLabel("Kelvaro", {128, 8, 112, 32}, this, {.pixelSize = 24, .bold = true});
    titleLabel->setAlignment(Qt::AlignCenter);
    welcomeLabel = MakeLabel(Ansi("欢迎"), {88, 48, 48, 32}, this, {.pixelSize = 18});
    userNameLabel = MakeLabel(Ansi("      用户名"), {144, 48, 184, 32}, this, {.pixelSize = 18});

    const QString pictures = services.ProgramDirectory();
    const auto tile = [&](const char *file, const char *caption, QRect geometry, void (MainWindow::*handler)()) {
        auto *created = new PictureTile(QDir(pictures).filePath(QString::fromUtf8(file)), Ansi(caption), this);
        created->setGeometry(geometry);
        created->onActivated = [this, handler] { (this->*handler)(); };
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

    // Tab reads the tiles as the eye does, row by row (the order they are made in), then the announcement, which
    // being read-only passes Tab on; the first tile has the focus when the launcher opens.
    tileRegular->setFocus();
}

void MainWindow::OnCreate()
{
    const QString settingsDirectory = services.SettingsDirectory();
    userNameLabel->setText(AnsiToQString(services.UserName()));
    userNameLabel->setAccessibleName(userNameLabel->text());
    // The label's text decides, exactly as shown: one of the two achievements at every start.
    if (QStringToAnsi(userNameLabel->text()) == administrators)
        RecordAchievement(settingsDirectory, Ansi("盗版系统"));
    if (QStringToAnsi(userNameLabel->text()) != administrators)
        RecordAchievement(settingsDirectory, Ansi("我爱正版"));
}

void MainWindow::Open()
{
    OnCreate();
    // The announcement waits for the network, so it starts only once the launcher has been painted.
    show();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!announcementStarted && isVisible()) {
        announcementStarted = true;
        QTimer::singleShot(0, this, &MainWindow::ShowAnnouncement);
    }
}

void MainWindow::ShowAnnouncement()
{
    std::optional<Text> shown;
    announcementStarted = true;
    // A hint over the box, not its text: the box holds only what the read gives. (The box's own placeholder
    // text is not drawn while the box has the focus.)
    {
        QLabel hint(AnsiToQString(Ansi("正在读取公告……")), announcementBox->viewport());
        hint.setGeometry(4, 2, 280, 20);
        hint.setForegroundRole(QPalette::PlaceholderText);
        hint.setAttribute(Qt::WA_TransparentForMouseEvents);
        hint.show();
        readingHint = &hint;
        // The read replaces state.currentDocumentTexts whatever the network; the connection test then decides
        // between the body and the error report.
        shown = ReadAnnouncement(services, state, this);
        readingHint = nullptr;
    }
    if (shown)
        announcementBox->setPlainText(AnsiToQString(*shown));
}

void MainWindow::TileRegularPressed()
{
    {
        RegularTimerWindow window(services, state, this);
        services.OpenModal(window);
    }
    RecordAchievement(services.SettingsDirectory(), Ansi("第一次计时"));
}

void MainWindow::TileDeveloperPressed()
{
    {
        DeveloperTimerWindow window(services, state, this);
        services.OpenModal(window);
    }
    RecordAchievement(services.SettingsDirectory(), Ansi("我是开发者"));
}

void MainWindow::TileSuggestionPressed()
{
    {
        VerificationWindow guard(services, state.suggestionVerificationCode, [this] {
            SuggestionWindow suggestion(services, state, this);
            services.OpenModal(suggestion);
        }, this);
        services.OpenModal(guard);
    }
    // Earned by opening the guard, solved or not.
    RecordAchievement(services.SettingsDirectory(), Ansi("我要提建议"));
}

void MainWindow::TileAchievementsPressed()
{
    AchievementsWindow window(services, state, this);
    services.OpenModal(window);
}

void MainWindow::TileUpdatePressed()
{
    // The test waits for the network with the launcher's input held back; closing the launcher ends it.
    bool online = false;
    if (!services.WaitForTransfer(this, true, [&](const TransferCancel &cancel) {
            online = services.IsNetworkAvailable(cancel);
        }))
        return;
    if (!online) {
        services.Wait(2000);
        // The one error report that earns nothing.
        OpenErrorReport(services, state, FirstNetworkErrorText(), false);
        return;
    }
    VerificationWindow guard(services, state.updateVerificationCode, [this] {
        UpdateCheckWindow check(services, state, this);
        services.OpenModal(check);
    }, this);
    services.OpenModal(guard);
}

void MainWindow::TileAboutPressed()
{
    {
        AboutWindow window(services, this);
        services.OpenModal(window);
    }
    RecordAchievement(services.SettingsDirectory(), Ansi("爱阅读的好孩纸"));
}
