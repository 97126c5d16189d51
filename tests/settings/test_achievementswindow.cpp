/*
 * Checks the achievements window in two ways: its fixed layout and texts on a fresh program state,
 * and how opening it fills in the medals. Each test row writes a settings file into a temporary
 * program directory and opens the window modally through ScriptedWindowServices. The onModal hook
 * captures which medals are visible while the window is open. Afterwards every row of
 * ProgramState.achievementValues must equal what ReadAchievement gives for that row's key.
 */
#include "app/programstate.h"
#include "settings/achievements.h"
#include "settings/achievementswindow.h"
#include "support/scriptedwindowservices.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestAchievementsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        ScriptedWindowServices services;
        ProgramState state;
        AchievementsWindow window(services, state);
        QCOMPARE(window.windowTitle(), QStringLiteral("成就"));
        QCOMPARE(window.size(), QSize(267, 485));
        // Rows are 64 pixels apart starting at y=8, so row 3's title starts at 8 + 192 = 200; each
        // description sits 32 pixels below its row's title.
        QCOMPARE(window.titleLabels[3]->geometry(), QRect(16, 8 + 64 * 3, 120, 32));
        QCOMPARE(window.descriptionLabels[6]->geometry(), QRect(16, 8 + 64 * 6 + 32, 144, 16));
        QCOMPARE(window.medals[6]->geometry(), QRect(168, 8 + 64 * 6, 64, 56));
        QCOMPARE(window.titleLabels[6]->text(), QStringLiteral("第一次Bug"));
        QCOMPARE(window.descriptionLabels[6]->text(), QStringLiteral("出现了第一次的笨蛋Bug！"));
        QCOMPARE(window.titleLabels[0]->accessibleName(), QStringLiteral("盗版系统"));
        // Each label's text fits its box in the font it is shown in.
        for (int row = 0; row < 7; ++row) {
            for (const QLabel *label : {window.titleLabels[row], window.descriptionLabels[row]})
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
        }
    }

    // Only the exact value "真" earns a medal, whatever else a hand-edited file holds.
    void medalsFollowTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<bool>>("medals");
        const QList<bool> none(7, false);
        QTest::newRow("no file") << QByteArray() << none;
        // Row by row this gives: false (the 真 lies in [其他]), false (1), true (blanks are trimmed),
        // false (真真), false (empty), false (a comment line), true (the key matches in another
        // ASCII case).
        QTest::newRow("hand-edited") << Ansi("[其他]\r\n盗版系统=真\r\n[成就]\r\n盗版系统=假\r\n我是开发者=1\r\n"
                                             "第一次计时= 真 \r\n爱阅读的好孩纸=真真\r\n我要提建议=\r\n"
                                             "; 我爱正版=真\r\n第一次笨蛋BUG=真\r\n")
                                     << QList<bool>{false, false, true, false, false, false, true};
        QTest::newRow("all earned") << Ansi("[成就]\r\n盗版系统=真\r\n我是开发者=真\r\n第一次计时=真\r\n"
                                            "爱阅读的好孩纸=真\r\n我要提建议=真\r\n我爱正版=真\r\n第一次笨蛋Bug=真\r\n")
                                    << QList<bool>(7, true);
    }
    void medalsFollowTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<bool>, medals);
        QTemporaryDir dir;
        if (!content.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("配置文件.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ScriptedWindowServices services;
        services.programDirectory = dir.path();
        ProgramState state;
        // Filling every row with "stale" means the final comparison only passes if each row was
        // overwritten by a read, even where the read gives nothing.
        state.achievementValues.fill("stale");
        QList<bool> shown;
        // Runs while the window is open, after it has read the file, and appends one visibility
        // flag per medal in row order.
        services.onModal = [&](ProgramWindow &opened) {
            auto &window = static_cast<AchievementsWindow &>(opened);
            for (const QLabel *medal : window.medals)
                shown.append(!medal->isHidden());
        };
        AchievementsWindow window(services, state);
        for (const QLabel *medal : window.medals)
            QVERIFY(medal->isHidden()); // hidden until the file has been read
        services.OpenModal(window);
        QCOMPARE(shown, medals);
        for (int row = 0; row < 7; ++row)
            QCOMPARE(state.achievementValues[row],
                     ReadAchievement(dir.path(), Achievements().at(row).key)); // each read replaced its row
        // If no file existed before, opening the window must not have created one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("配置文件.ini"))) || !content.isEmpty());
    }
};

QTEST_MAIN(TestAchievementsWindow)
#include "test_achievementswindow.moc"
