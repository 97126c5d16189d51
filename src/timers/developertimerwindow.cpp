/*
 * Builds the developer timer window: captions, fields, a progress bar, the start, pause and
 * converter buttons, four exclusive options that fill the command field from the platform's preset
 * commands, and the command log. A shared Countdown drives the clock, duration, bar and buttons,
 * and calls CountdownEnded when the count reaches the duration. CountdownEnded shows a box, stops
 * the countdown and sends the command field's text to the shell kept in ProgramState. OnCreate
 * starts that shell, and OnDestroy stops it only when this window started it, so the window and
 * its interpreter live and die together.
 */
#include "timers/developertimerwindow.h"

#include "app/controls.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "timers/commandlogview.h"
#include "timers/commandshell.h"
#include "timers/countdown.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The prompt is compared and shown as Text, so the field's QString goes through the same
// conversion as the window's other captions.
Text FieldText(const QLineEdit *field)
{
    return QStringToAnsi(field->text());
}

} // namespace

DeveloperTimerWindow::DeveloperTimerWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("开发者计时模式"), 847, 306, parent), state(state)
{
    clockCaption = MakeLabel(Ansi("当前系统时间"), {40, 16, 88, 32}, this, {.transparent = false});
    clockField = MakeField(Ansi("时钟"), {128, 16, 312, 32}, this);
    clockField->setText(AnsiToQString(Ansi("正在取系统时间")));
    clockField->setReadOnly(true);
    durationCaption = MakeLabel(Ansi("计时时间"), {40, 56, 88, 32}, this, {.transparent = false});
    durationField = MakeField(Ansi("计时时间"), {128, 56, 312, 32}, this);
    promptCaption = MakeLabel(Ansi("计时结束后提示"), {40, 104, 88, 32}, this, {.transparent = false});
    promptField = MakeField(Ansi("计时结束后提示"), {128, 104, 312, 32}, this);
    commandCaption = MakeLabel(Ansi("计时结束后命令"), {40, 152, 88, 32}, this, {.transparent = false});
    commandField = MakeField(Ansi("计时结束后命令"), {128, 152, 312, 32}, this);
    progressCaption = MakeLabel(Ansi("计时进度"), {40, 200, 48, 32}, this, {.transparent = false});
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(128, 192, 312, 40);
    // The caption's text becomes the bar's accessible name, so screen readers announce the bar by
    // its visible caption.
    progressBar->setAccessibleName(progressCaption->text());
    converterButton = MakeButton(Ansi("时间换算器"), {0, 240, 48, 32}, this);
    startButton = MakeButton(Ansi("开始计时"), {48, 240, 64, 32}, this);
    pauseButton = MakeButton(Ansi("暂停计时"), {112, 240, 64, 32}, this);

    optionGroup = new QButtonGroup(this);
    optionGroup->setExclusive(true);
    // The order here is the option's button id, which OptionClicked uses directly as the index
    // into the platform preset array.
    const char *captions[] = {"关机", "注销", "重启", "休眠"};
    for (int i = 0; i < 4; ++i) {
        auto *option = new QRadioButton(AnsiToQString(Ansi(captions[i])), this);
        option->setGeometry(192 + 64 * i, 240, 48, 32);
        option->setAccessibleName(option->text());
        // The id passed here is what idClicked delivers to OptionClicked.
        optionGroup->addButton(option, i);
        options[i] = option;
    }

    commandLogCaption = MakeLabel(Ansi("命令日志："), {624, 8, 64, 24}, this, {.transparent = false});
    commandLog = new CommandLogView(this);
    commandLog->SetWindowServices(&services);
    commandLog->setGeometry(464, 40, 368, 224);
    commandLog->setAccessibleName(AnsiToQString(Ansi("命令日志")));

    // Aggregate order must match Countdown::Controls: clock, duration, bar, start, pause,
    // converter.
    const Countdown::Controls shared{clockField, durationField, progressBar, startButton, pauseButton, converterButton};
    // The count is the program state's own integer held by reference, so it survives closing and
    // reopening this window; the end handler captures this, which is safe because the window owns
    // the countdown.
    countdown = std::make_unique<Countdown>(services, *this, shared, state.developerElapsedSeconds,
                                            [this] { CountdownEnded(); });
    // Aliases only; the Countdown creates and owns these timers.
    clockTimer = countdown->clockTimer;
    countdownTimer = countdown->countdownTimer;
    connect(optionGroup, &QButtonGroup::idClicked, this, &DeveloperTimerWindow::OptionClicked);
}

DeveloperTimerWindow::~DeveloperTimerWindow()
{
    // A window destroyed without its destroy handler still must not leave its interpreter behind.
    if (ownsShell)
        OnDestroy();
}

// Reopening while still owning a shell first tears the old one down, so at most one interpreter
// started by this window exists.
void DeveloperTimerWindow::OnCreate()
{
    if (ownsShell)
        OnDestroy();
    clockTimer->start();
    state.shell = std::make_shared<CommandShell>(shellLaunch);
    ownsShell = true;
    CommandShell *shell = state.shell.get();
    // The log connections are made before StartShell, so output the shell emits once it starts has
    // somewhere to go.
    connect(shell, &CommandShell::LogCleared, commandLog, &CommandLogView::Clear);
    connect(shell, &CommandShell::OutputArrived, this, &DeveloperTimerWindow::AppendToLog);
    shell->StartShell();
}

void DeveloperTimerWindow::OnDestroy()
{
    // Closing ends a running countdown without a message and without its command.
    countdown->Close();
    // The countdown is closed even when this window never started a shell.
    if (!ownsShell)
        return;
    ownsShell = false;
    // Moving out of the program state leaves it empty, so a later CountdownEnded finds no shell
    // and sends nothing.
    if (std::shared_ptr<CommandShell> shell = std::move(state.shell)) {
        // Nothing the interpreter still prints reaches a window that is going.
        shell->disconnect(this);
        shell->disconnect(commandLog);
        shell->StopShell();
    }
}

void DeveloperTimerWindow::ClockTick()
{
    countdown->ClockTick();
}

void DeveloperTimerWindow::StartClicked()
{
    countdown->Start();
}

void DeveloperTimerWindow::CountdownTick()
{
    countdown->Tick();
}

// A non-empty prompt is shown before stopping, so the countdown keeps ticking behind the box. An
// empty prompt stops the countdown first and then shows the default text.
void DeveloperTimerWindow::CountdownEnded()
{
    const Text prompt = FieldText(promptField);
    if (!prompt.isEmpty()) {
        // The countdown goes on ticking behind the box; those ticks are past the duration and end there.
        countdown->ShowEndBox(prompt, "Mirrolet");
        countdown->Stop();
    } else {
        countdown->Stop();
        countdown->ShowEndBox(Ansi("（默认提示语）主人，你的计时已到！"), "Mirrolet");
    }
    // The shell takes the command in its console's encoding, so every character typed reaches it unchanged.
    const QString command = commandField->text();
    // With an empty command nothing is sent and the field is left as it is.
    if (command.isEmpty())
        return;
    // Without a shell the command is dropped, but the field is still cleared below.
    if (state.shell)
        state.shell->SendCommand(command);
    // Clearing and refocusing leaves the field ready for the next command.
    commandField->clear();
    commandField->setFocus();
}

// The preset only fills the field. It runs when a countdown ends, and whatever the user typed
// there is replaced.
void DeveloperTimerWindow::OptionClicked(int index)
{
    const std::array<Text, 4> presets = PlatformPresetCommands();
    if (index >= 0 && index < static_cast<int>(presets.size()))
        commandField->setText(AnsiToQString(presets[index]));
}

// The bytes pass through undecoded; the log view handles the console encoding.
void DeveloperTimerWindow::AppendToLog(const QByteArray &consoleBytes)
{
    commandLog->Append(consoleBytes);
}
