#pragma once

#include <memory>

// The progress shown on the program's task-bar or dock entry, through the launcher-entry signal that task
// managers and docks read on the session bus. Without a session bus nothing is sent and nothing is said;
// nothing is sent before the first Show.
class TaskbarProgress {
public:
    TaskbarProgress();
    // Hides what it shows.
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress &) = delete;
    TaskbarProgress &operator=(const TaskbarProgress &) = delete;

    // Shows fraction, 0.0 to 1.0 (clamped); the fraction already shown is not sent again.
    void Show(double fraction);
    // Hides the progress, if this object shows any.
    void Hide();

private:
    // The bus, looked up once each time the progress appears rather than at every change: a bus that cannot
    // be reached costs one try per countdown, not one a second.
    struct Link;
    std::unique_ptr<Link> link;
    bool visible = false;
    double shown = 0.0;
};
