#pragma once

#include "net/text.h"
#include "online/documentservice.h"

#include <functional>

// The document's definition (the JSON text of its outline) read from the service through its shared page and
// its view endpoint; the empty text when any step fails. Two requests are made whatever happens to the first.
// The view request goes to the service's origin (the configured one unless given); pendingEvents runs whenever
// the requests let other events in (the windows repaint meanwhile).
Text FetchDocumentDefinition(const Text &pageAddress, const DocumentService &service = {},
                             const std::function<void()> &pendingEvents = {});
