/*
 * Window services for tests: each override appends a short tag to calls, then answers from a
 * public field or runs a scripted callback instead of showing anything or waiting. Modal windows
 * and message boxes run their queued action first and fall back to the single handler only when
 * the queue is empty. Transfers run at once on the calling thread.
 */
#include "support/scriptedwindowservices.h"

#include "net/transfercancel.h"

#include <QDir>
#include <QWidget>

// The whole lifetime of the window runs inside this call: creation handler, one action, destroy
// handler. Calls the window makes while "open" therefore land between "modal:" and "closed:"; with
// no action at all it opens and closes at once.
void ScriptedWindowServices::OpenModal(ProgramWindow &window)
{
    const QString name = QString::fromLatin1(window.metaObject()->className());
    calls.append(QStringLiteral("modal:") + name);
    openedWindows.append(name);
    window.OnCreate();
    if (!modalActions.isEmpty())
        modalActions.takeFirst()(window);
    else if (onModal)
        onModal(window);
    window.OnDestroy();
    calls.append(QStringLiteral("closed:") + name);
}

void ScriptedWindowServices::ShowMessageBox(const Text &text, const Text &title, BoxIcon icon)
{
    // The box is appended before the action runs, so the action already finds it in boxes.
    const Box box{text, title, icon};
    calls.append(QStringLiteral("box:") + AnsiToQString(title));
    boxes.append(box);
    if (!boxActions.isEmpty())
        boxActions.takeFirst()(box);
    else if (onBox)
        onBox(box);
}

void ScriptedWindowServices::ProcessPendingEvents()
{
    calls.append(QStringLiteral("events"));
    if (onEvents)
        onEvents();
}

// The window is ignored. The result is false when the cancel is set by the time the work returns,
// as closeDuringTransfers arranges before the work starts.
bool ScriptedWindowServices::WaitForTransfer(QWidget *, bool holdsInput,
                                             const std::function<void(const TransferCancel &)> &work)
{
    calls.append(holdsInput ? QStringLiteral("transfer:held") : QStringLiteral("transfer"));
    if (onEvents)
        onEvents();
    TransferCancel cancel;
    if (closeDuringTransfers)
        cancel.Cancel();
    work(cancel);
    return !cancel.IsCancelled();
}

void ScriptedWindowServices::Wait(int milliseconds)
{
    calls.append(QStringLiteral("wait:%1").arg(milliseconds));
    // Waits only add up here; no time passes.
    waitedMilliseconds += milliseconds;
    if (onEvents)
        onEvents();
}

QString ScriptedWindowServices::ClipboardText()
{
    calls.append(QStringLiteral("clipboard-get"));
    return clipboard;
}

bool ScriptedWindowServices::PutClipboardText(const QString &text)
{
    calls.append(QStringLiteral("clipboard-put"));
    // When the clipboard does not work, its text stays as it was.
    if (clipboardWorks)
        clipboard = text;
    return clipboardWorks;
}

bool ScriptedWindowServices::OpenAddress(const Text &address)
{
    calls.append(QStringLiteral("open:") + AnsiToQString(address));
    openedAddresses.append(address);
    return openAddressWorks;
}

bool ScriptedWindowServices::IsNetworkAvailable(const TransferCancel &)
{
    calls.append(QStringLiteral("network"));
    return networkAvailable;
}

bool ScriptedWindowServices::SystemReportsConnection()
{
    calls.append(QStringLiteral("system"));
    return systemReportsConnection;
}

Text ScriptedWindowServices::UserName()
{
    calls.append(QStringLiteral("user"));
    return userName;
}

// The directory and music file getters record no call, so Count never sees them.
QString ScriptedWindowServices::ProgramDirectory() { return programDirectory; }

// Unset falls back to the program directory.
QString ScriptedWindowServices::SettingsDirectory() { return settingsDirectory.value_or(programDirectory); }

// Always music.mp3 in the program directory, whether the file is there or not.
QString ScriptedWindowServices::MusicFile() { return QDir(programDirectory).filePath(QStringLiteral("music.mp3")); }

QString ScriptedWindowServices::DesktopDirectory() { return desktopDirectory; }

// Matching is by prefix: "transfer" also counts "transfer:held", and "box:" counts boxes of every
// title.
int ScriptedWindowServices::Count(const QString &prefix) const
{
    int count = 0;
    for (const QString &call : calls)
        if (call.startsWith(prefix))
            ++count;
    return count;
}

void ScriptedWindowServices::RequestAttention(QWidget &window)
{
    calls.append(QStringLiteral("attention:") + QString::fromLatin1(window.metaObject()->className()));
}

void ScriptedWindowServices::ShowDesktopNotice(const Text &title, const Text &text, QWidget &)
{
    calls.append(QStringLiteral("notice:") + AnsiToQString(title));
    // Stored as text, then title, in Box order, although the parameters come title first.
    notices.append({text, title, BoxIcon::Information});
}

void ScriptedWindowServices::WithdrawDesktopNotice(QWidget &) { calls.append(QStringLiteral("withdraw-notice")); }
