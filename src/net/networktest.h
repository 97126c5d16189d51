#pragma once

#include "net/text.h"

#include <QString>

#include <functional>

class TransferCancel;

// Whether the internet can be reached: the system's own report first, then a page on the internet.
struct NetworkTest {
    // False only when the system knows there is no usable connection; empty: no report, go on to the page.
    std::function<bool()> systemReportsConnection{};
    Text pageUrl{};        // a page that answers quickly, http or https
    int timeoutSeconds = 3; // the whole page check, name resolution included
    QString extraCaFile{};  // for an https page: authorities trusted besides the system's, as WebFetch takes them
    const TransferCancel *cancel = nullptr; // ends the page request at once, as WebFetch's own
};

// True when the system does not say no and the page gives any HTTP answer in time. The page is fetched by
// WebFetch, with its certificate checks: a page whose certificate fails has not answered.
bool RunNetworkTest(const NetworkTest &test);
