#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// What both of the program's drivers take from Qt's SQL interface alike.
namespace BoundValues {

// Whether a bound value stands for NULL: an empty variant, or a null value
// of a type that has one (a null text, date or byte array), as Qt's own
// drivers take it.
inline bool isNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    default: return false;
    }
}

// A name in double quotes (a quote inside doubled); one already quoted as it is.
inline QString quotedName(const QString &identifier)
{
    if (identifier.size() >= 2 && identifier.startsWith(u'"') && identifier.endsWith(u'"'))
        return identifier;
    QString escaped = identifier;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// A quoted name's text (quotes removed, doubled ones made single); `unquoted`
// applied to any other.
inline QString nameInside(const QString &name, QString (*unquoted)(const QString &))
{
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return unquoted(name);
}

} // namespace BoundValues
