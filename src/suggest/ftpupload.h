#pragma once

#include "net/text.h"

class TransferCancel;

// The FTP account that receives suggestions.
struct FtpTarget {
    QByteArray host;
    int port = 21;
    QByteArray user;
    QByteArray password;
};

// The account fixed in this build's configuration; the port is held as text and converted here.
FtpTarget ConfiguredFtpTarget();

enum class UploadResult { Uploaded, ConnectFailed, GuestBookFailed, FloorFailed, Cancelled };

// One connection in active mode, binary transfers from memory: appends the record to "留言本.txt" (created
// when missing), then replaces "第几楼.txt" with floorText, then disconnects. The floor file is not sent
// when the guest book could not be stored. A cancel ends the session at once, with Cancelled.
UploadResult UploadSuggestion(const FtpTarget &target, const Text &record, const Text &floorText,
                              const TransferCancel *cancel = nullptr);
