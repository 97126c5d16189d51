// MergeCookies of 10,000 sent and 10,000 received cookies (half of the names in both lists) beside the floor: the
// same merge written with the standard library's strings and hash sets, ASCII only. The two take turns, 15 runs
// each; medians. Goal: at most 50 ms.

#include "net/headertext.h"
#include "../benchstats.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Splits at every separator: "a=1; b=2" gives "a=1" and "b=2". Empty text gives no pieces, and a
// trailing separator adds no empty piece. The views point into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    return pieces;
}

// The name is the text before the first '=', or the whole item if there is none, trimmed of
// spaces: " c5 =x" gives "c5".
std::string_view Name(std::string_view item)
{
    item = item.substr(0, item.find('='));
    while (!item.empty() && item.front() == ' ')
        item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    return item;
}

// Received cookies come first and win on a shared name; a sent cookie is appended only if its name
// is new. Items ending in "=deleted" are then dropped, and exact repeats are kept once. With
// main's lists this gives c0..c9999 from received plus c10000..c14999 from sent, 15,000 items.
std::string PlainMerge(const std::string &sent, const std::string &received)
{
    std::vector<std::string_view> merged = Split(received, "; ");
    std::unordered_set<std::string_view> names;
    for (const std::string_view item : merged)
        names.insert(Name(item));
    for (const std::string_view item : Split(sent, "; "))
        if (names.insert(Name(item)).second)
            merged.push_back(item);
    std::string result;
    std::unordered_set<std::string_view> kept;
    for (const std::string_view item : merged) {
        if (item.size() >= 8 && item.substr(item.size() - 8) == "=deleted")
            continue;
        if (!kept.insert(item).second)
            continue;
        if (!result.empty())
            result += "; ";
        result += item;
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Text sent;
    Text received;
    // Sent names start at c5000 and received names at c0, so c5000..c9999 appear in both lists.
    for (int i = 0; i < 10000; ++i) {
        sent += "c" + QByteArray::number(i + 5000) + "=sent" + QByteArray::number(i) + "; ";
        received += "c" + QByteArray::number(i) + "=got" + QByteArray::number(i) + "; ";
    }
    // This drops the trailing "; " so neither list ends in an empty item.
    sent.chop(2);
    received.chop(2);
    const std::string plainSent = sent.toStdString();
    const std::string plainReceived = received.toStdString();
    std::vector<double> ours;
    std::vector<double> floor;
    for (int run = 0; run < runs; ++run) {
        // The copies are made before the timer starts, so their cost is not measured.
        Text s = sent;
        Text r = received;
        QElapsedTimer timer;
        timer.start();
        const Text merged = MergeCookies(s, r);
        ours.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const std::string plain = PlainMerge(plainSent, plainReceived);
        floor.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // The check runs after both timings. A mismatch ends the run with 1 instead of printing
        // figures.
        if (merged.toStdString() != plain) {
            std::fprintf(stderr, "the two merges differ\n");
            return 1;
        }
    }
    std::printf("cookie merge 10,000 x 10,000, MergeCookies %8.2f ms, plain std merge %8.2f ms, ratio %.2fx "
                "(goal MergeCookies <= 50 ms; median of %d)\n",
                Median(ours), Median(floor), Median(ours) / Median(floor), runs);
    return 0;
}
