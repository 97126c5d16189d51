#include "online/updatenoticewindow.h"

#include "app/config.h"
#include "app/controls.h"
#include "app/pressablelabel.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "online/webaddress.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace {

// A version label: screen readers hear the version it shows, described by its role.
QLabel *VersionLabel(const char *name, const char *role, QRect geometry, QWidget *parent)
{
    QLabel *label = MakeValueLabel(Ansi(role), "0.00", geometry, parent, {.transparent = false});
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

} // namespace

UpdateNoticeWindow::UpdateNoticeWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("版本更新提示"), 336, 369, parent), state(state)
{
    CloseOnEscape();
    currentCaptionLabel = MakeLabel(Ansi("当前版本："), {27, 16, 72, 24}, this, {.transparent = false});
    currentVersionLabel = VersionLabel("标签_当前版本号", "当前版本", {98, 19, 88, 22}, this);
    latestCaptionLabel = MakeLabel(Ansi("最新版本："), {27, 43, 72, 24}, this, {.transparent = false});
    latestVersionLabel = VersionLabel("标签_最新版本号", "最新版本", {98, 45, 88, 22}, this);
    detailsCaptionLabel = MakeLabel(Ansi("更新详情："), {27, 77, 72, 24}, this, {.transparent = false});

    detailsBox = new QPlainTextEdit(this);
    detailsBox->setGeometry(25, 105, 280, 175);
    detailsBox->setReadOnly(true);
    detailsBox->setObjectName(QString::fromUtf8("编辑框_更新内容"));
    detailsBox->setAccessibleName(detailsCaptionLabel->text());

    // The strip lies under the forum link and the download button, so it is made first.
    toolStrip = new QToolBar(this);
    toolStrip->setGeometry(0, 288, 330, 52);
    toolStrip->setMovable(false);
    toolStrip->setAccessibleName(AnsiToQString(Ansi("工具条")));

    auto *forumLink = new PressableLabel(this, PressableLabel::MouseTrigger::Press, QAccessible::Link);
    forumLink->setText(AnsiToQString(Ansi("Fenwold ") + Ansi(Config::forumAddress)));
    forumLink->setGeometry(8, 296, 192, 40);
    forumLink->setAttribute(Qt::WA_TranslucentBackground);
    forumLink->setWordWrap(true);
    forumLink->setAccessibleName(forumLink->text());
    forumLink->onActivated = [this] { ForumLinkPressed(); };
    forumLinkLabel = forumLink;

    // Keeps the dialog's auto-default: no field here needs Enter for itself, so Return downloads wherever the
    // focus is but on the forum link, which opens.
    downloadButton = MakeButton(Ansi("下载更新"), {208, 296, 106, 40}, this, true);
    downloadButton->setObjectName(QString::fromUtf8("按钮_下载更新"));
    connect(downloadButton, &QPushButton::clicked, this, &UpdateNoticeWindow::DownloadClicked);
}

void UpdateNoticeWindow::OnCreate()
{
    currentVersionLabel->setText(AnsiToQString(state.currentVersionText));
    latestVersionLabel->setText(AnsiToQString(state.currentDocumentTexts.head));
    detailsBox->setPlainText(AnsiToQString(state.currentDocumentTexts.body));
}

void UpdateNoticeWindow::ForumLinkPressed()
{
    services.OpenAddress(Ansi(Config::forumThreadAddress));
}

void UpdateNoticeWindow::DownloadClicked()
{
    // The link comes from the network: only a web address goes to the browser.
    const Text link = state.currentDocumentTexts.link;
    if (IsWebAddress(link))
        services.OpenAddress(link);
}
