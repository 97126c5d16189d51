#pragma once

#include "net/text.h"

#include <QString>

#include <functional>

class ProgramWindow;
class QWidget;
class TransferCancel;

enum class BoxIcon { Information, Error };

// Everything a window handler needs from the window system and the machine, so tests can script it.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Runs the window's creation handler, shows it modally and returns once it has been closed; the
    // about-to-be-destroyed handler has run by then. Other windows are disabled but repaint and tick.
    virtual void OpenModal(ProgramWindow &window) = 0;
    // One OK button; returns when closed. Timers keep ticking meanwhile.
    virtual void ShowMessageBox(const Text &text, const Text &title, BoxIcon icon) = 0;
    // Lets handlers of other events run.
    virtual void ProcessPendingEvents() = 0;
    // Runs network work on another thread and returns once it has ended; meanwhile this thread keeps painting,
    // ticking and answering the window manager and the accessibility bus. With holdsInput, keyboard and mouse
    // input to window is held back (the handler's order stays) and the wait cursor shows. Closing window ends
    // the work through the cancel it is given, then closes the window: the call gives false, and the caller
    // reports nothing, since the user ended it. Handlers that run meanwhile nest inside the wait.
    virtual bool WaitForTransfer(QWidget *window, bool holdsInput,
                                 const std::function<void(const TransferCancel &)> &work) = 0;
    // Waits while pending events keep being processed.
    virtual void Wait(int milliseconds) = 0;
    // The clipboard's text, or the empty text. The clipboard holds any character, like a widget, so its text
    // is taken and given as it is shown; whoever needs the program's text converts it.
    virtual QString ClipboardText() = 0;
    virtual bool PutClipboardText(const QString &text) = 0;
    // Opens a web address with the system's default handler.
    virtual bool OpenAddress(const Text &address) = 0;
    // Whether the internet can be reached: the system's report, then a test page. Blocks for up to a few
    // seconds, so it runs inside the work of WaitForTransfer (on any thread); the cancel ends it at once.
    virtual bool IsNetworkAvailable(const TransferCancel &cancel) = 0;
    // The system's own report alone, at once: false when it knows there is no usable connection.
    virtual bool SystemReportsConnection() = 0;
    // Login name of the account the program runs under.
    virtual Text UserName() = 0;
    // Folder of the running program, where its pictures lie.
    virtual QString ProgramDirectory() = 0;
    // Folder of the settings file: the program's folder in portable use, else the user's configuration folder
    // (see filelocations.h); empty when there is none.
    virtual QString SettingsDirectory() = 0;
    // The music.mp3 that the end of a regular countdown plays.
    virtual QString MusicFile() = 0;
    // The user's desktop folder; empty when it cannot be determined.
    virtual QString DesktopDirectory() = 0;
    // Asks the window system to draw the user's eye to the window (an urgent hint, a flashing task bar entry).
    virtual void RequestAttention(QWidget &window) = 0;
    // A desktop notification where the session has a notification service; nothing otherwise, silently.
    // Where the service offers actions, taking the notification's default action brings window back to the
    // user, with the box open in front of it.
    virtual void ShowDesktopNotice(const Text &title, const Text &text, QWidget &window) = 0;
    // Takes away the notification shown for window, unless the user has closed it or taken its action.
    virtual void WithdrawDesktopNotice(QWidget &window) = 0;
};
