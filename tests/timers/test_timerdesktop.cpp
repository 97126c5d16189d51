#include "app/programstate.h"
#include "recordingmusicplayer.h"
#include "app/qtwindowservices.h"
#include "support/fakelogind.h"
#include "support/fakenotificationserver.h"
#include "support/launcherentryrecorder.h"
#include "support/privatebus.h"
#include "support/scriptedwindowservices.h"
#include "timers/countdown.h"
#include "timers/developertimerwindow.h"
#include "timers/regulartimerwindow.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const Text defaultPrompt = Ansi("（默认提示语）主人，你的计时已到！");

// The program's own window services, except that a box is recorded instead of waiting for a click; with
// whileBox set, the next box is the real one, open while whileBox runs and closed after it.
class BoxlessServices : public QtWindowServices {
public:
    QList<Text> boxes;
    std::function<void(QDialog &box)> whileBox;
    void ShowMessageBox(const Text &text, const Text &title, BoxIcon icon) override
    {
        boxes.append(text);
        if (!whileBox)
            return;
        QTimer::singleShot(0, [action = std::exchange(whileBox, {})] {
            if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                action(*box);
                box->accept();
            }
        });
        QtWindowServices::ShowMessageBox(text, title, icon);
    }
};

// Either timer window, reached through the controls both have. The developer window is not opened, so no
// interpreter starts: nothing here needs one.
template <typename Services = ScriptedWindowServices> struct TimerWindow {
    Services services;
    ProgramState state;
    std::unique_ptr<ProgramWindow> window;
    QLineEdit *durationField = nullptr;
    QLineEdit *promptField = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QTimer *countdownTimer = nullptr;
    Countdown *countdown = nullptr;
    QStringList musicCalls;

    explicit TimerWindow(bool developer)
    {
        state.music = std::make_shared<RecordingMusicPlayer>(musicCalls);
        if (developer)
            Take(std::make_unique<DeveloperTimerWindow>(services, state));
        else
            Take(std::make_unique<RegularTimerWindow>(services, state));
    }
    template <typename Window> void Take(std::unique_ptr<Window> timer)
    {
        durationField = timer->durationField;
        promptField = timer->promptField;
        startButton = timer->startButton;
        pauseButton = timer->pauseButton;
        countdownTimer = timer->countdownTimer;
        countdown = timer->countdown.get();
        window = std::move(timer);
    }
    void Start(const char *duration)
    {
        durationField->setText(QString::fromUtf8(duration));
        startButton->click();
    }
    void Tick() { countdown->Tick(); }
};

// Both windows, with and without a prompt (the developer window stops before its box when there is none);
// with inFront, each once behind other programs and once in front.
void AddWindowRows(bool inFront)
{
    QTest::addColumn<bool>("developer");
    QTest::addColumn<QString>("prompt");
    if (inFront)
        QTest::addColumn<bool>("inFront");
    const QList<std::tuple<const char *, bool, QString>> windows{
        {"regular, default prompt", false, QString()},
        {"regular, own prompt", false, QStringLiteral("下班")},
        {"developer, default prompt", true, QString()},
        {"developer, own prompt", true, QStringLiteral("下班")}};
    for (const auto &[name, developer, prompt] : windows) {
        if (!inFront) {
            QTest::newRow(name) << developer << prompt;
            continue;
        }
        QTest::addRow("%s, behind", name) << developer << prompt << false;
        QTest::addRow("%s, in front", name) << developer << prompt << true;
    }
}

} // namespace

// What the timer windows ask of the desktop: the machine kept awake while counting, and a notice at the end.
class TestTimerDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The lock is held exactly while a countdown runs: taken at start, given back at pause, at the end and
    // when the window closes; a start with nothing to count takes none, a restart keeps the one it has.
    void keptAwakeWhileCounting_data() { AddWindowRows(false); }
    void keptAwakeWhileCounting()
    {
        QFETCH(bool, developer);
        QFETCH(QString, prompt);
        PrivateBus bus;
        FakeLogind logind(bus.Address());
        QVERIFY(logind.IsRegistered());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8());
        TimerWindow<> w(developer);
        w.promptField->setText(prompt);

        w.Start("");
        w.Start("3");
        QTRY_COMPARE(logind.calls.size(), 1);
        QCOMPARE(logind.calls.first().what, QStringLiteral("sleep:idle"));
        w.Start("3");
        w.pauseButton->click();
        QTRY_VERIFY(logind.Released(0));

        w.Start("2");
        QTRY_COMPARE(logind.calls.size(), 2);
        w.Tick();
        QVERIFY(!logind.Released(1));
        w.Tick();
        QVERIFY(!w.countdownTimer->isActive());
        QTRY_VERIFY(logind.Released(1));

        w.Start("5");
        QTRY_COMPARE(logind.calls.size(), 3);
        w.Tick();
        w.window->OnDestroy();
        QTRY_VERIFY(logind.Released(2));
        // No lock was asked for beyond the three countdowns.
        QTest::qWait(100);
        QCOMPARE(logind.calls.size(), 3);
    }

    // When the time is up and the program is not in front, the window asks for attention and a desktop
    // notice carries the end box's text, before the box, until the box is closed; in front, only the box.
    void endNotice_data() { AddWindowRows(true); }
    void endNotice()
    {
        QFETCH(bool, developer);
        QFETCH(QString, prompt);
        QFETCH(bool, inFront);
        TimerWindow<> w(developer);
        w.promptField->setText(prompt);
        if (inFront) {
            w.window->show();
            w.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        }
        w.Start("1");
        w.services.calls.clear();
        w.Tick();

        const Text text = prompt.isEmpty() ? defaultPrompt : QStringToAnsi(prompt);
        QCOMPARE(w.services.boxes.last().text, text);
        const QString box = QStringLiteral("box:") + AnsiToQString(w.services.boxes.last().title);
        if (inFront) {
            QCOMPARE(w.services.calls, QStringList{box});
            QVERIFY(w.services.notices.isEmpty());
            return;
        }
        const QString attention = QStringLiteral("attention:") + QString::fromLatin1(w.window->metaObject()->className());
        QCOMPARE(w.services.calls, (QStringList{attention,
                                                QStringLiteral("notice:") + AnsiToQString(w.services.boxes.last().title),
                                                box, QStringLiteral("withdraw-notice")}));
        QCOMPARE(w.services.notices.size(), 1);
        QCOMPARE(w.services.notices.first().text, text);
        QCOMPARE(w.services.notices.first().title, w.services.boxes.last().title);
    }

    // The whole way to a notification service on the session bus: nothing while the window is in front,
    // the end box's title and text once the program is behind others.
    void noticeReachesTheDesktop_data()
    {
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("title");
        QTest::newRow("regular") << false << QStringLiteral("提示");
        QTest::newRow("developer") << true << QStringLiteral("Mirrolet");
    }
    void noticeReachesTheDesktop()
    {
        QFETCH(bool, developer);
        QFETCH(QString, title);
        PrivateBus bus;
        FakeNotificationServer server(bus.Address());
        QVERIFY(server.IsRegistered());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        TimerWindow<BoxlessServices> w(developer);
        w.promptField->setText(QStringLiteral("下班了"));
        w.window->show();
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.Start("1");
        w.Tick();
        QCOMPARE(w.services.boxes.last(), Ansi("下班了"));

        w.window->hide();
        QTRY_VERIFY(QApplication::activeWindow() == nullptr);
        w.promptField->setText(QStringLiteral("该走了"));
        w.Start("1");
        w.Tick();
        QCOMPARE(w.services.boxes.last(), Ansi("该走了"));
        // Notices travel in order: had the first end sent one, it would be first here.
        QTRY_COMPARE(server.notices.size(), 1);
        QCOMPARE(server.notices.first().summary, title);
        QCOMPARE(server.notices.first().body, QStringLiteral("该走了"));
    }

    void noticeLeadsBack_data()
    {
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("actionTaken");
        QTest::newRow("regular, notice clicked") << false << true;
        QTest::newRow("regular, box closed first") << false << false;
        QTest::newRow("developer, notice clicked") << true << true;
        QTest::newRow("developer, box closed first") << true << false;
    }
    // The notice's default action brings back the window whose countdown ended, its end box in front, even
    // when the user has put the window away and works in another; a box closed first takes the notice away.
    void noticeLeadsBack()
    {
        QFETCH(bool, developer);
        QFETCH(bool, actionTaken);
        PrivateBus bus;
        FakeNotificationServer server(bus.Address(), true);
        QVERIFY(server.IsRegistered());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        TimerWindow<BoxlessServices> w(developer);
        QWidget elsewhere;
        w.promptField->setText(QStringLiteral("下班了"));
        w.Start("1");
        QVERIFY(QApplication::activeWindow() == nullptr);

        bool noticeShown = false;
        bool elsewhereActive = false;
        bool boxInFront = false;
        w.services.whileBox = [&](QDialog &box) {
            noticeShown = QTest::qWaitFor([&] { return server.notices.size() == 1; });
            if (!actionTaken)
                return;
            w.window->showMinimized();
            elsewhere.show();
            elsewhereActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; });
            server.InvokeAction(1, QStringLiteral("default"));
            boxInFront = QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; });
        };
        w.Tick();
        QVERIFY(noticeShown);
        QCOMPARE(server.notices.first().actions.value(0), QStringLiteral("default"));
        if (actionTaken) {
            QVERIFY(elsewhereActive);
            QVERIFY(boxInFront);
            QVERIFY(!w.window->isMinimized());
            // The service closed the notice when its action was taken: nothing to take away.
            QTest::qWait(200);
            QVERIFY(server.closeCalls.isEmpty());
        } else {
            QTRY_COMPARE(server.closeCalls, QList<uint>{1});
        }
        QVERIFY(!w.countdownTimer->isActive());
    }

    // A dock sees the bar's fraction while a countdown runs, tick by tick, and nothing once it stops: paused,
    // ended (also with ticks behind the end box) or closed with its window. No countdown, no signal.
    void taskbarFollowsTheBar_data() { AddWindowRows(false); }
    void taskbarFollowsTheBar()
    {
        QFETCH(bool, developer);
        QFETCH(QString, prompt);
        PrivateBus bus;
        LauncherEntryRecorder dock(bus.Address());
        QVERIFY(dock.IsListening());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        TimerWindow<> w(developer);
        w.promptField->setText(prompt);
        w.Start("");
        w.pauseButton->click();
        QTest::qWait(100);
        QVERIFY(dock.updates.isEmpty());

        w.Start("4");
        w.Tick();
        w.Tick();
        w.pauseButton->click();
        w.Start("2");
        w.Tick();
        w.services.boxActions.append([&w](const ScriptedWindowServices::Box &) { w.Tick(); });
        w.Tick();
        QVERIFY(!w.countdownTimer->isActive());
        w.Start("3");
        w.Tick();
        w.window->OnDestroy();

        const QStringList expected{QStringLiteral("0"),      QStringLiteral("0.25"), QStringLiteral("0.5"),
                                   QStringLiteral("hidden"), QStringLiteral("0"),    QStringLiteral("0.5"),
                                   QStringLiteral("1"),      QStringLiteral("hidden"), QStringLiteral("0"),
                                   QStringLiteral("0.333"),  QStringLiteral("hidden")};
        QTRY_COMPARE(dock.updates, expected);
        QCOMPARE(dock.applications.size(), expected.size());
        QCOMPARE(dock.applications.first(), QStringLiteral("application://org.kelvaro.Kelvaro.desktop"));
    }
};

QTEST_MAIN(TestTimerDesktop)
#include "test_timerdesktop.moc"
