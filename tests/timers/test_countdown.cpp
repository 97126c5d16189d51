#include "support/scriptedwindowservices.h"
#include "timers/countdown.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Bare controls around the countdown, and the order of the points a countdown reports: "started",
// "stopped" and "time-up", with "box" where a message box opened and "end-handling" where the window's end
// handling ran.
struct Fixture {
    ScriptedWindowServices services;
    QWidget window;
    QLineEdit *clockField = new QLineEdit(&window);
    QLineEdit *durationField = new QLineEdit(&window);
    QProgressBar *progressBar = new QProgressBar(&window);
    QPushButton *startButton = new QPushButton(&window);
    QPushButton *pauseButton = new QPushButton(&window);
    QPushButton *converterButton = new QPushButton(&window);
    int elapsedSeconds = 0;
    // Before the countdown: it reports its stop while it goes.
    QStringList events;
    std::unique_ptr<Countdown> countdown = std::make_unique<Countdown>(
        services, window,
        Countdown::Controls{clockField, durationField, progressBar, startButton, pauseButton, converterButton},
        elapsedSeconds, [this] { events.append(QStringLiteral("end-handling")); });

    Fixture()
    {
        services.onBox = [this](const ScriptedWindowServices::Box &) { events.append(QStringLiteral("box")); };
        QObject::connect(countdown.get(), &Countdown::Started, [this] { events.append(QStringLiteral("started")); });
        QObject::connect(countdown.get(), &Countdown::Stopped, [this] { events.append(QStringLiteral("stopped")); });
        QObject::connect(countdown.get(), &Countdown::TimeUp, [this] { events.append(QStringLiteral("time-up")); });
    }
    void Start(const QString &duration)
    {
        durationField->setText(duration);
        startButton->click();
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            countdown->Tick();
    }
};

QStringList Events(const char *spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// What the countdown reports to whoever watches it (a window's end handling, anything held while counting).
class TestCountdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportedPoints()
    {
        Fixture f;
        QVERIFY(!f.countdown->clockTimer->isActive());
        QVERIFY(!f.countdown->IsRunning());

        f.Start(QString());
        QCOMPARE(f.events, Events("box"));

        f.events.clear();
        f.Start(QStringLiteral("3"));
        f.Ticks(2);
        QCOMPARE(f.events, Events("box started"));
        f.countdown->Tick();
        QCOMPARE(f.events, Events("box started time-up end-handling"));
        // The window stops the countdown when its end handling says; until then ticks run past the end.
        QVERIFY(f.countdown->IsRunning());
        f.Ticks(2);
        QCOMPARE(f.elapsedSeconds, 5);
        QCOMPARE(f.progressBar->value(), 3);
        f.countdown->Stop();
        f.countdown->Stop();
        QCOMPARE(f.events, Events("box started time-up end-handling stopped"));

        // A restart while running is a new start; pause stops it once.
        f.events.clear();
        f.Start(QStringLiteral("10"));
        f.Ticks(1);
        f.Start(QStringLiteral("10"));
        QCOMPARE(f.elapsedSeconds, 0);
        f.pauseButton->click();
        f.pauseButton->click();
        QCOMPARE(f.events, Events("box started box started stopped"));
        f.Ticks(1);
        QCOMPARE(f.elapsedSeconds, 0);
    }

    void closingEndsARunningCountdown()
    {
        Fixture f;
        f.countdown->clockTimer->start();
        f.Start(QStringLiteral("10"));
        f.countdown->Close();
        QVERIFY(!f.countdown->clockTimer->isActive());
        QVERIFY(!f.countdown->IsRunning());
        f.countdown->Close();
        QCOMPARE(f.events, Events("box started stopped"));

        // A countdown that goes with its window, running, still reports its stop.
        f.events.clear();
        f.Start(QStringLiteral("10"));
        f.countdown.reset();
        QCOMPARE(f.events, Events("box started stopped"));
    }

    void emptyBarIsNeverBusy_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-3");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("past 32 bits") << QStringLiteral("-99999999999");
    }
    // Qt draws a 0..0 range as an animated busy bar, which repaints for as long as the window is open.
    void emptyBarIsNeverBusy()
    {
        QFETCH(QString, duration);
        Fixture f;
        QCOMPARE(f.progressBar->minimum(), 0);
        QCOMPARE(f.progressBar->maximum(), 1);
        QCOMPARE(f.progressBar->value(), 0);
        // After a countdown that filled the bar, a duration that never ends empties it again.
        f.Start(QStringLiteral("2"));
        f.Ticks(2);
        QCOMPARE(f.progressBar->value(), 2);
        f.Start(duration);
        f.Ticks(3);
        QCOMPARE(f.progressBar->minimum(), 0);
        QCOMPARE(f.progressBar->maximum(), 1);
        QCOMPARE(f.progressBar->value(), 0);
        QVERIFY(f.countdown->IsRunning());
    }

    void spokenState_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("never started") << QString() << 0 << QString() << QStringLiteral("已停止");
        QTest::newRow("at start") << QStringLiteral("90") << 0 << QString() << QStringLiteral("剩余 1分30秒");
        QTest::newRow("after a tick") << QStringLiteral("90") << 1 << QString() << QStringLiteral("剩余 1分29秒");
        QTest::newRow("whole minute") << QStringLiteral("61") << 1 << QString() << QStringLiteral("剩余 1分");
        QTest::newRow("hours") << QStringLiteral("3725") << 0 << QString() << QStringLiteral("剩余 1小时2分5秒");
        QTest::newRow("no minutes") << QStringLiteral("3605") << 0 << QString() << QStringLiteral("剩余 1小时5秒");
        QTest::newRow("last second") << QStringLiteral("2") << 1 << QString() << QStringLiteral("剩余 1秒");
        QTest::newRow("paused") << QStringLiteral("90") << 1 << QStringLiteral("pause") << QStringLiteral("已停止");
        // Behind the end box the count runs on; stopped afterwards, the bar still says how it ended.
        QTest::newRow("time up") << QStringLiteral("2") << 3 << QString() << QStringLiteral("计时已到");
        QTest::newRow("stopped at the end") << QStringLiteral("2") << 2 << QStringLiteral("pause")
                                            << QStringLiteral("计时已到");
        // A countdown that never ends has no time left to tell: it tells the time counted.
        QTest::newRow("letters") << QStringLiteral("abc") << 3 << QString() << QStringLiteral("已计时 3秒");
        QTest::newRow("lowered below the count") << QStringLiteral("10") << 3 << QStringLiteral("lower")
                                                 << QStringLiteral("已计时 4秒");
        QTest::newRow("raised") << QStringLiteral("10") << 3 << QStringLiteral("raise") << QStringLiteral("剩余 16秒");
    }
    // What a screen reader gets when it asks the bar, which draws no text: its position, and the time left or
    // the state in words.
    void spokenState()
    {
        QFETCH(QString, duration);
        QFETCH(int, ticks);
        QFETCH(QString, then);
        QFETCH(QString, spoken);
        Fixture f;
        if (!duration.isEmpty())
            f.Start(duration);
        f.Ticks(ticks);
        if (then == QStringLiteral("pause")) {
            f.pauseButton->click();
        } else if (!then.isEmpty()) {
            f.durationField->setText(then == QStringLiteral("lower") ? QStringLiteral("2") : QStringLiteral("20"));
            f.Ticks(1);
        }
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(f.progressBar);
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->text(QAccessible::Description), spoken);
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface *value = bar->valueInterface();
        QVERIFY(value != nullptr);
        QCOMPARE(value->currentValue().toInt(), f.progressBar->value());
        QCOMPARE(value->maximumValue().toInt(), f.progressBar->maximum());
        QVERIFY(!f.progressBar->isTextVisible());
    }
};

QTEST_MAIN(TestCountdown)
#include "test_countdown.moc"
