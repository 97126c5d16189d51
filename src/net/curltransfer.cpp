#include "net/curltransfer.h"

#include "net/transfercancel.h"

namespace {

// The longest libcurl sleeps between looks at its own timers when nothing happens; a cancel wakes it sooner.
constexpr int idlePollMilliseconds = 1000;

} // namespace

bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

CurlTransfer::CurlTransfer(const TransferCancel *cancel) : cancel(cancel), multi(curl_multi_init())
{
    if (cancel != nullptr && multi != nullptr)
        cancel->Attach(multi);
}

CurlTransfer::~CurlTransfer()
{
    if (multi == nullptr)
        return;
    if (cancel != nullptr)
        cancel->Detach(multi);
    curl_multi_cleanup(multi);
}

bool CurlTransfer::Cancelled() const { return cancel != nullptr && cancel->IsCancelled(); }

CURLcode CurlTransfer::Perform(CURL *easy)
{
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (Cancelled())
        return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || Cancelled())
            break;
        // Returns when a socket is ready, libcurl's next timer is due, or a cancel wakes it.
        if (curl_multi_poll(multi, nullptr, 0, idlePollMilliseconds, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    // A transfer removed before its end closes its connection without a word to the peer.
    curl_multi_remove_handle(multi, easy);
    return result;
}
