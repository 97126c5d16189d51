#pragma once

#include <QByteArray>

#include <curl/curl.h>

// Where the trusted certificate authorities of a secure exchange come from.
struct CaLocations {
    QByteArray folder; // certificates found by subject hash when a chain is checked; empty for none
    QByteArray bundle; // one file read whole for each connection; empty for none
};

// The system's authorities: its CA folder when that holds subject-hash links (nothing is read until a
// certificate is checked), else its CA bundle. Looked up once per process.
const CaLocations &SystemCaLocations();

// Whether folder holds at least one subject-hash link (8 hex digits, a dot and a digit, as `openssl rehash`
// names them).
bool IsHashedCaFolder(const QByteArray &folder);

// Verifies the certificates and host names of easy's secure exchanges against the authorities at locations and,
// when extraCaFile is not empty, those of that PEM file too (re-read for each connection; an unreadable one fails
// the exchange). extraCaFile must live until the exchange has ended. False when an option cannot be set.
bool SetUpTrust(CURL *easy, const CaLocations &locations, const QByteArray &extraCaFile);
