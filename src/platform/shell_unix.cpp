#include "platform/shell.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

// Bytes of the UTF-8 sequence a lead byte announces; 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

ShellLaunch PlatformShellLaunch()
{
    QString home = QDir::homePath();
    if (!QDir(home).exists())
        home = QDir::rootPath();
    // An interactive bash survives syntax errors, failed redirections and a failing exec, as a console does;
    // -v echoes each line as it is read. No start-up files: a user's prompt or terminal codes would garble
    // the log. No line editing: there is no terminal to edit on.
    return {QStringLiteral("/bin/bash"),
            {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("--noediting"),
             QStringLiteral("-i"), QStringLiteral("-v")},
            home};
}

void PlatformPrepareShellProcess(QProcess &process)
{
    // Without a terminal, an interactive shell complains about job control as it starts. Its error output
    // stays out of the log until the first prompt, when the shell itself joins it to standard output.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PS1"), QStringLiteral("$PWD\\$ "));
    // The first prompt also turns history expansion off: a "!" in a command means itself, as at a console.
    environment.insert(QStringLiteral("PROMPT_COMMAND"),
                       QStringLiteral("exec 2>&1; set +H; unset PROMPT_COMMAND; export -n PS1"));
    // Commands from the log stay out of the user's own history.
    environment.insert(QStringLiteral("HISTFILE"), QString());
    process.setProcessEnvironment(environment);
    // A session of its own: an interactive shell that shares the program's terminal would try to take it
    // over and be stopped when the program runs in the background. QProcess already gives the child the
    // default SIGPIPE and keeps the program's own pipe ends from being inherited.
    process.setChildProcessModifier([] { ::setsid(); });
}

QByteArray PlatformConsoleBytes(const QString &text)
{
    return text.toUtf8();
}

QString PlatformConsoleText(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

int PlatformConsoleCharacterLength(const char *bytes, qsizetype available)
{
    const int length = SequenceLength(static_cast<unsigned char>(bytes[0]));
    if (length <= 1 || length > available)
        return 1;
    for (int i = 1; i < length; ++i)
        if (!IsContinuation(bytes[i]))
            return 1;
    return length;
}

QByteArray PlatformShellCommandBytes(const QString &command)
{
    // A CR would become part of the command's last word here.
    return PlatformConsoleBytes(command) + '\n';
}

std::array<Text, 4> PlatformPresetCommands()
{
    // Logging off ends the user's graphical session. A program started by the user's service manager has no
    // XDG_SESSION_ID, and terminate-session without one ends the caller's own session, which may not be the
    // desktop; the user's display session, as logind names it, is the one then.
    return {"systemctl poweroff",
            "loginctl terminate-session \"${XDG_SESSION_ID:-$(loginctl show-user \"$(id -u)\" -p Display --value)}\"",
            "systemctl reboot", "systemctl hibernate"};
}

void PlatformTerminateShell(QProcess &process)
{
    process.kill();
}

ShellOutputDecoder::ShellOutputDecoder() = default;

QByteArray ShellOutputDecoder::Decode(const QByteArray &bytes)
{
    QByteArray data = pending.isEmpty() ? bytes : pending + bytes;
    pending.clear();
    // Hold back a sequence cut short at the end: its lead byte is one of the last three bytes, and every
    // byte after it continues it.
    for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto byte = static_cast<unsigned char>(data.at(data.size() - back));
        if (IsContinuation(static_cast<char>(byte)))
            continue;
        if (SequenceLength(byte) > back) {
            pending = data.right(back);
            data.chop(back);
        }
        break;
    }
    return data;
}
