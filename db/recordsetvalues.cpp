/*
 * Converts values between the record set's three forms. toStored turns a database or user value
 * into the snapshot's form for its field type and reports through ok whether it parsed. toBound
 * turns a snapshot value into a bind parameter, keeping each null typed. historyText renders a
 * value as the change history's text.
 */
#include "recordset.h"

#include "amount.h"
#include "audit.h"

#include <QDateTime>

// How values move between the database, the snapshot and the history.

QVariant RecordSet::toStored(const FieldDef &f, const QVariant &v, bool *ok) const
{
    *ok = true;
    // Empty input is never a parse failure: ok stays true and an invalid QVariant comes back.
    if (v.isNull() || !v.isValid())
        return {};
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Integer: {
        bool good = false;
        // Text is trimmed first, so " 42 " gives 42. A failed parse still returns 0, with ok
        // false.
        const int n = v.toString().trimmed().toInt(&good);
        if (!good)
            *ok = false;
        return n;
    }
    case FieldType::Decimal: {
        const std::optional<qint64> n = Amount::fromVariant(v);
        if (!n)
            *ok = false;
        return qlonglong(n.value_or(0));
    }
    case FieldType::Text: return v.toString();
    case FieldType::DateTime: {
        if (v.userType() == QMetaType::QDateTime)
            return v;
        if (v.userType() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), v.toTime());
        // The ISO form is tried first, then the space-separated one. If both fail, an invalid
        // QDateTime is returned with ok false.
        QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            *ok = false;
        return dt;
    }
    case FieldType::Blob: return v.toByteArray();
    }
    return v;
}

QVariant RecordSet::toBound(const FieldDef &f, const QVariant &v) const
{
    switch (f.type) {
    case FieldType::Key:
    // A null stays a null of the field's own type rather than an untyped one.
    case FieldType::Integer: return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    case FieldType::Decimal:
        return v.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(v.toLongLong());
    case FieldType::Text: return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    case FieldType::DateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(v.toDateTime());
    case FieldType::Blob:
        return v.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v.toByteArray());
    }
    return v;
}

QString RecordSet::historyText(int column, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (m_def.fields[column].type) {
    // Blob contents never reach the history: a non-empty blob becomes Auditor::kHidden and an
    // empty one becomes empty text.
    case FieldType::Blob: return v.toByteArray().isEmpty() ? QString() : Auditor::kHidden;
    case FieldType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return v.toString();
    }
}
