#include "platform/shell.h"

#include <QDir>
#include <QProcess>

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

void PlatformTerminateShell(QProcess &process) { process.kill(); }

ShellOutputDecoder::ShellOutputDecoder() : decoder(QStringConverter::System) {}

Text ShellOutputDecoder::Decode(const QByteArray &bytes) { return QStringToAnsi(decoder.decode(bytes)); }
