#include "screenfont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace ScreenFont {

bool apply()
{
    bool any = false;
    for (const char *path : {":/screenfonts/Vazirmatn-UI-FD-Regular.ttf", ":/screenfonts/Vazirmatn-UI-FD-Bold.ttf"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            any = QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0 || any;
    }
    if (!any || !QFontDatabase::families().contains(kFamily))
        return false;
    QFont font = QApplication::font();
    font.setFamilies({kFamily});
    QApplication::setFont(font);
    return true;
}

} // namespace ScreenFont
