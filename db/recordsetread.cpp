#include "recordset.h"

#include "database.h"
#include "pgrows.h"
#include "sqliterows.h"

#include <QSqlQuery>

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Reading a snapshot: the rows of the result into memory, holding only the
// columns read.

namespace {

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Gives the same shared string for the same text, up to a bound: a column of
// few distinct values (kinds, dates, names) then costs one string each.
class TextPool
{
public:
    QString intern(std::string_view utf8)
    {
        if (m_full)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (auto it = m_known.find(utf8); it != m_known.end())
            return it->second;
        QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (m_known.size() >= kLimit) {
            m_full = true;
            m_known.clear();
        } else {
            m_known.emplace(std::string(utf8), s);
        }
        return s;
    }

private:
    static constexpr size_t kLimit = 20000;
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_known;
    bool m_full = false;
};

} // namespace

class RecordSet::TextPools
{
public:
    std::vector<TextPool> columns;
};

std::shared_ptr<RecordSet::TextPools> RecordSet::newTextPools()
{
    return std::make_shared<TextPools>();
}

const QVariant &RecordSet::nullValue()
{
    static const QVariant null;
    return null;
}

RecordSet::Row RecordSet::fullRow(int row) const
{
    if (m_slots.isEmpty())
        return m_rows[row];
    Row full(m_def.fields.size());
    for (int c = 0; c < full.size(); ++c) {
        if (m_slots[c] >= 0)
            full[c] = m_rows[row][m_slots[c]];
    }
    return full;
}

RecordSet::Row RecordSet::compactRow(const Row &full) const
{
    if (m_slots.isEmpty())
        return full;
    Row row(m_readColumns.size());
    for (int i = 0; i < m_readColumns.size(); ++i)
        row[i] = full[m_readColumns[i]];
    return row;
}

void RecordSet::computeSlots()
{
    m_slots.clear();
    m_readColumns.clear();
    if (m_readOnly.isEmpty())
        return;
    m_slots.fill(-1, m_def.fields.size());
    for (int c = 0; c < m_def.fields.size(); ++c) {
        if (m_readOnly.contains(m_def.fields[c].name) || m_def.fields[c].name == Schema::kKey) {
            m_slots[c] = int(m_readColumns.size());
            m_readColumns << c;
        }
    }
}

Status RecordSet::readRows(const QString &sql, const QVariantList &binds, QList<Row> *rows, bool allColumns,
                           TextPools *pools, QDeadlineTimer until, bool *cut) const
{
    if (cut)
        *cut = false;
    const QString table = m_writeTable.isEmpty() ? m_def.name : m_writeTable;
    QString bad;
    // Columns of the result, in select order: every field, or the read ones.
    QList<int> columns = allColumns ? QList<int>() : m_readColumns;
    if (columns.isEmpty()) {
        for (int c = 0; c < m_def.fields.size(); ++c)
            columns << c;
    }
    const int n = int(columns.size());
    std::vector<FieldType> types;
    types.reserve(size_t(n));
    for (int c : std::as_const(columns))
        types.push_back(m_def.fields[c].type);
    // Repeated texts (kinds, dates, company names) share one string.
    TextPools own;
    std::vector<TextPool> &texts = (pools ? *pools : own).columns;
    texts.resize(size_t(n));
    // The rows read, or why not: the engine's failure first, then a value
    // no field could hold.
    auto finish = [&](const Status &st, QList<Row> &read) {
        if (!st.ok())
            return Status::failure(QStringLiteral("خواندن جدول «%1»: %2").arg(table, st.message()));
        if (!bad.isEmpty())
            return Status::failure(bad);
        *rows = std::move(read);
        return Status::success();
    };
    auto convert = [&](int c, const QVariant &raw) {
        bool ok = true;
        QVariant v = raw.isNull() ? QVariant() : toStored(m_def.fields[c], raw, &ok);
        if (!ok && bad.isEmpty())
            bad = QStringLiteral("مقدار «%1» در فيلد «%2» جدول «%3» خوانا نيست")
                      .arg(raw.toString(), m_def.fields[c].name, table);
        return v;
    };
    // Another call of the connection is waiting: what runs meanwhile gets
    // the busy failure (see Database::isWaiting) and reads nothing.
    if (m_db.isWaiting())
        return finish(Status::failure(Database::busyMessage()), *rows);
    if (sqlite3 *conn = m_db.sqliteConnection()) {
        // Straight from SQLite, the engine's own values: integers and text
        // need no variant on the way; anything unusual is converted from
        // the value SQLite holds.
        SqliteRows q(conn, sql, binds);
        QList<Row> read;
        while (q.next()) {
            Row row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                const SqliteRows::Type t = q.type(i);
                const FieldType ft = types[size_t(i)];
                if (t == SqliteRows::Type::Null) {
                    row.append(QVariant());
                } else if (t == SqliteRows::Type::Text && ft == FieldType::Text) {
                    row.append(QVariant(texts[i].intern(q.utf8(i))));
                } else if (t == SqliteRows::Type::Integer && ft == FieldType::Decimal) {
                    row.append(QVariant(qlonglong(q.integer(i))));
                } else if (t == SqliteRows::Type::Integer && (ft == FieldType::Key || ft == FieldType::Integer)
                           && q.integer(i) >= std::numeric_limits<int>::min()
                           && q.integer(i) <= std::numeric_limits<int>::max()) {
                    row.append(QVariant(int(q.integer(i))));
                } else {
                    row.append(convert(columns[i], q.raw(i)));
                }
            }
            read.append(std::move(row));
            // Every few rows, whether the time given has run out; at least
            // those few rows are read, so each part moves on.
            if ((read.size() & 31) == 0 && !until.isForever() && until.hasExpired()) {
                if (cut)
                    *cut = true;
                break;
            }
        }
        return finish(q.status(), read);
    }
    if (m_db.dialect().kind() == Dialect::Kind::PostgreSql) {
        // Straight from libpq's result: text, whole numbers and bytes from
        // libpq's own form; a column of any other kind (a table made by
        // hand with other types) as the driver would give its value.
        QList<Row> read;
        bool ran = false;
        bool mismatched = false;
        const Status st = m_db.readStraight(sql, binds, [&](const PgRows &r) {
            if (r.columns() != n) {
                mismatched = true;
                return;
            }
            std::vector<char> plain(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const FieldType ft = types[size_t(i)];
                const PgRows::Kind k = r.kind(i);
                plain[size_t(i)] = k == PgRows::Kind::Text || k == PgRows::Kind::Integer || k == PgRows::Kind::Numeric
                    ? ft != FieldType::DateTime && ft != FieldType::Blob
                    : k == PgRows::Kind::Bytes && ft == FieldType::Blob;
            }
            read.reserve(r.rows());
            for (int at = 0; at < r.rows(); ++at) {
                Row row;
                row.reserve(n);
                for (int i = 0; i < n; ++i) {
                    if (r.isNull(at, i)) {
                        row.append(QVariant());
                        continue;
                    }
                    if (!plain[size_t(i)]) {
                        row.append(convert(columns[i], r.value(at, i)));
                        continue;
                    }
                    const FieldType ft = types[size_t(i)];
                    const PgRows::Kind k = r.kind(i);
                    const std::string_view text = r.text(at, i);
                    if (k == PgRows::Kind::Text && ft == FieldType::Text) {
                        row.append(QVariant(texts[size_t(i)].intern(text)));
                        continue;
                    }
                    if (k == PgRows::Kind::Bytes) {
                        row.append(QVariant(r.bytes(at, i)));
                        continue;
                    }
                    qint64 number = 0;
                    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
                    const bool whole = error == std::errc() && end == text.data() + text.size();
                    if (whole && ft == FieldType::Decimal) {
                        row.append(QVariant(qlonglong(number)));
                    } else if (whole && (ft == FieldType::Key || ft == FieldType::Integer)
                               && number >= std::numeric_limits<int>::min()
                               && number <= std::numeric_limits<int>::max()) {
                        row.append(QVariant(int(number)));
                    } else {
                        // The rest as the driver gives them to toStored():
                        // text, and numbers in high precision as text.
                        row.append(convert(columns[i],
                                           QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())))));
                    }
                }
                read.append(std::move(row));
            }
        }, &ran);
        if (mismatched)
            return finish(Status::failure(QStringLiteral("ستون هاي خوانده شده با جدول نمي خواند")), read);
        if (ran)
            return finish(st, read);
    }
    // SQL Server: through its ODBC driver, which is its engine here.
    // (PostgreSQL with PgRows switched off, only to compare the two.)
    QList<Row> read;
    const Status st = m_db.exec(sql, binds, [&](const QSqlQuery &q) {
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(convert(columns[i], q.value(i)));
        read.append(std::move(row));
    });
    return finish(st, read);
}
