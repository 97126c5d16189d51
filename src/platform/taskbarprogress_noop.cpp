#include "platform/taskbarprogress.h"

// This system has no task-bar progress that the program knows of.
struct TaskbarProgress::Link {};

TaskbarProgress::TaskbarProgress() = default;
TaskbarProgress::~TaskbarProgress() = default;
void TaskbarProgress::Show(double) {}
void TaskbarProgress::Hide() {}
