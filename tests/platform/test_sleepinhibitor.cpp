#include "platform/sleepinhibitor.h"
#include "support/fakelogind.h"
#include "support/privatebus.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A private bus with the fake login manager on it, which the program reaches as its system bus.
struct Fixture {
    PrivateBus bus;
    FakeLogind logind{bus.Address()};

    Fixture() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8()); }
};

} // namespace

class TestSleepInhibitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takenAndReleased_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("released") << false;
        QTest::newRow("destroyed while held") << true;
    }
    void takenAndReleased()
    {
        QFETCH(bool, destroy);
        Fixture f;
        QVERIFY(f.logind.IsRegistered());
        auto inhibitor = std::make_unique<SleepInhibitor>();
        inhibitor->Hold();
        QTRY_VERIFY(inhibitor->IsHeld());
        QCOMPARE(f.logind.calls.size(), 1);
        const FakeLogind::Inhibition &call = f.logind.calls.first();
        QCOMPARE(call.what, QStringLiteral("sleep:idle"));
        QCOMPARE(call.who, QStringLiteral("Kelvaro"));
        QCOMPARE(call.why, QStringLiteral("计时进行中"));
        QCOMPARE(call.mode, QStringLiteral("block"));
        QVERIFY(!f.logind.Released(0));

        // Holding again keeps the one lock.
        inhibitor->Hold();
        QTest::qWait(100);
        QCOMPARE(f.logind.calls.size(), 1);
        QVERIFY(!f.logind.Released(0));

        if (destroy)
            inhibitor.reset();
        else
            inhibitor->Release();
        QTRY_VERIFY(f.logind.Released(0));
        if (!destroy) {
            QVERIFY(!inhibitor->IsHeld());
            // A new countdown takes a new lock.
            inhibitor->Hold();
            QTRY_VERIFY(inhibitor->IsHeld());
            QCOMPARE(f.logind.calls.size(), 2);
            QVERIFY(!f.logind.Released(1));
            inhibitor->Release();
            QTRY_VERIFY(f.logind.Released(1));
        }
    }

    // A countdown paused before the login manager has answered leaves no lock behind.
    void releasedBeforeTheAnswer()
    {
        Fixture f;
        SleepInhibitor inhibitor;
        inhibitor.Hold();
        inhibitor.Release();
        QTRY_COMPARE(f.logind.calls.size(), 1);
        QTRY_VERIFY(f.logind.Released(0));
        QVERIFY(!inhibitor.IsHeld());
    }

    // Containers and sessions without a login manager: no lock, no message, nothing waits.
    void withoutLoginManager_data()
    {
        QTest::addColumn<bool>("busRuns");
        QTest::newRow("no bus") << false;
        QTest::newRow("bus without the service") << true;
    }
    void withoutLoginManager()
    {
        QFETCH(bool, busRuns);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTemporaryDir nowhere;
        PrivateBus bus;
        QVERIFY(!bus.Address().isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                busRuns ? bus.Address().toUtf8() : "unix:path=" + QFile::encodeName(nowhere.filePath("socket")));
        SleepInhibitor inhibitor;
        inhibitor.Hold();
        // Long enough for the bus's error answer to arrive.
        QTest::qWait(300);
        QVERIFY(!inhibitor.IsHeld());
        inhibitor.Release();
        inhibitor.Hold();
        QTest::qWait(100);
        QVERIFY(!inhibitor.IsHeld());
    }
};

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "test_sleepinhibitor.moc"
