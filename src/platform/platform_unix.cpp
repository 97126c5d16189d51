#include "platform/platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkInformation>

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

Text PlatformUserName()
{
    // The account the process runs as, not $USER: the environment can say anything.
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return {};
    return QStringToAnsi(QString::fromLocal8Bit(found->pw_name));
}

QString PlatformProgramDirectory()
{
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    return QFileInfo(executable.symLinkTarget()).absolutePath();
}

namespace {

bool HasDefaultRoute()
{
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // header
    while (std::getline(routes, line)) {
        char name[64] = {};
        unsigned long destination = 1;
        unsigned flags = 0;
        if (std::sscanf(line.c_str(), "%63s %lx %*x %x", name, &destination, &flags) == 3 && destination == 0 &&
            (flags & 0x1) != 0)
            return true;
    }
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line))
        if (line.rfind("00000000000000000000000000000000 00", 0) == 0 && line.find(" lo") == std::string::npos)
            return true;
    return false;
}

bool HasUpInterface()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (ifaddrs *item = list; item != nullptr && !up; item = item->ifa_next)
        up = item->ifa_addr != nullptr && (item->ifa_flags & IFF_UP) && (item->ifa_flags & IFF_RUNNING) &&
             !(item->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

} // namespace

bool PlatformReportsConnection()
{
    if (QNetworkInformation::instance() == nullptr)
        QNetworkInformation::loadDefaultBackend();
    if (const QNetworkInformation *info = QNetworkInformation::instance()) {
        const auto reachability = info->reachability();
        if (reachability != QNetworkInformation::Reachability::Unknown)
            return reachability == QNetworkInformation::Reachability::Online ||
                   reachability == QNetworkInformation::Reachability::Site;
    }
    return HasUpInterface() && HasDefaultRoute();
}

bool PlatformPageAnswers(const QByteArray &url, int timeoutMilliseconds)
{
    CURL *curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMilliseconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return result == CURLE_OK && status > 0;
}

qint64 PlatformResidentBytes()
{
    // statm gives pages: total size, then resident. A plain read keeps this cheap enough to poll.
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    long long sizePages = 0;
    long long residentPages = 0;
    const int read = std::fscanf(statm, "%lld %lld", &sizePages, &residentPages);
    std::fclose(statm);
    return read == 2 ? static_cast<qint64>(residentPages) * sysconf(_SC_PAGESIZE) : 0;
}
