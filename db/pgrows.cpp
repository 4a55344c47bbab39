/*
 * Runs one SELECT through libpq on the connection and keeps its whole PGresult, which callers read
 * cell by cell. The constructor numbers the text's marks and converts each bound value to the
 * driver's parameter form. run() sends the statement either as a one-off parameterised statement
 * or as a named prepared statement, preparing it first when asked, and then records each column's
 * kind. The accessors read from the held result, which the destructor clears.
 */
#include "pgrows.h"

#include "pgdriver.h"

#include <algorithm>
#include <atomic>

namespace {

// Backs setEnabled() and enabled(). It is atomic, so a store and a load on different threads do
// not race.
std::atomic<bool> straight{true};

// Maps a column's server type OID to how callers read it. Any type not listed is Other and is read
// through value().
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
    return conn.isOpen() && !conn.isWaiting();
}

bool PgRows::preparable(const QVariantList &binds)
{
    // A value that asks for a parameter type of its own (bytes, a
    // date-time) would tie the prepared statement to that type.
    return std::all_of(binds.begin(), binds.end(), [](const QVariant &v) { return PgDriver::param(v).type == 0; });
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
    // Empty when the count of marks differs from the count of values, e.g. "a = ? and b = ?" with
    // three values; run() then refuses the statement.
    return marks == count ? out : QByteArray();
}

PgRows::PgRows(PgConnection &conn, const QString &sql, const QVariantList &binds, const QByteArray &name, bool prepare)
    : m_conn(conn), m_name(name), m_prepare(prepare)
{
    // A statement prepared before needs only its name and values.
    if (m_name.isEmpty() || m_prepare)
        m_sql = numbered(sql, int(binds.size()));
    m_params.reserve(size_t(binds.size()));
    // Each value as the driver sends it (a null text stands for NULL).
    for (const QVariant &v : binds)
        m_params.push_back(PgDriver::param(v));
}

PgRows::~PgRows()
{
    if (m_result)
        PQclear(m_result);
}

bool PgRows::run()
{
    // Only a statement sent by its text (unnamed, or being prepared) needs m_sql; an already
    // prepared one runs by name alone.
    if (m_sql.isEmpty() && (m_name.isEmpty() || m_prepare)) {
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                            QStringLiteral("the statement's marks do not match its values"),
                            QSqlError::StatementError);
        return false;
    }
    const size_t count = m_params.size();
    // A NULL parameter keeps a null pointer here, which libpq sends as NULL. Its length, format
    // and type stay 0.
    std::vector<const char *> values(count, nullptr);
    std::vector<int> lengths(count, 0);
    std::vector<int> formats(count, 0);
    std::vector<Oid> types(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const PgDriver::Param &p = m_params[i];
        if (p.null)
            continue;
        values[i] = p.text.constData();
        lengths[i] = int(p.text.size());
        formats[i] = p.binary ? 1 : 0;
        types[i] = p.type;
    }
    const int n = int(values.size());
    if (m_name.isEmpty()) {
        m_result = m_conn.run([&](PGconn *c) {
            return PQsendQueryParams(c, m_sql.constData(), n, types.data(), values.data(), lengths.data(), formats.data(), 0);
        });
    } else {
        if (m_prepare) {
            m_result = m_conn.run([&](PGconn *c) { return PQsendPrepare(c, m_name.constData(), m_sql.constData(), n, types.data()); });
            // A successful prepare's result is only an acknowledgement, so it is cleared and the
            // execute below runs. A failed prepare's result is kept and is reported through
            // errorOf() further down, without executing.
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
                return PQsendQueryPrepared(c, m_name.constData(), n, values.data(), lengths.data(), formats.data(), 0);
            });
    }
    if (!m_result) {
        m_error = m_conn.error();
        return false;
    }
    // Anything but a row set is a failure here, including a command that completes without
    // returning rows.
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
    return PQgetisnull(m_result, row, column) != 0;
}

std::string_view PgRows::text(int row, int column) const
{
    // The view points into m_result and lives only until the destructor's PQclear. It is
    // meaningful only after run() succeeded.
    return {PQgetvalue(m_result, row, column), size_t(PQgetlength(m_result, row, column))};
}

QByteArray PgRows::bytes(int row, int column) const
{
    size_t length = 0;
    // The value arrives in libpq's escaped text form. It is unescaped into memory that libpq
    // allocates, hence the PQfreemem after copying. A failed unescape gives an empty array.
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
    // Skipped when the connection is closed or busy. The result is cleared whatever its status, so
    // a failed DEALLOCATE goes unreported.
    if (!usable(conn))
        return;
    QByteArray statement("DEALLOCATE ");
    statement += name;
    if (PGresult *result = conn.run([&statement](PGconn *c) { return PQsendQuery(c, statement.constData()); }))
        PQclear(result);
}

QVariant PgRows::value(int row, int column) const
{
    return PgDriver::value(m_result, row, column);
}
