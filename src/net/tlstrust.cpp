/*
 * Decides which certificate authorities libcurl checks peers against and applies that choice to an
 * easy handle. The system locations are looked up once and cached. A CA folder is used only when
 * it holds at least one subject-hash link; otherwise a bundle file is used. SetUpTrust always
 * turns on peer and host verification. When an extra file is given, it also installs a context
 * callback that loads that file into each connection's certificate store.
 */
#include "net/tlstrust.h"

#include <QDirIterator>
#include <QFile>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>

namespace {

// Reading name[0] to name[8] stays in bounds because constData is null-terminated: on a shorter
// name the terminator fails isxdigit or the dot test before any later byte is read.
bool IsHashLinkName(const QByteArray &fileName)
{
    const char *name = fileName.constData();
    for (int i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    if (name[8] != '.' || name[9] == '\0')
        return false;
    for (const char *c = name + 9; *c != '\0'; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

CaLocations FindSystemCaLocations()
{
    // libcurl's own defaults first (the distribution's choice), then OpenSSL's.
    const char *curlFolder = nullptr;
    const char *curlBundle = nullptr;
    if (CURL *probe = curl_easy_init()) {
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &curlFolder);
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &curlBundle);
        // The strings are libcurl's built-in defaults and outlive the handle.
        curl_easy_cleanup(probe);
    }
    CaLocations locations;
    // libcurl's folder is tried before OpenSSL's. A folder wins over any bundle, but only when it
    // really holds hash links.
    for (const char *folder : {curlFolder, X509_get_default_cert_dir()}) {
        if (folder != nullptr && IsHashedCaFolder(folder)) {
            locations.folder = folder;
            return locations;
        }
    }
    // No folder qualified, so the bundle is used. This is libcurl's when it reports one, else
    // OpenSSL's default file.
    locations.bundle = curlBundle != nullptr ? curlBundle : X509_get_default_cert_file();
    return locations;
}

CURLcode AddExtraAuthorities(CURL *, void *sslContext, void *extraCaFile)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    // sslContext is the SSL_CTX libcurl passes in. extraCaFile is the QByteArray that SetUpTrust
    // registers as CURLOPT_SSL_CTX_DATA, so that array must still exist when a connection is set
    // up.
    const QByteArray &file = *static_cast<const QByteArray *>(extraCaFile);
    return X509_STORE_load_file(store, file.constData()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

bool IsHashedCaFolder(const QByteArray &folder)
{
    // Stops at the first one: a system folder holds hundreds.
    QDirIterator entries(QFile::decodeName(folder), QDir::Files | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (IsHashLinkName(QFile::encodeName(entries.fileName())))
            return true;
    }
    return false;
}

const CaLocations &SystemCaLocations()
{
    static const CaLocations locations = FindSystemCaLocations();
    return locations;
}

bool SetUpTrust(CURL *easy, const CaLocations &locations, const QByteArray &extraCaFile)
{
    // An empty location goes to libcurl as a null pointer rather than as an empty path.
    const auto orNull = [](const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); };
    bool set = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_CAINFO, orNull(locations.bundle)) == CURLE_OK &&
               curl_easy_setopt(easy, CURLOPT_CAPATH, orNull(locations.folder)) == CURLE_OK;
    // The callback is installed only for a non-empty extra file, so AddExtraAuthorities never
    // loads an empty name.
    if (set && !extraCaFile.isEmpty())
        set = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddExtraAuthorities) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &extraCaFile) == CURLE_OK;
    return set;
}
