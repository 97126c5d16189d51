#include "suggest/ftpupload.h"

#include "app/config.h"
#include "net/curltransfer.h"
#include "net/tlstrust.h"
#include "net/transfercancel.h"
#include "suggest/dataportguard.h"

#include <QFile>

#include <curl/curl.h>

#include <cstring>
#include <optional>

namespace {

// How long the server may take to connect to the data port.
constexpr int acceptTimeoutMs = 20000;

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

// libcurl's CURLOPT_USE_SSL for the setting; nullopt when this libcurl cannot meet it.
std::optional<long> UseSsl(FtpTls tls)
{
    const bool dataToo = FtpEncryptsDataConnections();
    switch (tls) {
    case FtpTls::Off:
        return CURLUSESSL_NONE;
    case FtpTls::Try:
        // The control connection alone fails on a server without TLS; Connect then falls back to plain.
        return dataToo ? CURLUSESSL_TRY : CURLUSESSL_CONTROL;
    case FtpTls::Required:
        break;
    }
    if (dataToo)
        return CURLUSESSL_ALL;
    return std::nullopt;
}

// One FTP control connection, kept open across the transfers by the connection cache of the session's transfer.
class FtpSession {
public:
    FtpSession(const FtpTarget &target, const TransferCancel *cancel)
        : target(target), extraCaFile(QFile::encodeName(target.extraCaFile)), transfer(cancel)
    {
        curl = CurlReady() ? curl_easy_init() : nullptr;
        // No session runs without the guard on its data port or the checks on its certificates.
        // The wait for the server behind a stranger ends with the user's cancel too.
        const auto cancelled = [cancel] { return cancel != nullptr && cancel->IsCancelled(); };
        if (curl && !(guard.Install(curl, acceptTimeoutMs, target.filterDataPort, cancelled) &&
                      SetUpTrust(curl, SystemCaLocations(), extraCaFile))) {
            curl_easy_cleanup(curl);
            curl = nullptr;
        }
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
        if (!curl || !useSsl || target.port < 1 || target.port > 65535 || target.host.isEmpty())
            return false;
        Prepare(Text());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        CURLcode result = transfer.Perform(curl);
        if (result == CURLE_USE_SSL_FAILED && target.tls == FtpTls::Try) {
            // TLS asked for on the control connection alone, and the server has none: the plain session then, on a
            // new connection.
            useSsl = CURLUSESSL_NONE;
            Prepare(Text());
            result = transfer.Perform(curl);
        }
        return result == CURLE_OK;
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
        const QByteArray host = target.host.contains(':') ? '[' + target.host + ']' : target.host;
        const QByteArray url =
            "ftp://" + host + ':' + QByteArray::number(target.port) + '/' + remoteName.toPercentEncoding();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, target.user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, target.password.constData());
        // Active mode: the server connects back to the address of our end of the control connection.
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L); // libcurl sends EPRT on IPv6 all the same
        // AUTH TLS, the command of RFC 4217, before AUTH SSL: a server without TLS refuses both and then sees the
        // plain session.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl.value_or(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The upload blocks the window, so a silent server must not hold it for ever.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(acceptTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    }

    FtpTarget target;
    QByteArray extraCaFile; // read by libcurl at each connection
    std::optional<long> useSsl = UseSsl(target.tls);
    DataPortGuard guard;
    CurlTransfer transfer;
    CURL *curl = nullptr;
};

} // namespace

bool FtpEncryptsDataConnections()
{
    const unsigned int version = curl_version_info(CURLVERSION_NOW)->version_num;
    return version < 0x075700 || version >= 0x080000;
}

FtpTarget ConfiguredFtpTarget()
{
    bool ok = false;
    const int port = QByteArray(Config::ftpPort).trimmed().toInt(&ok);
    const QByteArray tls(Config::ftpTls);
    return FtpTarget{.host = QByteArray(Config::ftpHost),
                     .port = ok ? port : 0,
                     .user = QByteArray(Config::ftpUser),
                     .password = QByteArray(Config::ftpPassword),
                     .tls = tls == "off"        ? FtpTls::Off
                            : tls == "required" ? FtpTls::Required
                                                : FtpTls::Try};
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
