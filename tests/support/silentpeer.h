#pragma once

#include <QByteArray>

// A peer on 127.0.0.1 (port chosen by the system) that takes every connection and never says a word: an HTTP
// server that never answers, an FTP server whose greeting never comes. The connections stay open until it goes.
class SilentPeer {
public:
    SilentPeer();
    ~SilentPeer();
    SilentPeer(const SilentPeer &) = delete;
    SilentPeer &operator=(const SilentPeer &) = delete;

    bool isListening() const { return listenFd >= 0; }
    quint16 port() const { return listeningPort; }
    // "http://127.0.0.1:port" followed by path.
    QByteArray url(const QByteArray &path = "/") const;

private:
    int listenFd = -1;
    quint16 listeningPort = 0;
};
