#include "app/aboutwindow.h"
#include "app/mainwindow.h"
#include "app/picturetile.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "net/transfercancel.h"
#include "net/webfetch.h"
#include "online/updatecheckwindow.h"
#include "suggest/suggestionwindow.h"
#include "support/silentpeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The real window services over fresh folders; message boxes are only recorded, so none can hold a test up.
struct LiveServices : QtWindowServices {
    QTemporaryDir program;
    QTemporaryDir desktop;
    QStringList opened; // class names of the modal windows, as they opened
    QStringList boxes;  // titles

    LiveServices()
    {
        networkTest.systemReportsConnection = [] { return true; };
        networkTest.timeoutSeconds = 30; // longer than any test: only a cancel ends the wait in time
    }
    QString ProgramDirectory() override { return program.path(); }
    QString DesktopDirectory() override { return desktop.path(); }
    void OpenModal(ProgramWindow &window) override
    {
        opened.append(QString::fromLatin1(window.metaObject()->className()));
        QtWindowServices::OpenModal(window);
    }
    void ShowMessageBox(const Text &, const Text &title, BoxIcon) override { boxes.append(AnsiToQString(title)); }
    bool ReportWritten() const { return QFile::exists(desktop.filePath(QStringLiteral("KelvaroBug事件.txt"))); }
};

// Runs action once, after milliseconds, from whatever event loop is running then (a nested one included).
void After(int milliseconds, const std::function<void()> &action)
{
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, qApp, action);
}

// Ends a test that would otherwise wait for a transfer's own time-out: well below the 30 s it would take.
constexpr qint64 cancelledWithin = 10000;

} // namespace

class TestLiveWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A 10 ms timer ticks on while a request waits on a silent peer; the window takes no input meanwhile; its
    // close box ends the request and the window, and the wait says so.
    void waitTicksHoldsInputAndCancelsOnClose()
    {
        SilentPeer peer;
        QVERIFY(peer.isListening());
        LiveServices services;
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("x"), &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &window, [&] {
            ++ticks;
            if (ticks == 3)
                QTest::mouseClick(button, Qt::LeftButton);
            if (ticks == 20)
                window.close();
        });
        timer.start(10);
        bool cursorWaited = false;
        After(50, [&] { cursorWaited = QApplication::overrideCursor() != nullptr; });

        QElapsedTimer elapsed;
        elapsed.start();
        Text status = "unset";
        const bool ended = services.WaitForTransfer(&window, true, [&](const TransferCancel &cancel) {
            WebFetchRequest request{.url = peer.url("/never"), .timeoutSeconds = 30, .cancel = &cancel};
            WebFetch(request);
            status = request.statusText;
        });
        timer.stop();
        QVERIFY(!ended);
        QVERIFY(ticks >= 20);
        QVERIFY(elapsed.elapsed() < cancelledWithin);
        QCOMPARE(clicks, 0);
        QVERIFY(cursorWaited);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(!window.isVisible());
        QVERIFY(status != "unset"); // the work ran to its end before the wait returned

        // Input reaches the window again once nothing waits.
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The update check and the upload, each closed while its transfer waits on a silent peer: the window goes,
    // and nothing is reported, neither a failure nor a success.
    void closingTheWaitingWindowReportsNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("update check") << QStringLiteral("UpdateCheckWindow");
        QTest::newRow("suggestion upload") << QStringLiteral("SuggestionWindow");
    }
    void closingTheWaitingWindowReportsNothing()
    {
        QFETCH(QString, window);
        SilentPeer peer;
        QVERIFY(peer.isListening());
        LiveServices services;
        ProgramState state;
        state.documentService.origin = peer.url("");
        state.documentService.host = "127.0.0.1:" + Text::number(peer.port());
        state.documentService.updatePage = peer.url("/doc/upd");

        std::unique_ptr<ProgramWindow> waiting;
        QPushButton *start = nullptr;
        QList<QPushButton *> greyed;
        if (window == QStringLiteral("UpdateCheckWindow")) {
            auto check = std::make_unique<UpdateCheckWindow>(services, state);
            start = check->checkButton;
            waiting = std::move(check);
        } else {
            auto form = std::make_unique<SuggestionWindow>(services, state);
            form->ftpTarget = FtpTarget{"127.0.0.1", peer.port(), "KLV", "KLV201405"};
            start = form->submitButton;
            greyed = {form->submitButton, form->forumButton};
            waiting = std::move(form);
        }
        bool stillOpen = false;
        bool greyedWhileWaiting = !greyed.isEmpty();
        After(100, [&] { start->click(); });
        After(400, [&] {
            stillOpen = waiting->isVisible();
            for (QPushButton *button : greyed)
                greyedWhileWaiting = greyedWhileWaiting && !button->isEnabled();
            waiting->close();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        services.OpenModal(*waiting);
        QVERIFY(elapsed.elapsed() < cancelledWithin);
        QVERIFY(stillOpen);
        QCOMPARE(greyedWhileWaiting, !greyed.isEmpty());
        QVERIFY(!waiting->isVisible());
        QCOMPARE(services.opened, QStringList{window});
        QCOMPARE(services.boxes, QStringList());
        QCOMPARE(state.pendingErrorReport, Text());
        QVERIFY(!services.ReportWritten());
    }

    // The launcher is on screen at once and its tiles work while the announcement waits on a silent service;
    // closing it ends the read and closes it (the program's last window), with nothing reported.
    void launcherUsableWhileTheAnnouncementWaits()
    {
        SilentPeer peer;
        QVERIFY(peer.isListening());
        LiveServices services;
        services.networkTest.pageUrl = peer.url("/generate_204");
        ProgramState state;
        state.documentService.origin = peer.url("");
        state.documentService.host = "127.0.0.1:" + Text::number(peer.port());
        state.documentService.announcementPage = peer.url("/doc/ann");
        MainWindow launcher(services, state);
        bool closed = false;

        QString placeholder;
        QString textWhileReading = QStringLiteral("unread");
        bool aboutOpenedWhileReading = false;
        After(300, [&] {
            placeholder = launcher.readingHint != nullptr && launcher.readingHint->isVisible()
                              ? launcher.readingHint->text()
                              : QString();
            textWhileReading = launcher.announcementBox->toPlainText();
            After(200, [&] {
                aboutOpenedWhileReading = qobject_cast<AboutWindow *>(QApplication::activeModalWidget()) != nullptr;
                if (QWidget *about = QApplication::activeModalWidget())
                    about->close();
            });
            QTest::mouseClick(launcher.tileAbout, Qt::LeftButton); // returns once the about window has closed
            launcher.close(); // held open until the read has ended
            closed = true;
        });
        QElapsedTimer elapsed;
        elapsed.start();
        launcher.Open();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher));
        QTRY_VERIFY_WITH_TIMEOUT(closed, int(cancelledWithin));
        QVERIFY(elapsed.elapsed() < cancelledWithin);

        QCOMPARE(placeholder, QStringLiteral("正在读取公告……"));
        QCOMPARE(textWhileReading, QString());
        QVERIFY(aboutOpenedWhileReading);
        QCOMPARE(services.opened, QStringList{QStringLiteral("AboutWindow")});
        QVERIFY(!launcher.isVisible());
        QVERIFY(launcher.readingHint == nullptr);
        QCOMPARE(launcher.announcementBox->toPlainText(), QString());
        QVERIFY(!services.ReportWritten());
        QCOMPARE(state.pendingErrorReport, Text());
    }
};

QTEST_MAIN(TestLiveWait)
#include "test_livewait.moc"
