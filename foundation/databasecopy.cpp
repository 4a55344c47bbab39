#include "databasecopy.h"

#include "amount.h"
#include "database.h"
#include "pgcopyin.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <tuple>

namespace DatabaseCopy {

namespace {

constexpr int kBoundValuesPerStatement = 2000;
constexpr int kRowsPerStatement = 500;

QString columnList(const Database &db, const TableDef &table)
{
    QStringList names;
    for (const FieldDef &f : table.fields)
        names << db.dialect().quote(f.name);
    return names.join(QStringLiteral(", "));
}

// The columns as they are read for a copy or a check: a date-time as the
// text of its wall-clock time, never through a time of the local zone (a
// time in the zone's clock-change gap, stored on a day before the change
// or in another zone, is no local time at all, and would be lost).
QString readList(const Database &db, const TableDef &table)
{
    QStringList names;
    for (const FieldDef &f : table.fields) {
        const QString name = db.dialect().quote(f.name);
        if (f.type != FieldType::DateTime) {
            names << name;
            continue;
        }
        switch (db.dialect().kind()) {
        case Dialect::Kind::Sqlite: names << name; break; // held as text already
        case Dialect::Kind::PostgreSql:
            names << QStringLiteral("to_char(%1, 'YYYY-MM-DD\"T\"HH24:MI:SS.MS') AS %1").arg(name);
            break;
        case Dialect::Kind::SqlServer: names << QStringLiteral("CONVERT(VARCHAR(23), %1, 121) AS %1").arg(name); break;
        }
    }
    return names.join(QStringLiteral(", "));
}

QString selectAll(const Database &db, const TableDef &table)
{
    QString select = QStringLiteral("SELECT %1 FROM %2").arg(readList(db, table), db.dialect().quote(table.name));
    if (table.field(Schema::kKey))
        select += QStringLiteral(" ORDER BY ") + db.dialect().quote(Schema::kKey);
    return select;
}

int digits(QStringView text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The wall-clock time of "yyyy-MM-dd hh:mm:ss[.fraction]" (or with 'T'),
// with no zone; false when the text is not one or names no real day or time.
bool wallTime(QStringView text, QDate *date, QTime *time)
{
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ')
        || text[13] != u':' || text[16] != u':')
        return false;
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), sec = digits(text, 17, 2);
    int ms = 0;
    if (text.size() > 19) {
        const qsizetype places = text.size() - 20;
        if (text[19] != u'.' || places < 1 || places > 9 || digits(text, 20, places) < 0)
            return false;
        ms = digits(text, 20, std::min<qsizetype>(places, 3));
        for (qsizetype i = places; i < 3; ++i)
            ms *= 10;
    }
    if (std::min({y, mo, d, h, mi, sec}) < 0 || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, sec, ms))
        return false;
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, sec, ms);
    return true;
}

// A date-time as "yyyy-MM-dd hh:mm:ss.zzz", the wall-clock time it holds.
// The text an SQLite file holds ("yyyy-MM-ddThh:mm:ss.zzz", local wall
// time) and the servers' as they are read here are taken apart directly:
// a million rows' checks are not spent parsing, and no time is looked up
// in the local zone.
QByteArray canonicalTime(const QVariant &v, bool *ok)
{
    QDate d;
    QTime t;
    if (v.userType() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        d = dt.date();
        t = dt.time();
    } else {
        const QString text = v.toString();
        const bool wall = wallTime(text, &d, &t);
        if (wall && text.size() == 23) { // in the form already
            QByteArray out = text.toLatin1();
            out[10] = ' ';
            return out;
        }
        if (!wall) {
            // Any other form with its zone ("...Z", "+03:30"): the local wall time it stands for.
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
            d = dt.date();
            t = dt.time();
        }
    }
    if (!d.isValid() || !t.isValid()) {
        *ok = false;
        return {};
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second(), t.msec());
    return QByteArray(text, n);
}

// A value in the one form both sides are compared in; nullopt for NULL.
std::optional<QByteArray> canonical(const FieldDef &f, const QVariant &v, bool *ok)
{
    if (v.isNull())
        return std::nullopt;
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Integer:
    case FieldType::Decimal: {
        const std::optional<qint64> n = Amount::fromVariant(v);
        if (!n)
            *ok = false;
        return QByteArray::number(n.value_or(0));
    }
    case FieldType::Text: return v.toString().toUtf8();
    case FieldType::DateTime: return canonicalTime(v, ok);
    case FieldType::Blob: return v.toByteArray();
    }
    return v.toString().toUtf8();
}

// The value as it is bound on the target: typed, also when NULL.
QVariant bound(const FieldDef &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Integer:
    case FieldType::Decimal:
        return v.isNull() ? QVariant(QMetaType::fromType<qlonglong>())
                          : QVariant(qlonglong(Amount::fromVariant(v).value_or(0)));
    case FieldType::Text: return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    case FieldType::DateTime: {
        // As text, "yyyy-MM-ddThh:mm:ss.zzz": what an SQLite file holds, and
        // a form every server reads as the same wall-clock time.
        bool ok = true;
        QByteArray text = v.isNull() ? QByteArray() : canonicalTime(v, &ok);
        if (text.isEmpty())
            return QVariant(QMetaType::fromType<QString>());
        text[10] = 'T';
        return QVariant(QString::fromLatin1(text));
    }
    case FieldType::Blob: return v.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v.toByteArray());
    }
    return v;
}

// What is said of a value not of its column's kind: the table, the row
// (by its key, else by its place in the reading), the column and the value.
QString wrongKind(const TableDef &table, const QSqlQuery &q, int column, qint64 rowNumber)
{
    const int key = table.indexOf(Schema::kKey);
    const QString row = key >= 0 ? QStringLiteral("row %1 %2").arg(Schema::kKey, q.value(key).toString())
                                 : QStringLiteral("row %1 as read").arg(rowNumber);
    const FieldDef &f = table.fields[column];
    const QString kind = f.type == FieldType::DateTime ? QStringLiteral("a date and time")
                                                       : QStringLiteral("a whole number of up to 18 digits");
    return QStringLiteral("%1 holds a value of the wrong kind: %2, column «%3»: «%4» is not %5")
        .arg(table.name, row, f.name, q.value(column).toString().left(60), kind);
}

// The checksum of a table's rows, as summarise() makes it, taken a row at a
// time: each value as "N", or "V", its length (4 bytes) and its bytes.
class RowSum
{
public:
    explicit RowSum(const TableDef &table) : m_table(table), m_hash(QCryptographicHash::Sha256) {}

    void add(const QSqlQuery &q)
    {
        ++m_rows;
        for (int i = 0; i < m_table.fields.size(); ++i) {
            bool ok = true;
            const std::optional<QByteArray> value = canonical(m_table.fields[i], q.value(i), &ok);
            if (!ok && m_wrong.isEmpty())
                m_wrong = wrongKind(m_table, q, i, m_rows);
            if (!value) {
                m_pending += 'N';
                continue;
            }
            char length[4];
            qToBigEndian<quint32>(quint32(value->size()), length);
            m_pending += 'V';
            m_pending.append(length, 4);
            m_pending += *value;
        }
        if (m_pending.size() >= (1 << 16)) {
            m_hash.addData(m_pending);
            m_pending.clear();
        }
    }
    qint64 rows() const { return m_rows; }
    // False when a value was not of its column's kind; wrong() names the first.
    bool ok() const { return m_wrong.isEmpty(); }
    const QString &wrong() const { return m_wrong; }
    QByteArray result()
    {
        m_hash.addData(m_pending);
        m_pending.clear();
        return m_hash.result().toHex();
    }

private:
    const TableDef &m_table;
    QCryptographicHash m_hash;
    QByteArray m_pending;
    qint64 m_rows = 0;
    QString m_wrong;
};

// A value in COPY's text form, as bound() would store it.
QByteArray copyText(const FieldDef &f, const QVariant &v)
{
    if (v.isNull())
        return PgCopyIn::null();
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Integer:
    case FieldType::Decimal: return QByteArray::number(qlonglong(Amount::fromVariant(v).value_or(0)));
    case FieldType::Text: return PgCopyIn::field(v.toString().toUtf8());
    case FieldType::DateTime: {
        bool ok = true;
        const QByteArray text = canonicalTime(v, &ok);
        return ok ? text : PgCopyIn::null();
    }
    case FieldType::Blob: return PgCopyIn::bytes(v.toByteArray());
    }
    return PgCopyIn::field(v.toString().toUtf8());
}

// Where the rows of a table go, a row at a time.
class RowWriter
{
public:
    virtual ~RowWriter() = default;
    virtual Status add(const QSqlQuery &row) = 0;
    virtual Status finish() = 0;
};

// PostgreSQL: COPY ... FROM STDIN, the values in COPY's text form.
class CopyWriter final : public RowWriter
{
public:
    CopyWriter(Database &target, const TableDef &table)
        : m_table(table), m_copy(target, target.dialect().quote(table.name), quotedNames(target, table))
    {
        m_fields.reserve(table.fields.size());
    }
    Status add(const QSqlQuery &row) override
    {
        m_fields.clear();
        for (int i = 0; i < m_table.fields.size(); ++i)
            m_fields << copyText(m_table.fields[i], row.value(i));
        return m_copy.addRow(m_fields);
    }
    Status finish() override { return m_copy.finish(); }

private:
    static QStringList quotedNames(const Database &db, const TableDef &table)
    {
        QStringList names;
        for (const FieldDef &f : table.fields)
            names << db.dialect().quote(f.name);
        return names;
    }

    const TableDef &m_table;
    PgCopyIn m_copy;
    QList<QByteArray> m_fields;
};

// Other engines: rows by the batch, many to a statement, since a server
// answers each statement once and one statement a row would cost a round
// trip a row. SQL Server takes at most 2,100 bound values a statement.
class InsertWriter final : public RowWriter
{
public:
    InsertWriter(Database &target, const TableDef &table)
        : m_target(target), m_table(table), m_columns(int(table.fields.size())),
          m_batchRows(std::clamp(kBoundValuesPerStatement / std::max(1, m_columns), 1, kRowsPerStatement)),
          m_batchInsert(insertFor(m_batchRows))
    {
        m_values.reserve(qsizetype(m_batchRows) * m_columns);
    }
    Status add(const QSqlQuery &row) override
    {
        for (int i = 0; i < m_columns; ++i)
            m_values << bound(m_table.fields[i], row.value(i));
        return m_values.size() == qsizetype(m_batchRows) * m_columns ? finish() : Status::success();
    }
    // Writes the rows not written yet.
    Status finish() override
    {
        if (m_values.isEmpty())
            return Status::success();
        const int rows = int(m_values.size() / m_columns);
        const Status st = m_target.exec(rows == m_batchRows ? m_batchInsert : insertFor(rows), m_values);
        m_values.clear();
        return st;
    }

private:
    QString insertFor(int rows) const
    {
        QStringList marks;
        for (int i = 0; i < m_columns; ++i)
            marks << QStringLiteral("?");
        const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << row;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_target.dialect().quote(m_table.name), columnList(m_target, m_table), all.join(QStringLiteral(", ")));
    }

    Database &m_target;
    const TableDef &m_table;
    const int m_columns;
    const int m_batchRows;
    const QString m_batchInsert;
    QVariantList m_values;
};

bool exists(const QStringList &present, const QString &table)
{
    return present.contains(table, Qt::CaseInsensitive);
}

Status presentTables(Database &db, QStringList *present)
{
    QStringList missing;
    if (Status st = db.missingTables(&missing); !st.ok())
        return st;
    present->clear();
    for (const TableDef &t : Schema::tables()) {
        if (!missing.contains(t.name))
            *present << t.name;
    }
    return Status::success();
}

Status count(Database &db, const QString &table, qint64 *rows)
{
    *rows = 0;
    return db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quote(table), {},
                   [&](const QSqlQuery &q) { *rows = q.value(0).toLongLong(); });
}

// Sets the key's counter past the largest key copied.
Status moveKeyCounter(Database &db, const TableDef &table)
{
    if (!table.field(Schema::kKey) || db.dialect().kind() != Dialect::Kind::PostgreSql)
        return Status::success(); // SQLite and SQL Server move theirs with every key written
    const QString t = db.dialect().quote(table.name);
    const QString key = db.dialect().quote(Schema::kKey);
    return db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%1), 0) + 1, false) FROM %2")
                       .arg(key, t),
                   {t, Schema::kKey}, [](const QSqlQuery &) {});
}

// Copies one table; `read` takes the checksum of the source's rows as they
// are read.
Status copyTable(Database &source, Database &target, const TableDef &table, const Progress &progress, RowSum &read)
{
    qint64 total = 0;
    if (Status st = count(source, table.name, &total); !st.ok())
        return st;
    const bool sqlServer = target.dialect().kind() == Dialect::Kind::SqlServer && table.field(Schema::kKey);
    const QString quoted = target.dialect().quote(table.name);
    if (sqlServer) {
        if (Status st = target.exec(QStringLiteral("SET IDENTITY_INSERT %1 ON").arg(quoted)); !st.ok())
            return st;
    }
    std::unique_ptr<RowWriter> writer;
    if (PgCopyIn::possible(target))
        writer = std::make_unique<CopyWriter>(target, table);
    else
        writer = std::make_unique<InsertWriter>(target, table);
    qint64 done = 0;
    Status written = Status::success();
    QElapsedTimer sinceReport;
    sinceReport.start();
    if (progress)
        progress(table.name, 0, total);
    const Status reading = source.exec(selectAll(source, table), {}, [&](const QSqlQuery &q) {
        if (!written.ok() || !read.ok())
            return;
        read.add(q);
        if (!read.ok())
            return; // a value the target would not hold as it is: named, and nothing more written
        written = writer->add(q);
        ++done;
        if (progress && sinceReport.elapsed() >= 200) {
            progress(table.name, done, total);
            sinceReport.restart();
        }
    });
    if (!reading.ok())
        return Status::failure(QStringLiteral("reading %1: %2").arg(table.name, reading.message()));
    if (!read.ok())
        return Status::failure(QStringLiteral("the source's ") + read.wrong());
    if (written.ok())
        written = writer->finish();
    if (!written.ok())
        return Status::failure(QStringLiteral("writing %1: %2").arg(table.name, written.message()));
    if (progress)
        progress(table.name, done, total);
    if (sqlServer) {
        if (Status st = target.exec(QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(quoted)); !st.ok())
            return st;
    }
    return moveKeyCounter(target, table);
}

} // namespace

Status rowsHeld(Database &db, QList<TableRows> *held)
{
    held->clear();
    QStringList present;
    if (Status st = presentTables(db, &present); !st.ok())
        return st;
    for (const TableDef &t : Schema::tables()) {
        if (!exists(present, t.name))
            continue;
        TableRows r{t.name, 0};
        if (Status st = count(db, t.name, &r.rows); !st.ok())
            return st;
        held->append(r);
    }
    return Status::success();
}

Status summarise(Database &db, const QString &name, qint64 *rows, QByteArray *sum)
{
    const TableDef *table = Schema::table(name);
    if (!table)
        return Status::failure(QStringLiteral("no table %1").arg(name));
    RowSum rowSum(*table);
    if (Status st = db.exec(selectAll(db, *table), {}, [&](const QSqlQuery &q) { rowSum.add(q); }); !st.ok())
        return st;
    if (!rowSum.ok())
        return Status::failure(rowSum.wrong());
    *rows = rowSum.rows();
    *sum = rowSum.result();
    return Status::success();
}

Status copy(Database &source, Database &target, bool replace, const Progress &progress, QList<TableCheck> *checks)
{
    checks->clear();
    QStringList present;
    if (Status st = presentTables(source, &present); !st.ok())
        return Status::failure(QStringLiteral("the source: ") + st.message());
    Transaction tx(target);
    if (!tx.started().ok())
        return tx.started();
    if (Status st = target.createSchema(); !st.ok())
        return Status::failure(QStringLiteral("the target: ") + st.message());
    QList<TableRows> held;
    if (Status st = rowsHeld(target, &held); !st.ok())
        return st;
    for (const TableRows &r : std::as_const(held)) {
        if (r.rows == 0)
            continue;
        if (!replace)
            return Status::failure(QStringLiteral("the target already holds rows (%1: %2); copy into an empty "
                                                  "database, or give --replace to remove them first")
                                       .arg(r.table)
                                       .arg(r.rows));
        if (Status st = target.exec(QStringLiteral("DELETE FROM ") + target.dialect().quote(r.table)); !st.ok())
            return st;
    }
    // The source's rows are summed as they are read for the copy: the check
    // reads only the target again.
    QHash<QString, std::pair<qint64, QByteArray>> sourceSums;
    for (const TableDef &t : Schema::tables()) {
        if (!exists(present, t.name))
            continue; // an optional table the source lacks: the target keeps it empty
        RowSum read(t);
        if (Status st = copyTable(source, target, t, progress, read); !st.ok())
            return st;
        sourceSums.insert(t.name, {read.rows(), read.result()});
    }
    // Checked inside the transaction: a difference leaves the target as it was.
    bool allSame = true;
    for (const TableDef &t : Schema::tables()) {
        TableCheck c;
        c.table = t.name;
        if (exists(present, t.name)) {
            std::tie(c.sourceRows, c.sourceSum) = sourceSums.value(t.name);
        } else if (Status st = summarise(target, t.name, &c.sourceRows, &c.sourceSum); !st.ok()) {
            return st; // the empty table's own sum
        }
        if (Status st = summarise(target, t.name, &c.targetRows, &c.targetSum); !st.ok())
            return st;
        allSame = allSame && c.same();
        checks->append(c);
    }
    if (!allSame)
        return Status::failure(QStringLiteral("the copy differs from its source; nothing was written"));
    return tx.commit();
}

Status embeddedInUse(const QString &path, bool *inUse)
{
    *inUse = false;
    // A connection of its own, which waits for nobody: every other
    // connection in write-ahead mode holds a shared lock on the file while
    // it is open, so an exclusive one is refused at once.
    sqlite3 *probe = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) {
        const QString why = QString::fromUtf8(probe ? sqlite3_errmsg(probe) : sqlite3_errstr(opened));
        sqlite3_close(probe);
        return Status::failure(QStringLiteral("%1 cannot be opened: %2").arg(path, why));
    }
    int rc = sqlite3_exec(probe, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(probe, "COMMIT", nullptr, nullptr, nullptr);
    *inUse = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    const QString why = QString::fromUtf8(sqlite3_errmsg(probe));
    sqlite3_close(probe);
    if (rc != SQLITE_OK && !*inUse)
        return Status::failure(QStringLiteral("%1 cannot be read: %2").arg(path, why));
    return Status::success();
}

} // namespace DatabaseCopy
