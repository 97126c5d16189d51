#include "net/networktest.h"

#include "net/webfetch.h"

bool RunNetworkTest(const NetworkTest &test)
{
    if (test.systemReportsConnection && !test.systemReportsConnection())
        return false;
    WebFetchRequest page{.url = test.pageUrl, .timeoutSeconds = test.timeoutSeconds, .extraCaFile = test.extraCaFile,
                         .cancel = test.cancel};
    WebFetch(page);
    // A head arrived: the page answered, whatever its status (a body cut short included).
    return !page.responseHeaders.isEmpty();
}
