#pragma once

#include "net/text.h"

#include <optional>

class QWidget;
class WindowServices;
struct ProgramState;

// The announcement read at start from state.documentService: the document replaces state.currentDocumentTexts
// whatever the network, then the connection test decides. Gives the announcement box's text: the body with a
// connection; without one the error report opens first and the text says the announcement cannot be shown.
// The launcher stays usable while the read waits, unless the system already reports no network (then the error
// report comes before the launcher can be used). Closing the launcher meanwhile ends the read: nothing then.
std::optional<Text> ReadAnnouncement(WindowServices &services, ProgramState &state, QWidget *launcher = nullptr);
