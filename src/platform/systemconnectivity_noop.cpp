#include "platform/systemconnectivity.h"

// This system has no network manager that the program knows of.
std::optional<bool> SystemConnectivity() { return std::nullopt; }
