#include "script/scriptwatchdog.h"

#include "platform/platform.h"

#include <QJSEngine>

#include <chrono>

using Clock = ScriptWatchdog::Clock;

struct ScriptWatchEntry {
    QJSEngine *engine = nullptr;
    Clock::time_point deadline;
    qint64 growthBytes = 0;
    qint64 baselineBytes = -1; // taken at the watchdog's first look, one interval in, off the engine's thread
    bool interrupted = false;
};

namespace {
// Often enough to catch a doubling string long before it reaches gigabytes.
constexpr auto PollInterval = std::chrono::milliseconds(5);
// A document's requests come in bursts: polling on a little after the last one spares waking the thread for each.
constexpr int LingerPolls = 20;
} // namespace

ScriptWatchdog &ScriptWatchdog::Instance()
{
    static ScriptWatchdog watchdog;
    return watchdog;
}

ScriptWatchdog::ScriptWatchdog() : thread([this] { Run(); }) {}

ScriptWatchdog::~ScriptWatchdog()
{
    stopping = true;
    started.fetch_add(1);
    started.notify_all();
    thread.join();
}

// The thread holds the lock only to look at the entries, never while it sleeps or waits: a request that starts
// or ends never waits for the thread to be scheduled, however busy the machine.
void ScriptWatchdog::Run()
{
    int emptyPolls = 0;
    while (!stopping) {
        unsigned seen = 0;
        bool empty = false;
        {
            std::lock_guard lock(mutex);
            empty = entries.empty();
            emptyPolls = empty ? emptyPolls + 1 : 0;
            if (empty && emptyPolls > LingerPolls) {
                seen = started.load();
                idle = true;
            }
        }
        if (idle) {
            started.wait(seen);
            idle = false;
            emptyPolls = 0;
            continue;
        }
        // Most requests end within one interval and are never looked at.
        std::this_thread::sleep_for(PollInterval);
        if (empty)
            continue;
        const qint64 resident = PlatformResidentBytes();
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        for (ScriptWatchEntry &entry : entries) {
            if (entry.interrupted)
                continue;
            if (entry.baselineBytes < 0)
                entry.baselineBytes = resident;
            const bool late = now >= entry.deadline;
            const bool swollen = resident > 0 && resident - entry.baselineBytes > entry.growthBytes;
            if (late || swollen) {
                // Under the lock: the request's owner clears the flag under the same lock, so an interrupt
                // never outlives the request it was meant for.
                entry.engine->setInterrupted(true);
                entry.interrupted = true;
            }
        }
    }
}

ScriptWatchdog::Watch::Watch(QJSEngine &engine, Clock::time_point deadline, qint64 growthBytes)
{
    ScriptWatchdog &watchdog = Instance();
    {
        std::lock_guard lock(watchdog.mutex);
        ScriptWatchEntry &added = watchdog.entries.emplace_back();
        added.engine = &engine;
        added.deadline = deadline;
        added.growthBytes = growthBytes;
        entry = &added;
    }
    watchdog.started.fetch_add(1);
    if (watchdog.idle)
        watchdog.started.notify_all();
}

bool ScriptWatchdog::Watch::Finish()
{
    if (finished)
        return interrupted;
    finished = true;
    ScriptWatchdog &watchdog = Instance();
    std::lock_guard lock(watchdog.mutex);
    interrupted = entry->interrupted;
    if (interrupted)
        entry->engine->setInterrupted(false);
    watchdog.entries.remove_if([this](const ScriptWatchEntry &candidate) { return &candidate == entry; });
    return interrupted;
}

ScriptWatchdog::Watch::~Watch()
{
    Finish();
}
