#include "entryvalues.h"

#include "amount.h"
#include "persiancalendar.h"

namespace EntryValues {

namespace {

const QString kNotDigits = QStringLiteral("«%1» فقط رقم مي پذيرد؛ «%2» عدد نيست");
const QString kTooManyDigits = QStringLiteral("«%1» حداكثر %2 رقم مي پذيرد؛ %3 رقم وارد شده است");
const QString kTooLong = QStringLiteral("«%1» حداكثر %2 حرف مي پذيرد؛ متن وارد شده %3 حرف است");
const QString kDateTooLong =
    QStringLiteral("«%1» يك تاريخ ده حرفي است (مانند 1393/02/05)؛ متن وارد شده %2 حرف است");

bool isDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669);
}

bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u',' || u == 0x066C || u == 0x060C || c.isSpace();
}

} // namespace

Status readNumber(const QString &typed, const QString &caption, QVariant *out)
{
    QString digits;
    for (QChar c : typed) {
        if (isDigit(c))
            digits += c;
        else if (!isSeparator(c))
            return Status::failure(kNotDigits.arg(caption, typed));
    }
    if (digits.isEmpty()) {
        if (!typed.trimmed().isEmpty())
            return Status::failure(kNotDigits.arg(caption, typed));
        *out = QVariant();
        return Status::success();
    }
    if (digits.size() > kMaxDigits)
        return Status::failure(kTooManyDigits.arg(caption).arg(kMaxDigits).arg(digits.size()));
    const std::optional<qint64> value = Amount::parse(digits);
    if (!value)
        return Status::failure(kNotDigits.arg(caption, typed));
    *out = QVariant(qlonglong(*value));
    return Status::success();
}

QString widenYear(const QString &typed, int todayJalaliYear)
{
    if (typed.size() != 2 || !isDigit(typed[0]) || !isDigit(typed[1]))
        return typed;
    QString ascii;
    for (QChar c : typed)
        ascii += QChar(char16_t(u'0' + Amount::parse(QString(c)).value_or(0)));
    return PersianCalendar::expandYear(ascii, todayJalaliYear);
}

Status checkWidth(const QString &text, int width, const QString &caption)
{
    if (width > 0 && text.size() > width)
        return Status::failure(kTooLong.arg(caption).arg(width).arg(text.size()));
    return Status::success();
}

Status checkDate(const QString &text, const QString &caption)
{
    if (text.size() > kDateLength)
        return Status::failure(kDateTooLong.arg(caption).arg(text.size()));
    return Status::success();
}

} // namespace EntryValues
