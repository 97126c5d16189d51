// Pictures of every window for the README: each window made as the program makes it, filled with the kind
// of content a user sees, rendered with the program's look and saved as a PNG.
// Arguments: the folder with the program's pictures (resources/) and the folder the PNGs go to.

#include "app/aboutwindow.h"
#include "app/applicationsetup.h"
#include "app/errorreportwindow.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "online/updatecheckwindow.h"
#include "online/updatenoticewindow.h"
#include "settings/achievements.h"
#include "settings/achievementswindow.h"
#include "suggest/suggestionwindow.h"
#include "support/scriptedwindowservices.h"
#include "timers/commandlogview.h"
#include "timers/developertimerwindow.h"
#include "timers/numberfield.h"
#include "timers/regulartimerwindow.h"
#include "timers/timeconverterwindow.h"
#include "verify/verificationwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Returns false without a file when the window is never exposed; the 50 ms wait lets queued events
// run before the grab. Each window is hidden again, so windows never overlap in a picture.
bool Save(QWidget &window, const QString &folder, const char *name)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(50);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    window.hide();
    return saved;
}

// The literals in this file are UTF-8, whatever the locale.
QString Q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The program's look is applied before any argument check or window, so every picture is
    // rendered with it.
    SetUpApplication(application);
    // Fewer than two folders: usage text and exit code 2, apart from the 1 that means a picture
    // failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PICTURES_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);

    // A program folder with the pictures and a few achievements earned.
    QTemporaryDir program;
    // Only the PNG files are copied; anything else in the pictures folder is left out.
    for (const QString &file : QDir(pictures).entryList({QStringLiteral("*.png")}))
        QFile::copy(QDir(pictures).filePath(file), QDir(program.path()).filePath(file));
    // Achievements at rows 0, 2 and 3 are recorded as earned in the temporary program folder,
    // which the services point at below, so the achievements window has both earned and unearned
    // entries to show.
    for (int row : {0, 2, 3})
        RecordAchievement(program.path(), Achievements().at(row).key);

    // With scripted services, message boxes and modal windows opened by a window are only
    // recorded, so clicks such as StartClicked below never block the run.
    ScriptedWindowServices services;
    services.programDirectory = program.path();
    services.userName = Ansi("小明");
    ProgramState state;
    const Text clock = Ansi("2026年12月12日16时33分50秒");
    // Combined with &=, a failed picture makes the exit code 1 but every later window is still
    // saved.
    bool ok = true;

    {
        // Each window lives in its own block, so it is destroyed before the next one is made.
        MainWindow window(services, state);
        window.userNameLabel->setText(Q("小明"));
        window.announcementBox->setPlainText(Q("Kelvaro 2.0 发布啦！\n新增开发者计时模式：计时结束后可以自动执行命令。\n"
                                               "时间换算器支持秒、分、时、天。\n有问题请到建议提出窗口反馈。"));
        ok &= Save(window, output, "main");
    }
    {
        RegularTimerWindow window(services, state);
        window.clockField->setText(AnsiToQString(clock));
        window.durationField->setText(Q("300"));
        window.promptField->setText(Q("该起来活动一下了"));
        window.musicCheck->setChecked(true);
        window.StartClicked();
        // Calling the tick handler directly 120 times moves the countdown on without real time
        // passing, so the picture shows a timer under way rather than at its start.
        for (int i = 0; i < 120; ++i)
            window.CountdownTick();
        ok &= Save(window, output, "regular-timer");
        // The window was never opened through OpenModal, so its destroy handler is run here by
        // hand.
        window.OnDestroy();
    }
    {
        DeveloperTimerWindow window(services, state);
        window.clockField->setText(AnsiToQString(clock));
        window.durationField->setText(Q("1800"));
        window.promptField->setText(Q("下载完成，准备关机"));
        window.options[0]->click();
        window.StartClicked();
        // Here 1260 ticks are run against a duration of 1800.
        for (int i = 0; i < 1260; ++i)
            window.CountdownTick();
        // What the shell shows, in its console's encoding: its prompt is the folder it is in.
        window.commandLog->Append(QByteArray("/home/kelvaro$ ls\n文档  下载  音乐  music.mp3\n"
                                             "/home/kelvaro$ echo 下载还剩九分钟\n下载还剩九分钟\n/home/kelvaro$ "));
        ok &= Save(window, output, "developer-timer");
        window.OnDestroy();
    }
    {
        TimeConverterWindow window(services);
        window.amountField->setText(Q("90"));
        // The units are chosen by their positions in the combo boxes.
        window.sourceUnit->setCurrentIndex(1);
        window.targetUnit->setCurrentIndex(2);
        ok &= Save(window, output, "time-converter");
    }
    {
        AboutWindow window(services);
        ok &= Save(window, output, "about");
    }
    {
        // The pending report is put in the state before the window exists and before its creation
        // handler runs.
        state.pendingErrorReport = FirstNetworkErrorText();
        ErrorReportWindow window(services, state);
        window.OnCreate();
        ok &= Save(window, output, "error-report");
    }
    {
        AchievementsWindow window(services, state);
        window.OnCreate();
        ok &= Save(window, output, "achievements");
    }
    {
        SuggestionWindow window(services, state);
        window.titleBox->setText(Q("希望增加倒计时声音选择"));
        window.nameBox->setText(Q("小明"));
        window.emailBox->setText(Q("xiaoming@example.com"));
        window.contentBox->setPlainText(Q("计时结束时能不能选一首别的歌？\n另外开发者模式很好用，谢谢！"));
        ok &= Save(window, output, "suggestion");
    }
    {
        Text code;
        // An empty code and a callback that does nothing: only the window's look matters here.
        VerificationWindow window(services, code, [] {});
        window.OnCreate();
        ok &= Save(window, output, "verification");
    }
    {
        UpdateCheckWindow window(services, state);
        ok &= Save(window, output, "update-check");
    }
    {
        // Versions and the document's head and body are set before the window is made; the body
        // separates its lines with CR LF.
        state.currentVersionText = "2.00";
        state.currentDocumentTexts.head = "2.10";
        state.currentDocumentTexts.body = Ansi("1. 时间换算器可以粘贴和复制结果\r\n2. 修正了暂停后重新开始的问题\r\n"
                                               "3. 更新提示显示更新详情");
        UpdateNoticeWindow window(services, state);
        window.OnCreate();
        ok &= Save(window, output, "update-notice");
    }
    {
        // A message box as every window shows one, with Qt's button in Chinese.
        QMessageBox box(QMessageBox::Information, Q("提示"), Q("主人，计时已开始！"), QMessageBox::Ok);
        // A plain Qt message box goes through the same Save as the program's windows.
        ok &= Save(box, output, "message-box");
    }
    // 0 only when every picture was saved.
    return ok ? 0 : 1;
}
