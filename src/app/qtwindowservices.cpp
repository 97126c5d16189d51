#include "app/qtwindowservices.h"

#include "app/config.h"
#include "app/programwindow.h"
#include "platform/desktopnotice.h"
#include "platform/platform.h"
#include "platform/systemconnectivity.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

QtWindowServices::QtWindowServices()
    : networkTest{.systemVerdict = &SystemConnectivity,
                  .systemReportsConnection = &PlatformReportsConnection,
                  .pageUrl = Config::networkTestPage,
                  .expectedStatus = Config::networkTestStatus},
      fileLocations(ChooseFileLocations(PlatformProgramDirectory(), QProcessEnvironment::systemEnvironment()))
{
}

void QtWindowServices::OpenModal(ProgramWindow &window)
{
    window.OnCreate();
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    window.OnDestroy();
}

void QtWindowServices::ShowMessageBox(const Text &text, const Text &title, BoxIcon icon)
{
    QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, AnsiToQString(title),
                    AnsiToQString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setAccessibleName(AnsiToQString(title));
    box.exec();
}

void QtWindowServices::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtWindowServices::ProcessPendingEventsExceptInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtWindowServices::Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

QString QtWindowServices::ClipboardText() { return QGuiApplication::clipboard()->text(); }

bool QtWindowServices::PutClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    return clipboard->text() == text;
}

bool QtWindowServices::OpenAddress(const Text &address)
{
    return QDesktopServices::openUrl(QUrl(AnsiToQString(address)));
}

bool QtWindowServices::IsNetworkAvailable()
{
    return RunNetworkTest(networkTest);
}

Text QtWindowServices::UserName() { return PlatformUserName(); }

QString QtWindowServices::ProgramDirectory() { return PlatformProgramDirectory(); }

QString QtWindowServices::SettingsDirectory() { return fileLocations.settingsDirectory; }

QString QtWindowServices::MusicFile() { return fileLocations.MusicFile(); }

QString QtWindowServices::DesktopDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void QtWindowServices::RequestAttention(QWidget &window) { QApplication::alert(&window); }

void QtWindowServices::ShowDesktopNotice(const Text &title, const Text &text, QWidget &window)
{
    WithdrawDesktopNotice(window);
    // The notice lives with its window, so a window that goes takes its notice away.
    auto *notice = new DesktopNotice(&window);
    QObject::connect(notice, &DesktopNotice::Activated, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        window.activateWindow();
        // The box that is open, application-modal, goes in front of its window.
        QWidget *box = QApplication::activeModalWidget();
        if (box != nullptr && box != &window) {
            box->raise();
            box->activateWindow();
        }
    });
    notice->Show(AnsiToQString(title), AnsiToQString(text));
}

void QtWindowServices::WithdrawDesktopNotice(QWidget &window)
{
    for (DesktopNotice *notice : window.findChildren<DesktopNotice *>(QString(), Qt::FindDirectChildrenOnly))
        delete notice;
}
