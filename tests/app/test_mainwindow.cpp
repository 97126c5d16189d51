/*
 * Tests the launcher window against scripted window services: its layout, tile pictures, the
 * user-name achievement recorded at start, the announcement, and what each tile opens and records.
 * The Launcher helper gives each test a fresh program folder and desktop and an unreachable
 * document service. Its Start builds the window, calls OnCreate and then ShowAnnouncement. It
 * reads the settings file and the desktop error report back as raw bytes. Tests observe through
 * the services' recorded calls, opened window names and message boxes, and through an onModal hook
 * that runs while a modal window is open, so a test can compare state before, during and after
 * that window. Settings are compared byte for byte, including their CRLF line ends.
 */
#include "app/aboutwindow.h"
#include "app/config.h"
#include "app/errorreportwindow.h"
#include "app/mainwindow.h"
#include "app/picturetile.h"
#include "app/programstate.h"
#include "settings/achievements.h"
#include "settings/achievementswindow.h"
#include "online/onlinetestsupport.h"
#include "support/scriptedwindowservices.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a settings file or report
// that was never written compares equal to an empty QByteArray.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A launcher over a fresh program folder and desktop.
struct Launcher {
    // Both folders are removed with the Launcher, so no test sees another's settings or report.
    QTemporaryDir program;
    QTemporaryDir desktop;
    // Records what the window asks of it; tests read calls, openedWindows, boxes and
    // waitedMilliseconds, and steer it through userName, networkAvailable, the folder paths and
    // onModal.
    ScriptedWindowServices services;
    ProgramState state;
    // Held by pointer so Start can be called again: a second Start destroys the first window and
    // builds a new one over the same folders and state.
    std::unique_ptr<MainWindow> window;

    // Defaults to a user named "tester" with a network, which is the plain case most tests start
    // from.
    explicit Launcher(const Text &userName = "tester", bool network = true)
    {
        services.userName = userName;
        services.networkAvailable = network;
        services.programDirectory = program.path();
        services.desktopDirectory = desktop.path();
        // Nothing leaves the machine: the documents are read from a closed loopback port unless a test serves them.
        state.documentService = UnreachableService();
    }
    // The order matters: startWithoutNetworkReportsFirst shows that the error report window opens
    // and closes inside this call, before Start returns.
    void Start()
    {
        window = std::make_unique<MainWindow>(services, state);
        window->OnCreate();
        window->ShowAnnouncement();
    }
    // The settings file in the program folder; it is empty until the first achievement is written.
    QByteArray Settings() const { return ReadBytes(program.filePath(QStringLiteral("配置文件.ini"))); }
    // The error report the launcher writes to the desktop; empty when none was written.
    QByteArray Report() const { return ReadBytes(desktop.filePath(QStringLiteral("KelvaroBug事件.txt"))); }
    // The calls made from the given index on.
    QStringList CallsFrom(qsizetype index) const { return services.calls.mid(index); }
};

} // namespace

// Each slot builds its own Launcher, so state never carries from one test to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sizes and geometries are exact pixels; the announcement box's rectangle is relative to its
    // group box.
    void layout()
    {
        Launcher launcher;
        launcher.Start();
        MainWindow &window = *launcher.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvaro"));
        QCOMPARE(window.size(), QSize(377, 459));
        QCOMPARE(window.welcomeLabel->text(), QStringLiteral("欢迎"));
        QCOMPARE(window.userNameLabel->geometry(), QRect(144, 48, 184, 32));
        QCOMPARE(window.announcementGroup->title(), QStringLiteral("公告："));
        QCOMPARE(window.announcementGroup->geometry(), QRect(24, 296, 320, 128));
        QCOMPARE(window.announcementBox->geometry(), QRect(8, 16, 304, 104));
        QVERIFY(window.announcementBox->isReadOnly());

        // One row per tile: the tile, its accessible name and its exact rectangle in the window.
        const struct {
            PictureTile *tile;
            const char *caption;
            QRect geometry;
        } tiles[] = {
            {window.tileRegular, "常规计时模式", {24, 104, 152, 56}},
            {window.tileDeveloper, "开发者计时模式", {192, 104, 160, 56}},
            {window.tileSuggestion, "建议提出", {24, 168, 152, 56}},
            {window.tileAchievements, "成就系统", {192, 168, 160, 56}},
            {window.tileUpdate, "检测更新系统", {24, 232, 152, 56}},
            {window.tileAbout, "关于：Kelvaro", {192, 232, 160, 56}},
        };
        // Every tile must also show a pointing-hand cursor and take focus from Tab only.
        for (const auto &expected : tiles) {
            QCOMPARE(expected.tile->accessibleName(), QString::fromUtf8(expected.caption));
            QCOMPARE(expected.tile->geometry(), expected.geometry);
            QCOMPARE(expected.tile->cursor().shape(), Qt::PointingHandCursor);
            // Tab reaches the tile; a click leaves the focus where it was.
            QCOMPARE(expected.tile->focusPolicy(), Qt::TabFocus);
        }
    }

    // Each tile's picture exists, is a PNG Qt reads, and has its tile's size.
    void pictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("regular") << QStringLiteral("tile-regular.png") << QSize(152, 56);
        QTest::newRow("developer") << QStringLiteral("tile-developer.png") << QSize(160, 56);
        QTest::newRow("suggestion") << QStringLiteral("tile-suggestion.png") << QSize(152, 56);
        QTest::newRow("achievements") << QStringLiteral("tile-achievements.png") << QSize(160, 56);
        QTest::newRow("update") << QStringLiteral("tile-update.png") << QSize(152, 56);
        QTest::newRow("about") << QStringLiteral("tile-about.png") << QSize(160, 56);
        QTest::newRow("medal") << QStringLiteral("medal.png") << QSize(64, 56);
    }
    void pictures()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        // Needs KELVARO_SOURCE_DIR to point at the source tree; if it is unset the path becomes
        // "/resources", the load fails, and QVERIFY2 names the file.
        const QDir resources(qEnvironmentVariable("KELVARO_SOURCE_DIR") + QStringLiteral("/resources"));
        QImage picture;
        QVERIFY2(picture.load(resources.filePath(file), "PNG"), qPrintable(file));
        QCOMPARE(picture.size(), size);
    }

    // Exactly one of the two user-name achievements, decided by the exact name.
    void startRecordsOneUserAchievement_data()
    {
        QTest::addColumn<Text>("userName");
        QTest::addColumn<QByteArray>("settings");
        // The two possible settings files: a section header line and one key set true, each line
        // ending in CRLF.
        const QByteArray pirate = Ansi("[成就]\r\n盗版系统=真\r\n");
        const QByteArray genuine = Ansi("[成就]\r\n我爱正版=真\r\n");
        // Only this exact spelling gives the first key; the rows below show the match is
        // case-sensitive and exact, so other cases, a singular form, a trailing space, a non-Latin
        // name and an empty name all give the other key.
        QTest::newRow("Administrators") << Text("Administrators") << pirate;
        QTest::newRow("administrators") << Text("administrators") << genuine;
        QTest::newRow("ADMINISTRATORS") << Text("ADMINISTRATORS") << genuine;
        QTest::newRow("Administrator") << Text("Administrator") << genuine;
        QTest::newRow("trailing space") << Text("Administrators ") << genuine;
        QTest::newRow("Chinese name") << Ansi("张三") << genuine;
        QTest::newRow("unreadable") << Text() << genuine;
    }
    void startRecordsOneUserAchievement()
    {
        QFETCH(Text, userName);
        QFETCH(QByteArray, settings);
        Launcher launcher(userName);
        launcher.Start();
        // The label shows the name as AnsiToQString converts it, including the empty name.
        QCOMPARE(launcher.window->userNameLabel->text(), AnsiToQString(userName));
        QCOMPARE(launcher.Settings(), settings);
        // A start with a network and an unreachable service opens no window and shows no box.
        QCOMPARE(launcher.services.openedWindows, QStringList());
        QVERIFY(launcher.services.boxes.isEmpty());
    }

    // Achievements accumulate: the second start, under another name, adds its key after the first
    // key and removes nothing.
    void startsUnderTwoNamesKeepBoth()
    {
        Launcher launcher("Administrators");
        launcher.Start();
        // Changing userName between starts is enough, because the second Start builds a new window
        // that asks for the name again.
        launcher.services.userName = "Quennick";
        launcher.Start();
        QCOMPARE(launcher.Settings(), Ansi("[成就]\r\n盗版系统=真\r\n我爱正版=真\r\n"));
    }

    void startWithNetworkShowsTheAnnouncement()
    {
        // A local document service for the tests; ServiceOf(fake) replaces the unreachable default
        // set in the Launcher constructor.
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("ann", "a1", FakeDocumentService::Outline("公告", {"新版本即将发布", "敬请期待"}, ""));
        Launcher launcher;
        launcher.state.documentService = ServiceOf(fake);
        launcher.Start();
        // Each body line of the document appears in the box followed by "\n", and the head goes
        // into currentDocumentTexts.
        QCOMPARE(launcher.window->announcementBox->toPlainText(), QStringLiteral("新版本即将发布\n敬请期待\n"));
        QCOMPARE(launcher.state.currentDocumentTexts.head, Ansi("公告"));
        QCOMPARE(launcher.services.openedWindows, QStringList());
        // A successful read writes no report to the desktop.
        QVERIFY(!QFile::exists(launcher.desktop.filePath(QStringLiteral("KelvaroBug事件.txt"))));
    }

    // The error report comes first, during creation; the announcement box speaks once it has been closed.
    void startWithoutNetworkReportsFirst()
    {
        Launcher launcher("tester", false);
        QString boxWhileOpen = QStringLiteral("unread");
        QByteArray settingsWhileOpen;
        // Runs while the report window is open, so it captures the box and settings before the
        // launcher goes on.
        launcher.services.onModal = [&](ProgramWindow &window) {
            QCOMPARE(window.metaObject()->className(), "ErrorReportWindow");
            boxWhileOpen = launcher.window->announcementBox->toPlainText();
            settingsWhileOpen = launcher.Settings();
        };
        launcher.Start();
        // The full call log of the start: network is tested after the transfer begins, and the
        // report window opens and closes before Start returns.
        QCOMPARE(launcher.services.calls,
                 (QStringList{QStringLiteral("user"), QStringLiteral("system"), QStringLiteral("transfer"),
                              QStringLiteral("network"), QStringLiteral("modal:ErrorReportWindow"), QStringLiteral("closed:ErrorReportWindow")}));
        // While the report is open the box is still empty; the failure text is only set after the
        // window closes.
        QCOMPARE(boxWhileOpen, QString());
        QCOMPARE(launcher.window->announcementBox->toPlainText(), QStringLiteral("连接网络失败，无法显示公告"));
        QCOMPARE(launcher.state.pendingErrorReport, FirstNetworkErrorText());
        QCOMPARE(launcher.Report(), FirstNetworkErrorText());
        // While the report is open only the user-name key exists; the key for the first error is
        // added once the report window has closed.
        QCOMPARE(settingsWhileOpen, Ansi("[成就]\r\n我爱正版=真\r\n"));
        QCOMPARE(launcher.Settings(), Ansi("[成就]\r\n我爱正版=真\r\n第一次笨蛋Bug=真\r\n"));
        QVERIFY(launcher.services.boxes.isEmpty());
    }

    // No message and no medal where the program cannot write; the launcher still works.
    void unwritableProgramFolder()
    {
        Launcher launcher("tester", false);
        ::chmod(QFile::encodeName(launcher.program.path()).constData(), 0555);
        QFile probe(launcher.program.filePath(QStringLiteral("probe")));
        // If the probe can still be written, the process ignores the mode bits; it removes the
        // probe and uses a folder no process can create files in.
        if (probe.open(QIODevice::WriteOnly)) { // root writes anyway: use a folder nobody can write
            probe.remove();
            launcher.services.programDirectory = QStringLiteral("/proc/self");
        }
        launcher.Start();
        int medals = -1;
        // Counts the visible medals; medals stays -1 unless the achievements window opened, so 0
        // proves it opened and showed none.
        launcher.services.onModal = [&](ProgramWindow &window) {
            if (auto *achievements = qobject_cast<AchievementsWindow *>(&window)) {
                medals = 0;
                for (const QLabel *medal : achievements->medals)
                    medals += medal->isHidden() ? 0 : 1;
            }
        };
        // Opens the about window, whose achievement cannot be written; the test expects no message
        // box for that.
        launcher.window->TileAboutPressed();
        launcher.window->TileAchievementsPressed();
        QCOMPARE(medals, 0);
        QVERIFY(launcher.services.boxes.isEmpty());
        QCOMPARE(launcher.window->announcementBox->toPlainText(), QStringLiteral("连接网络失败，无法显示公告"));
        ::chmod(QFile::encodeName(launcher.program.path()).constData(), 0700);
        QVERIFY(QDir(launcher.program.path()).entryList(QDir::Files).isEmpty());
    }

    // An installed program's settings folder is not its own: every achievement goes there, the achievements
    // window reads it, and the program's folder gets nothing.
    void achievementsLiveInTheSettingsFolder()
    {
        Launcher launcher("tester", false);
        QTemporaryDir home;
        // A settings folder apart from the program folder, at a path below a fresh temporary home.
        launcher.services.settingsDirectory = home.filePath(QStringLiteral(".config/kelvaro"));
        launcher.Start();
        // These four presses record their achievements; the hook is set only afterwards, so these
        // windows do not trigger it.
        launcher.window->TileRegularPressed();
        launcher.window->TileDeveloperPressed();
        launcher.window->TileSuggestionPressed();
        launcher.window->TileAboutPressed();
        QList<bool> shown;
        launcher.services.onModal = [&](ProgramWindow &window) {
            if (auto *achievements = qobject_cast<AchievementsWindow *>(&window))
                for (const QLabel *medal : achievements->medals)
                    shown.append(!medal->isHidden());
        };
        launcher.window->TileAchievementsPressed();
        // Seven medal labels; all but the first are shown, read from the settings folder.
        QCOMPARE(shown, (QList<bool>{false, true, true, true, true, true, true}));
        // isEmpty also counts subfolders, so not even a folder was created in the program folder.
        QVERIFY(QDir(launcher.program.path()).isEmpty());
    }

    // Pressing the left button on the tile opens the window; the achievement follows its closing.
    void aboutTileRecordsAfterClosing()
    {
        Launcher launcher;
        launcher.Start();
        QByteArray whileOpen;
        launcher.services.onModal = [&](ProgramWindow &opened) {
            // The cast is sound because a right click opens nothing, so the hook runs only for the
            // left click's about window.
            auto &window = static_cast<AboutWindow &>(opened);
            QCOMPARE(window.windowTitle(), QStringLiteral("关于"));
            QCOMPARE(window.size(), QSize(511, 248));
            QCOMPARE(window.headingLabel->text(), QStringLiteral("Kelvaro2.0（原Dorvani）"));
            QCOMPARE(window.descriptionBox->geometry(), QRect(24, 40, 464, 160));
            QVERIFY(window.descriptionBox->isReadOnly());
            QCOMPARE(window.descriptionBox->font().pixelSize(), 16);
            // The box holds "\n" line ends; converting back to Ansi and restoring CRLF allows a
            // byte comparison with AboutDescriptionText.
            QCOMPARE(QStringToAnsi(window.descriptionBox->toPlainText()).replace('\n', "\r\n"), AboutDescriptionText());
            whileOpen = launcher.Settings();
        };
        // The right button opens nothing.
        QTest::mouseClick(launcher.window->tileAbout, Qt::RightButton);
        QCOMPARE(launcher.services.openedWindows, QStringList());
        QTest::mouseClick(launcher.window->tileAbout, Qt::LeftButton);
        QCOMPARE(launcher.services.openedWindows, QStringList{QStringLiteral("AboutWindow")});
        QCOMPARE(whileOpen, Ansi("[成就]\r\n我爱正版=真\r\n"));
        QCOMPARE(launcher.Settings(), Ansi("[成就]\r\n我爱正版=真\r\n爱阅读的好孩纸=真\r\n"));
    }

    void aboutText()
    {
        // Four lines split on CRLF; the second line is not checked.
        const QList<Text> lines = SplitText(AboutDescriptionText(), "\r\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), Ansi("Kelvaro为Fenwold用户Quennick耗时一个月呕心沥血创作而成"));
        QCOMPARE(lines.at(2), Ansi("软件制作不易，喷子左转不送！"));
        // The last line joins a fixed prefix, a space and Config::forumAddress.
        QCOMPARE(lines.at(3), "Fenwold " + Text(Config::forumAddress));
    }

    void achievementsTileRecordsNothing()
    {
        Launcher launcher;
        launcher.Start();
        const QByteArray before = launcher.Settings();
        QList<bool> shown;
        launcher.services.onModal = [&](ProgramWindow &window) {
            // Only the achievements window opens here, so the cast holds.
            for (const QLabel *medal : static_cast<AchievementsWindow &>(window).medals)
                shown.append(!medal->isHidden());
        };
        launcher.window->TileAchievementsPressed();
        QCOMPARE(launcher.services.openedWindows, QStringList{QStringLiteral("AchievementsWindow")});
        QCOMPARE(shown, (QList<bool>{false, false, false, false, false, true, false})); // 我爱正版 from the start
        // Opening the achievements window writes nothing to the settings.
        QCOMPARE(launcher.Settings(), before);
    }

    // Each tile's achievement is written only once its window has closed, whatever happened in it.
    void tilesRecordAfterClosing_data()
    {
        // Index into the tiles array built in tilesRecordAfterClosing.
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("window");
        QTest::addColumn<Text>("key");
        QTest::newRow("regular") << 0 << QStringLiteral("RegularTimerWindow") << Ansi("第一次计时");
        QTest::newRow("developer") << 1 << QStringLiteral("DeveloperTimerWindow") << Ansi("我是开发者");
        // The suggestion tile opens a verification window first.
        QTest::newRow("suggestion") << 2 << QStringLiteral("VerificationWindow") << Ansi("我要提建议");
    }
    void tilesRecordAfterClosing()
    {
        QFETCH(int, tile);
        QFETCH(QString, window);
        QFETCH(Text, key);
        Launcher launcher;
        launcher.Start();
        const QByteArray before = launcher.Settings();
        QByteArray whileOpen;
        // Captures the settings while the window is open; they must still equal the settings from
        // before the press.
        launcher.services.onModal = [&](ProgramWindow &) { whileOpen = launcher.Settings(); };
        PictureTile *tiles[] = {launcher.window->tileRegular, launcher.window->tileDeveloper,
                                launcher.window->tileSuggestion};
        QTest::mouseClick(tiles[tile], Qt::LeftButton);
        QCOMPARE(launcher.services.openedWindows, QStringList{window});
        QCOMPARE(whileOpen, before);
        // The tile's key is appended as a new line, followed by "=真" and CRLF, after the existing
        // lines.
        QCOMPARE(launcher.Settings(), before + key + Ansi("=真\r\n"));
    }

    // A focused tile opens on Space or Return exactly as a click does: the same calls, the same window, the same
    // achievement afterwards. A key held down opens it once; other keys open nothing.
    void keysOpenTilesAsAClickDoes_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("network");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("window"); // the first window the tile opens
        // Kept in the same order as the array in tileOf; with a network the update tile, like the
        // suggestion tile, opens a verification window first.
        const char *names[] = {"regular", "developer", "suggestion", "achievements", "update", "about"};
        const char *windows[] = {"RegularTimerWindow", "DeveloperTimerWindow", "VerificationWindow",
                                 "AchievementsWindow", "VerificationWindow",   "AboutWindow"};
        // Twelve rows: Space and Return on each of the six tiles, all with a network.
        for (int tile = 0; tile < 6; ++tile) {
            const QString window = QString::fromLatin1(windows[tile]);
            QTest::addRow("%s space", names[tile]) << tile << true << int(Qt::Key_Space) << 0 << true << window;
            QTest::addRow("%s return", names[tile]) << tile << true << int(Qt::Key_Return) << 0 << true << window;
        }
        const QString about = QStringLiteral("AboutWindow");
        // Offline, the update tile's first window is the error report instead.
        QTest::newRow("update offline return")
            << 4 << false << int(Qt::Key_Return) << 0 << true << QStringLiteral("ErrorReportWindow");
        // Keypad Enter counts as Return; a letter and Ctrl+Return open nothing, but the click is
        // still checked against the window column.
        QTest::newRow("about keypad enter")
            << 5 << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << about;
        QTest::newRow("about letter") << 5 << true << int(Qt::Key_A) << 0 << false << about;
        QTest::newRow("about ctrl+return")
            << 5 << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << about;
    }
    void keysOpenTilesAsAClickDoes()
    {
        QFETCH(int, tile);
        QFETCH(bool, network);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QFETCH(QString, window);
        // Picks the same tile from whichever launcher a run builds.
        const auto tileOf = [tile](Launcher &launcher) {
            PictureTile *tiles[] = {launcher.window->tileRegular,    launcher.window->tileDeveloper,
                                    launcher.window->tileSuggestion, launcher.window->tileAchievements,
                                    launcher.window->tileUpdate,     launcher.window->tileAbout};
            return tiles[tile];
        };
        // What a click does, and what the key does, each on a fresh launcher.
        const auto run = [&](const std::function<void(PictureTile *)> &act) {
            // A fresh launcher for each run, so the click's achievement and calls cannot leak into
            // the key run.
            auto launcher = std::make_unique<Launcher>();
            launcher->Start();
            // Set after Start, so the start-up announcement always sees a network and only the
            // tile's own action sees the row's value.
            launcher->services.networkAvailable = network;
            // Calls before this mark belong to start-up and are left out of the comparison.
            const qsizetype mark = launcher->services.calls.size();
            act(tileOf(*launcher));
            return std::make_pair(launcher->CallsFrom(mark), launcher->Settings());
        };
        const auto [clickCalls, clickSettings] =
            run([](PictureTile *pressed) { QTest::mouseClick(pressed, Qt::LeftButton); });
        const auto [keyCalls, keySettings] = run([&](PictureTile *pressed) {
            const auto modifier = Qt::KeyboardModifiers(modifiers);
            QTest::keyPress(pressed, Qt::Key(key), modifier);
            // The key held down: the window system repeats the press.
            for (int repeat = 0; repeat < 3; ++repeat) {
                // The last argument marks the event as an auto-repeat; the key run matches the
                // click only if these repeats open nothing more.
                QKeyEvent repeated(QEvent::KeyPress, key, modifier, QString(), true);
                QApplication::sendEvent(pressed, &repeated);
            }
            QTest::keyRelease(pressed, Qt::Key(key), modifier);
        });
        // The first "modal:" entry of the click run must name the window column, which proves the
        // row's expectation is real.
        const QStringList opened = clickCalls.filter(QStringLiteral("modal:"));
        QVERIFY(!opened.isEmpty());
        QCOMPARE(opened.first(), QStringLiteral("modal:") + window);
        if (opens) {
            // A key that opens must produce exactly the click's calls and settings.
            QCOMPARE(keyCalls, clickCalls);
            QCOMPARE(keySettings, clickSettings);
        } else {
            // A key that does not open must leave no calls at all.
            QCOMPARE(keyCalls, QStringList());
        }
    }

    // Screen readers and automation clients hear a tile as a button and can press it.
    void tilesAreButtonsToScreenReaders()
    {
        Launcher launcher;
        launcher.Start();
        QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(launcher.window->tileAbout);
        QVERIFY(tile);
        QCOMPARE(tile->role(), QAccessible::Button);
        QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("关于：Kelvaro"));
        QVERIFY(tile->state().focusable);
        QAccessibleActionInterface *actions = tile->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The press may be delivered later, so QTRY_COMPARE polls until the about window has been
        // recorded.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(launcher.services.openedWindows, QStringList{QStringLiteral("AboutWindow")});
        QCOMPARE(launcher.Settings(), Ansi("[成就]\r\n我爱正版=真\r\n爱阅读的好孩纸=真\r\n"));
    }

    // With a network the update tile opens the verification window in front of the update check, at once.
    void updateTileWithNetworkOpensItsGuard()
    {
        Launcher launcher;
        launcher.Start();
        const QByteArray before = launcher.Settings();
        launcher.window->TileUpdatePressed();
        QCOMPARE(launcher.services.openedWindows, QStringList{QStringLiteral("VerificationWindow")});
        // No waiting before the verification window opens.
        QCOMPARE(launcher.services.waitedMilliseconds, 0);
        QCOMPARE(launcher.Settings(), before);
    }

    // Two seconds of waiting, then the report; no verification window and no achievement.
    void updateTileWithoutNetwork()
    {
        Launcher launcher;
        launcher.Start();
        const QByteArray before = launcher.Settings();
        // Dropped after Start so that start-up runs with the network.
        launcher.services.networkAvailable = false;
        const qsizetype mark = launcher.services.calls.size();
        launcher.window->TileUpdatePressed();
        // A held transfer, the network test, a 2000 ms wait, then the report window opens and
        // closes.
        QCOMPARE(launcher.CallsFrom(mark),
                 (QStringList{QStringLiteral("transfer:held"), QStringLiteral("network"), QStringLiteral("wait:2000"),
                              QStringLiteral("modal:ErrorReportWindow"), QStringLiteral("closed:ErrorReportWindow")}));
        QCOMPARE(launcher.Report(), FirstNetworkErrorText());
        // The failed update check records no achievement.
        QCOMPARE(launcher.Settings(), before);
    }

    // The launcher closed while the update tile's network test waited: no wait, no report, no guard.
    void updateTileClosedWhileTesting()
    {
        Launcher launcher;
        launcher.Start();
        launcher.services.networkAvailable = false;
        // With this flag set the launcher is closed while the transfer waits, as the comment above
        // describes.
        launcher.services.closeDuringTransfers = true;
        const qsizetype mark = launcher.services.calls.size();
        launcher.window->TileUpdatePressed();
        // The log ends at the network test: no wait, no report window and no verification window.
        QCOMPARE(launcher.CallsFrom(mark), (QStringList{QStringLiteral("transfer:held"), QStringLiteral("network")}));
        // Nothing is written to the desktop either.
        QVERIFY(launcher.Report().isEmpty());
    }
};

// Creates the QApplication the widgets need and runs each private slot; the moc include is needed
// because Q_OBJECT sits in this file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
