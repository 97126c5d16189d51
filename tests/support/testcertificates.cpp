/*
 * Makes a certificate authority and two server certificates signed by it, with the openssl command
 * in a temporary folder. Run starts one openssl command there and keeps its output as the error
 * when it fails; Make chains the steps with && and stops at the first failure, so error always
 * describes the step that broke.
 */
#include "support/testcertificates.h"

#include <QFile>
#include <QProcess>

bool TestCertificates::Run(const QStringList &arguments)
{
    QProcess openssl;
    // Relative file names in the arguments are read and written in the temporary folder.
    openssl.setWorkingDirectory(dir.path());
    // Merged channels put openssl's error messages into the same output that the error keeps.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A command that cannot start, runs longer than two minutes, crashes or exits nonzero all
    // count as failure.
    if (!openssl.waitForFinished(120000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::Make()
{
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    // P-256 keys written without a passphrase (-nodes), so a server can load them without one.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // A self-signed CA, valid for three days.
    if (!Run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
             QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                         QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("3"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Kelvaro Test CA")}))
        return false;
    // Writes the extension file, makes a key and request, then signs it with the CA;
    // -CAcreateserial makes the serial file on first signing. False when the extension file cannot
    // be written.
    const auto makeServer = [&](const QString &name, const QByteArray &altNames) {
        QFile extensions(dir.filePath(name + QStringLiteral(".ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                         "subjectAltName=" +
                         altNames + "\n");
        extensions.close();
        return Run(QStringList{QStringLiteral("req")} + ecKey +
                   QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                               name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                               QStringLiteral("/CN=Kelvaro Test Server")}) &&
               Run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("3"),
                    QStringLiteral("-extfile"), name + QStringLiteral(".ext")});
    };
    return makeServer(QStringLiteral("server"), "IP:127.0.0.1,DNS:localhost") &&
           makeServer(QStringLiteral("other"), "DNS:elsewhere.kelvaro.test");
}
