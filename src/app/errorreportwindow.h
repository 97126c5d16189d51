#pragma once

#include "app/programwindow.h"

class QLabel;
class QPlainTextEdit;
struct ProgramState;

// The two wordings of the network error report; the second doubles 至 in its last line.
Text FirstNetworkErrorText();
Text SecondNetworkErrorText();

// Stores the report as the pending one and shows it in ErrorReportWindow; returns once that has been closed.
// Then records the achievement "第一次笨蛋Bug", unless the caller asks it not to.
void OpenErrorReport(WindowServices &services, ProgramState &state, const Text &report,
                     bool recordsAchievement = true);

// Shows the pending report and saves it to the desktop, so the user can look at it again or send it on.
class ErrorReportWindow : public ProgramWindow {
    Q_OBJECT
public:
    ErrorReportWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);
    void OnCreate() override;

    QLabel *apologyLabel = nullptr;
    QPlainTextEdit *reportBox = nullptr;

private:
    ProgramState &state;
};
