#include "platform/socketguard.h"

// This system offers no filter on a listening socket that the program knows of.
bool PlatformAdmitOnly(qintptr, const QHostAddress &)
{
    return false;
}
