/*
 * Drives the update check window and the update notice window through scripted window services,
 * with the document service replaced by a local fake or an unreachable one. A click on the check
 * button fetches the update document into the program state and compares its head with the current
 * version. An exact match shows an information box, any other head opens the notice modally, and a
 * failed fetch opens the error report window. The notice reads the link from the program state at
 * click time and opens it only when it is a web address, while its forum link opens the forum
 * thread.
 */
#include "app/config.h"
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "online/updatecheckwindow.h"
#include "online/updatenoticewindow.h"
#include "onlinetestsupport.h"
#include "support/scriptedwindowservices.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {

// The anchor whose href the parser takes as the download link.
const QByteArray downloadAnchor = "<a href=\"https://dl.example/Kelvaro-2.10.zip\">下载</a>";

// What the notice showed while it was open.
struct NoticeSeen {
    QString current;
    QString latest;
    QString details;
    // The notice's parent widget, showing who owns the modal window.
    QWidget *owner = nullptr;
};

// The callback runs while the modal window is open, so it reads the labels as they were filled for
// display; seen is captured by reference and must outlive the services holding the callback.
std::function<void(ProgramWindow &)> RecordNotice(NoticeSeen &seen)
{
    return [&seen](ProgramWindow &window) {
        // The reference cast throws std::bad_cast if any other kind of window is run modally.
        auto &notice = dynamic_cast<UpdateNoticeWindow &>(window);
        seen = {notice.currentVersionLabel->text(), notice.latestVersionLabel->text(), notice.detailsBox->toPlainText(),
                notice.parentWidget()};
    };
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        ScriptedWindowServices services;
        ProgramState state;
        UpdateCheckWindow check(services, state);
        QCOMPARE(check.size(), QSize(320, 169));
        QCOMPARE(check.windowTitle(), QStringLiteral("检测更新"));
        // The check window shows the program's own version, 2.00, which the later tests compare
        // the document head against.
        QCOMPARE(check.findChild<QLabel *>(QStringLiteral("版本号"))->text(), QStringLiteral("2.00"));
        QCOMPARE(check.findChild<QLabel *>(QStringLiteral("标签_软件名"))->text(), QStringLiteral("Kelvaro"));
        QCOMPARE(check.findChild<QPushButton *>(QStringLiteral("按钮_检查更新"))->geometry(), QRect(180, 102, 106, 30));

        UpdateNoticeWindow notice(services, state);
        QCOMPARE(notice.size(), QSize(336, 369));
        QCOMPARE(notice.windowTitle(), QStringLiteral("版本更新提示"));
        // Before OnCreate both version labels show 0.00.
        QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("标签_当前版本号"))->text(), QStringLiteral("0.00"));
        QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("标签_最新版本号"))->text(), QStringLiteral("0.00"));
        QVERIFY(notice.findChild<QPlainTextEdit *>(QStringLiteral("编辑框_更新内容")));
        QCOMPARE(notice.findChild<QPushButton *>(QStringLiteral("按钮_下载更新"))->text(), QStringLiteral("下载更新"));
        // The forum label shows a fixed prefix and the configured forum address, both converted
        // from Ansi.
        QCOMPARE(notice.forumLinkLabel->text(), AnsiToQString(Ansi("Fenwold ") + Ansi(Config::forumAddress)));
    }

    void sameVersionIsUpToDate()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        // A head equal to the current version, so the check ends in a box.
        fake.SetDocument("upd", "u1", FakeDocumentService::Outline("2.00", {"无"}, downloadAnchor));
        ScriptedWindowServices services;
        ProgramState state;
        UpdateCheckWindow check(services, state);
        // Set after construction, because the window reads the service from the state at each
        // click.
        state.documentService = ServiceOf(fake);

        // A real mouse click shows the button is wired to the check; later tests call CheckClicked
        // directly.
        QTest::mouseClick(check.checkButton, Qt::LeftButton);
        QCOMPARE(services.boxes.size(), 1);
        QCOMPARE(services.boxes[0].text,
                 Ansi("您当前版本2.00，为最新版。请持续关注后续更新！\r\nFenwold ") + Ansi(Config::forumAddress));
        QCOMPARE(services.boxes[0].title, Ansi("暂时无更新"));
        QCOMPARE(services.boxes[0].icon, BoxIcon::Information);
        QVERIFY(services.openedWindows.isEmpty());
        // Even when the version is up to date, the fetched texts are kept in the state.
        QCOMPARE(state.currentVersionText, Text("2.00"));
        QCOMPARE(state.currentDocumentTexts.head, Text("2.00"));
        // One check makes two requests to the service.
        QCOMPARE(fake.Requests().size(), 2);
    }

    void anyOtherVersionOpensTheNotice_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("older") << QByteArray("1.00");
        QTest::newRow("written differently") << QByteArray("2.0");
        // The comparison is exact on the text, so 2.0 and a trailing space both count as different
        // from 2.00.
        QTest::newRow("trailing space") << QByteArray("2.00 ");
        QTest::newRow("newer") << QByteArray("2.10");
    }
    void anyOtherVersionOpensTheNotice()
    {
        QFETCH(QByteArray, head);
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("upd", "u1", FakeDocumentService::Outline(head, {"新增功能", "修复问题"}, downloadAnchor));
        ScriptedWindowServices services;
        ProgramState state;
        NoticeSeen seen;
        services.onModal = RecordNotice(seen);
        UpdateCheckWindow check(services, state);
        state.documentService = ServiceOf(fake);

        check.CheckClicked();
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("UpdateNoticeWindow")});
        QVERIFY(services.boxes.isEmpty());
        QCOMPARE(seen.current, QStringLiteral("2.00"));
        QCOMPARE(seen.latest, QString::fromUtf8(head));
        // The body's CR LF line ends come back as plain newlines from the text box.
        QCOMPARE(seen.details, QStringLiteral("新增功能\n修复问题\n"));
    }

    void eachClickReadsAnew()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("upd", "u1", FakeDocumentService::Outline("2.00", {"无"}, downloadAnchor));
        ScriptedWindowServices services;
        ProgramState state;
        NoticeSeen seen;
        services.onModal = RecordNotice(seen);
        UpdateCheckWindow check(services, state);
        state.documentService = ServiceOf(fake);

        check.CheckClicked();
        fake.SetDocument("upd", "u1", FakeDocumentService::Outline("2.10", {"第二次"}, downloadAnchor));
        check.CheckClicked();
        // Two requests per click, so nothing is cached between checks.
        QCOMPARE(fake.Requests().size(), 4);
        // The first click gave the box, and the second opened the notice.
        QCOMPARE(services.boxes.size(), 1);
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("UpdateNoticeWindow")});
        QCOMPARE(seen.latest, QStringLiteral("2.10"));
        QCOMPARE(state.currentDocumentTexts.body, Ansi("第二次\r\n"));
    }

    void unreachableServiceReportsAndOffersNothing()
    {
        ScriptedWindowServices services;
        ProgramState state;
        Text reportShown;
        // The report is taken from the state while its modal window is open.
        services.onModal = [&](ProgramWindow &) { reportShown = state.pendingErrorReport; };
        UpdateCheckWindow check(services, state);
        state.documentService = UnreachableService();
        // Shown so the test can check that the check window stays open after the failure.
        check.show();

        check.CheckClicked();
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("ErrorReportWindow")});
        QCOMPARE(reportShown, FirstNetworkErrorText());
        // A failed fetch shows no box and no notice.
        QVERIFY(services.boxes.isEmpty());
        QVERIFY(check.isVisible());
    }

    void noticeBelongsToTheLauncher()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("upd", "u1", FakeDocumentService::Outline("2.10", {"x"}, downloadAnchor));
        ScriptedWindowServices services;
        ProgramState state;
        NoticeSeen seen;
        services.onModal = RecordNotice(seen);
        QWidget launcher;
        // The check window's parent is a dialog inside the launcher; the notice must go to the
        // launcher, not to the check window or the dialog.
        QDialog guard(&launcher);
        UpdateCheckWindow check(services, state, &guard);
        state.documentService = ServiceOf(fake);

        check.CheckClicked();
        QCOMPARE(seen.owner, &launcher);
    }

    void downloadOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<Text>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << Text("https://dl.example/Kelvaro-2.10.zip") << true;
        QTest::newRow("http") << Text("http://127.0.0.1:8080/Kelvaro-2.10.zip") << true;
        QTest::newRow("empty") << Text() << false;
        QTest::newRow("file") << Text("file:///etc/passwd") << false;
        QTest::newRow("local program") << Text("/usr/bin/xterm") << false;
        QTest::newRow("other scheme") << Text("smb://host/share/setup.exe") << false;
    }
    void downloadOpensOnlyWebAddresses()
    {
        QFETCH(Text, link);
        QFETCH(bool, opens);
        ScriptedWindowServices services;
        ProgramState state;
        // This link differs from every row's link, so a match in the opened addresses can only
        // come from the value set below.
        state.currentDocumentTexts.link = "https://read.at.creation/";
        UpdateNoticeWindow notice(services, state);
        notice.OnCreate();
        notice.show();
        state.currentDocumentTexts.link = link; // taken at the click, not at creation

        QTest::mouseClick(notice.downloadButton, Qt::LeftButton);
        // Only web addresses reach the opener, and the window stays open either way.
        QCOMPARE(services.openedAddresses, opens ? QList<Text>{link} : QList<Text>{});
        QVERIFY(notice.isVisible());
    }

    // The link opens the forum thread by the mouse or, once Tab has reached it, by Space or Return; Return
    // anywhere else does the window's one action, the download. Neither closes the window.
    void linkAndDownload_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key"); // 0: a left click
        QTest::addColumn<bool>("download");
        QTest::newRow("link clicked") << QStringLiteral("link") << 0 << false;
        QTest::newRow("link space") << QStringLiteral("link") << int(Qt::Key_Space) << false;
        QTest::newRow("link return") << QStringLiteral("link") << int(Qt::Key_Return) << false;
        QTest::newRow("download space") << QStringLiteral("download") << int(Qt::Key_Space) << true;
        QTest::newRow("download return") << QStringLiteral("download") << int(Qt::Key_Return) << true;
        QTest::newRow("details return") << QStringLiteral("details") << int(Qt::Key_Return) << true;
    }
    void linkAndDownload()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, download);
        ScriptedWindowServices services;
        ProgramState state;
        state.currentDocumentTexts.link = "https://dl.example/Kelvaro-2.10.zip";
        UpdateNoticeWindow notice(services, state);
        notice.OnCreate();
        notice.show();
        // Focus and key events need the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&notice));
        const std::map<QString, QWidget *> controls{{QStringLiteral("link"), notice.forumLinkLabel},
                                                    {QStringLiteral("download"), notice.downloadButton},
                                                    {QStringLiteral("details"), notice.detailsBox}};
        QWidget *target = controls.at(control);
        // Tab from where the window opened, as a user reaches the control.
        QCOMPARE(QApplication::focusWidget(), notice.detailsBox);
        // The tab order must reach every control listed above.
        while (QApplication::focusWidget() != target)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (key == 0)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            QTest::keyClick(target, Qt::Key(key));
        // Exactly one address is opened per key or click, never both.
        QCOMPARE(services.openedAddresses,
                 QList<Text>{download ? state.currentDocumentTexts.link : Ansi(Config::forumThreadAddress)});
        QVERIFY(notice.isVisible());
    }
};

// Widgets are built here, so a full QApplication is needed.
QTEST_MAIN(TestUpdateCheck)
#include "test_updatecheck.moc"
