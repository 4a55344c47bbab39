#include "persiantext.h"

#include <QLocale>

namespace PersianText {

namespace {

constexpr char16_t kYeh = 0x06CC; // ARABIC LETTER FARSI YEH
constexpr char16_t kKaf = 0x06A9; // ARABIC LETTER KEHEH

// The Persian form of one character.
inline char16_t folded(char16_t c)
{
    switch (c) {
    case 0x064A: // ARABIC LETTER YEH
    case 0x0649: // ARABIC LETTER ALEF MAKSURA
        return kYeh;
    case 0x0643: // ARABIC LETTER KAF
        return kKaf;
    default:
        return c;
    }
}

} // namespace

QString fold(const QString &text)
{
    // Most texts hold no Arabic form: they are handed back without a copy.
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && folded(begin[i]) == begin[i])
        ++i;
    if (i == size)
        return text;
    QString out = text;
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    for (; i < size; ++i)
        data[i] = folded(data[i]);
    return out;
}

bool contains(const QString &text, const QString &part, Qt::CaseSensitivity cs)
{
    return fold(text).contains(fold(part), cs);
}

bool equal(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && folded(x) != folded(y))
            return false;
    }
    return true;
}

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator made{QLocale(QLocale::Persian, QLocale::Iran)};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        // The collator sets itself up at its first use; do it here, once,
        // so that later uses only read it.
        (void)made.compare(QStringLiteral("a"), QStringLiteral("b"));
        return made;
    }();
    return c;
}

int compare(const QString &a, const QString &b)
{
    return collator().compare(fold(a), fold(b));
}

QCollatorSortKey sortKey(const QString &text)
{
    return collator().sortKey(fold(text));
}

} // namespace PersianText
