#pragma once

#include "net/text.h"

#include <QString>

#include <functional>
#include <optional>

class TransferCancel;

// Whether the internet can be reached: the system's own report first, then a page on the internet.
struct NetworkTest {
    // The system's verdict where it has checked the internet itself (true: reached, false: not, a captive portal
    // included); empty or nothing: no verdict, go on. Its time counts towards timeoutSeconds.
    std::function<std::optional<bool>()> systemVerdict{};
    // False only when the system knows there is no usable connection; empty: no report, go on to the page.
    std::function<bool()> systemReportsConnection{};
    Text pageUrl{};           // a page that answers quickly, http or https
    int expectedStatus = 204; // the page's answer: this status and an empty body
    int timeoutSeconds = 3;   // the whole check, the system's verdict and name resolution included
    QString extraCaFile{};    // for an https page: authorities trusted besides the system's, as WebFetch takes them
    const TransferCancel *cancel = nullptr; // ends the page request at once, as WebFetch's own
};

// True when the system's verdict says so, or, without one, when the system does not say no and the page answers
// as a connectivity-check page does, in time: its expected status, no body, no redirect. A captive portal's login
// page, its redirect to one, or a certificate that fails (WebFetch checks it) means no internet.
bool RunNetworkTest(const NetworkTest &test);
