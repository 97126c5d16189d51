#pragma once

#include <atomic>
#include <mutex>
#include <vector>

// Lets one thread end the transfers that another thread runs, at once: a transfer waiting on a silent peer is
// woken, not left to notice at its next progress call (which libcurl makes only about once a second when idle).
class TransferCancel {
public:
    TransferCancel() = default;
    TransferCancel(const TransferCancel &) = delete;
    TransferCancel &operator=(const TransferCancel &) = delete;

    // Safe from any thread, any number of times.
    void Cancel();
    bool IsCancelled() const { return cancelled.load(); }

    // The multi handles that are waiting now; CurlTransfer registers its own for as long as it lives.
    void Attach(void *multi) const;
    void Detach(void *multi) const;

private:
    std::atomic<bool> cancelled{false};
    mutable std::mutex mutex;
    mutable std::vector<void *> waiting;
};
