#include "pgrows.h"

#include "libpqsymbol.h"

#include <atomic>
#include <type_traits>

namespace {

// libpq's functions and constants used here; the program does not link
// libpq, whose copy the driver has loaded already.
constexpr int kCommandOk = 1;     // PGRES_COMMAND_OK
constexpr int kTuplesOk = 2;      // PGRES_TUPLES_OK
constexpr int kConnectionBad = 1; // CONNECTION_BAD
constexpr int kTransActive = 1;   // PQTRANS_ACTIVE: a command is in progress
constexpr int kDiagSqlState = 'C';

struct Libpq
{
    void *(*execParams)(void *, const char *, int, const unsigned *, const char *const *, const int *, const int *,
                        int) = nullptr;
    void *(*prepare)(void *, const char *, const char *, int, const unsigned *) = nullptr;
    void *(*execPrepared)(void *, const char *, int, const char *const *, const int *, const int *, int) = nullptr;
    void *(*exec)(void *, const char *) = nullptr;
    int (*resultStatus)(const void *) = nullptr;
    char *(*resultErrorMessage)(const void *) = nullptr;
    char *(*resultErrorField)(const void *, int) = nullptr;
    void (*clear)(void *) = nullptr;
    int (*ntuples)(const void *) = nullptr;
    int (*nfields)(const void *) = nullptr;
    unsigned (*ftype)(const void *, int) = nullptr;
    char *(*getvalue)(const void *, int, int) = nullptr;
    int (*getlength)(const void *, int, int) = nullptr;
    int (*getisnull)(const void *, int, int) = nullptr;
    int (*status)(const void *) = nullptr;
    int (*transactionStatus)(const void *) = nullptr;
    char *(*errorMessage)(const void *) = nullptr;
    unsigned char *(*unescapeBytea)(const unsigned char *, size_t *) = nullptr;
    void (*freemem)(void *) = nullptr;

    bool complete() const
    {
        return execParams && prepare && execPrepared && exec && resultStatus && resultErrorMessage
            && resultErrorField && clear && ntuples && nfields && ftype && getvalue && getlength && getisnull
            && status && transactionStatus && errorMessage && unescapeBytea && freemem;
    }
};

const Libpq &libpq()
{
    static const Libpq functions = [] {
        Libpq f;
        auto get = [](auto &fn, const char *name) {
            fn = reinterpret_cast<std::decay_t<decltype(fn)>>(libpqSymbol(name));
        };
        get(f.execParams, "PQexecParams");
        get(f.prepare, "PQprepare");
        get(f.execPrepared, "PQexecPrepared");
        get(f.exec, "PQexec");
        get(f.resultStatus, "PQresultStatus");
        get(f.resultErrorMessage, "PQresultErrorMessage");
        get(f.resultErrorField, "PQresultErrorField");
        get(f.clear, "PQclear");
        get(f.ntuples, "PQntuples");
        get(f.nfields, "PQnfields");
        get(f.ftype, "PQftype");
        get(f.getvalue, "PQgetvalue");
        get(f.getlength, "PQgetlength");
        get(f.getisnull, "PQgetisnull");
        get(f.status, "PQstatus");
        get(f.transactionStatus, "PQtransactionStatus");
        get(f.errorMessage, "PQerrorMessage");
        get(f.unescapeBytea, "PQunescapeBytea");
        get(f.freemem, "PQfreemem");
        return f;
    }();
    return functions;
}

std::atomic<bool> straight{true};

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

bool PgRows::usable(void *conn)
{
    return conn && libpq().complete() && libpq().status(conn) != kConnectionBad
        && libpq().transactionStatus(conn) != kTransActive;
}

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
    const QByteArray utf8 = sql.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + count * 2);
    int n = 0;
    char quote = 0; // inside '...' or "..."
    for (char c : utf8) {
        if (quote) {
            // A doubled quote inside is the quote itself: leaving and
            // entering again gives the same text.
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return quote == 0 && n == count ? out : QByteArray();
}

PgRows::PgRows(void *conn, const QString &sql, const QVariantList &binds, const QByteArray &name, bool prepare)
    : m_conn(conn), m_name(name), m_prepare(prepare)
{
    // A statement prepared before needs only its name and values.
    if (m_name.isEmpty() || m_prepare)
        m_sql = numbered(sql, int(binds.size()));
    m_values.reserve(size_t(binds.size()));
    m_null.reserve(size_t(binds.size()));
    for (const QVariant &v : binds) {
        m_null.push_back(v.isNull() ? 1 : 0);
        m_values.push_back(v.isNull() ? QByteArray()
                           : v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                              : v.toString().toLatin1());
    }
}

PgRows::~PgRows()
{
    if (m_result)
        libpq().clear(m_result);
}

bool PgRows::run()
{
    if (m_sql.isEmpty() && (m_name.isEmpty() || m_prepare)) {
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                            QStringLiteral("the statement's marks do not match its values"),
                            QSqlError::StatementError);
        return false;
    }
    std::vector<const char *> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i)
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
    if (m_name.isEmpty()) {
        m_result = libpq().execParams(m_conn, m_sql.constData(), int(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0);
    } else {
        if (m_prepare) {
            m_result = libpq().prepare(m_conn, m_name.constData(), m_sql.constData(), int(values.size()), nullptr);
            if (m_result && libpq().resultStatus(m_result) == kCommandOk) {
                libpq().clear(m_result);
                m_result = nullptr;
            }
        }
        if (!m_result)
            m_result = libpq().execPrepared(m_conn, m_name.constData(), int(values.size()), values.data(), nullptr,
                                            nullptr, 0);
    }
    const bool broken = libpq().status(m_conn) == kConnectionBad;
    if (m_result && libpq().resultStatus(m_result) == kTuplesOk) {
        m_rows = libpq().ntuples(m_result);
        m_columns = libpq().nfields(m_result);
        m_kinds.reserve(size_t(m_columns));
        for (int c = 0; c < m_columns; ++c)
            m_kinds.push_back(kindOf(libpq().ftype(m_result, c)));
        return true;
    }
    QString text = m_result ? QString::fromUtf8(libpq().resultErrorMessage(m_result)).trimmed() : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(libpq().errorMessage(m_conn)).trimmed();
    const char *state = m_result ? libpq().resultErrorField(m_result, kDiagSqlState) : nullptr;
    m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), text,
                        broken ? QSqlError::ConnectionError : QSqlError::StatementError,
                        state ? QString::fromLatin1(state) : QString());
    return false;
}

bool PgRows::isNull(int row, int column) const
{
    return libpq().getisnull(m_result, row, column) != 0;
}

std::string_view PgRows::text(int row, int column) const
{
    return {libpq().getvalue(m_result, row, column), size_t(libpq().getlength(m_result, row, column))};
}

QByteArray PgRows::bytes(int row, int column) const
{
    size_t length = 0;
    unsigned char *raw = libpq().unescapeBytea(
        reinterpret_cast<const unsigned char *>(libpq().getvalue(m_result, row, column)), &length);
    if (!raw)
        return {};
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(length));
    libpq().freemem(raw);
    return out;
}

void PgRows::forget(void *conn, const QByteArray &name)
{
    if (!usable(conn))
        return;
    QByteArray statement("DEALLOCATE ");
    statement += name;
    if (void *result = libpq().exec(conn, statement.constData()))
        libpq().clear(result);
}
