#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// The fields of one record as a report reads them: the organisation row,
// or the current row of a record set. An unknown field gives an invalid
// QVariant, which prints as nothing.
using FieldLookup = std::function<QVariant(const QString &field)>;

// Any object with `QVariant value(const QString &) const` (Organisation,
// RecordSet); the object must outlive the lookup.
template <class Record>
FieldLookup fieldsOf(const Record &record)
{
    return [&record](const QString &field) { return record.value(field); };
}
