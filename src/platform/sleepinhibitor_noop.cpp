#include "platform/sleepinhibitor.h"

// This system has no inhibitor lock that the program knows of.
struct SleepInhibitor::Request {};

SleepInhibitor::~SleepInhibitor() = default;
void SleepInhibitor::Hold() {}
void SleepInhibitor::Release() {}
bool SleepInhibitor::IsHeld() const { return false; }
