#pragma once

#include "net/text.h"

class WindowServices;
struct ProgramState;

// The announcement read at start from state.documentService: the document replaces state.currentDocumentTexts
// whatever the network, then the connection test decides. Gives the announcement box's text: the body with a
// connection; without one the error report opens first and the text says the announcement cannot be shown.
Text ReadAnnouncement(WindowServices &services, ProgramState &state);
