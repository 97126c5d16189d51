/*
 * Runs the FTP server script from the source tree, found through KELVARO_SOURCE_DIR, under Python.
 * The options become flags, followed by positional arguments: the temporary root, the account, the
 * permissions and the refused names. The script reports on its standard output in lines such as
 * "PORT <n>", which Lines collects and filters. The constructor waits for the PORT line to learn
 * where the server listens, and the destructor stops the script by closing its input.
 */
#include "support/ftptestserver.h"

#include <QDeadlineTimer>
#include <QFile>

FtpTestServer::FtpTestServer(const Options &options)
{
    const QString script = qEnvironmentVariable("KELVARO_SOURCE_DIR") + QStringLiteral("/tests/support/ftpserver.py");
    QStringList arguments{script, QStringLiteral("--address"), options.address};
    if (!options.tlsCertificate.isEmpty())
        arguments += {QStringLiteral("--tls"), options.tlsCertificate, options.tlsKey};
    if (options.tlsRequired)
        arguments += QStringLiteral("--tls-required");
    if (options.logCommands)
        arguments += QStringLiteral("--log-commands");
    if (!options.racer.isEmpty())
        arguments += {QStringLiteral("--racer"), options.racer};
    arguments += {root.path(), options.user, options.password, options.permissions};
    arguments += options.refusedNames;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which carries python3-pyftpdlib.
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(30000))
        return;
    // If no PORT line arrives within Lines' default 20 seconds, or the script exits first, port_
    // stays 0 and isRunning is false.
    const QByteArrayList port = Lines("PORT ", 1);
    if (!port.isEmpty())
        port_ = static_cast<quint16>(port.first().toUInt());
}

FtpTestServer::~FtpTestServer()
{
    // Closing its input tells the server to stop; kill it should it not.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

QByteArray FtpTestServer::FileBytes(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArrayList FtpTestServer::Lines(const QByteArray &prefix, int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArrayList found;
    for (;;) {
        process.waitForReadyRead(0); // what is in the pipe already
        while (process.canReadLine())
            lines.append(process.readLine().chopped(1));
        found.clear();
        for (const QByteArray &line : std::as_const(lines))
            if (line.startsWith(prefix))
                found.append(line.mid(prefix.size()));
        if (found.size() >= count || deadline.hasExpired() || process.state() != QProcess::Running)
            return found;
        process.waitForReadyRead(100);
    }
}
