#include "suggest/ftpupload.h"

#include "app/config.h"
#include "net/curltransfer.h"
#include "net/transfercancel.h"

#include <curl/curl.h>

#include <cstring>

namespace {

struct Upload {
    const Text *bytes;
    qsizetype offset = 0;
};

size_t ReadFromMemory(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const qsizetype left = upload->bytes->size() - upload->offset;
    const qsizetype chunk = qMin<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->bytes->constData() + upload->offset, static_cast<size_t>(chunk));
    upload->offset += chunk;
    return static_cast<size_t>(chunk);
}

// One FTP control connection, kept open across the transfers by the connection cache of the session's transfer.
class FtpSession {
public:
    FtpSession(const FtpTarget &target, const TransferCancel *cancel) : target(target), transfer(cancel)
    {
        curl = CurlReady() ? curl_easy_init() : nullptr;
    }
    ~FtpSession()
    {
        if (curl)
            curl_easy_cleanup(curl); // the transfer's cache then sends QUIT on the open connection
    }
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // Connects and logs in without transferring anything.
    bool Connect()
    {
        if (!curl || target.port < 1 || target.port > 65535 || target.host.isEmpty())
            return false;
        Prepare(Text());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return transfer.Perform(curl) == CURLE_OK;
    }

    // Stores bytes under the remote name (code page 936 bytes), appending or replacing.
    bool Put(const Text &remoteName, const Text &bytes, bool append)
    {
        Upload upload{&bytes};
        Prepare(remoteName);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_APPEND, append ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromMemory);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        return transfer.Perform(curl) == CURLE_OK;
    }

private:
    void Prepare(const Text &remoteName)
    {
        const QByteArray url =
            "ftp://" + target.host + ':' + QByteArray::number(target.port) + '/' + remoteName.toPercentEncoding();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, target.user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, target.password.constData());
        // Active mode: the server connects back to the address of our end of the control connection.
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L);
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The upload blocks the window, so a silent server must not hold it for ever.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, 20000L);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    }

    FtpTarget target;
    CurlTransfer transfer;
    CURL *curl = nullptr;
};

} // namespace

FtpTarget ConfiguredFtpTarget()
{
    bool ok = false;
    const int port = QByteArray(Config::ftpPort).trimmed().toInt(&ok);
    return FtpTarget{QByteArray(Config::ftpHost), ok ? port : 0, QByteArray(Config::ftpUser),
                     QByteArray(Config::ftpPassword)};
}

UploadResult UploadSuggestion(const FtpTarget &target, const Text &record, const Text &floorText,
                              const TransferCancel *cancel)
{
    FtpSession session(target, cancel);
    // A step that the user ended is no failure of the server's.
    const auto failed = [cancel](UploadResult failure) {
        return cancel != nullptr && cancel->IsCancelled() ? UploadResult::Cancelled : failure;
    };
    if (!session.Connect())
        return failed(UploadResult::ConnectFailed);
    // Appending keeps the earlier suggestions; the server creates the guest book when it is missing.
    if (!session.Put(Ansi("留言本.txt"), record, true))
        return failed(UploadResult::GuestBookFailed);
    if (!session.Put(Ansi("第几楼.txt"), floorText, false))
        return failed(UploadResult::FloorFailed);
    return UploadResult::Uploaded;
}
