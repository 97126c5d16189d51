#pragma once

#include "net/text.h"

#include <QString>

// The program's one persistent file, "配置文件.ini" in the settings folder (see filelocations.h), in code page
// 936 with CR LF line ends. Read and written with the profile-file semantics of profiletext.h; it is created,
// and its folder made, on the first write.
class SettingsFile {
public:
    // Without a folder there is no file: reads give the default and writes fail.
    explicit SettingsFile(const QString &folder);

    QString Path() const { return path; }

    // A missing file, section or key reads as defaultText.
    Text Read(const Text &section, const Text &key, const Text &defaultText = {}, int bufferSize = 10240) const;
    // Writes key=value into section; false when the file could not be written (a read-only folder, no
    // rights). Each write replaces the file whole and under a lock, so no crash and no second running
    // program can make it lose a key written before.
    bool Write(const Text &section, const Text &key, const Text &value) const;

private:
    QString path;
};
