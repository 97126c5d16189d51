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

// The interpreter of this system. It reads command lines on its standard input and echoes each line it
// runs, so the log shows what ran; it announces itself when it starts.
ShellLaunch PlatformShellLaunch();

// Settings the process needs before it starts (a hidden window, signal dispositions for the child).
void PlatformPrepareShellProcess(QProcess &process);

// The bytes the interpreter reads for one command line, its line end included.
QByteArray PlatformShellCommandBytes(const Text &command);

// The commands the developer timer's four options fill in, in this order: shut down, log off, restart,
// hibernate.
std::array<Text, 4> PlatformPresetCommands();

// Ends the interpreter at once; it is not asked to exit. Programs it started keep running.
void PlatformTerminateShell(QProcess &process);

// Turns the interpreter's output into the program's text one read at a time; a character split between two
// reads is held back until its last byte has arrived.
class ShellOutputDecoder {
public:
    ShellOutputDecoder();
    Text Decode(const QByteArray &bytes);

private:
    // The start of a character whose last bytes have not arrived yet.
    QByteArray pending;
};
