#include "support/scriptedwindowservices.h"
#include "timers/countdown.h"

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
};

QTEST_MAIN(TestCountdown)
#include "test_countdown.moc"
