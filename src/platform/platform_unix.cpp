#include "platform/platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool PlatformCanCreateFilesIn(const QString &folder)
{
    // The effective ids decide, as they will for the write itself.
    return !folder.isEmpty() &&
           ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool PlatformMakePrivateFolder(const QString &folder)
{
    if (!folder.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    // Each component in turn, so that the folders made on the way get the same private mode.
    for (qsizetype end = path.indexOf('/', 1); ; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end < 0)
            break;
    }
    struct stat made {};
    return ::stat(path.constData(), &made) == 0 && S_ISDIR(made.st_mode);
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

// The kernel's view: a non-loopback interface that is up and a default route. It costs a fraction of a
// millisecond; asking a network manager through QNetworkInformation loads its plugins first, which took 30 to
// 110 ms of every start, and a machine without one answers "unknown" anyway.
bool PlatformReportsConnection()
{
    return HasUpInterface() && HasDefaultRoute();
}

namespace {

// Closes a descriptor when it goes out of scope; closing also drops a lock held through it.
class Descriptor {
public:
    explicit Descriptor(int handle) : handle(handle) {}
    ~Descriptor()
    {
        if (handle >= 0)
            ::close(handle);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return handle; }
    bool valid() const { return handle >= 0; }
    // Closes now and reports whether the last writes reached the file.
    bool close()
    {
        const int closing = handle;
        handle = -1;
        return ::close(closing) == 0;
    }

private:
    int handle;
};

bool ReadAll(int handle, QByteArray &content)
{
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(handle, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        content.append(buffer, got);
        offset += got;
    }
}

bool WriteAll(int handle, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(handle, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

bool LockExclusive(int handle)
{
    while (::flock(handle, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Makes the rename itself survive a power loss.
void SyncFolderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? name.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

} // namespace

bool PlatformUpdateFile(const QString &path, const std::function<std::optional<QByteArray>(const QByteArray &)> &change)
{
    const QByteArray name = QFile::encodeName(path);
    // Only the holder of the lock writes it, so one fixed name suffices and a crashed writer's leftover is
    // simply overwritten by the next write.
    const QByteArray temporary = name + ".tmp";
    // The lock sits on the file itself; a writer that waited on a file another one has since replaced tries
    // again on the new one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Descriptor file(::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!file.valid() || !LockExclusive(file.get()))
            return false;
        struct stat held {};
        struct stat current {};
        if (::fstat(file.get(), &held) != 0)
            return false;
        if (::stat(name.constData(), &current) != 0 || current.st_dev != held.st_dev || current.st_ino != held.st_ino)
            continue;

        QByteArray content;
        if (!ReadAll(file.get(), content))
            return false;
        const std::optional<QByteArray> changed = change(content);
        if (!changed)
            return true;

        Descriptor out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!out.valid())
            return false;
        const bool written = ::fchmod(out.get(), held.st_mode & 07777) == 0 && WriteAll(out.get(), *changed) &&
                             ::fsync(out.get()) == 0 && out.close();
        if (!written || ::rename(temporary.constData(), name.constData()) != 0) {
            ::unlink(temporary.constData());
            return false;
        }
        SyncFolderOf(name);
        return true;
    }
    return false;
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
