/*
 * Builds the about window: a bold heading above a read-only text box that always shows its scroll
 * bar and holds the description in a 16 px font.
 */
#include "app/aboutwindow.h"

#include "app/config.h"
#include "app/controls.h"

#include <QLabel>
#include <QPlainTextEdit>

Text AboutDescriptionText()
{
    // The description's last line ends with the forum address and has no line end after it.
    return Ansi("Kelvaro为Fenwold用户Quennick耗时一个月呕心沥血创作而成\r\n如果有bug，可以到建议提出窗口反馈一下\r\n"
                "软件制作不易，喷子左转不送！\r\nFenwold ") +
           Text(Config::forumAddress);
}

AboutWindow::AboutWindow(WindowServices &services, QWidget *parent)
    : ProgramWindow(services, Ansi("关于"), 511, 248, parent)
{
    CloseOnEscape();
    headingLabel = MakeLabel(Ansi("Kelvaro2.0（原Dorvani）"), {128, 8, 264, 32}, this, {.pixelSize = 18, .bold = true});

    descriptionBox = new QPlainTextEdit(this);
    descriptionBox->setGeometry(24, 40, 464, 160);
    // Read-only, yet the user can still select and copy the address.
    descriptionBox->setReadOnly(true);
    descriptionBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = descriptionBox->font();
    font.setPixelSize(16);
    descriptionBox->setFont(font);
    // The description is converted from Ansi to QString only here, for display.
    descriptionBox->setPlainText(AnsiToQString(AboutDescriptionText()));
    descriptionBox->setAccessibleName(AnsiToQString(Ansi("说明")));
}
