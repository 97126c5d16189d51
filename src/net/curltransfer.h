#pragma once

#include <curl/curl.h>

class TransferCancel;

// libcurl set up once for the whole program (thread-safe); false when it could not be.
bool CurlReady();

// Drives prepared easy handles to their end, one at a time, on a multi handle of its own: in place of
// curl_easy_perform, so that a cancel from another thread ends the transfer within milliseconds. Connections that
// a transfer leaves open stay in this object's cache for the next one (an FTP session's control connection).
class CurlTransfer {
public:
    explicit CurlTransfer(const TransferCancel *cancel = nullptr);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // What curl_easy_perform would give; CURLE_ABORTED_BY_CALLBACK once cancelled (also when cancelled before).
    CURLcode Perform(CURL *easy);

private:
    bool Cancelled() const;

    const TransferCancel *cancel;
    CURLM *multi;
};
