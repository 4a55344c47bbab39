#include "recordset.h"

#include "persiantext.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

// The order of the rows shown: texts in Persian alphabetical order, numbers
// by value, dates (text) as written, NULL first; equal values keep the order
// they were read in.
void RecordSet::sortRows(QList<int> &rows, int column) const
{
    const FieldType type = m_def.fields[column].type;
    if (type == FieldType::Text) {
        // Persian alphabetical order, yeh and kaf in either form alike
        // (PersianText); a key per row, made once, and NULL first.
        std::vector<std::optional<QCollatorSortKey>> keys;
        keys.reserve(rows.size());
        for (int row : std::as_const(rows)) {
            const QVariant &v = cell(row, column);
            keys.push_back(v.isNull() ? std::nullopt : std::make_optional(PersianText::sortKey(v.toString())));
        }
        std::vector<int> at(rows.size());
        std::iota(at.begin(), at.end(), 0);
        std::stable_sort(at.begin(), at.end(), [&keys](int a, int b) {
            if (!keys[a] || !keys[b])
                return !keys[a] && keys[b];
            return keys[a]->compare(*keys[b]) < 0;
        });
        QList<int> ordered;
        ordered.reserve(rows.size());
        for (int i : at)
            ordered << rows[i];
        rows = std::move(ordered);
        return;
    }
    const bool numeric = m_def.fields[column].isNumeric();
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QVariant &x = cell(a, column);
        const QVariant &y = cell(b, column);
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        if (numeric)
            return x.toLongLong() < y.toLongLong();
        return QString::compare(x.toString(), y.toString()) < 0;
    });
}
