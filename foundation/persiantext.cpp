#include "persiantext.h"

#include <QLocale>

namespace PersianText {

QString fold(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case 0x064A: // ARABIC LETTER YEH
        case 0x0649: // ARABIC LETTER ALEF MAKSURA
            c = QChar(0x06CC); // ARABIC LETTER FARSI YEH
            break;
        case 0x0643: // ARABIC LETTER KAF
            c = QChar(0x06A9); // ARABIC LETTER KEHEH
            break;
        default:
            break;
        }
    }
    return out;
}

bool contains(const QString &text, const QString &part, Qt::CaseSensitivity cs)
{
    return fold(text).contains(fold(part), cs);
}

bool equal(const QString &a, const QString &b)
{
    return fold(a) == fold(b);
}

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator made{QLocale(QLocale::Persian, QLocale::Iran)};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

int compare(const QString &a, const QString &b)
{
    return collator().compare(fold(a), fold(b));
}

} // namespace PersianText
