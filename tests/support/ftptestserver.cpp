#include "support/ftptestserver.h"

#include <QDeadlineTimer>

FtpTestServer::FtpTestServer(const Options &options)
{
    const QString script = qEnvironmentVariable("KELVARO_SOURCE_DIR") + QStringLiteral("/tests/support/ftpserver.py");
    QStringList arguments{script, root.path(), options.user, options.password, options.permissions};
    arguments += options.refusedNames;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which carries python3-pyftpdlib.
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(30000))
        return;
    const QDeadlineTimer deadline(60000);
    while (!process.canReadLine() && !deadline.hasExpired() && process.state() == QProcess::Running)
        process.waitForReadyRead(1000);
    const QByteArray line = process.readLine().trimmed();
    if (line.startsWith("PORT "))
        port_ = static_cast<quint16>(line.mid(5).toUInt());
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
