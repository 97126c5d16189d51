#include "timers/commandshell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int generousMs = 20000;

// What the window's log would hold: every piece handed out, in order.
struct LogRecorder {
    Text text;
    QList<QByteArray> pieces;
    int clears = 0;

    explicit LogRecorder(CommandShell &shell)
    {
        QObject::connect(&shell, &CommandShell::LogCleared, &shell, [this] {
            text.clear();
            ++clears;
        });
        QObject::connect(&shell, &CommandShell::OutputArrived, &shell, [this](const Text &piece) {
            text += piece;
            pieces.append(piece);
        });
    }
    bool Has(const Text &needle) const { return text.contains(needle); }
};

bool ProcessGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Where each open descriptor of the process leads, standard handles first.
QStringList DescriptorTargets(qint64 pid)
{
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    QStringList names = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QStringList targets;
    for (const QString &name : names) {
        char target[256] = {};
        const ssize_t length =
            ::readlink(QFile::encodeName(folder + u'/' + name).constData(), target, sizeof target - 1);
        targets.append(QString::fromLocal8Bit(target, length > 0 ? length : 0));
    }
    return targets;
}

bool ProcessIsZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

int OpenDescriptorCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count()) - 2;
}

// The end of the system's interpreter's prompt, and the whole prompt in a folder.
QByteArray PromptSign()
{
    return ::geteuid() == 0 ? "# " : "$ ";
}
QByteArray PromptIn(const QString &folder)
{
    return folder.toUtf8() + PromptSign();
}

// Starts the real interpreter and waits for its first prompt, which names the folder it runs in.
// A command in the program's text, as the presets are given.
void Send(CommandShell &shell, const Text &command)
{
    shell.SendCommand(AnsiToQString(command));
}

bool StartAndWait(CommandShell &shell, LogRecorder &log)
{
    shell.StartShell();
    return QTest::qWaitFor([&] { return log.Has(PromptIn(QDir::homePath())); }, generousMs);
}

} // namespace

class TestCommandShell : public QObject {
    Q_OBJECT
private slots:
    void startsEmptiedAndAnnouncesItsFolder()
    {
        CommandShell shell;
        LogRecorder log(shell);
        log.text = "left over";
        QVERIFY(StartAndWait(shell, log));
        QCOMPARE(log.clears, 1);
        // The prompt is the first thing shown: nothing the shell says about its missing terminal.
        QCOMPARE(log.text, PromptIn(QDir::homePath()));
        QVERIFY(shell.IsRunning());
    }

    // Whatever a line does wrong, the interpreter reads the next one, in the folder the last cd left.
    void survivesWhatEndsAScript_data()
    {
        QTest::addColumn<Text>("command");
        QTest::newRow("syntax error") << Text("echo )");
        QTest::newRow("unterminated quote") << Text("echo \"open");
        QTest::newRow("failing command") << Text("false");
        QTest::newRow("failing exec") << Text("exec /nonexistent/kelvaro");
        QTest::newRow("redirection of a special built-in") << Text(": > /nonexistent/kelvaro");
        QTest::newRow("bad option") << Text("set -o kelvaro");
    }
    void survivesWhatEndsAScript()
    {
        QFETCH(Text, command);
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const QString folder = QDir::tempPath();
        shell.SendCommand(QStringLiteral("cd ") + folder);
        Send(shell, command);
        // An unterminated quote runs on into the next line, as at a terminal; a quote closes it.
        if (command.count('"') % 2 != 0)
            Send(shell, "\"");
        Send(shell, "echo kelvaro-$((6*7))");
        QTRY_VERIFY2_WITH_TIMEOUT(log.Has("\nkelvaro-42\n" + PromptIn(folder)), log.text.constData(), generousMs);
        QVERIFY(shell.IsRunning());
    }

    void everyCharacterReachesTheShellAndTheLog()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        // Outside code page 936 too: a Latin letter, Hangul, an emoji beyond the 16-bit range, Chinese.
        const QString line = QString::fromUtf8("ñ 한국 😀 汉字");
        shell.SendCommand(QStringLiteral("printf '%s|' '") + line +
                          QStringLiteral("' | od -An -tx1 | tr -d ' \\n'; echo"));
        const QByteArray hex = (line.toUtf8() + '|').toHex();
        QTRY_VERIFY2_WITH_TIMEOUT(log.Has("\n" + hex + "\n"), log.text.constData(), generousMs);
        shell.SendCommand(QStringLiteral("echo '") + line + u'\'');
        QTRY_VERIFY2_WITH_TIMEOUT(log.Has("\n" + line.toUtf8() + "\n"), log.text.constData(), generousMs);
        QVERIFY(!log.Has("?"));
    }

    void commandOutputArrivesWithTheEchoedLine_data()
    {
        QTest::addColumn<Text>("command");
        QTest::addColumn<QList<Text>>("expected");
        QTest::newRow("echo") << Text("echo kelvaro-$((6*7))")
                              << QList<Text>{"echo kelvaro-$((6*7))\n", "\nkelvaro-42\n"};
        // Each line is echoed after the prompt, as at a console.
        QTest::newRow("prompt") << Text("cd / && echo kelvaro-done")
                                << QList<Text>{PromptSign() + "cd / && echo kelvaro-done\n",
                                               "\nkelvaro-done\n" + PromptIn("/")};
        // Error output shares the pipe with standard output.
        QTest::newRow("unknown command") << Text("kelvaro-no-such-command")
                                         << QList<Text>{"kelvaro-no-such-command: command not found"};
        QTest::newRow("two-byte characters")
            << Ansi("echo 计时已到") << QList<Text>{QByteArray("echo 计时已到\n计时已到\n")};
        // An exclamation mark is no history reference.
        QTest::newRow("exclamation mark") << Text("echo kelvaro!done") << QList<Text>{"\nkelvaro!done\n"};
        // A zero byte would end a C string; what follows it is still output.
        QTest::newRow("zero byte") << Text("printf 'a\\0b\\n'") << QList<Text>{"\nab\n"};
    }
    void commandOutputArrivesWithTheEchoedLine()
    {
        QFETCH(Text, command);
        QFETCH(QList<Text>, expected);
        CommandShell shell;
        LogRecorder log(shell);
        QSignalSpy sent(&shell, &CommandShell::CommandSent);
        QVERIFY(StartAndWait(shell, log));
        Send(shell, command);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), AnsiToQString(command));
        for (const Text &piece : expected)
            QTRY_VERIFY2_WITH_TIMEOUT(log.Has(piece), log.text.constData(), generousMs);
    }

    void longOutputComesInPiecesThatReadAsOne()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const int piecesBefore = static_cast<int>(log.pieces.size());
        Text expected;
        for (int i = 1; i <= 300; ++i)
            expected += QByteArray::number(i) + '\n';
        shell.SendCommand(QStringLiteral("seq 1 300; echo kelvaro-done"));
        QTRY_VERIFY_WITH_TIMEOUT(log.Has("\nkelvaro-done\n"), generousMs);
        QVERIFY(log.Has("\n" + expected));
        QVERIFY(log.pieces.size() - piecesBefore >= expected.size() / CommandShell::chunkBytes + 1);
        for (const QByteArray &piece : log.pieces)
            QVERIFY(!piece.isEmpty() && piece.size() <= CommandShell::chunkBytes);
    }

    void characterSplitBetweenReadsShowsWhole()
    {
        // A UTF-8 character cut after one and after two of its three bytes.
        ShellOutputDecoder decoder;
        QCOMPARE(decoder.Decode("ab\xe8"), Text("ab"));
        QCOMPARE(decoder.Decode("\xae"), Text());
        QCOMPARE(decoder.Decode("\xa1\xe6\x97\xb6"), QByteArray("计时"));
        // A four-byte character cut after three; a stray continuation byte is passed on, not held.
        QCOMPARE(decoder.Decode("x\xf0\x9f\x98"), QByteArray("x"));
        QCOMPARE(decoder.Decode("\x80\x80"), QByteArray("\xf0\x9f\x98\x80\x80"));

        // Through the real pipe: a long line of three-byte characters crosses many 260-byte boundaries.
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const QString line = QString::fromUtf8("计时已到").repeated(100);
        shell.SendCommand("echo " + line + "; echo kelvaro-done");
        QTRY_VERIFY_WITH_TIMEOUT(log.Has("\nkelvaro-done\n"), generousMs);
        QVERIFY(log.Has(line.toUtf8() + "\n"));
        QVERIFY(!log.Has("?"));
        // Every piece ends between characters and is no longer than a read.
        for (const QByteArray &piece : log.pieces) {
            QVERIFY(piece.size() <= CommandShell::chunkBytes);
            QVERIFY(!QString::fromUtf8(piece).contains(QChar::ReplacementCharacter));
        }
    }

    void commandBytesUseTheConsoleEncodingAndAPlainLineEnd()
    {
        // A CR would become part of the command's last word.
        QCOMPARE(PlatformShellCommandBytes(QString::fromUtf8("echo 关机")), QByteArray("echo 关机\n"));
        QCOMPARE(PlatformShellCommandBytes(QString::fromUtf8("rm ñ.txt")), QByteArray("rm ñ.txt\n"));
        // The presets must mean the same on this system as their captions; none may be a Windows text.
        const std::array<Text, 4> presets = PlatformPresetCommands();
        QCOMPARE(presets[0], Text("systemctl poweroff"));
        // Logging off ends the graphical session, also for a program that has no session of its own.
        QCOMPARE(presets[1], Text("loginctl terminate-session "
                                  "\"${XDG_SESSION_ID:-$(loginctl show-user \"$(id -u)\" -p Display --value)}\""));
        QCOMPARE(presets[2], Text("systemctl reboot"));
        QCOMPARE(presets[3], Text("systemctl hibernate"));
    }

    // The log-off preset names the user's own graphical session, whether or not the program has one.
    void logOffPresetFindsTheGraphicalSession_data()
    {
        QTest::addColumn<Text>("session");
        QTest::addColumn<Text>("expected");
        QTest::newRow("own session") << Text("export XDG_SESSION_ID=7") << Text("7");
        QTest::newRow("started by the service manager")
            << Text("unset XDG_SESSION_ID") << "display-of-" + QByteArray::number(::geteuid());
    }
    void logOffPresetFindsTheGraphicalSession()
    {
        QFETCH(Text, session);
        QFETCH(Text, expected);
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        // A stand-in for logind that shows what it was asked.
        Send(shell, Text("loginctl() { if [ \"$1 $3 $4\" = 'show-user -p Display' ]; then echo display-of-$2; "
                               "else echo \"kelvaro-logind $*\"; fi; }"));
        Send(shell, session);
        Send(shell, PlatformPresetCommands()[1]);
        QTRY_VERIFY2_WITH_TIMEOUT(log.Has("\nkelvaro-logind terminate-session " + expected + "\n"),
                                  log.text.constData(), generousMs);
    }

    void commandsRunFromTheLogKeepTheDefaultPipeSignal()
    {
        // Even when something in the program ignores SIGPIPE, which children would otherwise inherit: yes
        // would then run into write errors instead of ending quietly.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        CommandShell shell;
        LogRecorder log(shell);
        const bool started = StartAndWait(shell, log);
        ::sigaction(SIGPIPE, &previous, nullptr);
        QVERIFY(started);
        shell.SendCommand(QStringLiteral("yes | head -n 1; echo kelvaro-done"));
        QTRY_VERIFY_WITH_TIMEOUT(log.Has("\nkelvaro-done\n"), generousMs);
        QVERIFY2(!log.Has("Broken pipe"), log.text.constData());
    }

    void interpreterInheritsNoneOfTheProgramsPipeEnds()
    {
        // Another interpreter's pipes are open in the program meanwhile.
        CommandShell first;
        LogRecorder firstLog(first);
        QVERIFY(StartAndWait(first, firstLog));
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const QStringList firstTargets = DescriptorTargets(first.ProcessId());
        const QStringList targets = DescriptorTargets(shell.ProcessId());
        QVERIFY(targets.size() >= 3);
        QVERIFY(targets[0].startsWith(QStringLiteral("pipe:")));
        // Its own pipes appear only as its standard handles: the program's ends stayed in the program.
        QCOMPARE(targets.count(targets[0]), 1);
        QCOMPARE(targets[1], targets[2]);
        QCOMPARE(targets.count(targets[1]), 2);
        // And nothing of the other interpreter's pipes.
        QVERIFY(!targets.contains(firstTargets[0]));
        QVERIFY(!targets.contains(firstTargets[1]));
    }

    void stoppingLeavesNoProcessAndNoOutput()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const qint64 pid = shell.ProcessId();
        QVERIFY(pid > 0);
        QVERIFY(!ProcessGone(pid));
        // Output still in flight when the window goes must not reach it.
        shell.SendCommand(QStringLiteral("seq 1 100000"));
        shell.StopShell();
        const Text atStop = log.text;
        QVERIFY(!shell.IsRunning());
        // Reaped as well: a zombie would still have its /proc entry.
        QVERIFY(ProcessGone(pid));
        QTest::qWait(200);
        QCOMPARE(log.text, atStop);
        shell.SendCommand(QStringLiteral("echo too-late"));
        QCOMPARE(log.text, atStop);
    }

    void repeatedOpeningsLeakNoDescriptors()
    {
        CommandShell shell;
        LogRecorder log(shell);
        // The first start sets up what every later start shares.
        QVERIFY(StartAndWait(shell, log));
        shell.StopShell();
        const int before = OpenDescriptorCount();
        for (int i = 0; i < 50; ++i) {
            QVERIFY(StartAndWait(shell, log));
            shell.StopShell();
        }
        QCOMPARE(OpenDescriptorCount(), before);
        QCOMPARE(log.clears, 51);
    }

    void backgroundProgramHoldingThePipeDoesNotHangStopping()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const qint64 pid = shell.ProcessId();
        shell.SendCommand(QStringLiteral("sleep 1000 & echo holder=$!"));
        const QRegularExpression holderPattern(QStringLiteral("holder=(\\d+)\n"));
        QRegularExpressionMatch match;
        QTRY_VERIFY_WITH_TIMEOUT((match = holderPattern.match(QString::fromLatin1(log.text))).hasMatch(), generousMs);
        const pid_t holder = match.captured(1).toInt();
        QElapsedTimer timer;
        timer.start();
        shell.StopShell();
        const qint64 stopMs = timer.elapsed();
        const bool holderAlive = !ProcessGone(holder);
        ::kill(holder, SIGKILL);
        QVERIFY2(stopMs < 5000, QByteArray::number(stopMs).constData());
        QVERIFY(ProcessGone(pid));
        // Programs started from the log are left alone.
        QVERIFY(holderAlive);
    }

    void sendingToADeadOrDeafInterpreterNeverStallsOrKills()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const qint64 pid = shell.ProcessId();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        // Dead but not yet noticed: without events processed, the program still takes it for running, so
        // the write below meets a pipe with no reader (SIGPIPE unless the program is guarded against it).
        QElapsedTimer timer;
        timer.start();
        const auto dead = [pid] { return ProcessIsZombie(pid) || ProcessGone(pid); };
        while (!dead() && timer.elapsed() < generousMs)
            ::usleep(1000);
        QVERIFY(dead());
        timer.restart();
        shell.SendCommand(QStringLiteral("echo after-death"));
        QTRY_VERIFY_WITH_TIMEOUT(!shell.IsRunning(), generousMs);
        shell.SendCommand(QStringLiteral("echo after-death"));
        QVERIFY(timer.elapsed() < generousMs);
        QVERIFY(!log.Has("\nafter-death"));

        // An interpreter that never reads: far more than a pipe holds must still return at once.
        CommandShell deaf(ShellLaunch{QStringLiteral("/bin/sleep"), {QStringLiteral("1000")}, QDir::tempPath()});
        deaf.StartShell();
        QTRY_VERIFY_WITH_TIMEOUT(deaf.ProcessId() > 0, generousMs);
        timer.restart();
        deaf.SendCommand(QString(4 << 20, u'x'));
        QVERIFY2(timer.elapsed() < 2000, QByteArray::number(timer.elapsed()).constData());
        deaf.StopShell();
        QVERIFY(!deaf.IsRunning());
    }

    void interpreterThatCannotStartShowsNothing()
    {
        CommandShell shell(ShellLaunch{QStringLiteral("/nonexistent/kelvaro-shell"), {}, QDir::tempPath()});
        LogRecorder log(shell);
        shell.StartShell();
        QTRY_VERIFY_WITH_TIMEOUT(!shell.IsRunning(), generousMs);
        shell.SendCommand(QStringLiteral("echo nothing"));
        QTest::qWait(100);
        QCOMPARE(log.clears, 1);
        QVERIFY(log.text.isEmpty());
        shell.StopShell();
    }
};

QTEST_GUILESS_MAIN(TestCommandShell)
#include "test_commandshell.moc"
