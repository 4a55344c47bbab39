/*
 * Registers bundled font files from resources and switches the application font to kFamily, then
 * installs the screen-text watcher. Later calls ask whether that family is in use, or get the
 * fallback list for text whose digits must show as ASCII.
 */
#include "screenfont.h"

#include "screentext.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace ScreenFont {

namespace {

bool addFaces(std::initializer_list<const char *> paths)
{
    bool any = false;
    for (const char *path : paths) {
        // Missing resources are skipped. The registration call comes before || any, so it still
        // runs after an earlier success.
        if (QFile::exists(QString::fromLatin1(path)))
            any = QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0 || any;
    }
    return any;
}

} // namespace

bool apply()
{
    const bool any = addFaces({":/screenfonts/Vazirmatn-UI-FD-Regular.ttf", ":/screenfonts/Vazirmatn-UI-FD-Bold.ttf"});
    // Nothing changes unless the family is known after registration, so a build without the faces
    // keeps the platform font.
    if (!any || !QFontDatabase::families().contains(kFamily))
        return false;
    // The technical faces are added only once the screen face is in place; their result is not
    // checked.
    addFaces({":/screenfonts/Vazirmatn-Regular.ttf", ":/screenfonts/Vazirmatn-Bold.ttf"});
    QFont font = QApplication::font();
    font.setFamilies({kFamily});
    QApplication::setFont(font);
    ScreenText::watch(*qApp);
    return true;
}

bool persianDigits()
{
    return QApplication::font().family() == kFamily;
}

QStringList technicalFamilies()
{
    // Where the plain face is not built in, a face of the platform's that
    // has both scripts.
    return {kTechnicalFamily, QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"), QStringLiteral("Tahoma")};
}

QFont technical(QFont base)
{
    base.setFamilies(technicalFamilies());
    return base;
}

} // namespace ScreenFont
