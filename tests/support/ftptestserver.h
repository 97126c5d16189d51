#pragma once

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
    };

    explicit FtpTestServer(const Options &options);
    ~FtpTestServer();

    // Whether the server is listening; port() is valid then.
    bool isRunning() const { return port_ > 0; }
    quint16 port() const { return port_; }
    // A file in the server's root, by the name the user sees.
    QString filePath(const QString &name) const { return root.filePath(name); }

private:
    QTemporaryDir root;
    QProcess process;
    quint16 port_ = 0;
};
