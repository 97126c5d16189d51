#include "app/applicationsetup.h"

#include "platform/desktopnotice.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication &application)
{
    // The layouts give every control exact pixels, made for a 9 pt interface font at 96 dpi: a pixel size keeps
    // the texts fitting whatever the screen's dpi. Where the family is missing, fontconfig picks a CJK fallback.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    // Without the translations installed Qt keeps its English texts; nothing else depends on them.
    auto *translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    // Wayland shells find the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopApplicationId));
}
