#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "online/announcement.h"
#include "onlinetestsupport.h"
#include "support/scriptedwindowservices.h"

#include <QTest>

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

        const Text shown = ReadAnnouncement(services, state);
        QCOMPARE(shown, Ansi("欢迎使用Kelvaro\r\n第二行\r\n"));
        QCOMPARE(state.currentDocumentTexts.head, Ansi("公告"));
        QCOMPARE(state.currentDocumentTexts.body, shown);
        QCOMPARE(state.currentDocumentTexts.link, Text("https://forum.example/t"));
        QCOMPARE(fake.Requests().size(), 2);
        QVERIFY(services.Count(QStringLiteral("repaint")) > 0); // windows repaint, input waits
        QCOMPARE(services.Count(QStringLiteral("events")), 0);
        QVERIFY(services.openedWindows.isEmpty());
    }

    void unreachableServiceWithAConnectionShowsNothing()
    {
        ScriptedWindowServices services;
        ProgramState state;
        state.currentDocumentTexts = {"old head", "old body", "https://old.example/"};
        state.documentService = UnreachableService();

        QCOMPARE(ReadAnnouncement(services, state), Text());
        // The failed read still replaces the whole record.
        QCOMPARE(state.currentDocumentTexts.head, Text());
        QCOMPARE(state.currentDocumentTexts.body, Text());
        QCOMPARE(state.currentDocumentTexts.link, Text());
        QVERIFY(services.openedWindows.isEmpty());
        QVERIFY(services.boxes.isEmpty());
    }

    void noConnectionReportsAfterTheRead()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("ann", "a9", FakeDocumentService::Outline("公告", {"欢迎"}, ""));
        ScriptedWindowServices services;
        services.networkAvailable = false;
        ProgramState state;
        state.documentService = ServiceOf(fake);
        Text reportShown;
        services.onModal = [&](ProgramWindow &) { reportShown = state.pendingErrorReport; };

        QCOMPARE(ReadAnnouncement(services, state), Ansi("连接网络失败，无法显示公告"));
        QCOMPARE(fake.Requests().size(), 2); // attempted whatever the network
        QCOMPARE(state.currentDocumentTexts.body, Ansi("欢迎\r\n"));
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("ErrorReportWindow")});
        QCOMPARE(reportShown, FirstNetworkErrorText());
        QVERIFY(services.calls.indexOf(QStringLiteral("network")) <
                services.calls.indexOf(QStringLiteral("modal:ErrorReportWindow")));
    }
};

QTEST_MAIN(TestAnnouncement)
#include "test_announcement.moc"
