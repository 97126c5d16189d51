#pragma once

#include <memory>

// Keeps the machine from going to sleep or idle while held, through the login manager's inhibitor lock on
// the system bus. Without a login manager (no bus, no service) it does nothing and says nothing.
class SleepInhibitor {
public:
    SleepInhibitor() = default;
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor &) = delete;
    SleepInhibitor &operator=(const SleepInhibitor &) = delete;

    // Asks for the lock unless it is held or asked for already. The answer comes through the event loop:
    // the bus is never waited on.
    void Hold();
    // Gives the lock back, or drops the answer still on its way.
    void Release();
    bool IsHeld() const;

private:
    // One request to the login manager; it outlives this object while its answer is on its way.
    struct Request;
    std::shared_ptr<Request> request;
};
