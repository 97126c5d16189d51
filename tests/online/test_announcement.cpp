/*
 * Tests ReadAnnouncement against a local fake document service, with ScriptedWindowServices
 * standing in for the launcher's waits and windows. With a connection, the body is returned and
 * all three texts are stored. An unreachable service gives empty text and clears the record. A
 * failed connection test still reads the document, then returns a failure message after a modal
 * error report. A close during the wait returns nullopt and leaves state untouched. The order of
 * waits, windows and requests is checked through services.calls and fake.Requests().
 */
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "online/announcement.h"
#include "onlinetestsupport.h"
#include "support/scriptedwindowservices.h"

#include <QTest>

namespace {

// The box's text, or a mark that the read was cancelled.
Text Shown(const std::optional<Text> &shown) { return shown.value_or("<cancelled>"); }

// A one-line announcement on the fake service, read where the connection test says no.
struct OfflineRead {
    FakeDocumentService fake;
    ScriptedWindowServices services;
    ProgramState state;

    // Call before using the fields; it returns false only when the fake server fails to start. The
    // document stays readable while the connection test is scripted to fail, so the tests can show
    // the read happens anyway.
    bool Start()
    {
        if (!fake.Start())
            return false;
        fake.SetDocument("ann", "a9", FakeDocumentService::Outline("公告", {"欢迎"}, ""));
        services.networkAvailable = false;
        state.documentService = ServiceOf(fake);
        return true;
    }
};

} // namespace

class TestAnnouncement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheBodyWithAConnection()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("ann", "a9",
                         FakeDocumentService::Outline("公告", {"欢迎使用Kelvaro", "第二行"},
                                                      "<a href=\"https://forum.example/t\">论坛</a>"));
        ScriptedWindowServices services;
        ProgramState state;
        state.documentService = ServiceOf(fake);

        // Shown turns a cancelled read into "<cancelled>", so a cancel fails the comparison
        // instead of matching empty text.
        const Text shown = Shown(ReadAnnouncement(services, state));
        // Each outline line is converted with Ansi and ended with CRLF.
        QCOMPARE(shown, Ansi("欢迎使用Kelvaro\r\n第二行\r\n"));
        QCOMPARE(state.currentDocumentTexts.head, Ansi("公告"));
        QCOMPARE(state.currentDocumentTexts.body, shown);
        QCOMPARE(state.currentDocumentTexts.link, Text("https://forum.example/t"));
        // Two requests: the page GET, then the view POST.
        QCOMPARE(fake.Requests().size(), 2);
        // One wait that leaves the launcher usable, the network test beside the requests.
        QCOMPARE(services.calls, (QStringList{QStringLiteral("system"), QStringLiteral("transfer"),
                                              QStringLiteral("network")}));
        QVERIFY(services.openedWindows.isEmpty());
    }

    void unreachableServiceWithAConnectionShowsNothing()
    {
        ScriptedWindowServices services;
        ProgramState state;
        // Non-empty old texts make it visible that the failed read clears them.
        state.currentDocumentTexts = {"old head", "old body", "https://old.example/"};
        state.documentService = UnreachableService();

        // Empty text rather than "<cancelled>": the read ended normally with nothing to show, and
        // no box or window was opened.
        QCOMPARE(Shown(ReadAnnouncement(services, state)), Text());
        // The failed read still replaces the whole record.
        QCOMPARE(state.currentDocumentTexts.head, Text());
        QCOMPARE(state.currentDocumentTexts.body, Text());
        QCOMPARE(state.currentDocumentTexts.link, Text());
        QVERIFY(services.openedWindows.isEmpty());
        QVERIFY(services.boxes.isEmpty());
    }

    // Without a system connection there is nothing to wait for: the launcher's input is held until the report.
    void noConnectionReportsAfterTheRead_data()
    {
        // systemReportsConnection picks the wait path; waits is the exact prefix expected in
        // services.calls.
        QTest::addColumn<bool>("systemReportsConnection");
        QTest::addColumn<QStringList>("waits");
        QTest::newRow("test page fails") << true
                                         << QStringList{QStringLiteral("system"), QStringLiteral("transfer"),
                                                        QStringLiteral("network")};
        // With no system connection the transfer wait is held and the network test is never
        // called.
        QTest::newRow("system reports none")
            << false << QStringList{QStringLiteral("system"), QStringLiteral("transfer:held")};
    }
    void noConnectionReportsAfterTheRead()
    {
        QFETCH(bool, systemReportsConnection);
        QFETCH(QStringList, waits);
        OfflineRead read;
        QVERIFY(read.Start());
        FakeDocumentService &fake = read.fake;
        ScriptedWindowServices &services = read.services;
        ProgramState &state = read.state;
        services.systemReportsConnection = systemReportsConnection;
        Text reportShown;
        // Records the pending report at the moment the error window goes modal, which is what the
        // window shows.
        services.onModal = [&](ProgramWindow &) { reportShown = state.pendingErrorReport; };

        // The returned text is the failure message, though the body was still read and stored
        // (next checks).
        QCOMPARE(Shown(ReadAnnouncement(services, state)), Ansi("连接网络失败，无法显示公告"));
        QCOMPARE(fake.Requests().size(), 2); // attempted whatever the network
        QCOMPARE(state.currentDocumentTexts.body, Ansi("欢迎\r\n"));
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("ErrorReportWindow")});
        QCOMPARE(reportShown, FirstNetworkErrorText());
        // After the waits come only the error window's modal open and close.
        QCOMPARE(services.calls.mid(0, waits.size()), waits);
        QCOMPARE(services.calls.mid(waits.size()),
                 (QStringList{QStringLiteral("modal:ErrorReportWindow"), QStringLiteral("closed:ErrorReportWindow")}));
    }

    // The user closed the launcher while the read waited: nothing is replaced, reported or shown.
    void closedWhileReadingLeavesEverything()
    {
        OfflineRead read;
        QVERIFY(read.Start());
        // The scripted services close the launcher during the wait. No request reaches the fake,
        // so the close lands before any transfer.
        read.services.closeDuringTransfers = true;
        read.state.currentDocumentTexts = {"old head", "old body", "https://old.example/"};

        QCOMPARE(ReadAnnouncement(read.services, read.state), std::nullopt);
        QCOMPARE(read.state.currentDocumentTexts.body, Text("old body"));
        QCOMPARE(read.state.pendingErrorReport, Text());
        QVERIFY(read.services.openedWindows.isEmpty());
        QCOMPARE(read.fake.Requests().size(), 0);
    }
};

QTEST_MAIN(TestAnnouncement)
#include "test_announcement.moc"
