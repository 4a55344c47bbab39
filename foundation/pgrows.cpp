/*
 * Runs one statement with text parameters through PgConnection and reads the values straight from
 * the libpq result by row and column. The constructor numbers the statement's marks and turns each
 * bind into bytes plus a null flag. run() sends the statement unnamed, prepares and runs a named
 * one, or runs one prepared earlier. It then records the row and column counts and a kind per
 * column from its type oid. The result is owned by the object and cleared in the destructor.
 */
#include "pgrows.h"

#include "pgdriver.h"

#include <atomic>

namespace {

// Process-wide switch read and set through enabled() and setEnabled() from any thread; starts on.
std::atomic<bool> straight{true};

// Oids of PostgreSQL's built-in types; any type not listed is Other.
PgRows::Kind kindOf(unsigned oid)
{
    switch (oid) {
    case 18:   // "char"
    case 19:   // name
    case 25:   // text
    case 1042: // character(n)
    case 1043: // character varying(n)
        return PgRows::Kind::Text;
    case 20: // bigint
    case 21: // smallint
    case 23: // integer
        return PgRows::Kind::Integer;
    case 1700: return PgRows::Kind::Numeric;
    case 1114: return PgRows::Kind::Timestamp; // timestamp without time zone
    case 17: return PgRows::Kind::Bytes;
    default: return PgRows::Kind::Other;
    }
}

} // namespace

bool PgRows::usable(const PgConnection &conn)
{
    // A connection waiting on another call is not usable.
    return conn.isOpen() && !conn.isWaiting();
}

// Nulls, integer types and strings pass; any other type makes the whole list false. Example: [5,
// "x", null] gives true, [5, 1.5] gives false.
bool PgRows::sendable(const QVariantList &binds)
{
    for (const QVariant &v : binds) {
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::QString: break;
        default: return false;
        }
    }
    return true;
}

void PgRows::setEnabled(bool on)
{
    straight.store(on);
}

bool PgRows::enabled()
{
    return straight.load();
}

QByteArray PgRows::numbered(const QString &sql, int count)
{
    int marks = 0;
    const QByteArray out = PgDriver::numbered(sql, &marks);
    // Empty when the count of marks differs from `count`: two marks with three values gives an
    // empty statement, which run() reports as an error.
    return marks == count ? out : QByteArray();
}

PgRows::PgRows(PgConnection &conn, const QString &sql, const QVariantList &binds, const QByteArray &name, bool prepare)
    : m_conn(conn), m_name(name), m_prepare(prepare)
{
    // A statement prepared before needs only its name and values.
    if (m_name.isEmpty() || m_prepare)
        m_sql = numbered(sql, int(binds.size()));
    // m_values and m_null stay parallel: entry i of each describes bind i.
    m_values.reserve(size_t(binds.size()));
    m_null.reserve(size_t(binds.size()));
    for (const QVariant &v : binds) {
        // A null text stands for NULL, as the driver takes it.
        const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
        m_null.push_back(null ? 1 : 0);
        // Integers go as their decimal text and strings as UTF-8, so the server reads every value
        // in text form.
        m_values.push_back(null ? QByteArray()
                           : v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                              : v.toString().toLatin1());
    }
}

PgRows::~PgRows()
{
    if (m_result)
        PQclear(m_result);
}

bool PgRows::run()
{
    // Only the paths that send SQL need m_sql; running a statement prepared earlier needs just its
    // name.
    if (m_sql.isEmpty() && (m_name.isEmpty() || m_prepare)) {
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                            QStringLiteral("the statement's marks do not match its values"),
                            QSqlError::StatementError);
        return false;
    }
    // Pointers into m_values, which stays unchanged while run() uses them; a null pointer tells
    // libpq the value is NULL.
    std::vector<const char *> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i)
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
    const int n = int(values.size());
    if (m_name.isEmpty()) {
        m_result = m_conn.run([&](PGconn *c) {
            // With no parameter types given, the server infers each one from the statement.
            return PQsendQueryParams(c, m_sql.constData(), n, nullptr, values.data(), nullptr, nullptr, 0);
        });
    } else {
        if (m_prepare) {
            m_result = m_conn.run([&](PGconn *c) { return PQsendPrepare(c, m_name.constData(), m_sql.constData(), n, nullptr); });
            // On success the prepare's result is cleared and execution follows. A failed prepare
            // that still returned a result keeps it in m_result, skips execution and is reported
            // by errorOf() below.
            if (m_result && PQresultStatus(m_result) == PGRES_COMMAND_OK) {
                PQclear(m_result);
                m_result = nullptr;
            } else if (!m_result) {
                m_error = m_conn.error();
                return false;
            }
        }
        if (!m_result)
            m_result = m_conn.run([&](PGconn *c) {
                return PQsendQueryPrepared(c, m_name.constData(), n, values.data(), nullptr, nullptr, 0);
            });
    }
    if (!m_result) {
        m_error = m_conn.error();
        return false;
    }
    // Only a result with rows counts as success; any other status, PGRES_COMMAND_OK included, is
    // reported through errorOf().
    if (PQresultStatus(m_result) == PGRES_TUPLES_OK) {
        m_rows = PQntuples(m_result);
        m_columns = PQnfields(m_result);
        m_kinds.reserve(size_t(m_columns));
        for (int c = 0; c < m_columns; ++c)
            m_kinds.push_back(kindOf(PQftype(m_result, c)));
        return true;
    }
    m_error = m_conn.errorOf(m_result);
    return false;
}

bool PgRows::isNull(int row, int column) const
{
    // row and column must lie within m_rows and m_columns; nothing here checks them.
    return PQgetisnull(m_result, row, column) != 0;
}

std::string_view PgRows::text(int row, int column) const
{
    // The view points into m_result and stays valid until this object is destroyed.
    return {PQgetvalue(m_result, row, column), size_t(PQgetlength(m_result, row, column))};
}

QByteArray PgRows::bytes(int row, int column) const
{
    size_t length = 0;
    // Decodes bytea's text form. A null return (out of memory or bad input) gives an empty array;
    // the decoded copy is freed after it is copied.
    unsigned char *raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_result, row, column)), &length);
    if (!raw)
        return {};
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(length));
    PQfreemem(raw);
    return out;
}

void PgRows::forget(PgConnection &conn, const QByteArray &name)
{
    // Nothing is sent while the connection is closed or busy waiting.
    if (!usable(conn))
        return;
    QByteArray statement("DEALLOCATE ");
    statement += name;
    // The name is appended as given, and the result is discarded whether or not DEALLOCATE
    // succeeded.
    if (PGresult *result = conn.run([&statement](PGconn *c) { return PQsendQuery(c, statement.constData()); }))
        PQclear(result);
}
