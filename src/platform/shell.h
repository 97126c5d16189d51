#pragma once

#include "net/text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

class QProcess;

// How this system's command interpreter is started and spoken to: one implementation file per OS.

// The program, its arguments and the folder it starts in.
struct ShellLaunch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// The interpreter of this system, as forgiving as one a user types into: a mistyped or failing command
// leaves it running. It reads command lines on its standard input, shows a prompt naming its folder and
// echoes each line it runs, so the log reads like a console.
ShellLaunch PlatformShellLaunch();

// Settings the process needs before it starts (a hidden window, a session of its own, its prompt).
void PlatformPrepareShellProcess(QProcess &process);

// The console's encoding: the bytes the interpreter reads and prints. The one pair of conversions between
// the console and what a widget shows or edits.
QByteArray PlatformConsoleBytes(const QString &text);
QString PlatformConsoleText(const QByteArray &bytes);
// The length in bytes of the console character that starts at bytes[0], given that available bytes follow
// (available >= 1); 1 for a byte that starts no complete character.
int PlatformConsoleCharacterLength(const char *bytes, qsizetype available);

// The bytes the interpreter reads for one command line, its line end included.
QByteArray PlatformShellCommandBytes(const QString &command);

// The commands the developer timer's four options fill in, in this order: shut down, log off, restart,
// hibernate.
std::array<Text, 4> PlatformPresetCommands();

// Ends the interpreter at once; it is not asked to exit. Programs it started keep running.
void PlatformTerminateShell(QProcess &process);

// Cuts the interpreter's output into whole console characters one read at a time; a character split between
// two reads is held back until its last byte has arrived.
class ShellOutputDecoder {
public:
    ShellOutputDecoder();
    QByteArray Decode(const QByteArray &bytes);

private:
    // The start of a character whose last bytes have not arrived yet.
    QByteArray pending;
};
