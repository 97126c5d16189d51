#pragma once

#include "net/text.h"
#include "platform/shell.h"

#include <QObject>
#include <QProcess>

// The developer timer's hidden command interpreter. It lives as long as its window: started when the window
// is created, fed one command line whenever a countdown with a command ends, stopped when the window goes.
// Everything the interpreter prints, standard and error output alike, is handed out on the GUI thread in
// pieces of at most 260 bytes, in the order it arrived, as the console's bytes (PlatformConsoleText shows them).
class CommandShell : public QObject {
    Q_OBJECT
public:
    static constexpr int chunkBytes = 260;

    explicit CommandShell(ShellLaunch launch = PlatformShellLaunch(), QObject *parent = nullptr);
    ~CommandShell() override;

    // Starts the interpreter; the log is emptied first. A failure to start shows nothing: no output comes.
    void StartShell();
    // Writes the command and a line end into the interpreter's input without ever blocking; dropped when
    // no interpreter runs. A command typed into a field reaches the interpreter character for character.
    void SendCommand(const QString &command);
    // Terminates the interpreter and reaps it; nothing is handed out afterwards. Programs it started from
    // the log keep running.
    void StopShell();
    // Hands out what has arrived, one piece at a time. Runs by itself when output arrives; a long flood is
    // handed out in slices so the window keeps responding.
    void ReadShellOutput();

    bool IsRunning() const;
    // The interpreter's process id, 0 when none runs.
    qint64 ProcessId() const;

signals:
    // The log is to be emptied: a new interpreter starts.
    void LogCleared();
    // Console output to append at the end of the log; never empty, never ends inside a character.
    void OutputArrived(const QByteArray &text);
    // A command line went to the interpreter, as it was given.
    void CommandSent(const QString &command);

private:
    ShellLaunch launch;
    QProcess process;
    ShellOutputDecoder decoder;
    // Output taken from the process and not yet handed out: the bytes from outputAt on.
    QByteArray output;
    qsizetype outputAt = 0;
    bool readScheduled = false;
};
