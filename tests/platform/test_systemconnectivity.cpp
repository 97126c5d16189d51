#include "platform/systemconnectivity.h"
#include "support/fakenetworkmanager.h"
#include "support/privatebus.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Asked from a worker thread, where the network test may run, while this thread runs the fake manager.
std::optional<bool> AskFromWorker()
{
    std::future<std::optional<bool>> answer = std::async(std::launch::async, &SystemConnectivity);
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
}

} // namespace

class TestSystemConnectivity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    // Only the manager's own check reaching the internet is a yes; a portal or a local network is a no; where it
    // has not checked, or cannot, there is no verdict and the page decides.
    void verdict_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<std::optional<bool>>("verdict");
        const std::optional<bool> none;
        QTest::newRow("unknown") << FakeNetworkManager::Properties(0) << none;
        QTest::newRow("none") << FakeNetworkManager::Properties(1) << std::optional<bool>(false);
        QTest::newRow("portal") << FakeNetworkManager::Properties(2) << std::optional<bool>(false);
        QTest::newRow("limited") << FakeNetworkManager::Properties(3) << std::optional<bool>(false);
        QTest::newRow("full") << FakeNetworkManager::Properties(4) << std::optional<bool>(true);
        QTest::newRow("full, check switched off") << FakeNetworkManager::Properties(4, false) << none;
        QTest::newRow("full, no check address") << FakeNetworkManager::Properties(4, true, false) << none;
        QVariantMap older = FakeNetworkManager::Properties(4);
        older.remove(QStringLiteral("ConnectivityCheckEnabled"));
        older.remove(QStringLiteral("ConnectivityCheckAvailable"));
        QTest::newRow("full, a manager without the check's properties") << older << none;
    }
    void verdict()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(std::optional<bool>, verdict);
        PrivateBus bus;
        FakeNetworkManager manager(bus.Address(), properties);
        QVERIFY(manager.IsRegistered());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8());
        QCOMPARE(AskFromWorker(), verdict);
        QCOMPARE(manager.Calls(), 1);
    }

    // Machines without the manager, a manager or a bus that does not answer: no verdict, no message, and no wait
    // beyond the short time-outs (the bus library's own are 25 s and more).
    void withoutManager_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("no bus") << "no bus";
        QTest::newRow("bus without the service") << "no service";
        QTest::newRow("manager never answers") << "silent";
        QTest::newRow("bus never answers") << "silent bus";
    }
    void withoutManager()
    {
        QFETCH(QString, setting);
        QTemporaryDir nowhere;
        PrivateBus bus;
        QVERIFY(!bus.Address().isEmpty());
        std::unique_ptr<FakeNetworkManager> manager;
        if (setting == QLatin1String("silent"))
            manager = std::make_unique<FakeNetworkManager>(bus.Address(), FakeNetworkManager::Properties(4), true);
        HungBus hung;
        QVERIFY(!hung.Address().isEmpty());
        QByteArray address = bus.Address().toUtf8();
        if (setting == QLatin1String("no bus"))
            address = "unix:path=" + QFile::encodeName(nowhere.filePath("socket"));
        else if (setting == QLatin1String("silent bus"))
            address = hung.Address().toUtf8();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(AskFromWorker(), std::optional<bool>());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        if (manager)
            QCOMPARE(manager->Calls(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSystemConnectivity)
#include "test_systemconnectivity.moc"
