#include "suggest/ftpupload.h"

#include "app/config.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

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

// One FTP control connection, kept open across the transfers by libcurl's connection cache of the handle.
class FtpSession {
public:
    explicit FtpSession(const FtpTarget &target) : target(target)
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
    }
    ~FtpSession()
    {
        if (curl)
            curl_easy_cleanup(curl); // sends QUIT on the open connection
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
        return curl_easy_perform(curl) == CURLE_OK;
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
        return curl_easy_perform(curl) == CURLE_OK;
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

UploadResult UploadSuggestion(const FtpTarget &target, const Text &record, const Text &floorText)
{
    FtpSession session(target);
    if (!session.Connect())
        return UploadResult::ConnectFailed;
    // Appending keeps the earlier suggestions; the server creates the guest book when it is missing.
    if (!session.Put(Ansi("留言本.txt"), record, true))
        return UploadResult::GuestBookFailed;
    if (!session.Put(Ansi("第几楼.txt"), floorText, false))
        return UploadResult::FloorFailed;
    return UploadResult::Uploaded;
}
