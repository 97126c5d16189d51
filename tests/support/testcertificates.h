#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate authority and server certificates made for one test run with the openssl command.
class TestCertificates {
public:
    // Makes everything; false (with the reason in error) when openssl is missing or fails.
    bool Make();

    QString caFile() const { return dir.filePath(QStringLiteral("ca.pem")); }
    // For 127.0.0.1 and localhost, signed by the CA.
    QString serverCertificate() const { return dir.filePath(QStringLiteral("server.pem")); }
    QString serverKey() const { return dir.filePath(QStringLiteral("server.key")); }
    // Signed by the CA, but for another host name only.
    QString otherHostCertificate() const { return dir.filePath(QStringLiteral("other.pem")); }
    QString otherHostKey() const { return dir.filePath(QStringLiteral("other.key")); }

    QString error;

private:
    bool Run(const QStringList &arguments);
    QTemporaryDir dir;
};
