#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

class QJSEngine;
struct ScriptWatchEntry;

// Interrupts script requests that run away, from a thread of its own, so that a request that never returns
// control (an endless loop, an allocation that keeps growing) is still stopped.
class ScriptWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int milliseconds = 1000;          // leaves room under two seconds for the engine to notice, even when busy
        qint64 growthBytes = 256LL << 20; // far above what a real document needs
        // All the requests of one engine together: many requests that each stay under the bound (a getter on
        // every element that a loop reads) must not add up to a frozen window.
        int totalMilliseconds = 1500;
        // A caller with a budget of its own (a whole document read) sets the point past which no request runs.
        Clock::time_point deadline = Clock::time_point::max();
    };

    // Watches one request on one engine for as long as it lives; the engine is interrupted at the deadline.
    class Watch {
    public:
        Watch(QJSEngine &engine, Clock::time_point deadline, qint64 growthBytes);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;
        // Stops watching and clears the engine's interrupt; true when the watchdog had interrupted it.
        bool Finish();

    private:
        ScriptWatchEntry *entry = nullptr;
        bool finished = false;
        bool interrupted = false;
    };

    static ScriptWatchdog &Instance();
    ~ScriptWatchdog();

private:
    friend class Watch;
    ScriptWatchdog();
    void Run();

    std::mutex mutex; // guards entries; never held while the thread waits or sleeps
    std::list<ScriptWatchEntry> entries;
    std::atomic<unsigned> started{0}; // counts requests, and wakes the thread
    std::atomic<bool> idle{false};    // waiting for a request, not polling
    std::atomic<bool> stopping{false};
    std::thread thread;
};
