// Adding a key to a section of 100,000 lines of the settings file: WriteProfileText beside the floor, a plain
// QByteArray insert of the same line at the same place; and the whole SettingsFile::Write (read, lock, write,
// sync, rename) of that file. They take turns, 15 runs each; medians. Goal: at most 50 ms.

#include "net/text.h"
#include "settings/profiletext.h"
#include "settings/settingsfile.h"
#include "../benchstats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The new line after the section's last line: the section ends where the next one starts.
QByteArray PlainInsert(const QByteArray &content, const QByteArray &header, const QByteArray &line)
{
    const qsizetype start = content.indexOf(header);
    const qsizetype next = content.indexOf("\r\n[", start + header.size());
    QByteArray result = content;
    result.insert(next < 0 ? result.size() : next + 2, line);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const Text section = Ansi("成就");
    const Text value = Ansi("真");
    QByteArray content = "[" + section + "]\r\n";
    for (int i = 0; i < 100000; ++i)
        content += "key" + QByteArray::number(i) + "=" + value + "\r\n";
    content += "[other]\r\nA=1\r\n";
    const Text key = Ansi("我爱正版");
    const QByteArray line = key + "=" + value + "\r\n";

    QTemporaryDir folder;
    const SettingsFile file(folder.path());
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> whole;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray written = WriteProfileText(content, section, key, value);
        ours.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QByteArray plain = PlainInsert(content, "[" + section + "]\r\n", line);
        floor.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (written != plain) {
            std::fprintf(stderr, "the two writes differ\n");
            return 1;
        }
        QFile start(file.Path());
        if (!start.open(QIODevice::WriteOnly | QIODevice::Truncate) || start.write(content) != content.size())
            return 1;
        start.close();
        timer.restart();
        if (!file.Write(section, key, value))
            return 1;
        whole.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("settings write, new key in a section of 100,000 lines: WriteProfileText %8.2f ms, plain insert "
                "%8.2f ms, ratio %.1fx (goal <= 50 ms; median of %d)\n",
                Median(ours), Median(floor), Median(ours) / Median(floor), runs);
    std::printf("settings write, the whole SettingsFile::Write of that file (read, lock, write, sync, rename) %8.2f ms "
                "(median of %d)\n",
                Median(whole), runs);
    return 0;
}
