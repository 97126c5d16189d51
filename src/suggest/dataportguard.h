#pragma once

#include <QtGlobal>

#include <curl/curl.h>

#include <functional>

// Keeps the data connections of an active-mode FTP session to the FTP server. libcurl accepts the first
// connection to its data port from anyone, so whoever reached the port before the server would receive the
// upload. Where the system allows, the listening socket lets only the server's address complete a connection.
// Whatever libcurl accepts is compared with the server's address before a byte is sent: a stranger's connection
// is closed unanswered and the server's is awaited on the same port in its place; when the server's does not
// come, the transfer fails.
class DataPortGuard {
public:
    DataPortGuard() = default;
    ~DataPortGuard();
    DataPortGuard(const DataPortGuard &) = delete;
    DataPortGuard &operator=(const DataPortGuard &) = delete;

    // Sets easy's open-socket and socket-option callbacks; the guard must outlive easy's transfers. The server's
    // connection is awaited for up to acceptTimeoutMs after a stranger's. With filterListener false, strangers can
    // connect and only the check on accept stands (as on systems without a socket filter). False when the
    // callbacks cannot be set.
    // That wait also ends once stopped says so.
    bool Install(CURL *easy, int acceptTimeoutMs, bool filterListener = true, std::function<bool()> stopped = {});

private:
    static curl_socket_t OpenSocket(void *guard, curlsocktype purpose, curl_sockaddr *address);
    static int CheckAcceptedSocket(void *guard, curl_socket_t socket, curlsocktype purpose);
    void DropListener();

    CURL *easy = nullptr;
    int acceptTimeoutMs = 0;
    bool filterListener = true;
    std::function<bool()> stopped;
    // Our own handle on the data port's listening socket, which libcurl closes once it has accepted.
    qintptr listener = -1;
};
