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

} // namespace

bool DataPortGuard::Install(CURL *easy, bool filterListener)
{
    this->easy = easy;
    this->filterListener = filterListener;
    return curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &DataPortGuard::OpenSocket) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &DataPortGuard::CheckAcceptedSocket) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this) == CURLE_OK;
}

curl_socket_t DataPortGuard::OpenSocket(void *client, curlsocktype, curl_sockaddr *address)
{
    const auto *guard = static_cast<const DataPortGuard *>(client);
    const qintptr socket = PlatformOpenSocket(address->family, address->socktype, address->protocol);
    if (socket == -1)
        return CURL_SOCKET_BAD;
    // The transfer's info has no server until its control connection stands, and every socket opened after that
    // is the listening socket of the data port.
    const QHostAddress server = ControlPeer(guard->easy);
    if (guard->filterListener && !server.isNull())
        PlatformAdmitOnly(socket, server); // where it cannot, the check on accept refuses strangers
    return static_cast<curl_socket_t>(socket);
}

int DataPortGuard::CheckAcceptedSocket(void *client, curl_socket_t socket, curlsocktype purpose)
{
    if (purpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    const auto *guard = static_cast<const DataPortGuard *>(client);
    const QHostAddress server = ControlPeer(guard->easy);
    const QHostAddress peer = PlatformSocketPeer(socket);
    // Refusing makes libcurl close the connection and fail the transfer before anything is sent.
    const bool fromServer =
        !server.isNull() && !peer.isNull() && server.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
    return fromServer ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}
