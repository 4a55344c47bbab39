/*
 * Turns typed code text into an int. asciiDigits maps the two Unicode digit blocks onto ASCII by
 * offset, and parse applies it before its own character check and QString::toInt.
 */
#include "codetext.h"

namespace CodeText {

QString asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Each block holds ten consecutive code points, so subtracting the block's zero gives the
        // digit: U+06F5 becomes '5'.
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

std::optional<int> parse(const QString &text)
{
    const QString t = asciiDigits(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        // A sign counts only in first place and with something after it, so "-" alone fails, as do
        // inner blanks; toInt then rejects values out of range, such as 2147483648.
        const bool sign = i == 0 && (t[i] == u'-' || t[i] == u'+') && t.size() > 1;
        if (!sign && !(t[i] >= u'0' && t[i] <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace CodeText
