#pragma once

#include <optional>

// How long the network manager is given to answer; the rest of the network test's few seconds goes to its page.
inline constexpr int systemConnectivityTimeoutMs = 500;

// The network manager's verdict on the internet, read over the system bus: false when it knows there is none (no
// connection, a captive portal, a local network only), true when its own connectivity check reached the
// internet; nothing when it cannot tell (no bus, no manager, its check switched off or not run yet, no answer in
// time). Blocks for at most systemConnectivityTimeoutMs and uses no QObject, so any thread may call it.
std::optional<bool> SystemConnectivity();
