// What the JSON checker lets through must be JSON to a strict parser of its own, read in code page 936.
#include "net/codepage.h"
#include "online/jsonbounds.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Text text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Raw line breaks inside strings pass the checker on purpose (the reader escapes them); Qt's parser
    // refuses them, so such inputs say nothing here.
    if (!IsBoundedJson(text) || text.contains('\r') || text.contains('\n'))
        return 0;
    QJsonParseError error;
    QJsonDocument::fromJson(DecodeCodePage936(text).toUtf8(), &error);
    // Qt refuses numbers beyond a double's range, which the engine reads as Infinity.
    if (error.error != QJsonParseError::NoError && error.error != QJsonParseError::IllegalNumber)
        std::abort();
    return 0;
}
