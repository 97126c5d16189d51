/*
 * Drives TaskbarProgress through Show and Hide calls while a LauncherEntryRecorder listens on a
 * private session bus, then compares the recorded updates and application ids with one expected
 * sequence. A second case leaves no reachable session bus and turns any warning into a failure, so
 * the same calls must pass silently.
 */
#include "platform/taskbarprogress.h"
#include "support/launcherentryrecorder.h"
#include "support/privatebus.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestTaskbarProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A dock sees each change once, in order, under the installed desktop entry's id, and the entry is
    // cleared by whichever comes first of Hide and the end of the object.
    void updates()
    {
        PrivateBus bus;
        LauncherEntryRecorder dock(bus.Address());
        QVERIFY(dock.IsListening());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());

        // Trace: the first Hide sends nothing, repeated Show(0.0) and Hide are not sent again, 1.5
        // and -1.0 arrive as 1 and 0, and the reset while at 0.5 adds "hidden"; the second object
        // is hidden before its end, so its reset adds nothing.
        auto progress = std::make_unique<TaskbarProgress>();
        progress->Hide();
        progress->Show(0.0);
        progress->Show(0.0);
        progress->Show(0.25);
        progress->Show(1.5);
        progress->Show(-1.0);
        progress->Hide();
        progress->Hide();
        progress->Show(0.5);
        progress.reset();
        // Gone while hidden: nothing more.
        progress = std::make_unique<TaskbarProgress>();
        progress->Show(0.75);
        progress->Hide();
        progress.reset();

        const QStringList expected{QStringLiteral("0"),    QStringLiteral("0.25"),   QStringLiteral("1"),
                                   QStringLiteral("0"),    QStringLiteral("hidden"), QStringLiteral("0.5"),
                                   QStringLiteral("hidden"), QStringLiteral("0.75"), QStringLiteral("hidden")};
        QTRY_COMPARE(dock.updates, expected);
        // Waiting after the match catches an update sent late, such as a second "hidden" when an
        // object ends after its Hide.
        QTest::qWait(100);
        QCOMPARE(dock.updates, expected);
        // Every update, hidden ones included, carries the same application id.
        QCOMPARE(dock.applications, QStringList(expected.size(), QStringLiteral("application://org.kelvaro.Kelvaro.desktop")));
    }

    void withoutBus_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("no session bus at all") << QString();
        QTest::newRow("address of a missing socket") << QStringLiteral("missing");
    }
    // Nothing to tell and nothing said.
    void withoutBus()
    {
        QFETCH(QString, where);
        // Matching every message, this fails the test on any warning the calls below print.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTemporaryDir runtime;
        // With no address and XDG_RUNTIME_DIR set to an empty temporary directory, no session bus
        // is there to find; the second row names a socket in it that does not exist.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (where == QStringLiteral("missing"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(runtime.filePath("socket")));
        TaskbarProgress progress;
        progress.Show(0.5);
        progress.Hide();
        progress.Show(1.0);
    }
};

QTEST_GUILESS_MAIN(TestTaskbarProgress)
#include "test_taskbarprogress.moc"
