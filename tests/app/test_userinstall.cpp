/*
 * Checks the per-user install end to end by running the install script and external tools as child
 * processes against a throwaway home folder. RunProgram runs one command with merged output and a
 * two-minute limit. User builds the environment that every script run inherits: HOME points to a
 * temporary folder, XDG_DATA_HOME is removed and the build folder is exported. The slots validate
 * the shipped desktop entry and metadata, install and uninstall under several XDG_DATA_HOME
 * values, start the installed program inside its own network namespace, run it from a read-only
 * folder, and install from the packed archive.
 */
#include "net/text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString id = QStringLiteral("org.kelvaro.Kelvaro");
// Read from the environment at startup; if the variable is unset the string is empty and every
// script path becomes "/scripts/install-user.sh".
const QString sourceDir = QString::fromLocal8Bit(qgetenv("KELVARO_SOURCE_DIR"));
// KELVARO_BUILD_DIR must be defined as a string literal at compile time; User passes it on to the
// scripts through the environment.
const QString buildDir = QStringLiteral(KELVARO_BUILD_DIR);
// The settings file name the program writes; every check compares against it by exact name.
const QString settingsName = QStringLiteral("配置文件.ini");

// Result of one child process; exitCode stays -1 when the process timed out, crashed or never
// started.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Output joins stdout and stderr so that failure messages show both. An empty environment or
// working directory leaves the child with the test's own.
Run RunProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {},
               const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // 120000 ms is two minutes. When the program times out or never starts, it is killed and
    // waited for so that QProcess is not destroyed while it still runs, and exitCode is reported
    // as -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    // A crash does not give NormalExit, so it is reported as -1 rather than whatever exitCode
    // holds.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// A user whose home is a temporary folder, without XDG_DATA_HOME.
struct User {
    // Deleted with its contents when the User goes out of scope, so everything a test installs
    // vanishes with it.
    QTemporaryDir home;
    // Starts from the test's own environment so that PATH still reaches bash and the tools.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    User()
    {
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("KELVARO_BUILD_DIR"), buildDir);
        // Removed so that the script falls back to HOME/.local/share unless a test sets the
        // variable again.
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
    }
    Run Script(const QString &script, const QStringList &arguments = {}) const
    {
        // The script is handed to bash as its first argument, so it need not be executable.
        return RunProgram(QStringLiteral("bash"), QStringList{script} + arguments, environment);
    }
    // Always the script from the source tree, unlike archive(), which runs the copy inside the
    // package.
    Run Install() const { return Script(sourceDir + QStringLiteral("/scripts/install-user.sh")); }
    Run Uninstall(const QStringList &more = {}) const
    {
        // Extra arguments such as --purge follow --uninstall.
        return Script(sourceDir + QStringLiteral("/scripts/install-user.sh"), QStringList{QStringLiteral("--uninstall")} + more);
    }
};

// Every file below folder, relative to it, sorted.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    const QDir root(folder);
    // A generic lambda that passes itself as self, because a lambda cannot name itself to recurse.
    // Hidden is included so that dot files such as .installed-files are listed. Folders are walked
    // but never listed, so an empty folder leaves no trace. Entries come out relative to folder,
    // e.g. "share/applications/<id>.desktop".
    const auto walk = [&](const auto &self, const QString &path) -> void {
        for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir())
                self(self, entry.filePath());
            else
                files << root.relativeFilePath(entry.filePath());
        }
    };
    walk(walk, folder);
    // Sorted so that comparisons with expected lists do not depend on directory order.
    files.sort();
    return files;
}

QStringList InstalledDesktopFiles(const QString &data)
{
    // The five desktop integration files under the data folder, all named after id; the first is
    // the desktop entry that installAndUninstall reads back.
    return {data + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
            data + QStringLiteral("/metainfo/") + id + QStringLiteral(".metainfo.xml"),
            data + QStringLiteral("/icons/hicolor/48x48/apps/") + id + QStringLiteral(".png"),
            data + QStringLiteral("/icons/hicolor/128x128/apps/") + id + QStringLiteral(".png"),
            data + QStringLiteral("/icons/hicolor/scalable/apps/") + id + QStringLiteral(".svg")};
}

} // namespace

class TestUserInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validators_data()
    {
        // Each row runs one validator on the source copy of a file; appstreamcli gets --no-net so
        // validation needs no network.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                       << QStringList{sourceDir + QStringLiteral("/resources/") + id + QStringLiteral(".desktop")};
        QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                                  << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                 sourceDir + QStringLiteral("/resources/") + id + QStringLiteral(".metainfo.xml")};
    }
    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const Run run = RunProgram(program, arguments);
        // The tool's own output is shown when it fails.
        QVERIFY2(run.exitCode == 0, run.output.constData());
    }

    // The desktop entry, icons and metadata where the XDG rules put them, the program folder beside them.
    void installAndUninstall_data()
    {
        // Both columns use the placeholder HOME, replaced with the temporary home at run time. A
        // null dataHome leaves the variable unset, while an empty string sets it to empty.
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_DATA_HOME unset") << QString() << QStringLiteral("HOME/.local/share");
        QTest::newRow("XDG_DATA_HOME set") << QStringLiteral("HOME/data") << QStringLiteral("HOME/data");
        // Empty must behave like unset.
        QTest::newRow("XDG_DATA_HOME empty") << QStringLiteral("") << QStringLiteral("HOME/.local/share");
        // Relative values are invalid and ignored.
        QTest::newRow("XDG_DATA_HOME relative") << QStringLiteral("data") << QStringLiteral("HOME/.local/share");
    }
    void installAndUninstall()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        User user;
        // isNull rather than isEmpty tells the unset row from the empty one: QString() is null,
        // while QStringLiteral("") is empty but not null.
        if (!dataHome.isNull())
            user.environment.insert(QStringLiteral("XDG_DATA_HOME"), QString(dataHome).replace(QStringLiteral("HOME"), user.home.path()));
        // e.g. "HOME/.local/share" becomes "<temporary home>/.local/share".
        const QString data = QString(expected).replace(QStringLiteral("HOME"), user.home.path());
        const QString folder = data + QStringLiteral("/kelvaro");

        const Run install = user.Install();
        QVERIFY2(install.exitCode == 0, install.output.constData());
        for (const QString &file : InstalledDesktopFiles(data))
            QVERIFY2(QFile::exists(file), qPrintable(file));
        // The images must be copied into the program folder beside the executable.
        QVERIFY(QFileInfo(folder + QStringLiteral("/kelvaro")).isExecutable());
        QVERIFY(QFile::exists(folder + QStringLiteral("/tile-regular.png")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/medal.png")));

        // The menu starts the installed program, whatever folder it was started from.
        const QString entry = InstalledDesktopFiles(data).first();
        QFile entryFile(entry);
        QVERIFY(entryFile.open(QIODevice::ReadOnly));
        const QByteArray entryText = entryFile.readAll();
        // Exec quotes the absolute path and TryExec holds it unquoted. Each match is bracketed by
        // line breaks so that only whole lines count, and encodeName gives the path as the bytes
        // the file holds.
        QVERIFY(entryText.contains("\nExec=\"" + QFile::encodeName(folder) + "/kelvaro\"\n"));
        QVERIFY(entryText.contains("\nTryExec=" + QFile::encodeName(folder) + "/kelvaro\n"));
        const Run validate = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validate.exitCode == 0, validate.output.constData());

        // Achievements survive an uninstall and a new install.
        QFile settings(folder + QLatin1Char('/') + settingsName);
        // A settings file is written into the program folder before the uninstall, with \r\n line
        // ends.
        QVERIFY(settings.open(QIODevice::WriteOnly));
        const QByteArray earned = "[" + Ansi("成就") + "]\r\n" + Ansi("第一次计时") + "=" + Ansi("真") + "\r\n";
        settings.write(earned);
        settings.close();
        const Run uninstall = user.Uninstall();
        QVERIFY2(uninstall.exitCode == 0, uninstall.output.constData());
        for (const QString &file : InstalledDesktopFiles(data))
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        // After a plain uninstall the program folder must still exist and hold only the settings
        // file.
        QCOMPARE(FilesBelow(folder), QStringList{settingsName});

        // Reinstalling must leave the settings bytes exactly as written.
        QCOMPARE(user.Install().exitCode, 0);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), earned);
        settings.close();

        // --purge removes the program folder and the settings inside it, and the desktop files
        // must stay gone.
        const Run purge = user.Uninstall({QStringLiteral("--purge")});
        QVERIFY2(purge.exitCode == 0, purge.output.constData());
        QVERIFY(!QFileInfo::exists(folder));
        for (const QString &file : InstalledDesktopFiles(data))
            QVERIFY2(!QFile::exists(file), qPrintable(file));
    }

    // The installed program starts from its folder and writes the settings file beside itself. It runs in a
    // network namespace of its own, so its announcement read reaches no outside address.
    void installedProgramRuns()
    {
        // unshare -rn creates a user and a network namespace; where that is refused the test is
        // skipped rather than let the program reach the network.
        if (RunProgram(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}).exitCode != 0)
            QSKIP("unshare -rn is not allowed here: the program would reach for the network");
        User user;
        QVERIFY(user.Install().exitCode == 0);
        // A fixed path, since User removed XDG_DATA_HOME.
        const QString folder = user.home.path() + QStringLiteral("/.local/share/kelvaro");
        QTemporaryDir elsewhere;
        QProcess program;
        program.setProcessEnvironment(user.environment);
        // The working directory is another empty temporary folder and must still be empty at the
        // end, so the settings cannot have landed in the current folder.
        program.setWorkingDirectory(elsewhere.path());
        program.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), folder + QStringLiteral("/kelvaro")});
        QVERIFY(program.waitForStarted());
        const QString settings = folder + QLatin1Char('/') + settingsName;
        // The file is locked (and so created empty) before its contents take its place.
        const auto contents = [&] {
            // Returns empty bytes while the file is missing or unreadable, so the polling below
            // keeps retrying.
            QFile file(settings);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Polls for up to 60 s until the file starts with the section header; nothing after that
        // line is checked.
        QTRY_VERIFY_WITH_TIMEOUT(contents().startsWith("[" + Ansi("成就") + "]\r\n"), 60000);
        program.terminate();
        // terminate sends SIGTERM; the program gets 10 s to exit.
        QVERIFY(program.waitForFinished(10000));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // A program whose folder the user cannot write (here a read-only mount, which stops root too) keeps its
    // settings in the user's configuration folder; with that unwritable as well it runs and writes nothing.
    // The error report of its start without a network, written to a desktop outside the home, shows that it
    // has passed its first settings write.
    void readOnlyProgramFolder_data()
    {
        // configHome and settings use the HOME placeholder. A null settings value means no
        // settings file may appear anywhere in the home.
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<bool>("homeReadOnly");
        QTest::addColumn<QString>("settings");
        QTest::newRow("XDG_CONFIG_HOME unset") << QString() << false << QStringLiteral("HOME/.config/kelvaro");
        QTest::newRow("XDG_CONFIG_HOME set") << QStringLiteral("HOME/conf") << false << QStringLiteral("HOME/conf/kelvaro");
        // The program folder and the whole home are both read-only, so no settings location can be
        // written.
        QTest::newRow("home read-only") << QString() << true << QString();
    }
    void readOnlyProgramFolder()
    {
        QFETCH(QString, configHome);
        QFETCH(bool, homeReadOnly);
        QFETCH(QString, settings);
        // -m adds a mount namespace, which the bind mounts below need; the test is skipped where
        // this is refused.
        if (RunProgram(QStringLiteral("unshare"), {QStringLiteral("-rnm"), QStringLiteral("true")}).exitCode != 0)
            QSKIP("unshare -rnm is not allowed here: no read-only mount for the program folder");
        QTemporaryDir program;
        // cmake --install puts a fresh copy of the program into a temporary prefix, so the
        // read-only mount covers only that copy.
        const Run install = RunProgram(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir,
                                                                 QStringLiteral("--prefix"), program.path()});
        QVERIFY2(install.exitCode == 0, install.output.constData());
        // Snapshot of the program folder; it must be unchanged after the run.
        const QStringList programFiles = FilesBelow(program.path());

        User user;
        const QString home = user.home.path();
        // When configHome is null the default HOME/.config is used, but XDG_CONFIG_HOME is
        // exported only when the row sets it.
        const QString config = configHome.isNull() ? home + QStringLiteral("/.config") : QString(configHome).replace(QStringLiteral("HOME"), home);
        if (!configHome.isNull())
            user.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QTemporaryDir desktop;
        QVERIFY(QDir().mkpath(config));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // user-dirs.dirs in the configuration folder names the desktop folder in XDG_DESKTOP_DIR,
        // with the path in quotes.
        dirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop.path()) + "\"\n");
        dirs.close();
        // Taken after user-dirs.dirs is written, so that file counts as already present.
        const QStringList homeFiles = FilesBelow(home);

        QStringList readOnly{program.path()};
        if (homeReadOnly)
            readOnly << home;
        QProcess run;
        run.setProcessEnvironment(user.environment);
        run.setWorkingDirectory(desktop.path());
        // Inside the new namespaces the shell bind-mounts each folder onto itself and remounts it
        // read-only, exiting with 99 if a mount fails. It then execs the program, so the QProcess
        // child becomes the program itself. The first "sh" is $0 and the program path is $1; shift
        // leaves only the folders for the loop.
        run.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("-rnm"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("program=$1; shift; for folder; do mount --bind \"$folder\" \"$folder\" && "
                                             "mount -o remount,bind,ro \"$folder\" || exit 99; done; exec \"$program\""),
                              QStringLiteral("sh"), program.filePath(QStringLiteral("kelvaro"))} +
                      readOnly);
        QVERIFY(run.waitForStarted());
        const QString report = desktop.filePath(QStringLiteral("KelvaroBug事件.txt"));
        // Waits until the report appears or the process ends. The next check fails if it ended,
        // for example with exit 99 from a mount, and shows its stderr.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report) || run.state() == QProcess::NotRunning, 60000);
        QVERIFY2(run.state() == QProcess::Running, run.readAllStandardError().constData());
        run.terminate();
        QVERIFY(run.waitForFinished(10000));

        QCOMPARE(FilesBelow(program.path()), programFiles);
        QStringList expectedHome = homeFiles;
        // When a settings location is expected, its file must hold exactly one section and one key
        // with \r\n ends, and it is the only file added to the home.
        if (!settings.isNull()) {
            const QString file = QString(settings).replace(QStringLiteral("HOME"), home) + QLatin1Char('/') + settingsName;
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), "[" + Ansi("成就") + "]\r\n" + Ansi("我爱正版") + "=" + Ansi("真") + "\r\n");
            expectedHome << QDir(home).relativeFilePath(file);
            expectedHome.sort();
        }
        QCOMPARE(FilesBelow(home), expectedHome);
        // The desktop folder must hold the report and nothing else.
        QCOMPARE(QDir(desktop.path()).entryList(QDir::Files), QStringList{QFileInfo(report).fileName()});
    }

    // The portable folder as an archive with one top folder; its own install script installs it.
    void archive()
    {
        QTemporaryDir packages;
        // cpack uses the build's CPack configuration and writes into a temporary folder; exactly
        // one archive matching kelvaro-*.tar.gz must result.
        const Run pack = RunProgram(QStringLiteral("cpack"),
                                    {QStringLiteral("--config"), buildDir + QStringLiteral("/CPackConfig.cmake"),
                                     QStringLiteral("-B"), packages.path()});
        QVERIFY2(pack.exitCode == 0, pack.output.constData());
        const QStringList archives = QDir(packages.path()).entryList({QStringLiteral("kelvaro-*.tar.gz")}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QTemporaryDir unpacked;
        const Run untar = RunProgram(QStringLiteral("tar"), {QStringLiteral("-xzf"), packages.filePath(archives.first()),
                                                             QStringLiteral("-C"), unpacked.path()});
        QVERIFY2(untar.exitCode == 0, untar.output.constData());
        // The archive must unpack into a single top folder.
        const QStringList top = QDir(unpacked.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(top.size(), 1);
        const QString folder = unpacked.filePath(top.first());
        const QStringList files = FilesBelow(folder);
        // Spot checks of the portable folder: the program, its install script, sample images and
        // desktop files under share/.
        for (const QString &expected : {QStringLiteral("kelvaro"), QStringLiteral("install-user.sh"), QStringLiteral("medal.png"),
                                        QStringLiteral("tile-about.png"), QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"),
                                        QStringLiteral("share/icons/hicolor/48x48/apps/") + id + QStringLiteral(".png")})
            QVERIFY2(files.contains(expected), qPrintable(expected));

        User user;
        // Removed so that the packed script runs without the build folder named in the
        // environment.
        user.environment.remove(QStringLiteral("KELVARO_BUILD_DIR"));
        const Run install = user.Script(folder + QStringLiteral("/install-user.sh"));
        QVERIFY2(install.exitCode == 0, install.output.constData());
        const QString installed = user.home.path() + QStringLiteral("/.local/share/kelvaro");
        QStringList expected = files;
        expected << QStringLiteral(".installed-files");
        expected.sort();
        // The installed folder must match the archive folder file for file, plus the
        // .installed-files list the install adds.
        QCOMPARE(FilesBelow(installed), expected);
    }
};

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestUserInstall)
#include "test_userinstall.moc"
