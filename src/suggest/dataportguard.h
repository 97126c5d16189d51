#pragma once

#include <curl/curl.h>

// Keeps the data connections of an active-mode FTP session to the FTP server. libcurl accepts the first
// connection to its data port from anyone, so whoever reached the port before the server would receive the
// upload. Where the system allows, the listening socket lets only the server's address complete a connection;
// whatever is accepted is compared with the server's address before a byte is sent, and anything else fails
// the transfer.
class DataPortGuard {
public:
    // Sets easy's open-socket and socket-option callbacks; the guard must outlive easy's transfers. With
    // filterListener false, strangers can connect and only the check on accept stands (as on systems without a
    // socket filter). False when the callbacks cannot be set.
    bool Install(CURL *easy, bool filterListener = true);

private:
    static curl_socket_t OpenSocket(void *guard, curlsocktype purpose, curl_sockaddr *address);
    static int CheckAcceptedSocket(void *guard, curl_socket_t socket, curlsocktype purpose);

    CURL *easy = nullptr;
    bool filterListener = true;
};
