#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real FTP server on 127.0.0.1 (tests/support/ftpserver.py on Debian's pyftpdlib), with a temporary root,
// code page 936 file names and active-mode transfers. It stops when this object goes. Its log goes to the
// test's standard error.
class FtpTestServer {
public:
    struct Options {
        QString user = QStringLiteral("KLV");
        QString password = QStringLiteral("KLV201405");
        // pyftpdlib permissions: "elr" lets the account read but store nothing.
        QString permissions = QStringLiteral("elradfmw");
        // Names (as the user sees them) whose store the server refuses.
        QStringList refusedNames;
        // Where it listens: "::1" for IPv6.
        QString address = QStringLiteral("127.0.0.1");
        // Explicit TLS offered with this certificate chain and key (PEM files) when not empty.
        QString tlsCertificate;
        QString tlsKey;
        // With TLS: logins and transfers that are not encrypted are refused.
        bool tlsRequired = false;
        // Reports every command as a line "COMMAND <line>".
        bool logCommands = false;
        // A stranger bound to this address connects to the client's data port before the server does, and
        // reports "RACER shut out" or "RACER received <n>".
        QString racer;
    };

    explicit FtpTestServer(const Options &options);
    ~FtpTestServer();

    // Whether the server is listening; port() is valid then.
    bool isRunning() const { return port_ > 0; }
    quint16 port() const { return port_; }
    // A file in the server's root, by the name the user sees.
    QString filePath(const QString &name) const { return root.filePath(name); }

    // The bytes of a file in the server's root, "<missing>" when there is none.
    QByteArray FileBytes(const QString &name) const;

    // The reported lines that start with prefix (without it), once count of them have come or when timeoutMs
    // has passed.
    QByteArrayList Lines(const QByteArray &prefix, int count, int timeoutMs = 20000);

private:
    QTemporaryDir root;
    QProcess process;
    quint16 port_ = 0;
    QByteArrayList lines;
};
