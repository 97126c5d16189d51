#include "timers/commandshell.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Longest stretch spent handing out output before other events get their turn.
constexpr qint64 sliceMilliseconds = 15;
// How much is taken from the process at once before it is cut into pieces.
constexpr qint64 blockBytes = 64 * 1024;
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
    emit CommandSent(command);
}

void CommandShell::StopShell()
{
    readScheduled = false;
    output.clear();
    outputAt = 0;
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
    for (;;) {
        if (outputAt >= output.size()) {
            // Whole blocks from the process, handed out in pieces; the pieces are what the log sees.
            output.clear();
            outputAt = 0;
            if (process.bytesAvailable() <= 0)
                return;
            output = decoder.Decode(process.read(blockBytes));
            // A zero byte would cut the log's text short; the bytes after it are still output.
            if (std::memchr(output.constData(), '\0', output.size()))
                output.removeIf([](char byte) { return byte == '\0'; });
            continue;
        }
        if (slice.elapsed() >= sliceMilliseconds) {
            // Come back after the events that waited, unless new output calls first.
            readScheduled = true;
            QTimer::singleShot(0, this, [this] {
                if (readScheduled)
                    ReadShellOutput();
            });
            return;
        }
        // The longest run of whole characters that fits in a piece; a character longer than a piece
        // still goes whole.
        const char *bytes = output.constData();
        const qsizetype size = output.size();
        qsizetype end = outputAt;
        while (end < size) {
            // Bytes below 0x80 are characters of their own in every console encoding.
            const int length = static_cast<unsigned char>(bytes[end]) < 0x80
                                   ? 1
                                   : PlatformConsoleCharacterLength(bytes + end, size - end);
            if (end + length - outputAt > chunkBytes && end > outputAt)
                break;
            end += length;
            if (end - outputAt >= chunkBytes)
                break;
        }
        const QByteArray piece = output.mid(outputAt, end - outputAt);
        outputAt = end;
        emit OutputArrived(piece);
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
