// settings_writer FOLDER PREFIX COUNT: records the achievements PREFIX0 .. PREFIX<COUNT-1> in FOLDER's settings
// file, one write each, and prints each number once its write has returned.
#include "settings/achievements.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray prefix(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        RecordAchievement(folder, prefix + QByteArray::number(i));
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
