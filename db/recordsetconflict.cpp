#include "recordset.h"

#include "amount.h"
#include "audit.h"
#include "changedelsewhere.h"
#include "database.h"

#include <QSqlQuery>

#include <algorithm>

// Saves and deletes against what others saved meanwhile: which fields they
// check, and what an update or a delete that found its row changed or gone does.

bool RecordSet::isChecked(const QString &table, const QString &field)
{
    if (Auditor::isHidden(table, field) || Auditor::isUntracked(table, field))
        return false;
    return !(table == u"seporde" && (field == u"mablagh_seporde" || field == u"mablagh_esterdad"));
}

Status RecordSet::rereadRow(int row, bool *found)
{
    *found = false;
    const TableDef *table = Schema::table(m_writeTable);
    const int keyColumn = fieldIndex(Schema::kKey);
    if (!table || keyColumn < 0)
        return Status::failure(QStringLiteral("جدول «%1» كليد ندارد").arg(m_writeTable));
    // The columns of the snapshot that the table holds (not those a query derives).
    QList<int> columns;
    QStringList quoted;
    const Dialect &d = m_db.dialect();
    for (int c = 0; c < m_def.fields.size(); ++c) {
        if (isRead(c) && table->field(m_def.fields[c].name)) {
            columns << c;
            quoted << d.quote(m_def.fields[c].name);
        }
    }
    const QString sql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + d.quote(m_writeTable) + QStringLiteral(" WHERE ") + d.quote(Schema::kKey) + QStringLiteral(" = ?");
    Row full = fullRow(row);
    bool readable = true;
    Status st = m_db.exec(sql, {cell(row, keyColumn).toInt()}, [&](const QSqlQuery &q) {
        *found = true;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant raw = q.value(i);
            bool ok = true;
            full[columns[i]] = raw.isNull() ? QVariant() : toStored(m_def.fields[columns[i]], raw, &ok);
            readable = readable && ok;
        }
    });
    if (!st.ok())
        return Status::failure(QStringLiteral("خواندن جدول «%1»: %2").arg(m_writeTable, st.message()));
    if (!*found || !readable)
        return Status::success();
    if (m_derive)
        m_derive(full);
    m_rows[row] = compactRow(full);
    refreshCaches(row);
    return Status::success();
}

QString RecordSet::typedText(int column) const
{
    const FieldDef &f = m_def.fields[column];
    const QVariant &v = m_buffer[column];
    if (v.isNull() || !v.isValid())
        return {};
    if (Auditor::isHidden(m_writeTable, f.name))
        return Auditor::kHidden;
    if (f.type == FieldType::Decimal)
        return Amount::format(v.toLongLong());
    return historyText(column, v);
}

Status RecordSet::refusedUpdate(int row)
{
    bool found = false;
    if (Status st = rereadRow(row, &found); !st.ok())
        return st;
    if (!found)
        return Status::failure(
            QStringLiteral("اين رکورد در جدول «%1» ديگر وجود ندارد؛ شايد كاربر ديگري آن را حذف كرده است")
                .arg(m_writeTable));
    // Changed meanwhile: the row shows what is stored now, and the message
    // what was typed, in the table's order.
    QList<int> columns(m_changed.cbegin(), m_changed.cend());
    std::sort(columns.begin(), columns.end());
    QList<ChangedElsewhere::Typed> typed;
    for (int c : std::as_const(columns)) {
        const QString &name = m_def.fields[c].name;
        typed.append({m_captions.value(name, name), typedText(c)});
    }
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_changedElsewhere = true;
    return Status::failure(ChangedElsewhere::message(typed));
}

Status RecordSet::refusedRemove(int row)
{
    bool found = false;
    if (Status st = rereadRow(row, &found); !st.ok())
        return st;
    if (!found) {
        // Deleted meanwhile by someone else: what was asked for is done.
        dropRow(row);
        return Status::success();
    }
    // Changed meanwhile: the row stays and shows what is stored now.
    m_changedElsewhere = true;
    return Status::failure(ChangedElsewhere::kNotDeleted);
}
