#pragma once

#include "net/text.h"

#include <QString>

class TransferCancel;

// Explicit TLS on the session (AUTH TLS), with certificates verified as for HTTPS. Try: encrypted when the server
// offers it, plain otherwise. Required: a server without it is not logged in to.
enum class FtpTls { Off, Try, Required };

// Whether this libcurl encrypts the data connections of active-mode transfers: 7.87 and 7.88 send them in the
// clear after PROT P (fixed in 8.0). Without it, Try encrypts the control connection only (the login, the
// commands), and Required uploads nothing.
bool FtpEncryptsDataConnections();

// The FTP account that receives suggestions.
struct FtpTarget {
    QByteArray host; // a name, an IPv4 address or an IPv6 address without brackets
    int port = 21;
    QByteArray user;
    QByteArray password;
    FtpTls tls = FtpTls::Try;
    // Authorities trusted besides the system's (a PEM file), for a server with a certificate of one's own.
    QString extraCaFile{};
    // The data port lets only the server's address connect, where the system can filter it; off only to try
    // the check on accept alone, as it stands on systems without such a filter.
    bool filterDataPort = true;
};

// The account fixed in this build's configuration; the port is held as text and converted here.
FtpTarget ConfiguredFtpTarget();

enum class UploadResult { Uploaded, ConnectFailed, GuestBookFailed, FloorFailed, Cancelled };

// One connection in active mode, binary transfers from memory, each data connection taken from the server's
// address only: appends the record to "留言本.txt" (created when missing), then replaces "第几楼.txt" with
// floorText, then disconnects. The floor file is not sent when the guest book could not be stored. A cancel ends
// the session at once, with Cancelled.
UploadResult UploadSuggestion(const FtpTarget &target, const Text &record, const Text &floorText,
                              const TransferCancel *cancel = nullptr);
