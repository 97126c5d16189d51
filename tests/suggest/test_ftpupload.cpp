#include "platform/socketguard.h"
#include "suggest/ftpupload.h"
#include "support/ftptestserver.h"
#include "support/testcertificates.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

const QString guestBook = QStringLiteral("留言本.txt");
const QString floorFile = QStringLiteral("第几楼.txt");

FtpTarget TargetOf(const FtpTestServer &server, const QByteArray &host = "127.0.0.1")
{
    return FtpTarget{.host = host, .port = server.port(), .user = "KLV", .password = "KLV201405"};
}

// Whether this process may filter a listening TCP socket: newer Linux kernels ask CAP_NET_ADMIN for it.
bool CanFilterListeners()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) &&
           PlatformAdmitOnly(probe.socketDescriptor(), QHostAddress::LocalHost);
}

Text Record()
{
    return Ansi("\r\n第楼---\r\n您的名字：小明\r\n电子邮件：a@b.example\r\nQQ号码：12345\r\n");
}

// The commands the server received, with the data ports taken out of PORT and EPRT. Waits a moment past
// the expected count, so that a command too many shows.
QStringList Commands(FtpTestServer &server, qsizetype expected)
{
    static const QRegularExpression dataPort(QStringLiteral("^(PORT) .*|^(EPRT \\|\\d\\|[^|]*\\|).*"));
    QStringList commands;
    for (const QByteArray &line : server.Lines("COMMAND ", int(expected) + 1, 500)) {
        QString command = QString::fromUtf8(line);
        const QRegularExpressionMatch match = dataPort.match(command);
        if (match.hasMatch())
            command = match.captured(1) + match.captured(2);
        commands.append(command);
    }
    return commands;
}

// What the client sent before any encryption was asked for: login, then an append and a replacement, each on
// its own active-mode data connection.
const QStringList plainSession{"USER KLV", "PASS KLV201405",  "PWD", "PORT", "TYPE I", "APPE 留言本.txt",
                               "PORT",     "STOR 第几楼.txt", "QUIT"};

} // namespace

class TestFtpUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(certificates.Make(), qPrintable(certificates.error)); }

    // The server connects back late and a stranger on another address of the same family connects to the data
    // port first, at both transfers. Where the listening socket is filtered the stranger never gets in; with the
    // check on accept alone (as where the process may not filter) it is let in and closed before a byte is sent.
    // Either way the server's connection gets the record.
    void strangerOnTheDataPort_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::newRow("listening socket filtered") << true;
        QTest::newRow("check on accept alone") << false;
    }
    void strangerOnTheDataPort()
    {
        QFETCH(bool, filter);
        FtpTestServer::Options options;
        options.racer = QStringLiteral("127.0.0.2");
        FtpTestServer server(options);
        QVERIFY(server.isRunning());
        FtpTarget target = TargetOf(server);
        target.filterDataPort = filter;
        const bool filtered = filter && CanFilterListeners();
        if (filter && !filtered)
            qInfo("this process may not filter listening sockets: the check on accept stands alone");

        QCOMPARE(UploadSuggestion(target, Record(), {}), UploadResult::Uploaded);

        const QByteArray stranger = filtered ? "shut out" : "received 0";
        QCOMPARE(server.Lines("RACER ", 2), (QByteArrayList{stranger, stranger}));
        QCOMPARE(server.FileBytes(guestBook), Record());
        QCOMPARE(server.FileBytes(floorFile), QByteArray());
    }

    // On IPv6 libcurl asks for the data connection with EPRT; the filter and the check let the server in.
    void ipv6()
    {
        FtpTestServer::Options options;
        options.address = QStringLiteral("::1");
        options.logCommands = true;
        FtpTestServer server(options);
        if (!server.isRunning())
            QSKIP("no IPv6 loopback here");

        FtpTarget target = TargetOf(server, "::1");
        target.tls = FtpTls::Off; // the plain session alone, whose commands are known
        QCOMPARE(UploadSuggestion(target, Record(), {}), UploadResult::Uploaded);

        QStringList expected = plainSession;
        expected.replaceInStrings(QStringLiteral("PORT"), QStringLiteral("EPRT |2|::1|"));
        QCOMPARE(Commands(server, expected.size()).join(u'|'), expected.join(u'|'));
        QCOMPARE(server.FileBytes(guestBook), Record());
        QCOMPARE(server.FileBytes(floorFile), QByteArray());
    }

    // A plain server sees the plain session after the refused AUTH commands when TLS is tried. A server that
    // offers TLS gets an encrypted login, and encrypted transfers where libcurl can encrypt them; where it cannot,
    // a server that takes only encrypted transfers gets no record, and neither does anyone when TLS is required.
    // A certificate that does not check out ends the session before the login is sent.
    void sessions_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<FtpTls>("tls");
        QTest::addColumn<UploadResult>("result");
        QTest::addColumn<QStringList>("commands");
        const bool dataToo = FtpEncryptsDataConnections();
        const QStringList refusedAuth{"AUTH TLS", "AUTH SSL"};
        const QStringList encryptedLogin{"AUTH TLS", "USER KLV", "PASS KLV201405", "PBSZ 0",
                                         dataToo ? "PROT P" : "PROT C"};
        const QStringList encrypted = encryptedLogin + plainSession.mid(2);
        const UploadResult uploaded = UploadResult::Uploaded;
        const UploadResult connectFailed = UploadResult::ConnectFailed;

        QTest::newRow("plain server, TLS off") << "plain" << FtpTls::Off << uploaded << plainSession;
        QTest::newRow("plain server, TLS tried") << "plain" << FtpTls::Try << uploaded << refusedAuth + plainSession;
        QTest::newRow("plain server, TLS required")
            << "plain" << FtpTls::Required << connectFailed << (dataToo ? refusedAuth : QStringList{});
        QTest::newRow("TLS server, TLS tried") << "TLS" << FtpTls::Try << uploaded << encrypted;
        QTest::newRow("TLS server, TLS off") << "TLS" << FtpTls::Off << uploaded << plainSession;
        QTest::newRow("TLS-only server, TLS tried")
            << "TLS only" << FtpTls::Try << (dataToo ? uploaded : UploadResult::GuestBookFailed)
            << (dataToo ? encrypted : encryptedLogin + QStringList{"PWD", "PORT", "QUIT"});
        QTest::newRow("TLS-only server, TLS required")
            << "TLS only" << FtpTls::Required << (dataToo ? uploaded : connectFailed)
            << (dataToo ? encrypted : QStringList{});
        QTest::newRow("TLS-only server, TLS off")
            << "TLS only" << FtpTls::Off << connectFailed << QStringList{"USER KLV"};
        QTest::newRow("certificate for another host")
            << "other host" << FtpTls::Try << connectFailed << QStringList{"AUTH TLS"};
        QTest::newRow("certificate from an unknown authority")
            << "unknown authority" << FtpTls::Try << connectFailed << QStringList{"AUTH TLS"};
    }
    void sessions()
    {
        QFETCH(QString, server);
        QFETCH(FtpTls, tls);
        QFETCH(UploadResult, result);
        QFETCH(QStringList, commands);
        FtpTestServer::Options options;
        options.logCommands = true;
        if (server != QStringLiteral("plain")) {
            const bool otherHost = server == QStringLiteral("other host");
            options.tlsCertificate = otherHost ? certificates.otherHostCertificate() : certificates.serverCertificate();
            options.tlsKey = otherHost ? certificates.otherHostKey() : certificates.serverKey();
            options.tlsRequired = server == QStringLiteral("TLS only");
        }
        FtpTestServer ftp(options);
        QVERIFY(ftp.isRunning());
        FtpTarget target = TargetOf(ftp);
        target.tls = tls;
        if (server != QStringLiteral("unknown authority"))
            target.extraCaFile = certificates.caFile();

        QCOMPARE(UploadSuggestion(target, Record(), {}), result);

        QCOMPARE(Commands(ftp, commands.size()).join(u'|'), commands.join(u'|'));
        QCOMPARE(ftp.FileBytes(guestBook), result == UploadResult::Uploaded ? Record() : QByteArray("<missing>"));
    }

private:
    TestCertificates certificates;
};

QTEST_GUILESS_MAIN(TestFtpUpload)
#include "test_ftpupload.moc"
