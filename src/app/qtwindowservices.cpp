/*
 * Converts between the program's code-page-936 text and Qt's Unicode for window titles, boxes and
 * addresses, and runs modal windows in a fixed order: creation handler, nested exec, destroy
 * handler. WaitForTransfer runs network work on a worker thread while a local event loop keeps
 * this thread painting. Meanwhile WaitingWindowGuard, an application-wide event filter, turns the
 * waiting window's close box into a cancel and, when asked, drops that window's input. Desktop
 * notices are child objects of their window, so showing one first deletes the window's earlier
 * notice, and withdrawing means deleting those children.
 */
#include "app/qtwindowservices.h"

#include "app/config.h"
#include "app/programwindow.h"
#include "net/transfercancel.h"
#include "platform/desktopnotice.h"
#include "platform/platform.h"
#include "platform/systemconnectivity.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// True for the mouse, wheel, key, shortcut, context-menu, input-method, touch and tablet events
// that a guard holding input swallows; every other type, painting and timers among them, gives
// false and passes.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Watches the events of one waiting window: its close box cancels the work (the window closes once the wait is
// over), and with holdsInput its keyboard and mouse input is dropped. Painting, timers and everything else pass.
class WaitingWindowGuard : public QObject {
public:
    // A null window installs no filter, so nothing is watched; the destructor's removal of a
    // filter that was never installed does nothing.
    WaitingWindowGuard(QWidget *window, bool holdsInput, TransferCancel &cancel)
        : window(window), holdsInput(holdsInput), cancel(cancel)
    {
        if (window != nullptr)
            qApp->installEventFilter(this);
    }
    ~WaitingWindowGuard() override { qApp->removeEventFilter(this); }

    // Set when the user tried to close the window during the wait; WaitForTransfer reads it after
    // its loop and closes the window only then.
    bool closeRequested = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the guarded pointer has gone null because the window was destroyed mid-wait, every
        // event passes untouched.
        if (!watched->isWidgetType() || window == nullptr)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Close && widget == window) {
            closeRequested = true;
            cancel.Cancel();
            event->ignore(); // the window stays until the handler that waits has had its answer
            return true;
        }
        // Input is matched by top-level window, so keys and clicks aimed at any child widget of
        // the waiting window are swallowed too.
        return holdsInput && IsInput(event->type()) && widget->window() == window;
    }

private:
    // A guarded pointer: it turns null if the window is destroyed while the wait runs, instead of
    // dangling.
    QPointer<QWidget> window;
    bool holdsInput;
    TransferCancel &cancel;
};

} // namespace

QtWindowServices::QtWindowServices()
    : networkTest{.systemVerdict = &SystemConnectivity,
                  .systemReportsConnection = &PlatformReportsConnection,
                  .pageUrl = Config::networkTestPage,
                  .expectedStatus = Config::networkTestStatus},
      fileLocations(ChooseFileLocations(PlatformProgramDirectory(), QProcessEnvironment::systemEnvironment()))
{
}

// OnCreate must run before exec shows the window, and OnDestroy runs only after exec has returned,
// i.e. once the window has closed.
void QtWindowServices::OpenModal(ProgramWindow &window)
{
    window.OnCreate();
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    window.OnDestroy();
}

void QtWindowServices::ShowMessageBox(const Text &text, const Text &title, BoxIcon icon)
{
    // Parented on the active window so the box stays in front of it; with no active window the box
    // is top-level.
    QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, AnsiToQString(title),
                    AnsiToQString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setAccessibleName(AnsiToQString(title));
    box.exec();
}

void QtWindowServices::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool QtWindowServices::WaitForTransfer(QWidget *window, bool holdsInput,
                                       const std::function<void(const TransferCancel &)> &work)
{
    // Guarded, so the requested close at the end is skipped if the window was destroyed during the
    // wait.
    const QPointer<QWidget> waiting(window);
    TransferCancel cancel;
    // Held in an optional so that it can be destroyed, removing its filter, before the window is
    // closed below.
    std::optional<WaitingWindowGuard> guard(std::in_place, window, holdsInput, cancel);
    if (holdsInput)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    // The worker uses these locals by reference; the join below keeps them alive until it has
    // ended.
    std::thread worker([&] {
        work(cancel);
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The quit is queued, so it also ends a loop that had not started yet when the work ended.
    loop.exec();
    // The loop also ends when the application quits: the work must not outlive the wait.
    if (!finished)
        cancel.Cancel();
    worker.join();
    if (holdsInput)
        QApplication::restoreOverrideCursor();
    const bool closeRequested = guard->closeRequested;
    // Gone before the close the user asked for, which it would otherwise hold back again.
    guard.reset();
    if (closeRequested && waiting)
        waiting->close();
    // True unless the cancel fired, through the close box or an application quit during the wait;
    // whether the work itself succeeded is for the work to report.
    return !cancel.IsCancelled();
}

void QtWindowServices::Wait(int milliseconds)
{
    QEventLoop loop;
    // The nested loop handles events during the wait; the precise timer keeps the delay close to
    // the milliseconds asked.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString QtWindowServices::ClipboardText() { return QGuiApplication::clipboard()->text(); }

bool QtWindowServices::PutClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Read back to check that the system clipboard really took the text; a mismatch gives false.
    return clipboard->text() == text;
}

bool QtWindowServices::OpenAddress(const Text &address)
{
    return QDesktopServices::openUrl(QUrl(AnsiToQString(address)));
}

bool QtWindowServices::IsNetworkAvailable(const TransferCancel &cancel)
{
    // A copy per call, so that tests running on several threads each carry their own cancel
    // without changing the shared member.
    NetworkTest test = networkTest;
    test.cancel = &cancel;
    return RunNetworkTest(test);
}

bool QtWindowServices::SystemReportsConnection()
{
    // With no system report function set, a connection is taken to be there.
    return !networkTest.systemReportsConnection || networkTest.systemReportsConnection();
}

Text QtWindowServices::UserName() { return PlatformUserName(); }

QString QtWindowServices::ProgramDirectory() { return PlatformProgramDirectory(); }

QString QtWindowServices::SettingsDirectory() { return fileLocations.settingsDirectory; }

QString QtWindowServices::MusicFile() { return fileLocations.MusicFile(); }

QString QtWindowServices::DesktopDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void QtWindowServices::RequestAttention(QWidget &window) { QApplication::alert(&window); }

void QtWindowServices::ShowDesktopNotice(const Text &title, const Text &text, QWidget &window)
{
    // At most one notice per window: any earlier one is deleted first.
    WithdrawDesktopNotice(window);
    // The notice lives with its window, so a window that goes takes its notice away.
    auto *notice = new DesktopNotice(&window);
    // The window is the connection's context, so the handler is dropped when the window goes.
    QObject::connect(notice, &DesktopNotice::Activated, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        window.activateWindow();
        // The box that is open, application-modal, goes in front of its window.
        QWidget *box = QApplication::activeModalWidget();
        if (box != nullptr && box != &window) {
            box->raise();
            box->activateWindow();
        }
    });
    notice->Show(AnsiToQString(title), AnsiToQString(text));
}

void QtWindowServices::WithdrawDesktopNotice(QWidget &window)
{
    // Only direct children are searched, which is where ShowDesktopNotice creates them.
    for (DesktopNotice *notice : window.findChildren<DesktopNotice *>(QString(), Qt::FindDirectChildrenOnly))
        delete notice;
}
