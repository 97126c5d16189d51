/*
 * Builds the network error report, shows it in a modal window and saves it to the desktop.
 * OpenErrorReport passes the text through state.pendingErrorReport, which the window reads in
 * OnCreate. The constructor sizes the report's font so that its nine lines fit the box. OnCreate
 * then writes the shown text to a file with CR LF line ends.
 */
#include "app/errorreportwindow.h"

#include "app/controls.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "settings/achievements.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtMath>

namespace {

Text ErrorText(const char *savedTo)
{
    // The fixed part has eight lines, and savedTo becomes the ninth, with no line end after it;
    // the constructor's font sizing counts these nine lines.
    return Ansi("下面是Kelvaro执行时遇到的错误信息\r\n——————————————————\r\n错误代码：BUG-075\r\n错误信息：\r\n"
                "网络断开、被防火墙拦截、或网络电缆未插入，导致无法与网络正常连接\r\n解决方法：\r\n"
                "检查网络是否正常\r\n备注：\r\n") +
           Ansi(savedTo);
}

} // namespace

Text FirstNetworkErrorText() { return ErrorText("本错误信息已经封存并保存至txt文件中，可再次查看或发给Quennick"); }

Text SecondNetworkErrorText() { return ErrorText("本错误信息已经封存并保存至至txt文件中，可再次查看或发给Quennick"); }

void OpenErrorReport(WindowServices &services, ProgramState &state, const Text &report, bool recordsAchievement)
{
    // The report is stored before the window is made, since the window takes its text from the
    // state.
    state.pendingErrorReport = report;
    {
        ErrorReportWindow window(services, state);
        services.OpenModal(window);
    }
    if (recordsAchievement)
        RecordAchievement(services.SettingsDirectory(), Ansi("第一次笨蛋Bug"));
}

ErrorReportWindow::ErrorReportWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("哦，不！Kelvaro遇到了一个笨蛋的错误"), 714, 280, parent), state(state)
{
    CloseOnEscape();
    apologyLabel = MakeLabel(Ansi("很抱歉，Kelvaro遇到了一个笨蛋的错误，我们无法对于错误进行相应的处理。"),
                             {15, 8, 673, 40}, this);
    reportBox = new QPlainTextEdit(this);
    reportBox->setGeometry(16, 48, 672, 192);
    reportBox->setReadOnly(true);
    reportBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Larger than the other texts, yet the report's nine lines show whole: the largest size up to 19 px at
    // which they fit the box.
    QFont font = reportBox->font();
    // This is the height left for text: the box height minus the frame on both sides and the
    // rounded-up document margin on both sides. With a frame of 1 and a margin of 4, 192 − 2 − 8
    // leaves 182.
    const int room =
        reportBox->height() - 2 * reportBox->frameWidth() - 2 * qCeil(reportBox->document()->documentMargin());
    // The loop tries sizes from 19 down to 14. If none fits, the last pass leaves 14 px set,
    // because the loop stops before it would try 13.
    for (int pixels = 19; pixels > 13; --pixels) {
        font.setPixelSize(pixels);
        if (9 * QFontMetrics(font).lineSpacing() <= room)
            break;
    }
    reportBox->setFont(font);
    reportBox->setAccessibleName(AnsiToQString(Ansi("错误信息")));
}

void ErrorReportWindow::OnCreate()
{
    // The text is set before saving, so the file gets the text as the box holds it.
    reportBox->setPlainText(AnsiToQString(state.pendingErrorReport));
    const QString desktop = services.DesktopDirectory();
    // Without a desktop directory the report is only shown, not saved.
    if (desktop.isEmpty())
        return;
    // The box holds its lines apart; the file keeps the report's CR LF line ends.
    QString shown = reportBox->toPlainText();
    shown.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QFile file(QDir(desktop).filePath(QStringLiteral("KelvaroBug事件.txt")));
    // Truncate replaces any earlier report in the file; if the file cannot be opened, nothing is
    // written and no error is shown.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringToAnsi(shown));
}
