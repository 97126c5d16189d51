/*
 * Checks that SuggestionRecord builds a guest-book entry byte for byte from the six form fields, a
 * floor text and a tail. It also checks that ConfiguredFtpTarget takes its host, port and user
 * from Config. Each row of recordByteForByte_data reaches recordByteForByte through QFETCH.
 */
#include "app/config.h"
#include "suggest/ftpupload.h"
#include "suggest/suggestionrecord.h"

#include <QRegularExpression>
#include <QTest>

// SuggestionFields must be registered as a metatype before it can serve as a QTest data column.
Q_DECLARE_METATYPE(SuggestionFields)

class TestSuggestionRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordByteForByte_data()
    {
        QTest::addColumn<SuggestionFields>("fields");
        QTest::addColumn<Text>("floor");
        QTest::addColumn<Text>("tail");
        QTest::addColumn<Text>("expected");
        // After the floor heading the record has a line of 70 dashes. The fields end with 74
        // dashes, followed by the tail and a final CRLF.
        const Text dashes70(70, '-');
        const Text dashes74(74, '-');
        QTest::newRow("all boxes empty")
            << SuggestionFields{} << Text() << Text()
            << Ansi("\r\n第楼") + dashes70 +
                   Ansi("\r\n留言标题：\r\n您的名字：\r\n电子邮件：\r\nQQ号码：\r\n主页地址：\r\n留言内容：\r\n") +
                   dashes74 + "\r\n";
        // Fields go in exactly as typed. The spaces around the title and after the content
        // survive, and the content's blank line stays as CRLF CRLF, so the record neither trims
        // nor converts line endings.
        QTest::newRow("as typed, several lines")
            << SuggestionFields{Ansi(" 标题 "), Ansi("小明"),        "a@b.example",
                                "12345",        "http://x.example/", Ansi("第一行\r\n\r\n第三行 ")}
            << Text() << Text()
            << Ansi("\r\n第楼") + dashes70 + Ansi("\r\n留言标题： 标题 \r\n您的名字：小明\r\n电子邮件：a@b.example") +
                   Ansi("\r\nQQ号码：12345\r\n主页地址：http://x.example/\r\n留言内容：第一行\r\n\r\n第三行 \r\n") +
                   dashes74 + "\r\n";
        // The floor text goes between 第 and 楼, so "12" gives 第12楼. The tail sits right after the
        // closing dashes, before the final CRLF.
        QTest::newRow("floor and tail places")
            << SuggestionFields{} << Text("12") << Text("T")
            << Ansi("\r\n第12楼") + dashes70 +
                   Ansi("\r\n留言标题：\r\n您的名字：\r\n电子邮件：\r\nQQ号码：\r\n主页地址：\r\n留言内容：\r\n") +
                   dashes74 + "T\r\n";
    }
    void recordByteForByte()
    {
        QFETCH(SuggestionFields, fields);
        QFETCH(Text, floor);
        QFETCH(Text, tail);
        QFETCH(Text, expected);
        QCOMPARE(SuggestionRecord(fields, floor, tail), expected);
    }

    void configuredAccount()
    {
        const FtpTarget target = ConfiguredFtpTarget();
        QCOMPARE(target.host, QByteArray(Config::ftpHost));
        QCOMPARE(target.port, QByteArray(Config::ftpPort).toInt());
        QCOMPARE(target.user, QByteArray(Config::ftpUser));
        // Only the password's shape is checked here: three capital letters, then six digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{3}[0-9]{6}$"))
                    .match(QString::fromLatin1(Config::ftpPassword))
                    .hasMatch());
    }
};

QTEST_MAIN(TestSuggestionRecord)
#include "test_suggestionrecord.moc"
