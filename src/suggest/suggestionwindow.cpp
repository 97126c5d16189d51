#include "suggest/suggestionwindow.h"

#include "app/config.h"
#include "app/controls.h"
#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "suggest/suggestionrecord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

SuggestionWindow::SuggestionWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("建议提出窗口"), 491, 294, parent), ftpTarget(ConfiguredFtpTarget()), state(state)
{
    // One label whose lines stand beside the boxes; the label breaks lines at LF.
    Text captions = Ansi("留言标题：\r\n\r\n您的名字：\r\n\r\n电子邮件：\r\n\r\n电话号码：\r\n\r\n"
                         "主页地址：\r\n\r\n\r\n\r\n\r\n留言内容：");
    captionsLabel = MakeLabel(captions.replace("\r\n", "\n"), {8, 12, 64, 176}, this, {.transparent = false});
    captionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The lines stand beside the boxes at the layout's 12 px pitch, closer than the font's own line spacing.
    captionsLabel->setTextFormat(Qt::RichText);
    captionsLabel->setText(
        QStringLiteral("<div style=\"line-height: 12px; -qt-line-height-type: fixed\">%1</div>")
            .arg(captionsLabel->text().toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
    captionsLabel->setAccessibleName(AnsiToQString(Ansi("留言标题：")));

    const auto lineBox = [this](int top, const char *role) { return MakeField(Ansi(role), {72, top, 208, 18}, this); };
    titleBox = lineBox(8, "留言标题");
    nameBox = lineBox(34, "您的名字");
    emailBox = lineBox(58, "电子邮件");
    phoneBox = lineBox(81, "电话号码");
    homepageBox = lineBox(105, "主页地址");
    contentBox = new QPlainTextEdit(this);
    contentBox->setGeometry(72, 132, 400, 88);
    contentBox->setAccessibleName(AnsiToQString(Ansi("留言内容")));
    contentBox->setTabChangesFocus(true);

    submitButton = MakeButton(Ansi("确定留言"), {112, 232, 80, 28}, this);
    connect(submitButton, &QPushButton::clicked, this, &SuggestionWindow::SubmitClicked);
    forumButton = MakeButton("Fenwold", {280, 232, 80, 28}, this);
    connect(forumButton, &QPushButton::clicked, this, &SuggestionWindow::ForumClicked);
}

SuggestionFields SuggestionWindow::Fields() const
{
    // The content box holds its lines apart; the record keeps them with CR LF as typed on the form.
    QString content = contentBox->toPlainText();
    content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return SuggestionFields{QStringToAnsi(titleBox->text()),    QStringToAnsi(nameBox->text()),
                            QStringToAnsi(emailBox->text()),    QStringToAnsi(phoneBox->text()),
                            QStringToAnsi(homepageBox->text()), QStringToAnsi(content)};
}

void SuggestionWindow::SubmitClicked()
{
    const Text record = SuggestionRecord(Fields(), state.floorNumberText, state.recordTailText);
    // The buttons stay greyed while the upload runs; the window takes no input meanwhile, but its close box
    // ends the upload and the window.
    submitButton->setEnabled(false);
    forumButton->setEnabled(false);
    const FtpTarget target = ftpTarget;
    const Text floorText = state.floorNumberText;
    UploadResult result = UploadResult::Cancelled;
    services.WaitForTransfer(this, true, [&](const TransferCancel &cancel) {
        result = UploadSuggestion(target, record, floorText, &cancel);
    });

    switch (result) {
    case UploadResult::Cancelled:
        break;
    case UploadResult::Uploaded:
        services.ShowMessageBox(Ansi("留言成功！"), Ansi("成功！"), BoxIcon::Information);
        break;
    case UploadResult::ConnectFailed:
    case UploadResult::FloorFailed:
        OpenErrorReport(services, state, SecondNetworkErrorText());
        break;
    case UploadResult::GuestBookFailed:
        OpenErrorReport(services, state, FirstNetworkErrorText());
        break;
    }

    submitButton->setEnabled(true);
    forumButton->setEnabled(true);
}

void SuggestionWindow::ForumClicked()
{
    services.OpenAddress(Text(Config::forumAddress));
}
