#include "online/updatecheckwindow.h"

#include "app/config.h"
#include "app/controls.h"
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "online/documentreader.h"
#include "online/documentservice.h"
#include "online/documenttexts.h"
#include "online/updatenoticewindow.h"

#include <QLabel>
#include <QPushButton>
#include <QToolBar>

UpdateCheckWindow::UpdateCheckWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("检测更新"), 320, 169, parent), state(state)
{
    CloseOnEscape();
    // The strip lies under the author label and the button, so it is made first.
    toolStrip = new QToolBar(this);
    toolStrip->setGeometry(-8, 90, 330, 52);
    toolStrip->setMovable(false);
    toolStrip->setAccessibleName(AnsiToQString(Ansi("工具条")));

    productNameLabel =
        MakeLabel("Kelvaro", {31, 12, 135, 40}, this, {.transparent = false, .pixelSize = 24, .bold = true});
    productNameLabel->setObjectName(QString::fromUtf8("标签_软件名"));
    versionCaptionLabel = MakeLabel(Ansi("版本："), {31, 47, 41, 40}, this, {.transparent = false});
    versionLabel = MakeValueLabel(Ansi("版本"), "2.00", {81, 56, 88, 24}, this, {.transparent = false});
    versionLabel->setObjectName(QString::fromUtf8("版本号"));
    authorLabel = MakeLabel(Ansi("作者：Quennick"), {32, 96, 112, 40}, this, {.transparent = false});

    // Keeps the dialog's auto-default: no field here needs Enter for itself.
    checkButton = MakeButton(Ansi("检查更新"), {180, 102, 106, 30}, this, true);
    checkButton->setObjectName(QString::fromUtf8("按钮_检查更新"));
    connect(checkButton, &QPushButton::clicked, this, &UpdateCheckWindow::CheckClicked);
}

void UpdateCheckWindow::CheckClicked()
{
    state.currentVersionText = QStringToAnsi(versionLabel->text());
    // While the requests run the windows repaint but this one takes no input; its close box ends the check.
    const DocumentService service = WithConfiguredAddresses(state.documentService);
    DocumentTexts texts;
    if (!services.WaitForTransfer(this, true, [&](const TransferCancel &cancel) {
            texts = ParseDocumentTexts(FetchDocumentDefinition(service.updatePage, service, &cancel));
        }))
        return;
    state.currentDocumentTexts = texts;

    const Text version = QStringToAnsi(versionLabel->text());
    const Text &head = state.currentDocumentTexts.head;
    if (head.isEmpty()) {
        // Nothing was read: an empty version is no update, the connection did not work.
        OpenErrorReport(services, state, FirstNetworkErrorText());
        return;
    }
    if (head == version) {
        services.ShowMessageBox(Ansi("您当前版本") + version + Ansi("，为最新版。请持续关注后续更新！\r\nFenwold ") +
                                    Ansi(Config::forumAddress),
                                Ansi("暂时无更新"), BoxIcon::Information);
        return;
    }
    QWidget *owner = noticeOwner;
    if (owner == nullptr)
        for (QWidget *above = parentWidget(); above != nullptr; above = above->parentWidget())
            owner = above;
    UpdateNoticeWindow notice(services, state, owner);
    services.OpenModal(notice);
}
