#include "amount.h"

#include <QByteArray>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace Amount {

namespace {

constexpr quint64 kMaxPositive = quint64(std::numeric_limits<qint64>::max());
constexpr quint64 kMaxNegative = kMaxPositive + 1; // magnitude of INT64_MIN

// Value of a digit in any accepted script, or -1.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    return -1;
}

bool isIgnored(QChar c)
{
    return c == u',' || c.unicode() == 0x066C || c.isSpace();
}

// Appends one decimal digit to a magnitude; false when it would pass `limit`.
bool appendDigit(quint64 &magnitude, int digit, quint64 limit)
{
    if (magnitude > (limit - quint64(digit)) / 10)
        return false;
    magnitude = magnitude * 10 + quint64(digit);
    return true;
}

qint64 applySign(quint64 magnitude, bool negative)
{
    // Conversion of out-of-range unsigned values to signed is modular in C++20,
    // which gives INT64_MIN for a magnitude of 2^63.
    return negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

// Strict decimal text as returned by a database driver: optional surrounding
// white space, optional sign, ASCII digits, optional '.' followed by zeros.
std::optional<qint64> parseDecimalText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return qint64(0);

    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    const quint64 limit = negative ? kMaxNegative : kMaxPositive;
    quint64 magnitude = 0;
    qsizetype digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        if (!appendDigit(magnitude, text[i].unicode() - u'0', limit))
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i] == u'0'; ++i) { }
    }
    if (i != text.size())
        return std::nullopt;
    return applySign(magnitude, negative);
}

// Adds with wrap-around and reports the direction of any overflow:
// +1 when the true result is 2^64 above the returned one, -1 when below.
int wrappingAdd(qint64 a, qint64 b, qint64 &result)
{
    result = qint64(quint64(a) + quint64(b));
    if (b > 0 && result < a)
        return 1;
    if (b < 0 && result > a)
        return -1;
    return 0;
}

} // namespace

QString format(qint64 value, QChar groupSeparator)
{
    if (value == 0)
        return QString();
    const bool negative = value < 0;
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);

    // 19 digits, 6 separators and a sign at most.
    QChar buffer[32];
    int pos = 32;
    int inGroup = 0;
    while (magnitude != 0) {
        if (inGroup == 3) {
            buffer[--pos] = groupSeparator;
            inGroup = 0;
        }
        buffer[--pos] = QChar(char16_t(u'0' + magnitude % 10));
        magnitude /= 10;
        ++inGroup;
    }
    if (negative)
        buffer[--pos] = u'-';
    return QString(buffer + pos, 32 - pos);
}

std::optional<qint64> parse(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i == text.size())
        return qint64(0);

    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    const quint64 limit = negative ? kMaxNegative : kMaxPositive;
    quint64 magnitude = 0;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        const int digit = digitValue(c);
        if (digit >= 0) {
            if (!appendDigit(magnitude, digit, limit))
                return std::nullopt;
            anyDigit = true;
        } else if (!isIgnored(c)) {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return applySign(magnitude, negative);
}

std::optional<qint64> fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return qint64(0);

    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 v = value.toULongLong();
        if (v > kMaxPositive)
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        constexpr double kLimit = 9007199254740992.0; // 2^53
        if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) >= kLimit)
            return std::nullopt;
        return qint64(v);
    }
    case QMetaType::QString:
        return parseDecimalText(value.toString());
    case QMetaType::QByteArray:
        return parseDecimalText(QString::fromLatin1(value.toByteArray()));
    default:
        return std::nullopt;
    }
}

bool add(qint64 a, qint64 b, qint64 *out)
{
    qint64 result = 0;
    if (wrappingAdd(a, b, result) != 0)
        return false;
    if (out)
        *out = result;
    return true;
}

std::optional<qint64> sum(const QList<qint64> &values)
{
    // The exact total is `total + wraps * 2^64`; it fits only when wraps is 0.
    // wraps changes by at most one per element, so it cannot overflow itself.
    qint64 total = 0;
    qint64 wraps = 0;
    for (qint64 v : values)
        wraps += wrappingAdd(total, v, total);
    if (wraps != 0)
        return std::nullopt;
    return total;
}

} // namespace Amount
