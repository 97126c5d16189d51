/*
 * Tests the error report: the two network error wordings, and OpenErrorReport run through scripted
 * window services with temporary directories as the desktop and program folder. onModal runs while
 * the report window is shown modally. That lets a test capture the window's text or the
 * achievement state at that moment and compare it with what holds after OpenErrorReport returns.
 */
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "settings/achievements.h"
#include "support/scriptedwindowservices.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordings()
    {
        const Text first = FirstNetworkErrorText();
        const Text second = SecondNetworkErrorText();
        QCOMPARE(SplitText(first, "\r\n").size(), 9);
        QCOMPARE(SplitText(first, "\r\n").at(1), Ansi("——————————————————"));
        QCOMPARE(second.size(), first.size() + 2);
        QVERIFY(second.endsWith(Ansi("保存至至txt文件中，可再次查看或发给Quennick")));
    }

    void savesEachReportToTheDesktop()
    {
        QTemporaryDir desktop;
        ScriptedWindowServices services;
        services.desktopDirectory = desktop.path();
        ProgramState state;
        Text shown;
        services.onModal = [&](ProgramWindow &window) {
            shown = QStringToAnsi(static_cast<ErrorReportWindow &>(window).reportBox->toPlainText());
        };
        OpenErrorReport(services, state, FirstNetworkErrorText());
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("ErrorReportWindow")});
        QCOMPARE(state.pendingErrorReport, FirstNetworkErrorText());
        QVERIFY(shown.startsWith(Ansi("下面是Kelvaro执行时遇到的错误信息")));

        QFile file(desktop.filePath(QStringLiteral("KelvaroBug事件.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), FirstNetworkErrorText()); // code page 936, CR LF, no BOM, no final break
        file.close();

        // The second report goes to the same file name and its content replaces the first's, as
        // the second read shows.
        OpenErrorReport(services, state, SecondNetworkErrorText());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), SecondNetworkErrorText());
    }

    // "第一次笨蛋Bug" is earned once the report has been closed, unless the caller says otherwise.
    void recordsTheFirstBugOnceClosed_data()
    {
        QTest::addColumn<bool>("recordsAchievement");
        QTest::newRow("records") << true;
        QTest::newRow("records nothing") << false;
    }
    void recordsTheFirstBugOnceClosed()
    {
        QFETCH(bool, recordsAchievement);
        QTemporaryDir program;
        ScriptedWindowServices services;
        services.programDirectory = program.path();
        ProgramState state;
        Text whileOpen = "unread";
        services.onModal = [&](ProgramWindow &) { whileOpen = ReadAchievement(program.path(), Ansi("第一次笨蛋Bug")); };
        OpenErrorReport(services, state, SecondNetworkErrorText(), recordsAchievement);
        // While the window is open the achievement is unset in both rows; it is recorded only
        // after the modal window has returned.
        QCOMPARE(whileOpen, Text());
        QCOMPARE(ReadAchievement(program.path(), Ansi("第一次笨蛋Bug")), recordsAchievement ? Ansi("真") : Text());
        // The configuration file exists only when the achievement was recorded, so opting out
        // writes nothing to the program folder.
        QCOMPARE(QFile::exists(program.filePath(QStringLiteral("配置文件.ini"))), recordsAchievement);
    }

    void unwritableDesktopStillShowsTheReport_data()
    {
        QTest::addColumn<QString>("desktop");
        // A missing directory and an empty path both make the save fail; the report still opens
        // once and no message box is shown.
        QTest::newRow("missing") << QStringLiteral("/nonexistent/desktop");
        QTest::newRow("unknown") << QString();
    }
    void unwritableDesktopStillShowsTheReport()
    {
        QFETCH(QString, desktop);
        ScriptedWindowServices services;
        services.desktopDirectory = desktop;
        ProgramState state;
        OpenErrorReport(services, state, FirstNetworkErrorText());
        QCOMPARE(services.Count(QStringLiteral("modal:ErrorReportWindow")), 1);
        QCOMPARE(services.boxes.size(), 0);
    }
};

QTEST_MAIN(TestErrorReport)
#include "test_errorreport.moc"
