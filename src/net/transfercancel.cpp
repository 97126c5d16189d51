#include "net/transfercancel.h"

#include <curl/curl.h>

#include <algorithm>

void TransferCancel::Cancel()
{
    cancelled = true;
    // Under the lock, so that no multi handle is cleaned up while it is being woken.
    const std::lock_guard lock(mutex);
    for (void *multi : waiting)
        curl_multi_wakeup(static_cast<CURLM *>(multi));
}

void TransferCancel::Attach(void *multi) const
{
    const std::lock_guard lock(mutex);
    waiting.push_back(multi);
}

void TransferCancel::Detach(void *multi) const
{
    const std::lock_guard lock(mutex);
    waiting.erase(std::remove(waiting.begin(), waiting.end(), multi), waiting.end());
}
