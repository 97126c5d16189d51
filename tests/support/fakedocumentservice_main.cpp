// The fake document service on its own, for the demo: serves the announcement and the update document on
// 127.0.0.1 until it is stopped, and prints each request it answers.
#include "support/fakedocumentservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Fake online document service for the Kelvaro demo"));
    options.addHelpOption();
    const QCommandLineOption announcementOption(QStringLiteral("announcement-id"),
                                                QStringLiteral("Page id of the announcement."), QStringLiteral("id"),
                                                QStringLiteral("kv2announce"));
    const QCommandLineOption updateOption(QStringLiteral("update-id"), QStringLiteral("Page id of the update."),
                                          QStringLiteral("id"), QStringLiteral("kv2update"));
    const QCommandLineOption versionOption(QStringLiteral("latest"), QStringLiteral("Newest version offered."),
                                           QStringLiteral("version"), QStringLiteral("2.10"));
    const QCommandLineOption httpsOption(QStringLiteral("https"),
                                         QStringLiteral("Serve HTTPS with a test certificate authority."));
    options.addOptions({announcementOption, updateOption, versionOption, httpsOption});
    options.process(application);

    FakeDocumentService service;
    service.printRequests = true;
    // The port is the system's choice; the demo script reads it from the first line. With --https a second line
    // names the certificate authority's file, which lives as long as the service.
    if (!service.Start(options.isSet(httpsOption))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const QByteArray origin = service.Origin();
    service.SetDocument(
        options.value(announcementOption).toUtf8(), "a7Kq2Lx9",
        FakeDocumentService::Outline("公告",
                                     {"欢迎使用Kelvaro 2.00！", "这条公告来自本机的演示文档服务（" + origin + "）。",
                                      "点击“检测更新系统”可以看到更新提示。"},
                                     "<a href=\"" + origin + "/forum/thread/kelvaro\">论坛</a>"));
    const QByteArray latest = options.value(versionOption).toUtf8();
    service.SetDocument(
        options.value(updateOption).toUtf8(), "u3Vn8Rt1",
        FakeDocumentService::Outline(
            latest, {"Kelvaro " + latest + " 更新内容：", "1. 计时结束时的提示更醒目", "2. 修复了时间换算器的小问题"},
            "<a href=\"" + origin + "/download/Kelvaro-" + latest + ".zip\">下载Kelvaro " + latest + "</a>"));
    std::printf("port %u\n", static_cast<unsigned>(service.Port()));
    if (options.isSet(httpsOption))
        std::printf("ca %s\n", service.CaFile().toLocal8Bit().constData());
    std::fflush(stdout);
    return application.exec();
}
