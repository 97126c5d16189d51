/*
 * Drives RegularTimerWindow by calling its handlers and CountdownTick directly.
 * ScriptedWindowServices records boxes, notices and calls, and a RecordingMusicPlayer writes its
 * plays into the same call list. The tests pin down the start sequence, the end sequence and its
 * order around the end box, how the duration text is read, pausing, closing and reopening, and
 * opening the converter. ProgramState carries the elapsed seconds and the shared player from one
 * window to the next. The last two tests use the real QTimer and event loops instead of direct
 * ticks.
 */
#include "app/programstate.h"
#include "recordingmusicplayer.h"
#include "support/scriptedwindowservices.h"
#include "timers/clocktext.h"
#include "timers/regulartimerwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// This is the text expected in the end box when the prompt field is left empty.
const Text defaultPrompt = Ansi("（默认提示语）主人，你的计时已到！");

// A window with scripted services and a recording player, for driving handlers and ticks directly.
struct Fixture {
    // Declared before window because members are built in declaration order, and window is
    // constructed from services and state.
    ScriptedWindowServices services;
    ProgramState state;
    RegularTimerWindow window{services, state};

    Fixture()
    {
        services.programDirectory = QStringLiteral("/opt/kelvaro");
        // Replaces the real player, so ending with music only records a play: entry in
        // services.calls.
        state.music = std::make_shared<RecordingMusicPlayer>(services.calls);
    }
    void Start(const char *duration)
    {
        window.durationField->setText(QString::fromUtf8(duration));
        window.StartClicked();
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window.CountdownTick();
    }
    // Counts every box whose text is not the start confirmation; in these tests those are the end
    // boxes.
    int EndBoxes() const
    {
        int count = 0;
        for (const auto &box : services.boxes)
            if (box.text != Ansi("主人，计时已开始！"))
                ++count;
        return count;
    }
};

} // namespace

class TestRegularTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening()
    {
        Fixture f;
        RegularTimerWindow &w = f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("常规计时模式"));
        QCOMPARE(w.size(), QSize(339, 292));
        QCOMPARE(w.clockField->text(), QStringLiteral("正在取系统时间"));
        QVERIFY(w.clockField->isReadOnly());
        QCOMPARE(w.musicCheck->text(), QStringLiteral("播放音乐（目录下的music.mp3）"));
        QVERIFY(!w.musicCheck->isChecked());
        QCOMPARE(w.stopMusicButton->text(), QStringLiteral("暂停音乐"));
        QVERIFY(!w.stopMusicButton->isEnabled());
        QCOMPARE(w.startButton->geometry(), QRect(32, 224, 80, 32));
        QCOMPARE(w.progressBar->geometry(), QRect(96, 152, 176, 32));
        QCOMPARE(w.durationField->accessibleName(), QStringLiteral("定时时间"));
        QVERIFY(w.clockTimer->isActive());
        QCOMPARE(w.clockTimer->interval(), 1000);
        QCOMPARE(w.clockTimer->timerType(), Qt::PreciseTimer);
        QVERIFY(!w.countdownTimer->isActive());
        QCOMPARE(w.countdownTimer->timerType(), Qt::PreciseTimer);
        // Empty and plain: a 0..0 range would be Qt's animated busy bar.
        QCOMPARE(w.progressBar->minimum(), 0);
        QCOMPARE(w.progressBar->maximum(), 1);
        QCOMPARE(w.progressBar->value(), 0);

        // Samples the clock text before and after the tick, so the check holds even if the second
        // turns over during ClockTick.
        const Text before = ClockText(QDateTime::currentDateTime());
        w.ClockTick();
        const Text after = ClockText(QDateTime::currentDateTime());
        const Text shown = QStringToAnsi(w.clockField->text());
        QVERIFY2(shown == before || shown == after, shown.constData());
    }

    void startWithoutDuration()
    {
        Fixture f;
        f.state.regularElapsedSeconds = 7;
        f.window.durationField->setText(QString());
        f.window.startButton->click();
        QCOMPARE(f.services.boxes.size(), 1);
        QCOMPARE(f.services.boxes[0].text, Ansi("主人，您还没输入时间呢！"));
        QCOMPARE(f.services.boxes[0].title, Ansi("提示"));
        QCOMPARE(f.services.boxes[0].icon, BoxIcon::Error);
        QVERIFY(!f.window.countdownTimer->isActive());
        // An empty duration shows an error box, leaves the timer stopped and keeps the elapsed
        // count of 7.
        QCOMPARE(f.state.regularElapsedSeconds, 7);
    }

    void startAfterBoxCloses()
    {
        Fixture f;
        f.state.regularElapsedSeconds = 7;
        bool startedDuringBox = true;
        int countDuringBox = -1;
        // Runs while the start box is open and captures that the timer is still stopped and the
        // old count 7 is kept. So the reset and the start happen only after the box closes.
        f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {
            startedDuringBox = f.window.countdownTimer->isActive();
            countDuringBox = f.state.regularElapsedSeconds;
        });
        f.window.durationField->setText(QStringLiteral("30"));
        f.window.startButton->click();
        QCOMPARE(f.services.boxes.size(), 1);
        QCOMPARE(f.services.boxes[0].text, Ansi("主人，计时已开始！"));
        QCOMPARE(f.services.boxes[0].title, Ansi("提示"));
        QCOMPARE(f.services.boxes[0].icon, BoxIcon::Information);
        QVERIFY(!startedDuringBox);
        QCOMPARE(countDuringBox, 7);
        QVERIFY(f.window.countdownTimer->isActive());
        QCOMPARE(f.window.countdownTimer->interval(), 1000);
        QCOMPARE(f.state.regularElapsedSeconds, 0);
        // The bar range is set from the duration at start, here 0..30.
        QCOMPARE(f.window.progressBar->maximum(), 30);
        QCOMPARE(f.window.progressBar->value(), 0);
    }

    void end_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("music");
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("title");
        QTest::addColumn<bool>("buttonEnabled");
        // Only the row with the default prompt and no music leaves the stop-music button disabled.
        QTest::newRow("default prompt") << QString() << false << defaultPrompt << Ansi("默认提示语") << false;
        QTest::newRow("own prompt") << QStringLiteral("该起床了") << false << Ansi("该起床了") << Ansi("提示") << true;
        QTest::newRow("music, default prompt") << QString() << true << defaultPrompt << Ansi("默认提示语") << true;
        QTest::newRow("music, own prompt") << QStringLiteral("下课") << true << Ansi("下课") << Ansi("提示") << true;
    }
    void end()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, music);
        QFETCH(Text, text);
        QFETCH(Text, title);
        QFETCH(bool, buttonEnabled);
        Fixture f;
        f.window.promptField->setText(prompt);
        f.window.musicCheck->setChecked(music);
        // After 4 of 5 ticks only the start box exists, and the bar shows 4.
        f.Start("5");
        f.Ticks(4);
        QCOMPARE(f.EndBoxes(), 0);
        QCOMPARE(f.window.progressBar->value(), 4);

        bool runningDuringBox = false;
        bool buttonDuringBox = true;
        f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {
            runningDuringBox = f.window.countdownTimer->isActive();
            buttonDuringBox = f.window.stopMusicButton->isEnabled();
        });
        // Clears the start-phase calls, so the expected list holds only what the ending tick
        // records.
        f.services.calls.clear();
        f.window.CountdownTick();
        QCOMPARE(f.EndBoxes(), 1);
        QCOMPARE(f.services.boxes.last().text, text);
        QCOMPARE(f.services.boxes.last().title, title);
        QCOMPARE(f.services.boxes.last().icon, BoxIcon::Information);
        // The timer stops and the button changes only once the box has been closed; music comes after it.
        QVERIFY(runningDuringBox);
        QVERIFY(!buttonDuringBox);
        QVERIFY(!f.window.countdownTimer->isActive());
        QCOMPARE(f.window.stopMusicButton->isEnabled(), buttonEnabled);
        // The window is not in front here: the user is drawn to it and a notice carries the box's text until
        // the box is closed.
        QStringList expected{QStringLiteral("attention:RegularTimerWindow"), QStringLiteral("notice:") + AnsiToQString(title),
                             QStringLiteral("box:") + AnsiToQString(title), QStringLiteral("withdraw-notice")};
        QCOMPARE(f.services.notices.size(), 1);
        QCOMPARE(f.services.notices.last().text, text);
        if (music)
            expected << QStringLiteral("play:/opt/kelvaro/music.mp3");
        // The play entry follows withdraw-notice, so music starts only after the end box has been
        // closed.
        QCOMPARE(f.services.calls, expected);
        // The fifth tick brings the count to 5 and fills the bar to its maximum.
        QCOMPARE(f.state.regularElapsedSeconds, 5);
        QCOMPARE(f.window.progressBar->value(), 5);

        // Once enabled, the button stops every playback and stays enabled.
        if (buttonEnabled) {
            f.window.stopMusicButton->click();
            QCOMPARE(f.services.calls.last(), QStringLiteral("stop-music"));
            QVERIFY(f.window.stopMusicButton->isEnabled());
        }
    }

    void durationReading_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("endTick"); // 0: never ends
        QTest::addColumn<int>("maximum"); // a countdown that never ends keeps an empty bar of 0..1, never 0..0
        QTest::newRow("leading space") << QStringLiteral(" 10") << 10 << 10;
        QTest::newRow("trailing letters") << QStringLiteral("10abc") << 10 << 10;
        // Full-width digits are read like ASCII ones, while "1.5" below is read as 1.
        QTest::newRow("full-width digits") << QStringLiteral("１０") << 10 << 10;
        QTest::newRow("fraction") << QStringLiteral("1.5") << 1 << 1;
        // Text without a number, zero, a negative value and blanks all start a countdown that
        // never ends.
        QTest::newRow("letters") << QStringLiteral("abc") << 0 << 1;
        QTest::newRow("zero") << QStringLiteral("0") << 0 << 1;
        QTest::newRow("negative") << QStringLiteral("-3") << 0 << 1;
        QTest::newRow("spaces only") << QStringLiteral("  ") << 0 << 1;
    }
    void durationReading()
    {
        QFETCH(QString, duration);
        QFETCH(int, endTick);
        QFETCH(int, maximum);
        Fixture f;
        f.Start(duration.toUtf8().constData());
        // Even a duration that never ends shows the start box and runs the timer.
        QCOMPARE(f.services.boxes.size(), 1);
        QVERIFY(f.window.countdownTimer->isActive());
        QCOMPARE(f.window.progressBar->maximum(), maximum);
        int endedOn = 0;
        // Ticks at most 30 times and records the first tick that produced an end box; endedOn
        // stays 0 if none did.
        for (int tick = 1; tick <= 30 && endedOn == 0; ++tick) {
            f.window.CountdownTick();
            if (f.EndBoxes() > 0)
                endedOn = tick;
        }
        QCOMPARE(endedOn, endTick);
        QCOMPARE(f.window.countdownTimer->isActive(), endTick == 0);
        QCOMPARE(f.window.progressBar->minimum(), 0);
        // A countdown that never ends leaves the bar at 0, while an ended one fills it to its
        // maximum.
        QCOMPARE(f.window.progressBar->value(), endTick == 0 ? 0 : maximum);
    }

    // Ticks keep coming while the end box is open; they run past the duration and never end again.
    void ticksWhileEndBoxIsOpen()
    {
        Fixture f;
        f.window.musicCheck->setChecked(true);
        f.Start("5");
        f.Ticks(4);
        // Three ticks arrive while the end box is open. The count runs on to 5 + 3 = 8 but the bar
        // stays at 5, no second end box or play follows, and the timer is stopped once the box
        // closes.
        f.services.boxActions.append([&](const ScriptedWindowServices::Box &) { f.Ticks(3); });
        f.window.CountdownTick();
        QCOMPARE(f.EndBoxes(), 1);
        QCOMPARE(f.state.regularElapsedSeconds, 8);
        QCOMPARE(f.window.progressBar->value(), 5);
        QCOMPARE(f.services.Count(QStringLiteral("play:")), 1);
        QVERIFY(!f.window.countdownTimer->isActive());
    }

    void changingDurationWhileRunning()
    {
        Fixture lowered;
        lowered.Start("5");
        lowered.Ticks(3);
        // Lowered to 2 after 3 ticks, the count is already past the new duration and never comes
        // back to 2: 20 more ticks reach 23 with no end and the timer still running.
        lowered.window.durationField->setText(QStringLiteral("2"));
        lowered.Ticks(20);
        QCOMPARE(lowered.EndBoxes(), 0);
        QCOMPARE(lowered.state.regularElapsedSeconds, 23);
        QVERIFY(lowered.window.countdownTimer->isActive());

        Fixture raised;
        raised.Start("5");
        raised.Ticks(3);
        // Raised to 8 mid-run, the duration is read from the field and the end comes on the eighth
        // tick. The bar keeps the 0..5 range set at start, so it stays at 5 from the fifth tick
        // on.
        raised.window.durationField->setText(QStringLiteral("8"));
        raised.Ticks(4);
        QCOMPARE(raised.EndBoxes(), 0);
        QCOMPARE(raised.window.progressBar->value(), 5);
        raised.window.CountdownTick();
        QCOMPARE(raised.EndBoxes(), 1);
        QCOMPARE(raised.window.progressBar->maximum(), 5);
    }

    void pauseThenStart()
    {
        Fixture f;
        f.Start("5");
        f.Ticks(3);
        f.window.pauseButton->click();
        QVERIFY(!f.window.countdownTimer->isActive());
        // A tick that was already queued when the pause came counts nothing.
        f.window.CountdownTick();
        QCOMPARE(f.state.regularElapsedSeconds, 3);
        QCOMPARE(f.window.progressBar->value(), 3);

        // Start resets the count and the bar to zero, so it takes the full five ticks again to
        // end.
        f.window.startButton->click();
        QVERIFY(f.window.countdownTimer->isActive());
        QCOMPARE(f.state.regularElapsedSeconds, 0);
        QCOMPARE(f.window.progressBar->value(), 0);
        f.Ticks(4);
        QCOMPARE(f.EndBoxes(), 0);
        f.Ticks(1);
        QCOMPARE(f.EndBoxes(), 1);
    }

    // Closing the window ends a running countdown without a box; the count survives into the next window.
    void closeDuringCountdown()
    {
        ScriptedWindowServices services;
        ProgramState state;
        state.music = std::make_shared<RecordingMusicPlayer>(services.calls);
        {
            RegularTimerWindow window(services, state);
            // Runs inside OpenModal: it starts a 3 s countdown and ticks twice. When OpenModal
            // returns both timers are stopped, and a stray tick after that leaves the count at 2.
            services.modalActions.append([&](ProgramWindow &) {
                window.durationField->setText(QStringLiteral("3"));
                window.startButton->click();
                window.CountdownTick();
                window.CountdownTick();
            });
            services.OpenModal(window);
            QVERIFY(!window.countdownTimer->isActive());
            QVERIFY(!window.clockTimer->isActive());
            window.CountdownTick(); // one still queued at closing
        }
        // Only the start box exists: closing ended the countdown without an end box.
        QCOMPARE(services.boxes.size(), 1);
        QCOMPARE(state.regularElapsedSeconds, 2);

        // A new window starts with an empty duration field but leaves the stored count of 2 alone.
        RegularTimerWindow reopened(services, state);
        QVERIFY(reopened.durationField->text().isEmpty());
        QCOMPARE(state.regularElapsedSeconds, 2);
    }

    void converterButton()
    {
        Fixture f;
        f.Start("5");
        // The countdown keeps ticking while the converter is open.
        f.services.modalActions.append([&](ProgramWindow &) { f.Ticks(5); });
        f.window.converterButton->click();
        // The converter is opened through services, which records its class name. The five ticks
        // run during it reach the duration of 5 and show the end box.
        QCOMPARE(f.services.openedWindows, QStringList{QStringLiteral("TimeConverterWindow")});
        QCOMPARE(f.EndBoxes(), 1);
    }

    // Without a music file the program's own player plays nothing and shows nothing.
    void missingMusicFile()
    {
        QTemporaryDir empty;
        ScriptedWindowServices services;
        services.programDirectory = empty.path();
        ProgramState state;
        RegularTimerWindow window(services, state);
        // The button is enabled by hand so that a click happens before any playback; this click
        // must not create a player.
        window.stopMusicButton->setEnabled(true);
        window.stopMusicButton->click(); // nothing was ever played
        // state.music is made lazily, so it is still null here.
        QVERIFY(!state.music);
        window.musicCheck->setChecked(true);
        window.durationField->setText(QStringLiteral("1"));
        window.StartClicked();
        window.CountdownTick();
        // These are the start box and the end box. Ending with music creates the program's own
        // player, which finds no music.mp3 in the empty folder and starts nothing.
        QCOMPARE(services.boxes.size(), 2);
        QVERIFY(state.music);
        QCOMPARE(state.music->PlayingCount(), 0);
        window.stopMusicButton->click();
        // Stopping with nothing playing shows no box either.
        QCOMPARE(services.boxes.size(), 2);
    }

    // The real timer drives the countdown: a duration of 1 ends after one real tick.
    void realTick()
    {
        Fixture f;
        f.Start("1");
        // QTRY polls and processes events until the end box appears or 20 s pass.
        QTRY_COMPARE_WITH_TIMEOUT(f.EndBoxes(), 1, 20000);
        QVERIFY(!f.window.countdownTimer->isActive());
        QCOMPARE(f.state.regularElapsedSeconds, 1);
    }

    // A real box runs a nested event loop inside the tick that opened it; the countdown timer must keep
    // ticking there, as a timer never fires again while its own handler is still running.
    void realTicksWhileEndBoxIsOpen()
    {
        Fixture f;
        QSignalSpy ticks(f.window.countdownTimer, &QTimer::timeout);
        int timeoutsDuringBox = 0;
        // The first box action answers the start box and does nothing.
        f.services.boxActions.append([](const ScriptedWindowServices::Box &) {}); // the start box
        f.services.boxActions.append([&](const ScriptedWindowServices::Box &) {
            ticks.clear();
            // Inside the end box, waits up to 10 s at a time for two more timeouts.
            // QSignalSpy::wait spins an event loop, as a real box's nested loop would.
            while (ticks.size() < 2 && ticks.wait(10000)) {
            }
            timeoutsDuringBox = static_cast<int>(ticks.size());
        });
        f.Start("1");
        QTRY_COMPARE_WITH_TIMEOUT(f.EndBoxes(), 1, 20000);
        QCOMPARE(timeoutsDuringBox, 2);
        // Ticks during the box push the count past the duration of 1, yet only one end box is
        // shown.
        QVERIFY(f.state.regularElapsedSeconds >= 2);
        QCOMPARE(f.EndBoxes(), 1);
        QVERIFY(!f.window.countdownTimer->isActive());
    }
};

QTEST_MAIN(TestRegularTimer)
#include "test_regulartimer.moc"
