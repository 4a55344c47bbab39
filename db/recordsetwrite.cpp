/*
 * Writes a record set's pending row back to its table, deletes its current row, and keeps the
 * in-memory rows, caches and visible list in step. post and remove follow the same order. They
 * validate, then open a transaction only when history or an after-hook is involved. They run a
 * statement guarded by the values this snapshot read, call the hook, record the history and
 * commit. Only then do they touch the snapshot. A guarded statement that matches no row goes to
 * refusedUpdate or refusedRemove, and readUnchecked supplies history values for the fields the
 * guard skips.
 */
#include "recordset.h"

#include "audit.h"
#include "database.h"
#include "storedtext.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

// Writing through a record set: a row saved, dropped or deleted, each with
// its history and what is computed after it, in one transaction.

namespace {

QString tooLongMessage(const FieldDef &f)
{
    return QStringLiteral("مقدار فيلد «%1» بيش از %2 حرف است").arg(f.name).arg(f.width);
}

} // namespace

QString RecordSet::contractOf(const Row &row) const
{
    // The history's contract column gets gharardad only for seporde and riz_seporde rows that have
    // that field; otherwise it gets an empty string.
    const int c = fieldIndex(QStringLiteral("gharardad"));
    return c < 0 || (m_writeTable != u"seporde" && m_writeTable != u"riz_seporde") ? QString() : row[c].toString();
}

Status RecordSet::post()
{
    // The flag is reset on every call, including the early return when nothing is being edited or
    // inserted.
    m_changedElsewhere = false;
    if (m_state != State::Edit && m_state != State::Insert)
        return Status::success();
    QList<int> columns(m_changed.begin(), m_changed.end());
    // Sorting gives the SET names, their binds and the history entries one shared field order,
    // which they must share to line up.
    std::sort(columns.begin(), columns.end());
    QStringList names;
    QVariantList binds;
    for (int c : std::as_const(columns)) {
        const FieldDef &f = m_def.fields[c];
        // A width of 0 means no limit. For example, a 21-character value in a width-20 field fails
        // here before anything is written.
        if (f.type == FieldType::Text && f.width > 0 && m_buffer[c].toString().size() > f.width)
            return Status::failure(tooLongMessage(f));
        // A text the row already held is written again as it was, whatever it holds.
        const bool unchanged = m_state == State::Edit && hasCurrent() && cell(currentRow(), c) == m_buffer[c];
        // An insert never counts as unchanged, so every text it writes is checked.
        if (f.type == FieldType::Text && !unchanged) {
            if (Status st = StoredText::check(m_writeTable, f.name, m_buffer[c].toString(), m_captions.value(f.name));
                !st.ok())
                return st;
        }
        names << f.name;
        binds << toBound(f, m_buffer[c]);
    }
    const int keyColumn = fieldIndex(Schema::kKey);
    const bool inserting = m_state == State::Insert;
    const int row = inserting ? -1 : currentRow();
    // An update finds its row by key. An edit that changed nothing runs no statement, so it passes
    // even without a key.
    if (!inserting && keyColumn < 0 && !names.isEmpty())
        return Status::failure(QStringLiteral("جدول «%1» كليد ندارد").arg(m_writeTable));

    // The change, what is computed after it and its history are stored
    // together or not at all.
    const Auditor *auditor = m_db.auditor();
    // An edit with no changed fields needs neither a history row nor the hook, so no transaction
    // is opened for it.
    const bool audited = auditor && Auditor::audits(m_writeTable) && (inserting || !names.isEmpty());
    const bool computed = m_afterWrite && (inserting || !names.isEmpty());
    std::optional<Transaction> tx;
    if (audited || computed) {
        tx.emplace(m_db);
        if (!tx->started().ok())
            return tx->started();
    }

    QVariant newKey;
    // The fields a save writes without checking them (see isChecked) as the
    // database holds them now: the history's "before" is that, not what this
    // snapshot read, which another write (a contract's totals from its
    // lines) may have stored since.
    QHash<int, QVariant> heldNow;
    if (inserting) {
        Status st = m_db.exec(m_db.dialect().insertReturningKey(m_writeTable, names), binds,
                              [&](const QSqlQuery &q) { newKey = q.value(0); });
        if (!st.ok())
            return Status::failure(QStringLiteral("ثبت در جدول «%1»: %2").arg(m_writeTable, st.message()));
    } else if (!names.isEmpty()) {
        if (audited) {
            // This read must come before the update, which is about to overwrite these fields.
            if (Status st = readUnchecked(row, columns, &heldNow); !st.ok())
                return Status::failure(QStringLiteral("ثبت در جدول «%1»: %2").arg(m_writeTable, st.message()));
        }
        // The key bind follows the SET values, and each checked field's read value follows the
        // key. A null read adds an expected-null entry but no bind, so the bind count depends on
        // the nulls read.
        binds << cell(row, keyColumn).toInt();
        // Each changed field must still hold what this snapshot read.
        QList<Dialect::Expected> expected;
        for (int c : std::as_const(columns)) {
            const FieldDef &f = m_def.fields[c];
            if (!isChecked(m_writeTable, f.name))
                continue;
            const QVariant &read = cell(row, c);
            expected.append({f.name, read.isNull()});
            if (!read.isNull())
                binds << toBound(f, read);
        }
        int affected = -1;
        Status st = m_db.exec(m_db.dialect().update(m_writeTable, names, expected), binds, {}, &affected);
        if (!st.ok())
            return Status::failure(QStringLiteral("ثبت در جدول «%1»: %2").arg(m_writeTable, st.message()));
        // Zero means the key is gone or a checked field no longer holds what was read. The initial
        // -1 is left when no count is reported, and is not taken as a refusal.
        if (affected == 0)
            return refusedUpdate(row);
    }
    // What was pending comes back if the post fails after this point.
    std::optional<Row> pending;
    // Restores the buffer to its state before the computed values were merged, so a failed history
    // write or commit leaves the user's pending edit as entered.
    auto failed = [&](const Status &st) {
        if (pending)
            m_buffer = *pending;
        return st;
    };
    if (computed) {
        QHash<QString, QVariant> stored;
        const int id = inserting ? newKey.toInt() : cell(row, keyColumn).toInt();
        // A failure here returns before pending is set, so the buffer is untouched.
        if (Status st = m_afterWrite(id, names, &stored); !st.ok())
            return st;
        pending = m_buffer;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int c = fieldIndex(it.key());
            bool ok = true;
            if (c >= 0)
                m_buffer[c] = it.value().isNull() ? QVariant() : toStored(m_def.fields[c], it.value(), &ok);
        }
    }
    if (audited) {
        QList<Auditor::FieldChange> changes;
        for (int c : std::as_const(columns)) {
            // For an edit, checked fields take their before-value from the snapshot, which the
            // guarded update has just shown to be current. Unchecked fields take it from heldNow
            // when it has them.
            const QString before = inserting ? QString()
                                             : historyText(c, heldNow.contains(c) ? heldNow[c] : cell(row, c));
            const QString after = historyText(c, m_buffer[c]);
            // Comparing history text means a Decimal rewritten with the same value, such as 100
            // over 100, adds no entry.
            if (before != after && !Auditor::isUntracked(m_writeTable, m_def.fields[c].name))
                changes.append({m_def.fields[c].name, before, after});
        }
        const int id = inserting ? newKey.toInt() : cell(row, keyColumn).toInt();
        // An insert is always recorded, even with no field entries. An update is recorded only
        // when some tracked field's text changed.
        if (inserting || !changes.isEmpty()) {
            Status st = auditor->record(m_db, m_writeTable, id,
                                        inserting ? Auditor::Action::Insert : Auditor::Action::Update,
                                        contractOf(m_buffer), changes);
            if (!st.ok())
                return failed(st);
        }
    }
    if (tx) {
        if (Status st = tx->commit(); !st.ok())
            return failed(Status::failure(QStringLiteral("ثبت در جدول «%1»: %2").arg(m_writeTable, st.message())));
    }

    if (inserting) {
        if (keyColumn >= 0)
            m_buffer[keyColumn] = newKey.isNull() ? QVariant() : QVariant(newKey.toInt());
        if (m_derive)
            m_derive(m_buffer);
        m_rows << compactRow(m_buffer);
        // The row is appended, so its index is the last one; refreshCaches is given that index.
        const int added = int(m_rows.size()) - 1;
        refreshCaches(added);
        m_state = State::Browse;
        m_changed.clear();
        // The new row stays in view even if the filter would not show it.
        m_visible << added;
        m_current = int(m_visible.size()) - 1;
        return Status::success();
    }
    if (m_derive)
        m_derive(m_buffer);
    // An edited row is replaced in place, and m_visible and m_current keep their values.
    m_rows[row] = compactRow(m_buffer);
    refreshCaches(row);
    m_state = State::Browse;
    m_changed.clear();
    return Status::success();
}

// Reads from the database, by key, the current values of those columns that isChecked skips,
// converting each with toStored and keeping the raw value when conversion fails. With no such
// column it runs no query.
Status RecordSet::readUnchecked(int row, const QList<int> &columns, QHash<int, QVariant> *held) const
{
    const Dialect &d = m_db.dialect();
    QStringList names;
    QList<int> read;
    for (int c : columns) {
        if (isChecked(m_writeTable, m_def.fields[c].name))
            continue;
        names << d.quote(m_def.fields[c].name);
        read << c;
    }
    if (read.isEmpty())
        return Status::success();
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(names.join(QStringLiteral(", ")), d.quote(m_writeTable), d.quote(Schema::kKey));
    // If no row has the key, the callback never runs and held stays without these columns, so post
    // falls back to the snapshot's values.
    return m_db.exec(sql, {cell(row, fieldIndex(Schema::kKey)).toInt()}, [&](const QSqlQuery &q) {
        for (int i = 0; i < read.size(); ++i) {
            bool ok = true;
            const QVariant v = q.value(i);
            const QVariant stored = v.isNull() ? QVariant() : toStored(m_def.fields[read[i]], v, &ok);
            held->insert(read[i], ok ? stored : v);
        }
    });
}

void RecordSet::cancel()
{
    // In Browse this does nothing. Otherwise the buffer and the change list are dropped without
    // touching any row.
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
        m_changed.clear();
    }
}

Status RecordSet::remove()
{
    if (isReadOnly())
        return Status::failure(QStringLiteral("این فهرست فقط خواندنی است"));
    if (m_state != State::Browse)
        return Status::failure(QStringLiteral("ابتدا رکورد در حال ويرايش را ثبت يا لغو كنيد"));
    m_changedElsewhere = false;
    const int row = currentRow();
    if (row < 0)
        return Status::failure(QStringLiteral("رکوردي براي حذف انتخاب نشده است"));
    const int keyColumn = fieldIndex(Schema::kKey);
    if (keyColumn < 0)
        return Status::failure(QStringLiteral("جدول «%1» كليد ندارد").arg(m_writeTable));
    const Auditor *auditor = m_db.auditor();
    const bool audited = auditor && Auditor::audits(m_writeTable);
    const bool computed = bool(m_afterRemove);
    std::optional<Transaction> tx;
    if (audited || computed) {
        tx.emplace(m_db);
        if (!tx->started().ok())
            return tx->started();
    }
    const int id = cell(row, keyColumn).toInt();
    // As a save does: each checked field this snapshot read must still hold
    // what it read, or nothing is deleted.
    QVariantList binds{id};
    QList<Dialect::Expected> expected;
    for (int c = 0; c < m_def.fields.size(); ++c) {
        const FieldDef &f = m_def.fields[c];
        // The guard covers fields that were read, are writable and are checked. The key is matched
        // through the first bind.
        if (c == keyColumn || !isRead(c) || !isWritable(c) || !isChecked(m_writeTable, f.name))
            continue;
        const QVariant &read = cell(row, c);
        expected.append({f.name, read.isNull()});
        if (!read.isNull())
            binds << toBound(f, read);
    }
    // The statement hands back the row as it deleted it: every field of the
    // table where the history or what is computed after it needs them, its
    // key alone otherwise (it tells that a row was deleted).
    QList<int> columns;
    QStringList returned;
    for (int c = 0; c < m_def.fields.size(); ++c) {
        if (c == keyColumn || ((audited || computed) && isWritable(c))) {
            columns << c;
            returned << m_def.fields[c].name;
        }
    }
    // fullRow's values stand for fields the statement does not return. Returned values overwrite
    // them, converted where they parse.
    Row whole = fullRow(row);
    bool deleted = false;
    // No returned row means the key or the guard matched nothing, and deleted stays false.
    Status st = m_db.exec(m_db.dialect().deleteByKey(m_writeTable, expected, returned), binds, [&](const QSqlQuery &q) {
        deleted = true;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant raw = q.value(i);
            bool ok = true;
            const QVariant v = raw.isNull() ? QVariant() : toStored(m_def.fields[columns[i]], raw, &ok);
            whole[columns[i]] = ok ? v : raw;
        }
    });
    if (!st.ok())
        return Status::failure(QStringLiteral("حذف از جدول «%1»: %2").arg(m_writeTable, st.message()));
    if (!deleted)
        return refusedRemove(row);
    if (computed) {
        QHash<QString, QVariant> fields;
        for (int c : std::as_const(columns))
            fields.insert(m_def.fields[c].name, whole[c]);
        // The hook gets the returned fields keyed by name. Its failure returns before any history
        // row is written or the transaction is committed.
        if (Status done = m_afterRemove(id, fields); !done.ok())
            return done;
    }
    if (audited) {
        QList<Auditor::FieldChange> changes;
        for (int c = 0; c < m_def.fields.size(); ++c) {
            const QString before = historyText(c, whole[c]);
            // Each writable, tracked field with non-empty history text is logged as changed to
            // empty. A row whose fields are all null is recorded as a delete with no field
            // entries.
            if (c != keyColumn && isWritable(c) && !before.isEmpty() && !Auditor::isUntracked(m_writeTable, m_def.fields[c].name))
                changes.append({m_def.fields[c].name, before, QString()});
        }
        if (Status rec = auditor->record(m_db, m_writeTable, id, Auditor::Action::Delete, contractOf(whole),
                                         changes);
            !rec.ok())
            return rec;
    }
    if (tx) {
        if (Status done = tx->commit(); !done.ok())
            return Status::failure(QStringLiteral("حذف از جدول «%1»: %2").arg(m_writeTable, done.message()));
    }
    // The snapshot changes only after commit, so a failure anywhere above leaves the row in place.
    dropRow(row);
    return Status::success();
}

// Removes the row from m_rows and from each per-column cache, then shifts every visible index
// above it down by one. When the row was visible, the cursor keeps its position or moves back to
// the new last entry. For example, deleting visible position 4 of 5 leaves current at 3, and
// deleting the only entry leaves -1.
void RecordSet::dropRow(int row)
{
    m_rows.removeAt(row);
    for (auto it = m_folded.begin(); it != m_folded.end(); ++it)
        it.value().removeAt(row);
    for (auto it = m_columnCache.begin(); it != m_columnCache.end(); ++it)
        it.value().removeAt(row);
    const int at = m_visible.indexOf(row);
    if (at >= 0)
        m_visible.removeAt(at);
    for (int &r : m_visible) {
        if (r > row)
            --r;
    }
    if (at >= 0)
        m_current = m_visible.isEmpty() ? -1 : std::min(at, int(m_visible.size()) - 1);
}
