#include "bidi.h"

namespace {

constexpr char16_t kLeftToRightEmbedding = 0x202A; // LEFT-TO-RIGHT EMBEDDING
constexpr char16_t kPopDirectional = 0x202C; // POP DIRECTIONAL FORMATTING

bool isPath(QStringView text)
{
    if (!text.contains(u'/') && !text.contains(u'\\'))
        return false;
    for (QChar c : text) {
        if (!c.isDigit() && c != u'/')
            return true;
    }
    return false; // a date
}

bool startsLikePath(QStringView word)
{
    if (word.startsWith(u'/') || word.startsWith(u'\\') || word.startsWith(u'~') || word.startsWith(u"./")
        || word.startsWith(u"../"))
        return true;
    return word.size() >= 3 && word[0].isLetter() && word[0].unicode() < 128 && word[1] == u':'
        && (word[2] == u'\\' || word[2] == u'/');
}

QString embedded(QStringView path)
{
    return QChar(kLeftToRightEmbedding) + path.toString() + QChar(kPopDirectional);
}

// Words outside « »: a path-like word loses its trailing punctuation to the sentence.
QString isolateWords(QStringView text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        QStringView word = text.mid(i, end - i);
        qsizetype keep = word.size();
        while (keep > 0 && QStringView(u":،.؛,;)").contains(word[keep - 1]))
            --keep;
        const QStringView core = word.left(keep);
        if (startsLikePath(core) && isPath(core))
            out += embedded(core) + word.mid(keep);
        else
            out += word;
        i = end;
    }
    return out;
}

} // namespace

QString isolatePaths(const QString &text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'«', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'»', open + 1);
        if (close < 0) {
            out += isolateWords(QStringView(text).mid(i));
            break;
        }
        out += isolateWords(QStringView(text).mid(i, open - i));
        const QStringView inside = QStringView(text).mid(open + 1, close - open - 1);
        out += u'«';
        out += isPath(inside) && !inside.contains(QChar(kLeftToRightEmbedding)) ? embedded(inside) : inside.toString();
        out += u'»';
        i = close + 1;
    }
    return out;
}
