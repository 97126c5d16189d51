#include "platform/desktopnotice.h"
#include "support/fakenotificationserver.h"
#include "support/privatebus.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDesktopNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sentBody");
        QTest::newRow("default prompt") << QStringLiteral("默认提示语") << QStringLiteral("（默认提示语）主人，你的计时已到！")
                                        << QStringLiteral("（默认提示语）主人，你的计时已到！");
        // The body may be read as markup: what the user typed must show as typed.
        QTest::newRow("prompt that looks like markup")
            << QStringLiteral("提示") << QStringLiteral("<b>下班</b> & \"回家\"")
            << QStringLiteral("&lt;b&gt;下班&lt;/b&gt; &amp; &quot;回家&quot;");
    }
    void text()
    {
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, sentBody);
        PrivateBus bus;
        FakeNotificationServer server(bus.Address());
        QVERIFY(server.IsRegistered());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        ShowDesktopNotice(summary, body);
        QTRY_COMPARE(server.notices.size(), 1);
        const FakeNotificationServer::Notice &notice = server.notices.first();
        QCOMPARE(notice.appName, QStringLiteral("Kelvaro"));
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.appIcon, QStringLiteral("org.kelvaro.Kelvaro"));
        QCOMPARE(notice.summary, summary);
        QCOMPARE(notice.body, sentBody);
        QVERIFY(notice.actions.isEmpty());
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.kelvaro.Kelvaro"));
        QCOMPARE(notice.expireTimeout, -1);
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
        ShowDesktopNotice(QStringLiteral("提示"), QStringLiteral("时间到"));
        QTest::qWait(200);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotice)
#include "test_desktopnotice.moc"
