// Whole document reads (FetchDocumentDefinition, then ParseDocumentTexts) of hostile view answers and
// definitions from the fake service on loopback: wall time and peak growth of the process for each, beside
// the read of an ordinary announcement in the same rounds (ordinary, hostile, ordinary, hostile ...).
#include "online/documentreader.h"
#include "online/hostiledocuments.h"
#include "roadtiming.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int runs = 15;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    FakeDocumentService service;
    if (!service.Start()) {
        std::fprintf(stderr, "cannot start the fake document service\n");
        return 1;
    }
    DocumentService where;
    where.host = service.Host();
    where.origin = service.Origin();
    service.SetDocument("ordinary", "o1", FakeDocumentService::Outline("2.10", {"a", "b"}, "<a href=\"https://x/\">"));
    const QByteArray ordinaryPage = service.PageAddress("ordinary");
    const auto read = [&where](const QByteArray &page) {
        return ParseDocumentTexts(FetchDocumentDefinition(page, where));
    };

    std::printf("goal: no read holds the thread over 2000 ms (the service answers at once), none grows the process "
                "over 256 MB; medians of %d interleaved runs\n",
                runs);
    bool met = true;
    QList<HostileDocument> rows = HostileDocuments();
    // The largest texts the checks let through, of the shapes that cost the engine most: arrays of the most
    // elements, objects of the most members. They are read in full, so their time is the engine's.
    const auto largest = [&rows](const char *name, const QByteArray &child, int count) {
        QByteArray body;
        for (int i = 0; i < count; ++i)
            body += "\r\n"; // children without a text give empty lines
        rows.append({name,
                     {},
                     hostile::WithChildren("[" + hostile::Repeated(child, count) + "]"),
                     {"2.10", body, "https://dl.example/k.zip"}});
    };
    largest("largest accepted: 6 arrays of 10,000 elements", "[" + hostile::Repeated("0", 10000) + "]", 6);
    largest("largest accepted: 11 objects of 1,000 members", "{" + hostile::Members(1000) + "}", 11);
    for (int r = 0; r < rows.size(); ++r) {
        const HostileDocument &row = rows[r];
        const QByteArray id = "h" + QByteArray::number(r);
        service.SetDocument(id, id, row.definition);
        if (!row.answer.isNull())
            service.SetViewAnswer(id, row.answer);
        const QByteArray page = service.PageAddress(id);
        const DocumentTexts texts = read(page);
        if (texts.head != row.expected.head || texts.link != row.expected.link ||
            !row.expected.body.startsWith(texts.body) || (!row.bodyMayBeCut && texts.body != row.expected.body)) {
            std::fprintf(stderr, "%s: the read gave other texts than expected\n", row.name);
            return 1;
        }
        TimeSeries ordinary;
        TimeSeries hostile;
        double peak = 0;
        for (int i = 0; i < runs; ++i) {
            ordinary.Time([&] { read(ordinaryPage); });
            peak = std::max(peak, PeakGrowthMegabytes([&] { hostile.Time([&] { read(page); }); }));
        }
        const bool ok = hostile.Median() <= 2000 && peak <= 256;
        met = met && ok;
        std::printf("%-52s %8.1f ms  peak growth %6.1f MB  (ordinary read %.1f ms)%s\n", row.name, hostile.Median(),
                    peak, ordinary.Median(), ok ? "" : "  OVER THE GOAL");
    }
    std::printf("goal %s\n", met ? "met by every row" : "missed");
    return 0;
}
