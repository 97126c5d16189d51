/*
 * Tests the developer timer window by opening it modally through scripted window services and
 * driving its fields, option buttons and countdown from inside that modal run. A Fixture swaps the
 * interpreter for /bin/cat, so each sent command comes back into the command log unexecuted, and
 * it records every CommandSent of the shell kept in ProgramState. Most tests tick the countdown by
 * hand through CountdownTick, and one waits for real timer timeouts. Box answers are queued in
 * boxActions in the order the window opens its boxes: first the start notice, then the end prompt.
 * ProgramState carries the elapsed seconds across openings and holds the shell only while the
 * window is open.
 */
#include "timers/developertimerwindow.h"

#include "app/programstate.h"
#include "support/scriptedwindowservices.h"
#include "timers/clocktext.h"
#include "timers/commandlogview.h"
#include "timers/commandshell.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Upper bound in milliseconds for waits on the child process and on real timers. The QTRY macros
// return as soon as their condition holds, so a large value only costs time when a check fails.
constexpr int generousMs = 20000;

// Builds a QString from UTF-8 bytes, so the non-ASCII literals in the tables compare exactly
// against widget text.
QString Q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A window whose interpreter is cat: whatever would be sent comes back into the log unexecuted, so the
// presets can be checked byte for byte without anything running them.
struct Fixture {
    ScriptedWindowServices services;
    ProgramState state;
    // Declared after services and state, so both are constructed before the window that takes them
    // and destroyed after it.
    DeveloperTimerWindow window{services, state};
    std::unique_ptr<QSignalSpy> sent;
    // Sent commands, recorded across the whole opening.
    QStringList commands;

    // Replaced before any opening, so the window starts cat in the temp directory.
    // eachOpeningHasItsOwnInterpreterAndLog puts the platform launch back.
    Fixture() { window.shellLaunch = ShellLaunch{QStringLiteral("/bin/cat"), {}, QDir::tempPath()}; }

    // Opens the window, runs the action while it is open, then lets it close.
    void Open(const std::function<void()> &action)
    {
        // The action is queued so that it runs while the window is open. The shell exists only
        // then, so the CommandSent connection is made here, once per opening. It uses the window
        // as context.
        services.modalActions.append([this, action](ProgramWindow &) {
            QVERIFY(state.shell);
            QObject::connect(state.shell.get(), &CommandShell::CommandSent, &window,
                             [this](const QString &command) { commands.append(command); });
            action();
        });
        // Assertions placed after Open see the window after it has closed, as
        // closingDuringACountdownSendsNothingAndEndsTheInterpreter relies on.
        services.OpenModal(window);
    }

    // Raw log contents as Text, checked with byte prefixes and substrings.
    Text Log() const { return window.commandLog->Contents(); }
    // Whether the log ends with the line the interpreter read for this command (cat hands it back).
    bool LogEndsWithLineOf(const QString &command) const
    {
        // Compares against the platform's console rendering of the command's shell bytes. The
        // check therefore holds for non-ASCII commands whatever encoding the interpreter reads,
        // since cat hands back exactly the line written to it.
        return window.commandLog->toPlainText().endsWith(PlatformConsoleText(PlatformShellCommandBytes(command)));
    }

    // Start with the box answered, then the given number of ticks.
    void StartAndTick(int ticks)
    {
        // The click opens the start box before any tick, so the first queued box action answers
        // that box, not the end box.
        window.startButton->click();
        for (int i = 0; i < ticks; ++i)
            window.CountdownTick();
    }
};

} // namespace

class TestDeveloperTimerWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs without opening the window: fixed geometry, texts, accessible names and timer setup as
    // constructed.
    void layoutAsDrawn()
    {
        Fixture f;
        DeveloperTimerWindow &w = f.window;
        QCOMPARE(w.windowTitle(), Q("开发者计时模式"));
        QCOMPARE(w.size(), QSize(847, 306));
        const struct {
            QWidget *widget;
            QRect geometry;
            const char *text;
        } table[] = {
            {w.clockCaption, {40, 16, 88, 32}, "当前系统时间"},
            {w.clockField, {128, 16, 312, 32}, "正在取系统时间"},
            {w.durationCaption, {40, 56, 88, 32}, "计时时间"},
            {w.durationField, {128, 56, 312, 32}, ""},
            {w.promptCaption, {40, 104, 88, 32}, "计时结束后提示"},
            {w.promptField, {128, 104, 312, 32}, ""},
            {w.commandCaption, {40, 152, 88, 32}, "计时结束后命令"},
            {w.commandField, {128, 152, 312, 32}, ""},
            {w.progressCaption, {40, 200, 48, 32}, "计时进度"},
            {w.progressBar, {128, 192, 312, 40}, nullptr},
            {w.converterButton, {0, 240, 48, 32}, "时间换算器"},
            {w.startButton, {48, 240, 64, 32}, "开始计时"},
            {w.pauseButton, {112, 240, 64, 32}, "暂停计时"},
            {w.options[0], {192, 240, 48, 32}, "关机"},
            {w.options[1], {256, 240, 48, 32}, "注销"},
            {w.options[2], {320, 240, 48, 32}, "重启"},
            {w.options[3], {384, 240, 48, 32}, "休眠"},
            {w.commandLogCaption, {624, 8, 64, 24}, "命令日志："},
            {w.commandLog, {464, 40, 368, 224}, ""},
        };
        // Each widget must match its geometry exactly and carry an accessible name. Only the
        // progress bar row has null text and skips the text check. Otherwise the text is read
        // through whichever of label, line edit or button the widget casts to, in that order.
        for (const auto &row : table) {
            QVERIFY(row.widget);
            QCOMPARE(row.widget->geometry(), row.geometry);
            QVERIFY2(!row.widget->accessibleName().isEmpty(), row.widget->metaObject()->className());
            if (row.text == nullptr)
                continue;
            const QString text = Q(row.text);
            if (auto *label = qobject_cast<QLabel *>(row.widget))
                QCOMPARE(label->text(), text);
            else if (auto *field = qobject_cast<QLineEdit *>(row.widget))
                QCOMPARE(field->text(), text);
            else if (auto *button = qobject_cast<QAbstractButton *>(row.widget))
                QCOMPARE(button->text(), text);
        }
        QVERIFY(w.clockField->isReadOnly());
        QVERIFY(w.commandLog->Contents().isEmpty());
        QCOMPARE(w.commandLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (QRadioButton *option : w.options)
            QVERIFY(!option->isChecked());
        QVERIFY(w.optionGroup->exclusive());
        QCOMPARE(w.clockTimer->timerType(), Qt::PreciseTimer);
        QCOMPARE(w.countdownTimer->timerType(), Qt::PreciseTimer);
        QVERIFY(!w.countdownTimer->isActive());
        // Empty and plain before any countdown, not Qt's animated busy bar of a 0..0 range.
        QCOMPARE(w.progressBar->minimum(), 0);
        QCOMPARE(w.progressBar->maximum(), 1);
        QCOMPARE(w.progressBar->value(), 0);
    }

    // Duration 3 with the shutdown preset: ticks bring the count to 1, 2, 3, and the third tick
    // equals the duration and ends the countdown. The prompt field is empty, so the end box shows
    // the default prompt.
    void shutdownWithoutPromptStopsFirstAndSendsAfterOk()
    {
        Fixture f;
        // The preset is platform code-page bytes, converted so it compares with the command
        // field's QString.
        const QString preset = AnsiToQString(PlatformPresetCommands()[0]);
        f.Open([&] {
            f.window.durationField->setText(QStringLiteral("3"));
            f.window.options[0]->click();
            QCOMPARE(f.window.commandField->text(), preset);
            // The first action answers the start box; the second inspects the end box.
            f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {});
            f.services.boxActions.append([&](const ScriptedWindowServices::Box &box) {
                QCOMPARE(box.text, Ansi("（默认提示语）主人，你的计时已到！"));
                QCOMPARE(box.title, Text("Mirrolet"));
                QCOMPARE(box.icon, BoxIcon::Information);
                // Stopped before the box opens, and nothing sent while it is open.
                QVERIFY(!f.window.countdownTimer->isActive());
                QVERIFY(f.commands.isEmpty());
            });
            f.StartAndTick(3);
            QCOMPARE(f.services.boxes.size(), 2);
            QCOMPARE(f.commands, QStringList{preset});
            // After the end, the command field is cleared and focused again, while the chosen
            // option stays checked.
            QVERIFY(f.window.commandField->text().isEmpty());
            QCOMPARE(f.window.focusWidget(), f.window.commandField);
            QVERIFY(f.window.options[0]->isChecked());
            QCOMPARE(f.window.progressBar->value(), 3);
            QCOMPARE(f.state.developerElapsedSeconds, 3);
            // The bytes on the pipe, as the interpreter would read them.
            QTRY_VERIFY_WITH_TIMEOUT(f.LogEndsWithLineOf(preset), generousMs);
        });
    }

    // Duration 2: the second tick ends the countdown and opens the prompt box. Two more ticks
    // inside the box bring the count to 2 + 2 = 4, yet the command still goes out once.
    void promptBoxLetsTheCountdownTickOnButSendsOnce()
    {
        Fixture f;
        f.Open([&] {
            f.window.durationField->setText(QStringLiteral("2"));
            f.window.promptField->setText(Q("该走了"));
            f.window.commandField->setText(QStringLiteral("echo first"));
            f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {});
            f.services.boxActions.append([&](const ScriptedWindowServices::Box &box) {
                QCOMPARE(box.text, Ansi("该走了"));
                QCOMPARE(box.title, Text("Mirrolet"));
                QVERIFY(f.window.countdownTimer->isActive());
                // Ticks behind the open box count on past the duration and end there.
                f.window.CountdownTick();
                f.window.CountdownTick();
            });
            f.StartAndTick(2);
            // Active while the box was open, stopped once it closed.
            QVERIFY(!f.window.countdownTimer->isActive());
            QCOMPARE(f.state.developerElapsedSeconds, 4);
            QCOMPARE(f.services.boxes.size(), 2);
            QCOMPARE(f.commands, QStringList{QStringLiteral("echo first")});
        });
    }

    // With real ticks: the countdown goes on behind the prompt's box, and still only one command goes out.
    void realTicksBehindThePromptBoxSendOnce()
    {
        Fixture f;
        f.Open([&] {
            // Counts real timeouts of the countdown timer rather than manual calls.
            QSignalSpy ticks(f.window.countdownTimer, &QTimer::timeout);
            int ticksDuringBox = 0;
            f.window.durationField->setText(QStringLiteral("1"));
            f.window.promptField->setText(QStringLiteral("time"));
            f.window.commandField->setText(QStringLiteral("echo once"));
            f.services.boxActions.append([](const ScriptedWindowServices::Box &) {});
            f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {
                // Clearing drops ticks from before the end box, so only ticks while it is open are
                // counted. The loop waits for two, giving up if a single wait reaches generousMs.
                ticks.clear();
                while (ticks.size() < 2 && ticks.wait(generousMs)) {
                }
                ticksDuringBox = static_cast<int>(ticks.size());
                // The queued ticks are handled while the box is still open.
                QTRY_VERIFY_WITH_TIMEOUT(f.state.developerElapsedSeconds >= 3, generousMs);
            });
            // Only the click here: with duration 1, the real timer reaches the end after about one
            // second.
            f.window.startButton->click();
            // Two boxes: the start notice and the end prompt.
            QTRY_COMPARE_WITH_TIMEOUT(f.services.boxes.size(), 2, generousMs);
            QCOMPARE(ticksDuringBox, 2);
            QVERIFY(f.state.developerElapsedSeconds >= 3);
            QVERIFY(!f.window.countdownTimer->isActive());
            QCOMPARE(f.commands, QStringList{QStringLiteral("echo once")});
            // A tick already queued at the end counts nothing.
            const int elapsed = f.state.developerElapsedSeconds;
            // A manual tick after the end stands in for a timeout already queued; it must leave
            // the count unchanged.
            f.window.CountdownTick();
            QCOMPARE(f.state.developerElapsedSeconds, elapsed);
        });
    }

    void whatEndsACountdownIsSent_data()
    {
        // Option indices clicked in order, text appended to the command field, and the commands
        // expected to be sent.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const std::array<Text, 4> presets = PlatformPresetCommands();
        QTest::newRow("empty command") << QList<int>{} << QString() << QStringList{};
        QTest::newRow("log-off replaces shutdown") << QList<int>{0, 1} << QString() << QStringList{AnsiToQString(presets[1])};
        QTest::newRow("restart") << QList<int>{2} << QString() << QStringList{AnsiToQString(presets[2])};
        QTest::newRow("hibernate") << QList<int>{3} << QString() << QStringList{AnsiToQString(presets[3])};
        // The typed text follows the preset, so the bytes are joined before conversion.
        QTest::newRow("edited preset") << QList<int>{1} << QStringLiteral(" --edited")
                                       << QStringList{AnsiToQString(presets[1] + " --edited")};
        QTest::newRow("typed by hand") << QList<int>{} << Q("echo 已到") << QStringList{Q("echo 已到")};
        // Characters that code page 936 lacks reach the interpreter unchanged, in its console's encoding.
        QTest::newRow("beyond code page 936") << QList<int>{} << Q("echo ñ 한국 😀 汉字")
                                              << QStringList{Q("echo ñ 한국 😀 汉字")};
    }
    void whatEndsACountdownIsSent()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        Fixture f;
        f.Open([&] {
            f.window.durationField->setText(QStringLiteral("1"));
            for (int index : clicks)
                f.window.options[index]->click();
            // Moves the cursor to the end without selecting, so the insert appends to any preset
            // instead of replacing a selection.
            f.window.commandField->end(false);
            f.window.commandField->insert(typed);
            // With duration 1, a single tick ends the countdown.
            f.StartAndTick(1);
            QCOMPARE(f.services.boxes.size(), 2);
            QCOMPARE(f.commands, expected);
            // Only when a command was sent is its echo awaited in the log.
            if (!expected.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(f.LogEndsWithLineOf(expected[0]), generousMs);
        });
    }

    // The first click has an empty duration: one error box and no timer. The later start runs 4 of
    // 10 ticks.
    void startingNeedsADurationAndRestartsFromZero()
    {
        Fixture f;
        f.Open([&] {
            f.window.startButton->click();
            QCOMPARE(f.services.boxes.size(), 1);
            QCOMPARE(f.services.boxes[0].text, Ansi("主人，您还没输入时间呢！"));
            QCOMPARE(f.services.boxes[0].title, Ansi("提示"));
            QCOMPARE(f.services.boxes[0].icon, BoxIcon::Error);
            QVERIFY(!f.window.countdownTimer->isActive());

            f.window.durationField->setText(QStringLiteral("10"));
            f.StartAndTick(4);
            QCOMPARE(f.services.boxes[1].text, Ansi("主人，计时已开始！"));
            QCOMPARE(f.services.boxes[1].icon, BoxIcon::Information);
            QVERIFY(f.window.countdownTimer->isActive());
            // One tick per second.
            QCOMPARE(f.window.countdownTimer->interval(), 1000);
            QCOMPARE(f.window.progressBar->maximum(), 10);
            QCOMPARE(f.window.progressBar->value(), 4);
            f.window.pauseButton->click();
            QVERIFY(!f.window.countdownTimer->isActive());
            QCOMPARE(f.state.developerElapsedSeconds, 4);
            // Starting after a pause begins again from zero instead of resuming at 4.
            f.window.startButton->click();
            QVERIFY(f.window.countdownTimer->isActive());
            QCOMPARE(f.state.developerElapsedSeconds, 0);
            QCOMPARE(f.window.progressBar->value(), 0);
        });
    }

    // Durations the rising count 1, 2, 3… never reaches or never matches.
    void durationThatNeverMatchesNeverEnds_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-3");
        QTest::newRow("letters") << QStringLiteral("abc");
    }
    void durationThatNeverMatchesNeverEnds()
    {
        QFETCH(QString, duration);
        Fixture f;
        f.Open([&] {
            f.window.durationField->setText(duration);
            f.window.commandField->setText(QStringLiteral("echo never"));
            // Five ticks leave the timer running with only the start box, and nothing is sent.
            f.StartAndTick(5);
            QVERIFY(f.window.countdownTimer->isActive());
            QCOMPARE(f.services.boxes.size(), 1);
            QVERIFY(f.commands.isEmpty());
            // An empty plain bar: a 0..0 range would be Qt's animated busy bar.
            QCOMPARE(f.window.progressBar->minimum(), 0);
            QCOMPARE(f.window.progressBar->maximum(), 1);
            QCOMPARE(f.window.progressBar->value(), 0);
        });
    }

    // Closing with two of three ticks counted and shutdown chosen must send nothing.
    void closingDuringACountdownSendsNothingAndEndsTheInterpreter()
    {
        Fixture f;
        qint64 pid = 0;
        f.Open([&] {
            f.window.durationField->setText(QStringLiteral("3"));
            f.window.options[0]->click();
            f.StartAndTick(2);
            // Read inside the opening because the shell is released on close.
            pid = f.state.shell->ProcessId();
            QVERIFY(pid > 0);
        });
        QVERIFY(!f.window.countdownTimer->isActive());
        QVERIFY(!f.window.clockTimer->isActive());
        QVERIFY(f.commands.isEmpty());
        QVERIFY(!f.state.shell);
        // The process's /proc entry is gone, so the interpreter has ended and is not merely
        // detached.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
        // The count survives closing; the next start resets it.
        QCOMPARE(f.state.developerElapsedSeconds, 2);
    }

    void eachOpeningHasItsOwnInterpreterAndLog()
    {
        // The system's own interpreter: only harmless commands are typed here.
        Fixture f;
        // The real interpreter, so output comes from execution rather than echo.
        f.window.shellLaunch = PlatformShellLaunch();
        const Text banner = QDir::homePath().toLocal8Bit();
        f.Open([&] {
            // The log is expected to begin with the home directory path as local 8-bit bytes,
            // printed before any command.
            QTRY_VERIFY_WITH_TIMEOUT(f.Log().startsWith(banner), generousMs);
            f.window.durationField->setText(QStringLiteral("1"));
            // The interpreter does the arithmetic expansion. Seeing 42 proves the command ran,
            // since cat would return the literal text.
            f.window.commandField->setText(QStringLiteral("echo kelvaro-$((40+2))"));
            f.StartAndTick(1);
            QTRY_VERIFY_WITH_TIMEOUT(f.Log().contains("\nkelvaro-42\n"), generousMs);
            // Scrolled to what arrived last.
            QScrollBar *bar = f.window.commandLog->verticalScrollBar();
            QTRY_COMPARE(bar->value(), bar->maximum());
        });
        // A second opening must show a fresh log without the first run's output and with the
        // banner again.
        f.Open([&] {
            QVERIFY(!f.Log().contains("kelvaro-42"));
            QTRY_VERIFY_WITH_TIMEOUT(f.Log().startsWith(banner), generousMs);
        });
        // Each opening records one close under the window's class name.
        QCOMPARE(f.services.Count(QStringLiteral("closed:DeveloperTimerWindow")), 2);
    }

    void clockAndConverter()
    {
        Fixture f;
        f.Open([&] {
            QVERIFY(f.window.clockTimer->isActive());
            QCOMPARE(f.window.clockTimer->interval(), 1000);
            // ClockTick can straddle a second boundary, so the field may match the time read
            // before it or after it.
            const QString before = AnsiToQString(ClockText(QDateTime::currentDateTime()));
            f.window.ClockTick();
            const QString after = AnsiToQString(ClockText(QDateTime::currentDateTime()));
            QVERIFY(f.window.clockField->text() == before || f.window.clockField->text() == after);
            f.window.converterButton->click();
            // The converter opens through the services, which record the window's class name last.
            QCOMPARE(f.services.openedWindows.last(), QStringLiteral("TimeConverterWindow"));
        });
    }
};

QTEST_MAIN(TestDeveloperTimerWindow)
#include "test_developertimerwindow.moc"
