/*
 * Serves each HostileDocuments row from a local fake service, fetches it through
 * FetchDocumentDefinition and parses it, then checks head, link and body against the row's
 * expectations.
 */
#include "hostiledocuments.h"
#include "online/documentreader.h"
#include "onlinetestsupport.h"

#include <QTest>

// Needed so rows can be stored in a QTest data column.
Q_DECLARE_METATYPE(HostileDocument)

class TestHostileDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<HostileDocument>("row");
        for (const HostileDocument &row : HostileDocuments())
            QTest::newRow(row.name) << row;
    }
    void read()
    {
        QFETCH(HostileDocument, row);
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("ann", "k1", row.definition);
        if (!row.answer.isNull())
            fake.SetViewAnswer("k1", row.answer);

        const DocumentTexts texts =
            ParseDocumentTexts(FetchDocumentDefinition(fake.PageAddress("ann"), ServiceOf(fake)));
        QCOMPARE(texts.head, row.expected.head);
        QCOMPARE(texts.link, row.expected.link);
        // A cut body must be a prefix of the expected one and end on a whole line.
        if (row.bodyMayBeCut) {
            QVERIFY(row.expected.body.startsWith(texts.body));
            QVERIFY(texts.body.isEmpty() || texts.body.endsWith("\r\n"));
        } else {
            QCOMPARE(texts.body, row.expected.body);
        }
        // In every row the fetch makes exactly two requests.
        QCOMPARE(fake.Requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHostileDocuments)
#include "test_hostiledocuments.moc"
