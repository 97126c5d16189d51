/*
 * Tests two choices: where ChooseFileLocations puts the settings folder and the music folders,
 * given a program folder and an environment, and which music.mp3 MusicFile picks. Each table row
 * writes its paths with the tokens PROGRAM and HOME. Expand turns these into the run's temporary
 * folders, so the expectations do not depend on those folders' paths. A read-only program folder
 * comes from UnwritableFolder and is handed back to RestoreWritable right after choosing.
 */
#include "settings/filelocations.h"
#include "support/unwritablefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tokens PROGRAM and HOME in a table's paths stand for the folders of the run.
QString Expand(QString path, const QString &program, const QString &home)
{
    // The program folder is substituted before HOME; with home /tmp/h, "HOME/conf/kelvaro" becomes
    // "/tmp/h/conf/kelvaro".
    return path.replace(QStringLiteral("PROGRAM"), program).replace(QStringLiteral("HOME"), home);
}

void Touch(const QString &path)
{
    // Opening for writing does not create folders, so the parent path is made first; the empty
    // file is closed when the QFile goes out of scope.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestFileLocations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A null text leaves the variable unset.
    void chooseFileLocations_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("music");
        // Columns run: program kind, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, the expected settings
        // folder, then the expected music folders in search order.
        const auto row = [](const char *name, const QString &program, const QString &home, const QString &configHome,
                            const QString &dataHome, const QString &settings, const QStringList &music) {
            QTest::newRow(name) << program << home << configHome << dataHome << settings << music;
        };
        const QStringList beside{"PROGRAM"};
        const QStringList defaultMusic{"HOME/.local/share/kelvaro", "PROGRAM"};
        const QString unset;

        row("writable: beside the program, whatever XDG says", "writable", "HOME", "HOME/conf", "HOME/data",
            "PROGRAM", beside);
        // With both XDG variables absolute, settings go under XDG_CONFIG_HOME, and the data folder
        // under XDG_DATA_HOME is searched before the program's.
        row("read-only, XDG set", "read-only", "HOME", "HOME/conf", "HOME/data", "HOME/conf/kelvaro",
            {"HOME/data/kelvaro", "PROGRAM"});
        row("read-only, XDG unset", "read-only", "HOME", unset, unset, "HOME/.config/kelvaro", defaultMusic);
        row("read-only, XDG empty", "read-only", "HOME", "", "", "HOME/.config/kelvaro", defaultMusic);
        // Relative XDG values count as unset, so the HOME/.config and HOME/.local/share defaults
        // apply.
        row("read-only, XDG relative", "read-only", "HOME", "conf", "data", "HOME/.config/kelvaro", defaultMusic);
        // XDG_CONFIG_HOME alone still yields a settings folder, but without a home and without
        // XDG_DATA_HOME only the program folder is searched for music.
        row("read-only, XDG set without a home", "read-only", unset, "HOME/conf", unset, "HOME/conf/kelvaro", beside);
        // No home: no settings file at all, never one in the current folder.
        row("read-only, no home", "read-only", unset, unset, unset, unset, beside);
        // A relative HOME is treated the same as no home.
        row("read-only, relative home", "read-only", "home", unset, unset, unset, beside);
        // Writable for root, yet a package's folder: not even root's settings go there.
        row("under /usr", "/usr/lib", "HOME", unset, unset, "HOME/.config/kelvaro",
            {"HOME/.local/share/kelvaro", "/usr/lib"});
    }
    void chooseFileLocations()
    {
        QFETCH(QString, program);
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, dataHome);
        QFETCH(QString, settings);
        QFETCH(QStringList, music);
        QTemporaryDir programDir;
        QTemporaryDir homeDir;
        // Any other program value is used as a path as it stands, such as /usr/lib.
        const QString programFolder = program == QStringLiteral("writable")    ? programDir.path()
                                      : program == QStringLiteral("read-only") ? UnwritableFolder(programDir)
                                                                                : program;
        QProcessEnvironment environment;
        const auto set = [&](const QString &name, const QString &value) {
            // Null texts stay out of the environment entirely, while empty texts are set as empty
            // variables; the two XDG rows test exactly that difference.
            if (!value.isNull())
                environment.insert(name, Expand(value, programFolder, homeDir.path()));
        };
        set(QStringLiteral("HOME"), home);
        set(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        set(QStringLiteral("XDG_DATA_HOME"), dataHome);

        const FileLocations locations = ChooseFileLocations(programFolder, environment);
        // The folder is handed back before any comparison, because a failing QCOMPARE returns at
        // once and the temporary folder must still be removable.
        RestoreWritable(programDir);
        QCOMPARE(locations.settingsDirectory, Expand(settings, programFolder, homeDir.path()));
        QStringList expectedMusic;
        for (const QString &folder : music)
            expectedMusic << Expand(folder, programFolder, homeDir.path());
        QCOMPARE(locations.musicDirectories, expectedMusic);
        // Choosing writes nothing.
        QVERIFY(QDir(programDir.path()).isEmpty());
        QVERIFY(QDir(homeDir.path()).isEmpty());
    }

    void musicFile_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the data folder") << QStringList{QStringLiteral("DATA")} << QStringLiteral("DATA");
        QTest::newRow("beside the program") << QStringList{QStringLiteral("PROGRAM")} << QStringLiteral("PROGRAM");
        QTest::newRow("both: the user's first")
            << QStringList{QStringLiteral("DATA"), QStringLiteral("PROGRAM")} << QStringLiteral("DATA");
        // Nothing to play: the program's one, which the player finds missing and skips silently.
        QTest::newRow("none") << QStringList{} << QStringLiteral("PROGRAM");
    }
    void musicFile()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString data = root.filePath(QStringLiteral("data/kelvaro"));
        const QString program = root.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        // Any token other than DATA names the program folder.
        const auto folder = [&](const QString &token) { return token == QStringLiteral("DATA") ? data : program; };
        for (const QString &token : present)
            Touch(folder(token) + QStringLiteral("/music.mp3"));
        // A folder named like the file is not the file.
        QDir().mkpath(data + (present.contains(QStringLiteral("DATA")) ? QString() : QStringLiteral("/music.mp3")));
        // The data folder comes first in the list, in the same order ChooseFileLocations produces.
        const FileLocations locations{.settingsDirectory = {}, .musicDirectories = {data, program}};
        QCOMPARE(locations.MusicFile(), folder(expected) + QStringLiteral("/music.mp3"));
    }
};

QTEST_GUILESS_MAIN(TestFileLocations)
#include "test_filelocations.moc"
