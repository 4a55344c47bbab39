/*
 * Prepares Persian text for display and copying. isolatePaths wraps file paths in a left-to-right
 * embedding so that nearby right-to-left words do not reorder them. rightToLeftLines puts a
 * right-to-left mark in front of lines that would otherwise be laid out left to right.
 * technicalWords splits the text with words() and classify() and keeps the words that must read
 * exactly as written. Both path passes use the same isPath and startsLikePath tests, so a path
 * wrapped once is still seen as one word.
 */
#include "bidi.h"

#include <algorithm>

namespace {

constexpr char16_t kLeftToRightEmbedding = 0x202A; // LEFT-TO-RIGHT EMBEDDING
constexpr char16_t kPopDirectional = 0x202C; // POP DIRECTIONAL FORMATTING

// Holds when the text has a slash or backslash and at least one character that is neither a digit
// nor '/'. So "/tmp/a" passes and "1402/05/12" fails and stays a date; a backslash is itself such
// a character, so "12\05" passes.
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
    // Only the start is tested here; isPath still decides. The drive letter must be ASCII, so
    // "C:/x" passes but a Persian letter before a colon does not.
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
        // Trailing punctuation is cut before the test and put back after the closing mark, so
        // "/tmp/a.ini،" becomes the embedded "/tmp/a.ini" followed by "،". A word that is already
        // wrapped starts with the embedding mark, fails startsLikePath and is copied unchanged.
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
        // When no « is left, or a « has no » after it, the rest of the text is handled word by
        // word, so an unmatched « stays plain text.
        if (close < 0) {
            out += isolateWords(QStringView(text).mid(i));
            break;
        }
        out += isolateWords(QStringView(text).mid(i, open - i));
        const QStringView inside = QStringView(text).mid(open + 1, close - open - 1);
        out += u'«';
        // Between « and » any path is wrapped, even one that does not start like a path. Text that
        // already holds an embedding mark is kept as it is, so running the result through again
        // does not wrap it twice.
        out += isPath(inside) && !inside.contains(QChar(kLeftToRightEmbedding)) ? embedded(inside) : inside.toString();
        out += u'»';
        i = close + 1;
    }
    return out;
}

namespace {

constexpr char16_t kRightToLeftMark = 0x200F; // RIGHT-TO-LEFT MARK

bool isRightToLeftLetter(QChar c)
{
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

bool isAsciiLetter(QChar c)
{
    return c.unicode() < 128 && c.isLetter();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A network address as a person reads it off a screen: 127.0.0.1, 127.0.0.1:5432.
bool isAddress(QStringView word)
{
    int groups = 1;
    int digits = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (isAsciiDigit(c)) {
            ++digits;
        } else if (c == u'.' && digits > 0 && groups < 4) {
            ++groups;
            digits = 0;
        } else if (c == u':' && digits > 0 && groups == 4) {
            const QStringView port = word.mid(i + 1);
            return !port.isEmpty() && std::all_of(port.begin(), port.end(), isAsciiDigit);
        } else {
            return false;
        }
    }
    return groups == 4 && digits > 0;
}

// span is the word's place in the whole text after its punctuation is cut off. line is the number
// of newlines before it, and digits tells whether it holds an ASCII digit.
struct Word
{
    enum class Kind { Persian, Latin, Number, Other };
    TextSpan span;
    int line = 0;
    Kind kind = Kind::Other;
    bool digits = false;
    bool path = false;
};

Word classify(QStringView text, TextSpan span, int line, bool betweenGuillemets)
{
    // A word gives its surrounding punctuation to the sentence.
    QStringView core = text.mid(span.start, span.length);
    qsizetype lead = 0;
    while (lead < core.size() && QStringView(u"(\"'[").contains(core[lead]))
        ++lead;
    qsizetype keep = core.size();
    while (keep > lead && QStringView(u":،.؛,;)\"']!?").contains(core[keep - 1]))
        --keep;
    core = core.mid(lead, keep - lead);
    Word w{{span.start + lead, core.size()}, line};
    bool persian = false;
    bool latin = false;
    for (QChar c : core) {
        persian = persian || isRightToLeftLetter(c);
        latin = latin || isAsciiLetter(c);
        w.digits = w.digits || isAsciiDigit(c);
    }
    // A Persian letter wins over a Latin one, and letters win over digits. So "F12" is Latin,
    // "1402/05/12" is Number, and Other is left only for words with neither letters nor digits.
    w.kind = persian ? Word::Kind::Persian : latin ? Word::Kind::Latin : w.digits ? Word::Kind::Number : Word::Kind::Other;
    // Embedding marks round a path (isolatePaths) do not make it another word.
    QString bare = core.toString();
    bare.remove(QChar(kLeftToRightEmbedding)).remove(QChar(kPopDirectional));
    w.path = isPath(bare) && (betweenGuillemets || startsLikePath(bare));
    return w;
}

// Words split at spaces and line ends; what stands between « and » is one
// word where it is a path or holds no Persian letter.
QList<Word> words(const QString &text)
{
    QList<Word> out;
    int line = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\n')
            ++line;
        if (c.isSpace() || c == u'»' || c == QChar(kRightToLeftMark)) {
            ++i;
            continue;
        }
        if (c == u'«') {
            const qsizetype close = text.indexOf(u'»', i + 1);
            const QStringView inside = QStringView(text).mid(i + 1, close < 0 ? 0 : close - i - 1);
            // The whole text between the guillemets becomes one word only when it is closed on the
            // same line and is either a path or holds no Persian letter. Otherwise only the « is
            // skipped, and what follows is split at spaces as usual.
            if (close > 0 && !inside.contains(u'\n')
                && (isPath(inside) || std::none_of(inside.begin(), inside.end(), isRightToLeftLetter))) {
                out << classify(text, {i + 1, inside.size()}, line, true);
                i = close + 1;
            } else {
                ++i;
            }
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace() && text[end] != u'«' && text[end] != u'»')
            ++end;
        out << classify(text, {i, end - i}, line, false);
        i = end;
    }
    return out;
}

// The nearest word with letters before (step -1) or after (step 1) word i on its line.
const Word *letterNeighbour(const QList<Word> &all, qsizetype i, int step)
{
    for (qsizetype j = i + step; j >= 0 && j < all.size() && all[j].line == all[i].line; j += step) {
        if (all[j].kind == Word::Kind::Persian || all[j].kind == Word::Kind::Latin)
            return &all[j];
    }
    return nullptr;
}

} // namespace

QString rightToLeftLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    qsizetype i = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', i);
        const QStringView line = QStringView(text).mid(i, end < 0 ? text.size() - i : end - i);
        // A line with no Persian letter gets no mark, and neither does a line whose first strong
        // character is already right to left. A trailing newline yields a final empty line, which
        // is copied as well.
        if (std::any_of(line.begin(), line.end(), isRightToLeftLetter) && !line.isRightToLeft())
            out += QChar(kRightToLeftMark);
        out += line;
        if (end < 0)
            break;
        out += u'\n';
        i = end + 1;
    }
    return out;
}

QList<TextSpan> technicalWords(const QString &text)
{
    const QList<Word> all = words(text);
    QList<TextSpan> out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Word &w = all[i];
        if (!w.digits)
            continue;
        bool technical = w.path || w.kind == Word::Kind::Latin || isAddress(QStringView(text).mid(w.span.start, w.span.length));
        if (!technical && w.kind == Word::Kind::Number) {
            // A number in an English phrase: "Version 1.0", "port 5432".
            const Word *before = letterNeighbour(all, i, -1);
            // The word before is asked first, and the word after only when no letter word comes
            // before it on the line. So in "port 5432" the number is technical, while a Persian
            // word before a number rules it out even when an English word follows.
            const Word *after = before ? nullptr : letterNeighbour(all, i, 1);
            const Word *neighbour = before ? before : after;
            technical = neighbour && neighbour->kind == Word::Kind::Latin;
        }
        if (technical)
            out << w.span;
    }
    return out;
}
