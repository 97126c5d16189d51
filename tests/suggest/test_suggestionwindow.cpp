#include "app/config.h"
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "suggest/suggestionrecord.h"
#include "suggest/suggestionwindow.h"
#include "support/ftptestserver.h"
#include "support/scriptedwindowservices.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// These are the two server files a submission touches: each record is appended to the guest book,
// and the floor file is replaced.
const QString guestBook = QStringLiteral("留言本.txt");
const QString floorFile = QStringLiteral("第几楼.txt");

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so comparisons can tell an absent file
    // from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure, QVERIFY returns only from this helper; the calling test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

FtpTarget LoopbackTarget(quint16 port, const QByteArray &password = "KLV201405")
{
    // Points the window at the loopback address with user "KLV". failuresAreReported passes a
    // different password for its login-refused row.
    return FtpTarget{"127.0.0.1", port, "KLV", password};
}

// A port of 127.0.0.1 on which nothing listens.
quint16 ClosedPort()
{
    // Port 0 lets the system pick a free port. The probe stops listening when it goes out of
    // scope, so the returned port has no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Notes, at every box, error report and repaint, whether both buttons were enabled.
struct ButtonWatch {
    // Holds one entry per notification, in order. An entry is true if either button was enabled at
    // that moment, so false means both were disabled.
    QList<bool> enabledWhile;
    void Watch(ScriptedWindowServices &services, SuggestionWindow &window)
    {
        const auto note = [this, &window] {
            enabledWhile.append(window.submitButton->isEnabled() || window.forumButton->isEnabled());
        };
        // The hooks are installed before the click, so every notification raised during the
        // submission is recorded.
        services.onEvents = note;
        services.onBox = [note](const ScriptedWindowServices::Box &) { note(); };
        services.onModal = [note](ProgramWindow &) { note(); };
    }
};

} // namespace

class TestSuggestionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        ScriptedWindowServices services;
        ProgramState state;
        SuggestionWindow window(services, state);
        QCOMPARE(window.windowTitle(), QStringLiteral("建议提出窗口"));
        QCOMPARE(window.size(), QSize(491, 294));
        const QList<std::pair<QWidget *, QRect>> geometry{
            {window.captionsLabel, {8, 12, 64, 176}}, {window.titleBox, {72, 8, 208, 18}},
            {window.nameBox, {72, 34, 208, 18}},      {window.emailBox, {72, 58, 208, 18}},
            {window.phoneBox, {72, 81, 208, 18}},     {window.homepageBox, {72, 105, 208, 18}},
            {window.contentBox, {72, 132, 400, 88}},  {window.submitButton, {112, 232, 80, 28}},
            {window.forumButton, {280, 232, 80, 28}},
        };
        // Besides its exact pixel rectangle, every widget needs an accessible name; keys() relies
        // on those names to find the control it tabs to.
        for (const auto &[widget, rect] : geometry) {
            QCOMPARE(widget->geometry(), rect);
            QVERIFY(!widget->accessibleName().isEmpty());
        }
        QVERIFY(window.captionsLabel->text().contains(QStringLiteral("电话号码：")));
        QCOMPARE(window.submitButton->text(), QStringLiteral("确定留言"));
        QCOMPARE(window.forumButton->text(), QStringLiteral("Fenwold"));
        // The default target uses the standard FTP port.
        QCOMPARE(window.ftpTarget.port, 21);
    }

    void forumButtonOpensTheForum()
    {
        ScriptedWindowServices services;
        ProgramState state;
        SuggestionWindow window(services, state);
        // The forum button only asks the services to open Config::forumAddress; it raises no box
        // and no upload.
        window.forumButton->click();
        QCOMPARE(services.openedAddresses, QList<Text>{Text(Config::forumAddress)});
        QVERIFY(services.boxes.isEmpty());
    }

    // Two uploads land in the guest book in order, byte for byte; the floor file is replaced by the empty text.
    // From the keyboard a focused button works on Space and on Return; Return in a field sends nothing (the form
    // has two actions, and a half-written message must not go by a stray key), and in the content box it starts
    // a new line.
    void keys_data()
    {
        // control is the accessible name to tab to. calls is the exact list services.calls must
        // hold after the key press.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        // Either key on the forum button records a single open call for the configured forum
        // address.
        const QStringList forum{QStringLiteral("open:") + QString::fromUtf8(Config::forumAddress)};
        // Sent to a closed port: the error report shows that the upload ran.
        const QStringList uploaded{QStringLiteral("transfer:held"), QStringLiteral("modal:ErrorReportWindow"),
                                   QStringLiteral("closed:ErrorReportWindow")};
        QTest::newRow("forum space") << QStringLiteral("Fenwold") << int(Qt::Key_Space) << forum;
        QTest::newRow("forum return") << QStringLiteral("Fenwold") << int(Qt::Key_Return) << forum;
        QTest::newRow("submit return") << QStringLiteral("确定留言") << int(Qt::Key_Return) << uploaded;
        QTest::newRow("submit space") << QStringLiteral("确定留言") << int(Qt::Key_Space) << uploaded;
        // Return in the title field records no call at all. In the content box it records none
        // either.
        QTest::newRow("title return") << QStringLiteral("留言标题") << int(Qt::Key_Return) << QStringList();
        QTest::newRow("content return") << QStringLiteral("留言内容") << int(Qt::Key_Return) << QStringList();
    }
    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        ScriptedWindowServices services;
        ProgramState state;
        SuggestionWindow window(services, state);
        window.ftpTarget = LoopbackTarget(ClosedPort());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Starting from the initial focus, Tab is pressed until the focused widget's accessible
        // name equals control. The test fails after ten presses if no widget matches.
        for (int tabs = 0; QApplication::focusWidget()->accessibleName() != control; ++tabs) {
            QVERIFY(tabs < 10);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(services.calls, calls);
        if (control == QStringLiteral("留言内容"))
            QCOMPARE(window.contentBox->toPlainText(), QStringLiteral("\n"));
        // Both buttons must be enabled afterwards, including after the failed upload's error
        // report has closed.
        QVERIFY(window.submitButton->isEnabled() && window.forumButton->isEnabled());
    }

    void uploadsAppendToTheGuestBook()
    {
        FtpTestServer server({});
        QVERIFY(server.isRunning());
        // The floor file starts as "7". The expected records are built with an empty floor, so
        // that value never reaches the guest book.
        WriteFile(server.filePath(floorFile), "7");
        ScriptedWindowServices services;
        ProgramState state;
        SuggestionWindow window(services, state);
        window.ftpTarget = LoopbackTarget(server.port());
        ButtonWatch watch;
        watch.Watch(services, window);

        // A click with every box empty still uploads, and it succeeds.
        window.submitButton->click(); // all six boxes empty
        const Text emptyRecord = SuggestionRecord({}, {}, {});

        window.titleBox->setText(QStringLiteral("建议"));
        window.nameBox->setText(QStringLiteral("小明"));
        window.emailBox->setText(QStringLiteral("a@b.example"));
        window.phoneBox->setText(QStringLiteral("12345"));
        window.homepageBox->setText(QStringLiteral("http://x.example/"));
        // The content box holds "\n" line breaks, yet the expected record uses CRLF, so the window
        // converts line endings before building the record.
        window.contentBox->setPlainText(QStringLiteral("第一行\n\n第三行"));
        window.submitButton->click();
        const Text fullRecord = SuggestionRecord(
            {Ansi("建议"), Ansi("小明"), "a@b.example", "12345", "http://x.example/", Ansi("第一行\r\n\r\n第三行")}, {},
            {});

        // Both records are appended in the order the buttons were clicked.
        QCOMPARE(ReadFile(server.filePath(guestBook)), emptyRecord + fullRecord);
        QCOMPARE(ReadFile(server.filePath(floorFile)), QByteArray());
        QCOMPARE(services.boxes.size(), 2);
        for (const auto &box : services.boxes) {
            QCOMPARE(box.text, Ansi("留言成功！"));
            QCOMPARE(box.title, Ansi("成功！"));
            QCOMPARE(box.icon, BoxIcon::Information);
        }
        // A successful upload opens no modal window.
        QCOMPARE(services.Count(QStringLiteral("modal:")), 0);
        // Disabled while repainting before the transfer and while the box is open; enabled afterwards.
        QCOMPARE(watch.enabledWhile, (QList<bool>{false, false, false, false}));
        QVERIFY(window.submitButton->isEnabled() && window.forumButton->isEnabled());
        // After a success the boxes keep their text.
        QCOMPARE(window.titleBox->text(), QStringLiteral("建议"));
        QCOMPARE(window.contentBox->toPlainText(), QStringLiteral("第一行\n\n第三行"));
    }

    // wording 1 selects FirstNetworkErrorText and 2 selects SecondNetworkErrorText.
    // guestBookStored says whether the record reached the guest book before the failure.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("wording");
        QTest::addColumn<bool>("guestBookStored");
        QTest::newRow("no server listening") << QStringLiteral("no server") << 2 << false;
        QTest::newRow("login refused") << QStringLiteral("wrong password") << 2 << false;
        // Restricting the server's permissions makes it refuse the guest-book upload, which gives
        // the first wording. Every other row gives the second.
        QTest::newRow("guest book refused") << QStringLiteral("read-only") << 1 << false;
        // Here the guest book already holds the record when the floor file is refused, so the
        // guest book is written before the floor file.
        QTest::newRow("floor file refused") << QStringLiteral("refuse floor") << 2 << true;
    }
    void failuresAreReported()
    {
        QFETCH(QString, failure);
        QFETCH(int, wording);
        QFETCH(bool, guestBookStored);
        FtpTestServer::Options options;
        if (failure == QStringLiteral("read-only"))
            options.permissions = QStringLiteral("elr");
        if (failure == QStringLiteral("refuse floor"))
            options.refusedNames = QStringList{floorFile};
        std::unique_ptr<FtpTestServer> server;
        // The "no server" row keeps the closed port and leaves server null, which skips the file
        // checks at the end.
        FtpTarget target = LoopbackTarget(ClosedPort());
        if (failure != QStringLiteral("no server")) {
            server = std::make_unique<FtpTestServer>(options);
            QVERIFY(server->isRunning());
            WriteFile(server->filePath(floorFile), "7");
            target =
                LoopbackTarget(server->port(), failure == QStringLiteral("wrong password") ? "KLV000000" : "KLV201405");
        }
        ScriptedWindowServices services;
        ProgramState state;
        SuggestionWindow window(services, state);
        window.ftpTarget = target;
        window.titleBox->setText(QStringLiteral("标题"));
        window.contentBox->setPlainText(QStringLiteral("内容"));
        ButtonWatch watch;
        watch.Watch(services, window);

        window.submitButton->click();

        // Each failure opens exactly one ErrorReportWindow, whose text is stored in
        // state.pendingErrorReport.
        QCOMPARE(services.openedWindows, QStringList{QStringLiteral("ErrorReportWindow")});
        QCOMPARE(state.pendingErrorReport, wording == 1 ? FirstNetworkErrorText() : SecondNetworkErrorText());
        QVERIFY(services.boxes.isEmpty());
        // Only two entries appear, one from the event pump before the transfer and one from the
        // modal error report; no success box follows.
        QCOMPARE(watch.enabledWhile, (QList<bool>{false, false}));
        QVERIFY(window.submitButton->isEnabled() && window.forumButton->isEnabled());
        QCOMPARE(window.titleBox->text(), QStringLiteral("标题"));
        QCOMPARE(window.contentBox->toPlainText(), QStringLiteral("内容"));
        if (server) {
            const Text record = SuggestionRecord({Ansi("标题"), {}, {}, {}, {}, Ansi("内容")}, {}, {});
            QCOMPARE(ReadFile(server->filePath(guestBook)), guestBookStored ? record : QByteArray("<missing>"));
            // No failure row changes the floor file's "7".
            QCOMPARE(ReadFile(server->filePath(floorFile)), QByteArray("7"));
        }
    }
};

QTEST_MAIN(TestSuggestionWindow)
#include "test_suggestionwindow.moc"
