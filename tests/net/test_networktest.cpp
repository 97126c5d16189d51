/*
 * Checks RunNetworkTest, which decides whether the machine is online from up to three sources: an
 * optional system verdict function, an optional kernel connection report, and a request to a check
 * page served by a LoopbackHttpServer. Each row sets which of these exist and what they answer,
 * the page's response, its scheme and certificate and the expected status, then compares the
 * decision and how many requests reached the server. The verdict and the page share one one-second
 * budget, so every row must finish in under two seconds.
 */
#include "net/networktest.h"
#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <functional>
#include <thread>

using Response = LoopbackHttpServer::Response;
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// NoVerdictFunction leaves systemVerdict unset; NoVerdict returns an empty optional; VerdictNo and
// VerdictYes return false and true; SlowNoVerdict returns an empty optional only after sleeping
// past the one-second budget.
enum Verdict { NoVerdictFunction, NoVerdict, VerdictNo, VerdictYes, SlowNoVerdict };

// What a hotel or airport network answers for any address before its login.
const Response portalLoginPage = Response::Http(
    "HTTP/1.1 200 OK", {"Content-Type: text/html"},
    "<html><head><title>Guest Wi-Fi</title></head><body><form action=\"/login\">Room <input name=\"room\">"
    "<button>Connect</button></form></body></html>");

} // namespace

class TestNetworkTest : public QObject {
    Q_OBJECT
    TestCertificates testCa;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(testCa.Make(), qPrintable(testCa.error)); }

    // The network manager's verdict settles it without a request; without one, the kernel's "no" is final and
    // costs no request either; otherwise only the page's own answer (expected status, empty body, no redirect),
    // within the time left, over a verified certificate, means connected.
    void networkTest_data()
    {
        // The verdict is carried as an int of Verdict and switched on in networkTest.
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("system");   // the kernel's report; -1: none, 0: no, 1: yes
        QTest::addColumn<QString>("page"); // "http", "https" (test CA trusted), "untrusted", "wrong host"
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("requests");
        const Response empty = Response::Http("HTTP/1.1 204 No Content", {}, {});
        const Response emptyOk = Response::Http("HTTP/1.1 200 OK", {}, {});
        const Response bodyOk = Response::Http("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, "success\n");
        const Response redirect = Response::Http(
            "HTTP/1.1 302 Found", {"Location: /check-login", "Content-Type: text/html"}, "<a href=\"/check-login\">");
        // The default expected status; only the "configured 200" rows pass 200 instead.
        const int n = 204;

        // The verdict's "no" wins over the kernel's "yes", and no request is made.
        QTest::newRow("manager: no") << int(VerdictNo) << 1 << "http" << empty << n << false << 0;
        // The page would hang, yet no request goes out: the verdict's "yes" settles it and
        // overrides the kernel's "no".
        QTest::newRow("manager: yes") << int(VerdictYes) << 0 << "http" << Response::Hang() << n << true << 0;
        QTest::newRow("manager cannot tell: page") << int(NoVerdict) << 1 << "http" << empty << n << true << 1;
        QTest::newRow("manager cannot tell: portal")
            << int(NoVerdict) << 1 << "http" << portalLoginPage << n << false << 1;
        // The verdict used 1.1 s of the one-second budget, so the page is never asked and the
        // answer is no.
        QTest::newRow("manager's slow answer used the time up")
            << int(SlowNoVerdict) << 1 << "http" << empty << n << false << 0;
        // With no verdict function, the kernel's "no" gives false without a request.
        QTest::newRow("kernel says no") << int(NoVerdictFunction) << 0 << "http" << empty << n << false << 0;
        QTest::newRow("page answers") << int(NoVerdictFunction) << 1 << "http" << empty << n << true << 1;
        // A system value of -1 leaves systemReportsConnection unset, so the page alone decides.
        QTest::newRow("no system report, page answers")
            << int(NoVerdictFunction) << -1 << "http" << empty << n << true << 1;

        QTest::newRow("captive portal's login page")
            << int(NoVerdictFunction) << 1 << "http" << portalLoginPage << n << false << 1;
        // With 204 expected, this fails on the status as well as the body.
        QTest::newRow("200 with a body") << int(NoVerdictFunction) << 1 << "http" << bodyOk << n << false << 1;
        // An empty body is not enough: 200 differs from the expected 204.
        QTest::newRow("200 without a body") << int(NoVerdictFunction) << 1 << "http" << emptyOk << n << false << 1;
        // The redirect is not followed, even to a page that would answer 204.
        QTest::newRow("redirect") << int(NoVerdictFunction) << 1 << "http" << redirect << n << false << 1;
        QTest::newRow("error page") << int(NoVerdictFunction) << 1 << "http"
                                    << Response::Http("HTTP/1.1 404 Not Found", {}, "gone") << n << false << 1;
        // Once 200 is configured, an empty 200 counts as connected.
        QTest::newRow("configured 200, empty") << int(NoVerdictFunction) << 1 << "http" << emptyOk << 200 << true << 1;
        // Even the configured status fails when a body comes with it.
        QTest::newRow("configured 200, with a body")
            << int(NoVerdictFunction) << 1 << "http" << bodyOk << 200 << false << 1;

        // The page's silence ends at the budget's end: one request, answer no.
        QTest::newRow("page never answers")
            << int(NoVerdictFunction) << 1 << "http" << Response::Hang() << n << false << 1;
        QTest::newRow("secure page answers") << int(NoVerdictFunction) << 1 << "https" << empty << n << true << 1;
        // No extra CA file is given, so the test CA's certificate fails verification and the
        // handshake stops before any request reaches the server.
        QTest::newRow("untrusted certificate")
            << int(NoVerdictFunction) << 1 << "untrusted" << empty << n << false << 0;
        // The CA is trusted but the certificate names another host, so again no request arrives.
        QTest::newRow("certificate for another host")
            << int(NoVerdictFunction) << 1 << "wrong host" << empty << n << false << 0;
    }
    void networkTest()
    {
        QFETCH(int, verdict);
        QFETCH(int, system);
        QFETCH(QString, page);
        QFETCH(Response, response);
        QFETCH(int, expectedStatus);
        QFETCH(bool, available);
        QFETCH(int, requests);
        const bool otherHost = page == QLatin1String("wrong host");
        // Every page value except "http" serves TLS; "wrong host" serves the certificate and key
        // issued for another host name.
        const bool secure = page != QLatin1String("http");
        LoopbackHttpServer server(secure ? (otherHost ? testCa.otherHostCertificate() : testCa.serverCertificate())
                                         : QString(),
                                  secure ? (otherHost ? testCa.otherHostKey() : testCa.serverKey()) : QString());
        QVERIFY(server.isListening());
        server.reply("/check", response);
        // Answers 204, so if the redirect row followed its Location it would count a second
        // request and could end as connected.
        server.reply("/check-login", Response::Http("HTTP/1.1 204 No Content", {}, {}));
        NetworkTest test{.pageUrl = server.url("/check"),
                         .expectedStatus = expectedStatus,
                         .timeoutSeconds = 1,
                         .extraCaFile = page == QLatin1String("untrusted") ? QString() : testCa.caFile()};
        // NoVerdictFunction has no case here, so systemVerdict stays as the struct leaves it.
        switch (verdict) {
        case NoVerdict:
            test.systemVerdict = [] { return std::optional<bool>(); };
            break;
        case VerdictNo:
        case VerdictYes:
            test.systemVerdict = [verdict] { return std::optional<bool>(verdict == VerdictYes); };
            break;
        case SlowNoVerdict:
            // Past the whole test's second: no time is left for the page.
            test.systemVerdict = [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
                return std::optional<bool>();
            };
            break;
        }
        // For -1 the kernel report is left unset; 0 and 1 become a function returning false or
        // true.
        if (system >= 0)
            test.systemReportsConnection = [system] { return system == 1; };
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunNetworkTest(test), available);
        QCOMPARE(server.requestCount(), requests);
        // The page gets what the verdict left of the whole test's second, not a second of its own.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_APPLESS_MAIN(TestNetworkTest)
#include "test_networktest.moc"
