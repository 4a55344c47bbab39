/*
 * Streams rows into a PostgreSQL table with COPY FROM STDIN over the libpq connection the database
 * driver already holds, calling libpq through function pointers looked up by name. addRow() starts
 * a COPY on first use and appends tab-separated, newline-ended rows to a buffer. It sends the
 * buffer once it reaches kSendAtBytes and ends the COPY after kMaxRowsPerCopy rows, so the next
 * row opens a new one. finish() ends the last COPY. field() and bytes() escape values for COPY's
 * text form.
 */
#include "pgcopyin.h"

#include "database.h"

#include "libpqsymbol.h"

namespace {

// libpq's functions and constants this needs; the program does not link
// libpq, whose copy the driver has loaded already.
constexpr int kCommandOk = 1; // PGRES_COMMAND_OK
constexpr int kCopyIn = 4;    // PGRES_COPY_IN
// 1 << 20 is 1048576 bytes: rows pile up until the buffer reaches this, then go to the server in
// one putCopyData call.
constexpr qsizetype kSendAtBytes = 1 << 20;

// Each pointer stays null when its symbol is not found; complete() is true only when all eight
// were found.
struct Libpq
{
    void *(*exec)(void *conn, const char *query) = nullptr;
    int (*resultStatus)(const void *result) = nullptr;
    char *(*resultErrorMessage)(const void *result) = nullptr;
    void (*clear)(void *result) = nullptr;
    int (*putCopyData)(void *conn, const char *buffer, int bytes) = nullptr;
    int (*putCopyEnd)(void *conn, const char *error) = nullptr;
    void *(*getResult)(void *conn) = nullptr;
    char *(*errorMessage)(const void *conn) = nullptr;

    bool complete() const
    {
        return exec && resultStatus && resultErrorMessage && clear && putCopyData && putCopyEnd && getResult
            && errorMessage;
    }
};

// Looked up once, on first use; the static's initialization is thread-safe, and later calls only
// read it.
const Libpq &libpq()
{
    static const Libpq functions = [] {
        Libpq f;
        f.exec = reinterpret_cast<decltype(f.exec)>(libpqSymbol("PQexec"));
        f.resultStatus = reinterpret_cast<decltype(f.resultStatus)>(libpqSymbol("PQresultStatus"));
        f.resultErrorMessage = reinterpret_cast<decltype(f.resultErrorMessage)>(libpqSymbol("PQresultErrorMessage"));
        f.clear = reinterpret_cast<decltype(f.clear)>(libpqSymbol("PQclear"));
        f.putCopyData = reinterpret_cast<decltype(f.putCopyData)>(libpqSymbol("PQputCopyData"));
        f.putCopyEnd = reinterpret_cast<decltype(f.putCopyEnd)>(libpqSymbol("PQputCopyEnd"));
        f.getResult = reinterpret_cast<decltype(f.getResult)>(libpqSymbol("PQgetResult"));
        f.errorMessage = reinterpret_cast<decltype(f.errorMessage)>(libpqSymbol("PQerrorMessage"));
        return f;
    }();
    return functions;
}

QString connectionError(void *conn)
{
    return QString::fromUtf8(libpq().errorMessage(conn)).trimmed();
}

} // namespace

// Callers check this before constructing a PgCopyIn: the other methods call through the pointers
// without testing them.
bool PgCopyIn::possible(const Database &db)
{
    return db.libpqConnection() && libpq().complete();
}

// Table and column names arrive already quoted; the statement is built once and reused by every
// begin().
PgCopyIn::PgCopyIn(Database &db, const QString &quotedTable, const QStringList &quotedColumns)
    : m_conn(db.libpqConnection()),
      m_statement(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedTable, quotedColumns.join(QStringLiteral(", "))).toUtf8())
{
}

PgCopyIn::~PgCopyIn()
{
    // A COPY left open (a failure on the caller's side) is ended as failed:
    // the server throws its rows away and the connection can be used again.
    if (m_copying) {
        // Ending with an error message makes the server fail the COPY. Results are drained until
        // getResult gives null so the connection is idle again.
        libpq().putCopyEnd(m_conn, "abandoned");
        while (void *result = libpq().getResult(m_conn))
            libpq().clear(result);
    }
}

Status PgCopyIn::begin()
{
    // A null result means the connection itself failed, so its own error message is taken; the
    // result is cleared on both paths.
    void *result = libpq().exec(m_conn, m_statement.constData());
    const int status = result ? libpq().resultStatus(result) : -1;
    const QString why = result ? QString::fromUtf8(libpq().resultErrorMessage(result)).trimmed() : connectionError(m_conn);
    if (result)
        libpq().clear(result);
    if (status != kCopyIn)
        return Status::failure(why);
    // The row count restarts for each COPY, so kMaxRowsPerCopy counts rows per COPY, not in total.
    m_copying = true;
    m_rowsInCopy = 0;
    return Status::success();
}

Status PgCopyIn::send()
{
    if (m_buffer.isEmpty())
        return Status::success();
    // putCopyData returns 1 when the data is queued; on failure the buffer is kept.
    if (libpq().putCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        return Status::failure(connectionError(m_conn));
    m_buffer.clear();
    return Status::success();
}

Status PgCopyIn::end()
{
    if (Status st = send(); !st.ok())
        return st;
    // Cleared before putCopyEnd so the destructor does not end this COPY again. When send() fails
    // above, it stays set, and the destructor abandons the COPY.
    m_copying = false;
    if (libpq().putCopyEnd(m_conn, nullptr) != 1) {
        while (void *result = libpq().getResult(m_conn))
            libpq().clear(result);
        return Status::failure(connectionError(m_conn));
    }
    Status verdict = Status::success();
    // Every result is drained so the connection ends up idle; only the first failing one's message
    // is kept.
    while (void *result = libpq().getResult(m_conn)) {
        if (libpq().resultStatus(result) != kCommandOk && verdict.ok())
            verdict = Status::failure(QString::fromUtf8(libpq().resultErrorMessage(result)).trimmed());
        libpq().clear(result);
    }
    return verdict;
}

Status PgCopyIn::addRow(const QList<QByteArray> &fields)
{
    if (!m_copying) {
        if (Status st = begin(); !st.ok())
            return st;
    }
    // Fields must already be escaped by field() or bytes(). Example: "a" and "b" become "a\tb\n".
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        m_buffer += fields[i];
    }
    m_buffer += '\n';
    // The verdict of ending this COPY is returned; the next addRow() begins a new one.
    if (++m_rowsInCopy >= kMaxRowsPerCopy)
        return end();
    return m_buffer.size() >= kSendAtBytes ? send() : Status::success();
}

Status PgCopyIn::finish()
{
    // With no row added since the last end, nothing is sent.
    return m_copying ? end() : Status::success();
}

QByteArray PgCopyIn::field(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        // Example: a tab inside a value becomes backslash-t. Bytes of 0x80 and above pass
        // unchanged, so UTF-8 text stays intact.
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Example: bytes 01 AB become two backslashes then "x01ab", which COPY reads as \x01ab, the hex
// form bytea takes.
QByteArray PgCopyIn::bytes(const QByteArray &data)
{
    // bytea's hex form "\x..."; its backslash doubled for COPY's text form.
    return QByteArrayLiteral("\\\\x") + data.toHex();
}
