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
} // namespace

ScriptWatchdog &ScriptWatchdog::Instance()
{
    static ScriptWatchdog watchdog;
    return watchdog;
}

ScriptWatchdog::ScriptWatchdog() : thread([this] { Run(); }) {}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void ScriptWatchdog::Run()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (entries.empty()) {
            idle = true;
            wake.wait(lock);
            idle = false;
            continue;
        }
        // Most requests end within one interval and are never looked at.
        wake.wait_for(lock, PollInterval);
        if (stopping || entries.empty())
            continue;
        lock.unlock();
        const qint64 resident = PlatformResidentBytes();
        lock.lock();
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
    bool sleeping = false;
    {
        std::lock_guard lock(watchdog.mutex);
        sleeping = watchdog.idle;
        ScriptWatchEntry &added = watchdog.entries.emplace_back();
        added.engine = &engine;
        added.deadline = deadline;
        added.growthBytes = growthBytes;
        entry = &added;
    }
    if (sleeping)
        watchdog.wake.notify_all();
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
