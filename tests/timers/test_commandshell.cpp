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
    QList<qsizetype> pieceSizes;
    int clears = 0;

    explicit LogRecorder(CommandShell &shell)
    {
        QObject::connect(&shell, &CommandShell::LogCleared, &shell, [this] {
            text.clear();
            ++clears;
        });
        QObject::connect(&shell, &CommandShell::OutputArrived, &shell, [this](const Text &piece) {
            text += piece;
            pieceSizes.append(piece.size());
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

// Starts the real interpreter and waits for its first line, the folder it runs in.
bool StartAndWait(CommandShell &shell, LogRecorder &log)
{
    shell.StartShell();
    const Text banner = QDir::homePath().toLocal8Bit() + '\n';
    return QTest::qWaitFor([&] { return log.Has(banner); }, generousMs);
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
        QVERIFY(log.text.startsWith(QDir::homePath().toLocal8Bit()));
        QVERIFY(shell.IsRunning());
    }

    void commandOutputArrivesWithTheEchoedLine_data()
    {
        QTest::addColumn<Text>("command");
        QTest::addColumn<QList<Text>>("expected");
        QTest::newRow("echo") << Text("echo kelvaro-$((6*7))")
                              << QList<Text>{"echo kelvaro-$((6*7))\n", "\nkelvaro-42\n"};
        // Error output shares the pipe with standard output.
        QTest::newRow("unknown command") << Text("kelvaro-no-such-command")
                                         << QList<Text>{"kelvaro-no-such-command: not found"};
        QTest::newRow("two-byte characters") << Ansi("echo 计时已到") << QList<Text>{Ansi("echo 计时已到\n计时已到\n")};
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
        shell.SendCommand(command);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).value<Text>(), command);
        for (const Text &piece : expected)
            QTRY_VERIFY2_WITH_TIMEOUT(log.Has(piece), log.text.constData(), generousMs);
    }

    void longOutputComesInPiecesThatReadAsOne()
    {
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const int piecesBefore = static_cast<int>(log.pieceSizes.size());
        Text expected;
        for (int i = 1; i <= 300; ++i)
            expected += QByteArray::number(i) + '\n';
        shell.SendCommand("seq 1 300; echo kelvaro-done");
        QTRY_VERIFY_WITH_TIMEOUT(log.Has("\nkelvaro-done\n"), generousMs);
        QVERIFY(log.Has("\n" + expected));
        QVERIFY(log.pieceSizes.size() - piecesBefore >= expected.size() / CommandShell::chunkBytes + 1);
        // A read of 260 bytes may complete a character held back from the read before.
        for (qsizetype size : log.pieceSizes)
            QVERIFY(size > 0 && size <= CommandShell::chunkBytes + 2);
    }

    void characterSplitBetweenReadsShowsWhole()
    {
        // A UTF-8 character cut after one and after two of its three bytes.
        ShellOutputDecoder decoder;
        QCOMPARE(decoder.Decode("ab\xe8"), Text("ab"));
        QCOMPARE(decoder.Decode("\xae"), Text());
        QCOMPARE(decoder.Decode("\xa1\xe6\x97\xb6"), Ansi("计时"));

        // Through the real pipe: a long line of three-byte characters crosses many 260-byte boundaries.
        CommandShell shell;
        LogRecorder log(shell);
        QVERIFY(StartAndWait(shell, log));
        const QString line = QString::fromUtf8("计时已到").repeated(100);
        shell.SendCommand("echo " + QStringToAnsi(line) + "; echo kelvaro-done");
        QTRY_VERIFY_WITH_TIMEOUT(log.Has("\nkelvaro-done\n"), generousMs);
        QVERIFY(log.Has(QStringToAnsi(line) + "\n"));
        QVERIFY(!log.Has("?"));
    }

    void commandBytesUseTheLocaleAndAPlainLineEnd()
    {
        // A CR would become part of the command's last word.
        QCOMPARE(PlatformShellCommandBytes(Ansi("echo 关机")), QString::fromUtf8("echo 关机\n").toUtf8());
        // The presets must mean the same on this system as their captions; none may be a Windows text.
        const std::array<Text, 4> presets = PlatformPresetCommands();
        QCOMPARE(presets[0], Text("systemctl poweroff"));
        QCOMPARE(presets[1], Text("loginctl terminate-session \"$XDG_SESSION_ID\""));
        QCOMPARE(presets[2], Text("systemctl reboot"));
        QCOMPARE(presets[3], Text("systemctl hibernate"));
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
        shell.SendCommand("yes | head -n 1; echo kelvaro-done");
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
        shell.SendCommand("seq 1 100000");
        shell.StopShell();
        const Text atStop = log.text;
        QVERIFY(!shell.IsRunning());
        // Reaped as well: a zombie would still have its /proc entry.
        QVERIFY(ProcessGone(pid));
        QTest::qWait(200);
        QCOMPARE(log.text, atStop);
        shell.SendCommand("echo too-late");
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
        shell.SendCommand("sleep 1000 & echo holder=$!");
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
        shell.SendCommand("echo after-death");
        QTRY_VERIFY_WITH_TIMEOUT(!shell.IsRunning(), generousMs);
        shell.SendCommand("echo after-death");
        QVERIFY(timer.elapsed() < generousMs);
        QVERIFY(!log.Has("\nafter-death"));

        // An interpreter that never reads: far more than a pipe holds must still return at once.
        CommandShell deaf(ShellLaunch{QStringLiteral("/bin/sleep"), {QStringLiteral("1000")}, QDir::tempPath()});
        deaf.StartShell();
        QTRY_VERIFY_WITH_TIMEOUT(deaf.ProcessId() > 0, generousMs);
        timer.restart();
        deaf.SendCommand(Text(4 << 20, 'x'));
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
        shell.SendCommand("echo nothing");
        QTest::qWait(100);
        QCOMPARE(log.clears, 1);
        QVERIFY(log.text.isEmpty());
        shell.StopShell();
    }
};

QTEST_GUILESS_MAIN(TestCommandShell)
#include "test_commandshell.moc"
