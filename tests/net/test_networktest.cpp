#include "net/networktest.h"
#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"

#include <QTest>

#include <functional>

using Response = LoopbackHttpServer::Response;
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

class TestNetworkTest : public QObject {
    Q_OBJECT
    TestCertificates testCa;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(testCa.Make(), qPrintable(testCa.error)); }

    // The system's report comes first: its "no" is final and costs no request; otherwise the page decides, by
    // any HTTP answer within the time-out, its certificate verified.
    void networkTest_data()
    {
        QTest::addColumn<int>("system"); // -1: no report, 0: no, 1: yes
        QTest::addColumn<QString>("page"); // "http", "https" (test CA trusted), "untrusted", "wrong host"
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("requests");
        const Response empty = Response::Http("HTTP/1.1 204 No Content", {}, {});
        QTest::newRow("system says no") << 0 << "http" << empty << false << 0;
        QTest::newRow("page answers") << 1 << "http" << empty << true << 1;
        QTest::newRow("no system report, page answers") << -1 << "http" << empty << true << 1;
        QTest::newRow("any status is an answer")
            << 1 << "http" << Response::Http("HTTP/1.1 404 Not Found", {}, "gone") << true << 1;
        QTest::newRow("page never answers") << 1 << "http" << Response::Hang() << false << 1;
        QTest::newRow("secure page answers") << 1 << "https" << empty << true << 1;
        QTest::newRow("untrusted certificate") << 1 << "untrusted" << empty << false << 0;
        QTest::newRow("certificate for another host") << 1 << "wrong host" << empty << false << 0;
    }
    void networkTest()
    {
        QFETCH(int, system);
        QFETCH(QString, page);
        QFETCH(Response, response);
        QFETCH(bool, available);
        QFETCH(int, requests);
        const bool otherHost = page == QLatin1String("wrong host");
        const bool secure = page != QLatin1String("http");
        LoopbackHttpServer server(secure ? (otherHost ? testCa.otherHostCertificate() : testCa.serverCertificate())
                                         : QString(),
                                  secure ? (otherHost ? testCa.otherHostKey() : testCa.serverKey()) : QString());
        QVERIFY(server.isListening());
        server.reply("/check", response);
        NetworkTest test{.pageUrl = server.url("/check"),
                         .timeoutSeconds = 1,
                         .extraCaFile = page == QLatin1String("untrusted") ? QString() : testCa.caFile()};
        if (system >= 0)
            test.systemReportsConnection = [system] { return system == 1; };
        QCOMPARE(RunNetworkTest(test), available);
        QCOMPARE(server.requestCount(), requests);
    }
};

QTEST_APPLESS_MAIN(TestNetworkTest)
#include "test_networktest.moc"
