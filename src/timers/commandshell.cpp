#include "timers/commandshell.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// Longest stretch spent handing out output before other events get their turn.
constexpr qint64 sliceMilliseconds = 15;
// How long stopping waits for the terminated interpreter to be reaped.
constexpr int reapMilliseconds = 10000;

} // namespace

CommandShell::CommandShell(ShellLaunch launch, QObject *parent) : QObject(parent), launch(std::move(launch))
{
    PlatformPrepareShellProcess(process);
    connect(&process, &QProcess::readyRead, this, &CommandShell::ReadShellOutput);
}

CommandShell::~CommandShell()
{
    StopShell();
}

void CommandShell::StartShell()
{
    StopShell();
    decoder = ShellOutputDecoder();
    emit LogCleared();
    process.setWorkingDirectory(launch.workingDirectory);
    process.start(launch.program, launch.arguments);
}

void CommandShell::SendCommand(const QString &command)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // QProcess keeps what the pipe cannot take yet and writes it when the pipe has room, so a full pipe
    // never stalls the window; a dead reader shows up as a write error, never as SIGPIPE.
    process.write(PlatformShellCommandBytes(command));
    emit CommandSent(QStringToAnsi(command));
}

void CommandShell::SendCommand(const Text &command)
{
    SendCommand(AnsiToQString(command));
}

void CommandShell::StopShell()
{
    readScheduled = false;
    if (process.state() == QProcess::NotRunning)
        return;
    // Whatever is still in the pipe belongs to a window that is going away.
    process.blockSignals(true);
    PlatformTerminateShell(process);
    // The death of the process is seen directly, not through the pipes, which a program started from the log
    // may still hold open.
    process.waitForFinished(reapMilliseconds);
    process.close();
    process.blockSignals(false);
}

void CommandShell::ReadShellOutput()
{
    readScheduled = false;
    QElapsedTimer slice;
    slice.start();
    char buffer[chunkBytes];
    while (process.bytesAvailable() > 0) {
        if (slice.elapsed() >= sliceMilliseconds) {
            // Come back after the events that waited, unless new output calls first.
            readScheduled = true;
            QTimer::singleShot(0, this, [this] {
                if (readScheduled)
                    ReadShellOutput();
            });
            return;
        }
        const qint64 count = process.read(buffer, chunkBytes);
        if (count <= 0)
            break;
        QByteArray text = decoder.Decode(QByteArray::fromRawData(buffer, count));
        // A zero byte would cut the log's text short; the bytes after it are still output.
        text.removeIf([](char byte) { return byte == '\0'; });
        if (!text.isEmpty())
            emit OutputArrived(text);
    }
}

bool CommandShell::IsRunning() const
{
    return process.state() != QProcess::NotRunning;
}

qint64 CommandShell::ProcessId() const
{
    return process.processId();
}
