/*
 * Decides which characters a text field may hold, and turns hidden characters into visible marks
 * or escapes when stored text is shown. kindOf looks table.field up in the number list first, then
 * the several-lines list, and falls back to one line. refusedAt walks the text once, and check
 * turns the first refused position into a failure that names the box and the character's code.
 * visible and escapedText share isHidden, so every character a report marks is one a terminal gets
 * as a code, and the joiners pass through both.
 */
#include "storedtext.h"

#include <QHash>
#include <QSet>

namespace {

// Named on their own because isHidden lets both through while refusedAt refuses them in a Number
// field.
constexpr char16_t kZeroWidthNonJoiner = 0x200C;
constexpr char16_t kZeroWidthJoiner = 0x200D;

bool isLineBreakOrTab(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r';
}

bool isDirectionControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}

// C0, DEL, C1 and the two separators that break a line unseen.
bool isControl(char16_t c)
{
    // Tab, line feed and carriage return are below 0x20 and so count here too, which is why
    // isHidden and refusedAt test isLineBreakOrTab before this.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool isZeroWidth(char16_t c)
{
    return c == 0x200B || c == kZeroWidthNonJoiner || c == kZeroWidthJoiner || c == 0x2060 || c == 0xFEFF;
}

// What visible() marks and escaped() writes as a code.
bool isHidden(char16_t c)
{
    // Tested first: isControl alone would mark tab and line ends as hidden.
    if (isLineBreakOrTab(c))
        return false;
    return isDirectionControl(c) || isControl(c)
        || (isZeroWidth(c) && c != kZeroWidthNonJoiner && c != kZeroWidthJoiner);
}

QString codeOf(char16_t c)
{
    // Four uppercase hex digits, zero-padded: 0x202E gives "U+202E", BEL gives "U+0007"; a
    // char16_t never needs more than four.
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The text fields that hold several lines, and those that hold a number, a
// code or a date: every other text field is one line of text.
const QHash<QString, QSet<QString>> &multiLineFields()
{
    // Short messages between users are free text.
    static const QHash<QString, QSet<QString>> fields{
        {QStringLiteral("Message"), {QStringLiteral("text")}},
    };
    return fields;
}

const QHash<QString, QSet<QString>> &numberFields()
{
    static const QHash<QString, QSet<QString>> fields{
        {QStringLiteral("masolin"),
         {QStringLiteral("sal"), QStringLiteral("date"), QStringLiteral("cod_dastagh"),
          QStringLiteral("sh_hesab_tamalok"), QStringLiteral("sh_hesab_hazinei")}},
        {QStringLiteral("seporde"),
         {QStringLiteral("gharardad"), QStringLiteral("t_gharardad"), QStringLiteral("date_sabt")}},
        {QStringLiteral("riz_seporde"),
         {QStringLiteral("gharardad"), QStringLiteral("t_gharardad"), QStringLiteral("tarikh"),
          QStringLiteral("shoamre_hesab"), QStringLiteral("sh_name"), QStringLiteral("t_name"),
          QStringLiteral("sanad")}},
        {QStringLiteral("user2"), {QStringLiteral("date_sabt")}},
        {QStringLiteral("Message"), {QStringLiteral("data")}},
        {QStringLiteral("audit_log"), {QStringLiteral("date"), QStringLiteral("contract")}},
    };
    return fields;
}

// `value`: every backslash, tab and line end escaped too, so that the
// text comes back whole from what is written.
QString escapedText(const QString &text, bool value)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Without `value` these three stay raw, but a carriage return still falls through to "\r".
        if (!value && (c == u'\\' || c == u'\t' || c == u'\n'))
            out += ch;
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (!isHidden(c))
            out += ch;
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// %1 is the caption or the field name, %2 the refused character's code from codeOf.
const QString kRefused = QStringLiteral("«%1»: حرف نامرئي %2 در متن است؛ آن را پاك كنيد");

} // namespace

namespace StoredText {

Kind kindOf(const QString &table, const QString &field)
{
    // Checked before the several-lines list, so a field listed in both is a Number.
    if (numberFields().value(table).contains(field))
        return Kind::Number;
    if (multiLineFields().value(table).contains(field))
        return Kind::Lines;
    return Kind::Line;
}

qsizetype refusedAt(const QString &text, Kind kind)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // DEL (0x7F) is outside this range and goes on to isControl.
        if (c >= 0x20 && c < 0x7F)
            continue; // the common case, at once
        if (isLineBreakOrTab(c) ? kind != Kind::Lines
                                : isDirectionControl(c) || isControl(c) || (kind == Kind::Number && isZeroWidth(c)))
            return i;
    }
    // Also for an empty text.
    return -1;
}

Status check(const QString &table, const QString &field, const QString &text, const QString &caption)
{
    const qsizetype at = refusedAt(text, kindOf(table, field));
    if (at < 0)
        return Status::success();
    return Status::failure(kRefused.arg(caption.isEmpty() ? field : caption, codeOf(text[at].unicode())));
}

QString visible(const QString &text)
{
    qsizetype i = 0;
    // Finds the first hidden character; when there is none the text is returned as it came, with
    // no copy built.
    while (i < text.size() && !isHidden(text[i].unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isHidden(c))
            out += u'‹' + codeOf(c) + u'›';
        else
            out += text[i];
    }
    return out;
}

QString escaped(const QString &text)
{
    return escapedText(text, true);
}

QString escapedMessage(const QString &text)
{
    return escapedText(text, false);
}

} // namespace StoredText
