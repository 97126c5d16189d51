#include "suggest/dataportguard.h"

#include "platform/socketguard.h"

#include <QHostAddress>

namespace {

// The server at the other end of the control connection; null before that connection stands.
QHostAddress ControlPeer(CURL *easy)
{
    const char *address = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr)
        return {};
    return QHostAddress(QString::fromLatin1(address));
}

bool IsFrom(qintptr socket, const QHostAddress &server)
{
    const QHostAddress peer = PlatformSocketPeer(socket);
    return !server.isNull() && !peer.isNull() && server.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

DataPortGuard::~DataPortGuard()
{
    DropListener();
}

bool DataPortGuard::Install(CURL *easy, int acceptTimeoutMs, bool filterListener, std::function<bool()> stopped)
{
    this->easy = easy;
    this->acceptTimeoutMs = acceptTimeoutMs;
    this->filterListener = filterListener;
    this->stopped = std::move(stopped);
    return curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &DataPortGuard::OpenSocket) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &DataPortGuard::CheckAcceptedSocket) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this) == CURLE_OK;
}

void DataPortGuard::DropListener()
{
    if (listener != -1)
        PlatformCloseSocket(listener);
    listener = -1;
}

curl_socket_t DataPortGuard::OpenSocket(void *client, curlsocktype, curl_sockaddr *address)
{
    auto *guard = static_cast<DataPortGuard *>(client);
    const qintptr socket = PlatformOpenSocket(address->family, address->socktype, address->protocol);
    if (socket == -1)
        return CURL_SOCKET_BAD;
    // The transfer's info has no server until its control connection stands, and every socket opened after that
    // is the listening socket of the data port.
    const QHostAddress server = ControlPeer(guard->easy);
    if (!server.isNull()) {
        if (guard->filterListener)
            PlatformAdmitOnly(socket, server); // where it cannot, strangers are turned away on accept
        guard->DropListener();
        guard->listener = PlatformDuplicateSocket(socket);
    }
    return static_cast<curl_socket_t>(socket);
}

int DataPortGuard::CheckAcceptedSocket(void *client, curl_socket_t socket, curlsocktype purpose)
{
    if (purpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    auto *guard = static_cast<DataPortGuard *>(client);
    const QHostAddress server = ControlPeer(guard->easy);
    // A stranger came first: its connection is closed unanswered when the server's takes its place. Refusing
    // makes libcurl close the connection and fail the transfer before anything is sent.
    const bool fromServer = IsFrom(socket, server) ||
                            (!server.isNull() && guard->listener != -1 &&
                             PlatformAcceptInPlace(
                                 guard->listener, socket, guard->acceptTimeoutMs,
                                 [&server](qintptr accepted) { return IsFrom(accepted, server); }, guard->stopped));
    guard->DropListener();
    return fromServer ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}
