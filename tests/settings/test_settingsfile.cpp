/*
 * Tests the settings file at three levels. First, ReadProfileText and WriteProfileText as pure
 * transformations of file content. Second, RecordAchievement, ReadAchievement and SettingsFile on
 * real folders, writable and not. Third, resistance to killed and concurrent writers, using the
 * settings_writer helper started from the SETTINGS_WRITER path. The helper prints each number only
 * after its write has returned, so every printed number is a key the file must keep. EarnedKeys
 * parses the whole file strictly, so a torn or interleaved write turns into the single key
 * "<damaged>".
 */
#include "settings/achievements.h"
#include "settings/profiletext.h"
#include "settings/settingsfile.h"
#include "support/unwritablefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

// A missing or unreadable file reads as an empty array.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of a settings file that must be whole: "[成就]" and "key=真" lines, each ending in CR LF.
QSet<Text> EarnedKeys(const QByteArray &content)
{
    QSet<Text> keys;
    const QList<Text> lines = SplitText(content, "\r\n");
    // The file is damaged unless its first line is exactly the section header and the content ends
    // in CR LF.
    if (!content.endsWith("\r\n") || lines.isEmpty() || lines.first() != '[' + AchievementSection() + ']')
        return {Text("<damaged>")};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).endsWith('=' + EarnedValue()))
            return {Text("<damaged>")};
        // Strips "=" and the earned value, so "old7=真" gives "old7"; a key written twice collapses
        // in the set, which is why duplicates are checked by counting lines instead.
        keys.insert(lines.at(i).chopped(EarnedValue().size() + 1));
    }
    return keys;
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readProfileText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Text>("section");
        QTest::addColumn<Text>("key");
        QTest::addColumn<Text>("expected");
        const Text section = Ansi("成就");
        const Text key = Ansi("我爱正版");
        QTest::newRow("no file") << QByteArray() << section << key << Text();
        QTest::newRow("earned") << Ansi("[成就]\r\n我爱正版=真\r\n") << section << key << Ansi("真");
        // Blanks around the key and the value are dropped, and so are the double quotes around the
        // value.
        QTest::newRow("blanks and quotes go")
            << Ansi("[成就]\r\n\t我爱正版 =  \"真\"  \r\n") << section << key << Ansi("真");
        QTest::newRow("hand-edited value") << Ansi("[成就]\r\n我爱正版=假\r\n") << section << key << Ansi("假");
        QTest::newRow("key in other ASCII case")
            << Ansi("[成就]\r\n第一次笨蛋BUG=真\r\n") << section << Ansi("第一次笨蛋Bug") << Ansi("真");
        // Section names match ignoring surrounding blanks and ASCII case, so " MEDALS" finds
        // [Medals].
        QTest::newRow("section in other ASCII case")
            << QByteArray("[Medals]\r\nKey=1\r\n") << Text(" MEDALS") << Text("key") << Text("1");
        // 0xB0 0x41 and 0xB0 0x61 are two different characters, not one in two letter cases.
        QTest::newRow("trail byte is no letter")
            << QByteArray("[s]\r\n\xB0\x41=1\r\n") << Text("s") << Text("\xB0\x61") << Text();
        // Headers are read by character, so the second byte of a two-byte character is not taken
        // for the closing bracket.
        QTest::newRow("section name ending in the byte of ]")
            << QByteArray("[\xB0\x5D]\r\nk=1\r\n") << Text("\xB0\x5D") << Text("k") << Text("1");
        QTest::newRow("key of another section")
            << Ansi("[其他]\r\n我爱正版=真\r\n[成就]\r\n") << section << key << Text();
        QTest::newRow("key before any section") << Ansi("我爱正版=真\r\n[成就]\r\n") << section << key << Text();
        // Only the first section of a name is searched, so the value in the repeated section is
        // never reached.
        QTest::newRow("first section wins")
            << Ansi("[成就]\r\n我爱正版=1\r\n[成就]\r\n我爱正版=真\r\n") << section << key << Text("1");
        QTest::newRow("comment") << Ansi("[成就]\r\n;我爱正版=真\r\n") << section << key << Text();
        QTest::newRow("LF and no final line end") << Ansi("[成就]\n我爱正版=真") << section << key << Ansi("真");
    }
    void readProfileText()
    {
        QFETCH(QByteArray, content);
        QFETCH(Text, section);
        QFETCH(Text, key);
        QFETCH(Text, expected);
        QCOMPARE(ReadProfileText(content, section, key), expected);
    }

    void readProfileTextFillsACallersBuffer()
    {
        const QByteArray content = "[s]\r\nlong=" + QByteArray(20000, 'x') + "\r\nwide=" + Ansi("甲乙") + "\r\n";
        // With the default buffer only 10239 of the 20000 bytes come back, so the value is cut
        // rather than refused.
        QCOMPARE(ReadProfileText(content, "s", "long").size(), 10239);
        QCOMPARE(ReadProfileText(content, "s", "wide", {}, 4), Ansi("甲")); // never half a character
        // A key that is missing gives the caller's fallback text.
        QCOMPARE(ReadProfileText(content, "s", "none", "fallback"), Text("fallback"));
    }

    void writeProfileText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Text>("key");
        QTest::addColumn<QByteArray>("expected");
        const Text key = Ansi("我爱正版");
        QTest::newRow("no file") << QByteArray() << key << Ansi("[成就]\r\n我爱正版=真\r\n");
        // The new key goes after the section's last non-blank line, so the blank line between
        // sections stays; comments, spacing and the LF-only lines are kept as they are.
        QTest::newRow("new key ends its section, other lines stay")
            << Ansi("; 手写\r\n[其他]\r\nA = 1\r\n\r\n[成就]\r\n盗版系统=真\r\n\r\n[尾]\nB=2\n") << key
            << Ansi("; 手写\r\n[其他]\r\nA = 1\r\n\r\n[成就]\r\n盗版系统=真\r\n我爱正版=真\r\n\r\n[尾]\nB=2\n");
        // The existing line keeps its key spelling, its leading blank and its LF; only the text
        // after "=" is replaced, with no blank before the new value.
        QTest::newRow("new value keeps name and line end")
            << Ansi("[成就]\n 第一次笨蛋BUG = 假 \n其他=1\n") << Ansi("第一次笨蛋Bug")
            << Ansi("[成就]\n 第一次笨蛋BUG =真\n其他=1\n");
        // A value that is equal once trimmed counts as unchanged, so the content comes back byte
        // for byte.
        QTest::newRow("same value changes nothing")
            << Ansi("[成就]\r\n我爱正版 = 真\r\n") << key << Ansi("[成就]\r\n我爱正版 = 真\r\n");
        // A line end is added to the last line first, so the new header starts its own line.
        QTest::newRow("new section at the end")
            << QByteArray("[x]\r\nA=1") << key << Ansi("[x]\r\nA=1\r\n[成就]\r\n我爱正版=真\r\n");
        QTest::newRow("section without final line end")
            << Ansi("[成就]\r\n盗版系统=真") << key << Ansi("[成就]\r\n盗版系统=真\r\n我爱正版=真\r\n");
        // The header matches despite the blanks inside its brackets, and the key goes straight
        // after it, before the next header.
        QTest::newRow("empty section before another")
            << Ansi("[ 成就 ]\r\n[x]\r\n") << key << Ansi("[ 成就 ]\r\n我爱正版=真\r\n[x]\r\n");
    }
    void writeProfileText()
    {
        QFETCH(QByteArray, content);
        QFETCH(Text, key);
        QFETCH(QByteArray, expected);
        QCOMPARE(WriteProfileText(content, Ansi("成就"), key, Ansi("真")), expected);
    }

    void firstRecordCreatesTheFile()
    {
        QTemporaryDir dir;
        // No file exists yet, so this call creates it holding just the header and the key.
        RecordAchievement(dir.path(), Ansi("我爱正版"));
        const QString path = dir.filePath(QStringLiteral("配置文件.ini"));
        QCOMPARE(SettingsFile(dir.path()).Path(), path);
        QCOMPARE(ReadBytes(path), Ansi("[成就]\r\n我爱正版=真\r\n"));
        QCOMPARE(ReadAchievement(dir.path(), Ansi("我爱正版")), Ansi("真"));
        QCOMPARE(ReadAchievement(dir.path(), Ansi("盗版系统")), Text());
        // Recording a key that is already earned leaves the bytes untouched.
        RecordAchievement(dir.path(), Ansi("我爱正版"));
        QCOMPARE(ReadBytes(path), Ansi("[成就]\r\n我爱正版=真\r\n"));
        // Only the settings file remains in the folder; nothing else written alongside it is left
        // over.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("配置文件.ini")});
    }

    void handEditedFileKeepsEveryOtherByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("配置文件.ini"));
        const QByteArray before = Ansi("[窗口]\r\n位置=1,2\r\n\r\n[成就]\r\n我爱正版=1\r\n; 自己写的\r\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        // The new key goes after the comment line, the last line of the section, while the
        // existing key's value 1 is replaced in place.
        RecordAchievement(dir.path(), Ansi("爱阅读的好孩纸"));
        RecordAchievement(dir.path(), Ansi("我爱正版"));
        QCOMPARE(ReadBytes(path),
                 Ansi("[窗口]\r\n位置=1,2\r\n\r\n[成就]\r\n我爱正版=真\r\n; 自己写的\r\n爱阅读的好孩纸=真\r\n"));
    }

    void unwritableFolderStaysSilent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only") << QStringLiteral("read-only");
        // A configuration folder yet to be made in a home the user cannot write.
        QTest::newRow("below a read-only folder") << QStringLiteral("read-only/.config/kelvaro");
        QTest::newRow("not a folder") << QStringLiteral("/dev/null/kelvaro");
        QTest::newRow("unknown") << QString();
    }
    void unwritableFolderStaysSilent()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // For the read-only kinds the token is replaced by an unwritable temporary folder; the
        // other kinds are used as they stand, and the null one becomes an empty path.
        const QString folder = kind.startsWith(QStringLiteral("read-only"))
                                   ? QString(kind).replace(QStringLiteral("read-only"), UnwritableFolder(dir))
                                   : kind;
        // Write reports the failure through its result, while RecordAchievement returns without a
        // sign of it; the later read still finds nothing.
        QVERIFY(!SettingsFile(folder).Write(Ansi("成就"), Ansi("我爱正版"), Ansi("真")));
        RecordAchievement(folder, Ansi("我爱正版"));
        QCOMPARE(ReadAchievement(folder, Ansi("我爱正版")), Text());
        RestoreWritable(dir);
        // Nothing was left in the temporary folder, not even a partly made folder or file.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The user's configuration folder is made at the first write, private, and holds the same bytes.
    void firstWriteMakesTheFolder()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".config/kelvaro"));
        QCOMPARE(ReadAchievement(folder, Ansi("我爱正版")), Text());
        QVERIFY(!QFileInfo::exists(folder));
        RecordAchievement(folder, Ansi("我爱正版"));
        QCOMPARE(ReadBytes(QDir(folder).filePath(QStringLiteral("配置文件.ini"))), Ansi("[成就]\r\n我爱正版=真\r\n"));
        // Both the missing .config folder and the program's folder inside it get mode 0700.
        for (const QString &made : {home.filePath(QStringLiteral(".config")), folder}) {
            struct stat info {};
            QVERIFY(::stat(QFile::encodeName(made).constData(), &info) == 0);
            QCOMPARE(info.st_mode & 0777, 0700u);
        }
    }

    // A writer killed at any point of a write leaves the file whole, with every key written before.
    void killedWriterNeverLosesAKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("配置文件.ini"));
        // A file of some size, so that a kill often lands in the middle of rewriting it.
        QByteArray start = '[' + AchievementSection() + "]\r\n";
        QSet<Text> confirmed;
        for (int i = 0; i < 400; ++i) {
            const Text key = "old" + QByteArray::number(i);
            start += key + '=' + EarnedValue() + "\r\n";
            confirmed.insert(key);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(start);
        file.close();

        // Each round starts a new writer with its own key prefix, waits until it has confirmed 1
        // to 4 writes (1 + round % 4), then kills it up to 3 ms later.
        for (int round = 0; round < 15; ++round) {
            const QByteArray prefix = 'r' + QByteArray::number(round) + '_';
            QProcess writer;
            writer.start(QStringLiteral(SETTINGS_WRITER),
                         {dir.path(), QString::fromLatin1(prefix), QStringLiteral("100000")});
            QVERIFY(writer.waitForStarted(60000));
            const int before = 1 + round % 4;
            QByteArray output;
            while (output.count('\n') < before && writer.waitForReadyRead(60000))
                output += writer.readAllStandardOutput();
            QVERIFY2(output.count('\n') >= before, "the writer stopped writing");
            // Land the kill at some point of a later write.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            writer.kill();
            QVERIFY(writer.waitForFinished(60000));
            output += writer.readAllStandardOutput();
            // Every number printed belongs to a write that had returned, so each becomes a key the
            // file must still hold, in this round and all later ones.
            for (const Text &number : SplitText(output, "\n"))
                confirmed.insert(prefix + number);

            // A torn file yields only "<damaged>", and then lacks every confirmed key.
            const QSet<Text> present = EarnedKeys(ReadBytes(path));
            for (const Text &key : confirmed)
                QVERIFY2(present.contains(key),
                         qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(QString::fromLatin1(key))));
        }
    }

    // Two programs recording at the same time keep each other's keys.
    void concurrentWritersKeepEachOthersKeys()
    {
        QTemporaryDir dir;
        constexpr int count = 60;
        QProcess first;
        QProcess second;
        // Neither writer is waited for before the other starts, so their writes overlap on the
        // same file.
        first.start(QStringLiteral(SETTINGS_WRITER), {dir.path(), QStringLiteral("a"), QString::number(count)});
        second.start(QStringLiteral(SETTINGS_WRITER), {dir.path(), QStringLiteral("b"), QString::number(count)});
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        QSet<Text> expected;
        for (int i = 0; i < count; ++i)
            expected << "a" + QByteArray::number(i) << "b" + QByteArray::number(i);
        const QByteArray content = ReadBytes(dir.filePath(QStringLiteral("配置文件.ini")));
        QCOMPARE(EarnedKeys(content), expected);
        // One header line plus one line per key gives 2 × 60 + 1 = 121 line ends; a key written
        // twice would add more.
        QCOMPARE(content.count('\n'), 2 * count + 1); // each key once
        // Neither writer left anything beside the settings file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("配置文件.ini")});
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
