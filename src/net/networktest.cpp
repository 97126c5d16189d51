#include "net/networktest.h"

#include "net/webfetch.h"

#include <QDeadlineTimer>

namespace {

// The final head's status is the expected one and nothing followed it. A portal answers the same address with
// its login page (200 and a body) or sends the browser there (a redirect), which is no internet at all.
bool AnsweredAsExpected(const WebFetchRequest &page, int expectedStatus)
{
    if (page.responseHeaders.isEmpty() || !page.responseBytes.isEmpty())
        return false;
    const Text status = StatusTextOf(page.responseHeaders);
    return status.left(3) == QByteArray::number(expectedStatus) && (status.size() == 3 || status.at(3) == ' ');
}

} // namespace

bool RunNetworkTest(const NetworkTest &test)
{
    const QDeadlineTimer deadline(TimeoutMilliseconds(test.timeoutSeconds));
    if (test.systemVerdict)
        if (const std::optional<bool> verdict = test.systemVerdict())
            return *verdict;
    if (test.systemReportsConnection && !test.systemReportsConnection())
        return false;
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return false;
    WebFetchRequest page{.url = test.pageUrl,
                         .noRedirect = true,
                         .timeoutMilliseconds = left,
                         .extraCaFile = test.extraCaFile,
                         .cancel = test.cancel};
    WebFetch(page);
    return AnsweredAsExpected(page, test.expectedStatus);
}
