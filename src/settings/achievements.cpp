/*
 * Holds the fixed table of achievements and reads or writes one achievement's key in the settings
 * file's achievement section. Each call opens a fresh SettingsFile for the given folder, so
 * nothing is cached between a write and a later read.
 */
#include "settings/achievements.h"

#include "settings/settingsfile.h"

const std::array<Achievement, 7> &Achievements()
{
    // Built on the first call only; the returned reference stays valid for the rest of the
    // program.
    static const std::array<Achievement, 7> rows{{
        {Ansi("盗版系统"), Ansi("盗版系统"), Ansi("用户名为Administrators")},
        {Ansi("我是开发者"), Ansi("我是开发者"), Ansi("第一次进入开发者模式")},
        {Ansi("第一次计时"), Ansi("第一次计时"), Ansi("第一次进入常规计时模式")},
        {Ansi("爱阅读的好孩纸"), Ansi("爱阅读的好孩纸"), Ansi("进入关于窗口")},
        {Ansi("我要提建议"), Ansi("我要提建议"), Ansi("进入建议提出窗口")},
        {Ansi("我爱正版"), Ansi("我爱正版"), Ansi("经过微软批准的正版系统")},
        {Ansi("第一次笨蛋Bug"), Ansi("第一次Bug"), Ansi("出现了第一次的笨蛋Bug！")},
    }};
    return rows;
}

Text AchievementSection()
{
    return Ansi("成就");
}

Text EarnedValue()
{
    return Ansi("真");
}

void RecordAchievement(const QString &settingsDirectory, const Text &key)
{
    SettingsFile(settingsDirectory).Write(AchievementSection(), key, EarnedValue());
}

Text ReadAchievement(const QString &settingsDirectory, const Text &key)
{
    return SettingsFile(settingsDirectory).Read(AchievementSection(), key);
}
