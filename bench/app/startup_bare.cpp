// The baseline: a bare Qt Widgets window of the launcher's size; with "--label", one line of Chinese text in
// it, which shows what loading a CJK font alone costs. With "--online <origin> <CA file>" it first does the
// least the announcement needs: two plain libcurl HTTPS requests to the document service (the page, then the
// view endpoint), certificates verified by the system's CA folder lookup plus the given CA file, and one parse
// of the answer with QJsonDocument.
#include "startupprobe.h"

#include <QApplication>
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

#include <curl/curl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

namespace {

size_t Collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

QByteArray Fetch(const QByteArray &url, const char *caFile, const QByteArray &postBody = {})
{
    QByteArray body;
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile);
    curl_easy_setopt(easy, CURLOPT_CAPATH, X509_get_default_cert_dir());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (!postBody.isEmpty())
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody.constData());
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return code == CURLE_OK ? body : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    bool label = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--label") == 0)
            label = true;
        if (std::strcmp(argv[i], "--online") == 0 && i + 2 < argc) {
            const QByteArray origin = argv[i + 1];
            const QByteArray page = Fetch(origin + "/doc/kv2announce", argv[i + 2]);
            const qsizetype idAt = page.indexOf("var docId = '") + 13;
            const QByteArray id = page.mid(idAt, page.indexOf('\'', idAt) - idAt);
            const QByteArray answer = Fetch(origin + "/api/document/view/get", argv[i + 2], "docId=" + id);
            const QJsonDocument json = QJsonDocument::fromJson(answer);
            if (json.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("definition")).isUndefined()) {
                std::fprintf(stderr, "the announcement was not read\n");
                return 1;
            }
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.setFixedSize(377, 459);
    if (label)
        (new QLabel(QStringLiteral("欢迎使用Kelvaro"), &window))->setGeometry(88, 48, 240, 32);
    ReportWhenShown(window);
    window.show();
    return application.exec();
}
