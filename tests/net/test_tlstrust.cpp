/*
 * Checks how SetUpTrust and the CA helpers let libcurl find certificate authorities: in a hashed
 * folder, a plain folder, a single bundle file, or the system's locations. The test CA from
 * TestCertificates is copied into two temporary folders and only one of them is rehashed with
 * openssl, so they differ only in the subject-hash links. Each verification row starts a TLS
 * LoopbackHttpServer, makes one GET through Fetch, and compares the curl result and whether any
 * request reached the server.
 */
#include "net/tlstrust.h"
#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

namespace {

// One plain GET with nothing but the trust set-up under test.
CURLcode Fetch(const QByteArray &url, const CaLocations &locations)
{
    // A failed init returns CURLE_FAILED_INIT before any option is set, so there is no handle to
    // clean up.
    CURL *easy = curl_easy_init();
    if (easy == nullptr)
        return CURLE_FAILED_INIT;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // An empty proxy string makes libcurl use no proxy, not even one named in the environment, so
    // the loopback server is reached directly.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 20L);
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The unary plus turns the capture-free lambda into a plain function pointer, as the variadic
    // curl_easy_setopt needs; returning size * count accepts every byte and discards it.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char *, size_t size, size_t count, void *) {
        return size * count;
    });
    // If SetUpTrust fails no transfer starts, and the failure shows as CURLE_FAILED_INIT.
    CURLcode code = SetUpTrust(easy, locations, {}) ? CURLE_OK : CURLE_FAILED_INIT;
    if (code == CURLE_OK)
        code = curl_easy_perform(easy);
    // Runs on every path once the handle exists, whether or not the transfer ran.
    curl_easy_cleanup(easy);
    return code;
}

} // namespace

class TestTlsTrust : public QObject {
    Q_OBJECT
    TestCertificates testCa;
    QTemporaryDir hashedFolder; // the test CA under its subject-hash name, as the system's folder holds its own
    QTemporaryDir plainFolder;  // the test CA under its file name only

private Q_SLOTS:
    void initTestCase()
    {
        // Both folders receive the same file under the same name; only the rehash below tells them
        // apart.
        QVERIFY2(testCa.Make(), qPrintable(testCa.error));
        QVERIFY(QFile::copy(testCa.caFile(), hashedFolder.filePath(QStringLiteral("test-ca.pem"))));
        QVERIFY(QFile::copy(testCa.caFile(), plainFolder.filePath(QStringLiteral("test-ca.pem"))));
        QProcess rehash;
        // openssl rehash adds subject-hash links in the hashed folder; the openssl tool must be on
        // the path and finish with exit code 0 within 60 s.
        rehash.start(QStringLiteral("openssl"), {QStringLiteral("rehash"), hashedFolder.path()});
        QVERIFY(rehash.waitForFinished(60000) && rehash.exitCode() == 0);
    }

    void hashedFolders()
    {
        // The rehashed folder counts as hashed; a folder without links, a missing path and a plain
        // file do not.
        QVERIFY(IsHashedCaFolder(QFile::encodeName(hashedFolder.path())));
        QVERIFY(!IsHashedCaFolder(QFile::encodeName(plainFolder.path())));
        QVERIFY(!IsHashedCaFolder(QFile::encodeName(plainFolder.filePath(QStringLiteral("absent")))));
        QVERIFY(!IsHashedCaFolder(QFile::encodeName(testCa.caFile())));
    }

    // Certificates and host names stay verified whichever way the authorities are found.
    void verification_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("otherHost");
        QTest::addColumn<int>("result");
        QTest::newRow("folder lookup finds the test CA") << "folder" << false << int(CURLE_OK);
        // The test CA is found, yet the host-name check still fails the handshake.
        QTest::newRow("folder lookup, wrong host name") << "folder" << true << int(CURLE_PEER_FAILED_VERIFICATION);
        // The system's authorities do not include the test CA, so its certificate is refused.
        QTest::newRow("system authorities, untrusted CA") << "system" << false << int(CURLE_PEER_FAILED_VERIFICATION);
        // Without hash links the folder lookup finds no authority even though the CA file is
        // there.
        QTest::newRow("folder without hash links finds nothing")
            << "plain folder" << false << int(CURLE_PEER_FAILED_VERIFICATION);
        QTest::newRow("bundle") << "bundle" << false << int(CURLE_OK);
        QTest::newRow("bundle, wrong host name") << "bundle" << true << int(CURLE_PEER_FAILED_VERIFICATION);
    }
    void verification()
    {
        QFETCH(QString, where);
        QFETCH(bool, otherHost);
        QFETCH(int, result);
        LoopbackHttpServer server(otherHost ? testCa.otherHostCertificate() : testCa.serverCertificate(),
                                  otherHost ? testCa.otherHostKey() : testCa.serverKey());
        QVERIFY(server.isListening());
        server.reply("/", LoopbackHttpServer::Response::Http("HTTP/1.1 200 OK", {}, "ok"));
        CaLocations locations;
        if (where == QLatin1String("folder"))
            locations.folder = QFile::encodeName(hashedFolder.path());
        else if (where == QLatin1String("plain folder"))
            locations.folder = QFile::encodeName(plainFolder.path());
        else if (where == QLatin1String("bundle"))
            locations.bundle = QFile::encodeName(testCa.caFile());
        else
            locations = SystemCaLocations();
        // A failed handshake ends before the HTTP request is sent, so the server counts one
        // request only when the result is CURLE_OK.
        QCOMPARE(int(Fetch(server.url("/"), locations)), result);
        QCOMPARE(server.requestCount(), result == CURLE_OK ? 1 : 0);
    }
};

QTEST_APPLESS_MAIN(TestTlsTrust)
#include "test_tlstrust.moc"
