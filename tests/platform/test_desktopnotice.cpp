#include "platform/desktopnotice.h"
#include "support/fakenotificationserver.h"
#include "support/privatebus.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A private bus with the fake notification service on it, which the program reaches as its session bus.
struct Fixture {
    PrivateBus bus;
    FakeNotificationServer server;

    explicit Fixture(bool offersActions) : server(bus.Address(), offersActions)
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    }
};

} // namespace

class TestDesktopNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sentBody");
        QTest::addColumn<bool>("offersActions");
        QTest::newRow("default prompt") << QStringLiteral("默认提示语") << QStringLiteral("（默认提示语）主人，你的计时已到！")
                                        << QStringLiteral("（默认提示语）主人，你的计时已到！") << false;
        // The body may be read as markup: what the user typed must show as typed.
        QTest::newRow("prompt that looks like markup")
            << QStringLiteral("提示") << QStringLiteral("<b>下班</b> & \"回家\"")
            << QStringLiteral("&lt;b&gt;下班&lt;/b&gt; &amp; &quot;回家&quot;") << false;
        QTest::newRow("service with actions") << QStringLiteral("提示") << QStringLiteral("下班")
                                              << QStringLiteral("下班") << true;
    }
    // A service that shows actions gets the default one; to any other the notice is plain.
    void text()
    {
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, sentBody);
        QFETCH(bool, offersActions);
        Fixture f(offersActions);
        QVERIFY(f.server.IsRegistered());
        DesktopNotice notice;
        notice.Show(summary, body);
        // Once per object.
        notice.Show(summary, body);
        QTRY_COMPARE(f.server.notices.size(), 1);
        const FakeNotificationServer::Notice &sent = f.server.notices.first();
        QCOMPARE(sent.appName, QStringLiteral("Kelvaro"));
        QCOMPARE(sent.replacesId, 0u);
        QCOMPARE(sent.appIcon, QStringLiteral("org.kelvaro.Kelvaro"));
        QCOMPARE(sent.summary, summary);
        QCOMPARE(sent.body, sentBody);
        const QStringList actions =
            offersActions ? QStringList{QStringLiteral("default"), QStringLiteral("显示窗口")} : QStringList();
        QCOMPARE(sent.actions, actions);
        QCOMPARE(sent.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.kelvaro.Kelvaro"));
        QCOMPARE(sent.expireTimeout, -1);
        QTest::qWait(100);
        QCOMPARE(f.server.notices.size(), 1);
    }

    void action_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("activated");
        // The service numbers notices from 1: the other notice is 1, this one 2.
        QTest::newRow("this notice's default action") << 2u << QStringLiteral("default") << true;
        QTest::newRow("another notice's") << 1u << QStringLiteral("default") << false;
        QTest::newRow("an action it never offered") << 2u << QStringLiteral("snooze") << false;
    }
    // Only this notice's default action brings the program back; a notice whose action was taken is gone, so
    // taking it away afterwards asks the service nothing.
    void action()
    {
        QFETCH(uint, id);
        QFETCH(QString, action);
        QFETCH(bool, activated);
        Fixture f(true);
        DesktopNotice other;
        other.Show(QStringLiteral("别的"), QStringLiteral("通知"));
        QTRY_COMPARE(f.server.notices.size(), 1);
        auto notice = std::make_unique<DesktopNotice>();
        QSignalSpy activations(notice.get(), &DesktopNotice::Activated);
        notice->Show(QStringLiteral("提示"), QStringLiteral("下班"));
        QTRY_COMPARE(f.server.notices.size(), 2);
        f.server.InvokeAction(id, action);
        QTest::qWait(200);
        QCOMPARE(activations.size(), activated ? 1 : 0);
        notice.reset();
        QTest::qWait(200);
        QCOMPARE(f.server.closeCalls, id == 2 ? QList<uint>{} : QList<uint>{2});
    }

    void withdraw_data()
    {
        QTest::addColumn<bool>("offersActions");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QList<uint>>("closed");
        QTest::newRow("withdrawn") << true << QStringLiteral("withdraw") << 1 << QList<uint>{1};
        QTest::newRow("gone with its object") << true << QStringLiteral("destroy") << 1 << QList<uint>{1};
        QTest::newRow("closed by the user first") << true << QStringLiteral("user") << 1 << QList<uint>{};
        // Before the service has said what it shows, nothing has been sent, and nothing will be.
        QTest::newRow("withdrawn at once") << true << QStringLiteral("at once") << 0 << QList<uint>{};
        // A plain notice goes to the service and stays there, as it always has.
        QTest::newRow("plain notice") << false << QStringLiteral("withdraw") << 1 << QList<uint>{};
        QTest::newRow("plain notice, withdrawn at once") << false << QStringLiteral("at once") << 1 << QList<uint>{};
    }
    void withdraw()
    {
        QFETCH(bool, offersActions);
        QFETCH(QString, how);
        QFETCH(int, notices);
        QFETCH(QList<uint>, closed);
        Fixture f(offersActions);
        auto notice = std::make_unique<DesktopNotice>();
        notice->Show(QStringLiteral("提示"), QStringLiteral("下班"));
        if (how != QStringLiteral("at once")) {
            QTRY_COMPARE(f.server.notices.size(), 1);
            // The notice's number has come back by the time the service has seen the next call.
            QTest::qWait(100);
        }
        if (how == QStringLiteral("user")) {
            f.server.InvokeAction(1, QString());
            QTest::qWait(100);
        }
        if (how == QStringLiteral("destroy"))
            notice.reset();
        else
            notice->Withdraw();
        QTest::qWait(200);
        notice.reset();
        QTest::qWait(100);
        QCOMPARE(f.server.notices.size(), notices);
        QCOMPARE(f.server.closeCalls, closed);
    }

    void withoutService_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("no session bus at all") << QString();
        QTest::newRow("address of a missing socket") << QStringLiteral("missing");
        QTest::newRow("bus without the service") << QStringLiteral("bus");
    }
    void withoutService()
    {
        QFETCH(QString, where);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTemporaryDir runtime;
        PrivateBus bus;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (where == QStringLiteral("missing"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(runtime.filePath("socket")));
        else if (where == QStringLiteral("bus"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        DesktopNotice notice;
        notice.Show(QStringLiteral("提示"), QStringLiteral("时间到"));
        QTest::qWait(200);
        notice.Withdraw();
        QTest::qWait(100);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotice)
#include "test_desktopnotice.moc"
