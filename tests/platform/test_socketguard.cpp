#include "platform/socketguard.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestSocketGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Loopback holds all of 127.0.0.0/8, so 127.0.0.2 and 127.0.0.3 stand for other machines; IPv6 has ::1
    // only, so a stranger there is admitted address ::2 against a client on ::1.
    void admitsOnlyThePeer_data()
    {
        QTest::addColumn<QString>("listenAddress");
        QTest::addColumn<QString>("admitted");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("completes");
        const auto row = [](const char *name, const char *listenAddress, const char *admitted, const char *source,
                            bool completes) {
            QTest::newRow(name) << QString::fromLatin1(listenAddress) << QString::fromLatin1(admitted)
                                << QString::fromLatin1(source) << completes;
        };
        row("IPv4 peer", "127.0.0.1", "127.0.0.2", "127.0.0.2", true);
        row("IPv4 stranger on the listener's own address", "127.0.0.1", "127.0.0.2", "127.0.0.1", false);
        row("IPv4 stranger differing in the last byte", "127.0.0.1", "127.0.0.2", "127.0.0.3", false);
        row("IPv4 peer given as IPv4-mapped IPv6", "127.0.0.1", "::ffff:127.0.0.2", "127.0.0.2", true);
        row("IPv6 peer", "::1", "::1", "::1", true);
        row("IPv6 stranger", "::1", "::2", "::1", false);
        row("IPv6 client, IPv4 peer admitted", "::1", "::ffff:127.0.0.1", "::1", false);
    }
    void admitsOnlyThePeer()
    {
        QFETCH(QString, listenAddress);
        QFETCH(QString, admitted);
        QFETCH(QString, source);
        QFETCH(bool, completes);
        QTcpServer listener;
        if (!listener.listen(QHostAddress(listenAddress), 0))
            QSKIP("no loopback address of this family");
        QVERIFY(PlatformSocketPeer(listener.socketDescriptor()).isNull());
        if (!PlatformAdmitOnly(listener.socketDescriptor(), QHostAddress(admitted)))
            QSKIP("this system has no filter for listening sockets");

        QTcpSocket client;
        QVERIFY(client.bind(QHostAddress(source), 0));
        client.connectToHost(listener.serverAddress(), listener.serverPort());
        // A dropped SYN is sent again after one second; a second and a half covers the retry.
        QCOMPARE(client.waitForConnected(completes ? 10000 : 1500), completes);
        QCOMPARE(listener.waitForNewConnection(completes ? 10000 : 0), completes);
        if (!completes)
            return;
        // The accepted connection keeps working both ways, and knows its peer.
        QTcpSocket *accepted = listener.nextPendingConnection();
        QCOMPARE(PlatformSocketPeer(accepted->socketDescriptor()), client.localAddress());
        client.write("ping");
        QVERIFY(client.waitForBytesWritten(5000));
        QVERIFY(accepted->bytesAvailable() >= 4 || accepted->waitForReadyRead(5000));
        QCOMPARE(accepted->readAll(), QByteArray("ping"));
        accepted->write("pong");
        QVERIFY(accepted->waitForBytesWritten(5000));
        QVERIFY(client.bytesAvailable() >= 4 || client.waitForReadyRead(5000));
        QCOMPARE(client.readAll(), QByteArray("pong"));
    }

    // Strangers that came first are closed unanswered and the wanted connection takes the handle of the one
    // accepted already; when the wanted one does not come, the handle keeps the stranger's connection. A wait that
    // is stopped ends long before its time-out.
    void acceptInPlace_data()
    {
        QTest::addColumn<bool>("peerComes");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("the peer comes after two strangers") << true << false;
        QTest::newRow("strangers only") << false << false;
        QTest::newRow("strangers only, the wait stopped") << false << true;
    }
    void acceptInPlace()
    {
        QFETCH(bool, peerComes);
        QFETCH(bool, stopped);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        const auto connectFrom = [&listener](QTcpSocket &socket, const char *source) {
            QVERIFY(socket.bind(QHostAddress(QString::fromLatin1(source)), 0));
            socket.connectToHost(listener.serverAddress(), listener.serverPort());
            QVERIFY(socket.waitForConnected(10000));
        };
        QTcpSocket first;
        connectFrom(first, "127.0.0.2");
        // The handle the first stranger was accepted under, as libcurl holds it.
        QVERIFY(listener.waitForNewConnection(10000));
        QTcpSocket *accepted = listener.nextPendingConnection();
        const qintptr held = PlatformDuplicateSocket(accepted->socketDescriptor());
        QVERIFY(held != -1);
        accepted->abort();
        QTcpSocket second;
        connectFrom(second, "127.0.0.3");
        QTcpSocket peer;
        if (peerComes)
            connectFrom(peer, "127.0.0.4");

        const QHostAddress wanted(QStringLiteral("127.0.0.4"));
        // Stopped at its third look, a wait of ten minutes would outlast the test's own time-out if the stop were
        // not heard.
        int looks = 0;
        const auto stop = [&looks] { return ++looks > 2; };
        QCOMPARE(PlatformAcceptInPlace(
                     listener.socketDescriptor(), held,
                     stopped     ? 600000
                     : peerComes ? 10000
                                 : 300,
                     [&wanted](qintptr socket) { return PlatformSocketPeer(socket) == wanted; },
                     stopped ? std::function<bool()>(stop) : std::function<bool()>()),
                 peerComes);

        QVERIFY(second.waitForDisconnected(10000));
        if (!peerComes) {
            QCOMPARE(PlatformSocketPeer(held), first.localAddress());
            PlatformCloseSocket(held);
            return;
        }
        QVERIFY(first.waitForDisconnected(10000));
        QCOMPARE(PlatformSocketPeer(held), wanted);
        QTcpSocket taken;
        QVERIFY(taken.setSocketDescriptor(held));
        taken.write("pong");
        QVERIFY(taken.waitForBytesWritten(5000));
        QVERIFY(peer.bytesAvailable() >= 4 || peer.waitForReadyRead(5000));
        QCOMPARE(peer.readAll(), QByteArray("pong"));
    }
};

QTEST_GUILESS_MAIN(TestSocketGuard)
#include "test_socketguard.moc"
