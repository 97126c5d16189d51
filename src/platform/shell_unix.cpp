#include "platform/shell.h"

#include <QDir>
#include <QProcess>

#include <algorithm>

ShellLaunch PlatformShellLaunch()
{
    QString home = QDir::homePath();
    if (!QDir(home).exists())
        home = QDir::rootPath();
    // A bare sh prints nothing when it starts; the first line names the folder it runs in, as a prompt
    // would. The exec keeps one process, so terminating it ends the interpreter for good. -v echoes each
    // line as it is read.
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$PWD\"; exec /bin/sh -v")},
            home};
}

void PlatformPrepareShellProcess(QProcess &process)
{
    // QProcess already gives the child the default SIGPIPE and keeps the program's own pipe ends from
    // being inherited; only the channels need merging.
    process.setProcessChannelMode(QProcess::MergedChannels);
}

QByteArray PlatformShellCommandBytes(const Text &command)
{
    // A CR would become part of the command's last word here.
    return AnsiToQString(command).toLocal8Bit() + '\n';
}

std::array<Text, 4> PlatformPresetCommands()
{
    return {"systemctl poweroff", "loginctl terminate-session \"$XDG_SESSION_ID\"", "systemctl reboot",
            "systemctl hibernate"};
}

void PlatformTerminateShell(QProcess &process)
{
    process.kill();
}

ShellOutputDecoder::ShellOutputDecoder() = default;

Text ShellOutputDecoder::Decode(const QByteArray &bytes)
{
    // Qt takes the locale's encoding on this system to be UTF-8.
    QByteArray data = pending + bytes;
    pending.clear();
    // Hold back a sequence cut short at the end: its lead byte is one of the last three bytes.
    for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto byte = static_cast<unsigned char>(data.at(data.size() - back));
        if (byte < 0x80)
            break;
        if (byte >= 0xC0) {
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (length > back) {
                pending = data.right(back);
                data.chop(back);
            }
            break;
        }
    }
    // Plain ASCII reads the same in both encodings: most output takes this path.
    if (std::all_of(data.cbegin(), data.cend(), [](char byte) { return !IsLeadByte(byte); }))
        return data;
    return QStringToAnsi(QString::fromUtf8(data));
}
