/*
 * Writes rows into one table through COPY ... FROM STDIN, directly on the connection's libpq
 * handle rather than through PgConnection's waiting calls. addRow() starts a COPY lazily with
 * begin(), appends each row as one tab-separated line to a buffer, and hands the buffer to libpq
 * with send() once it is large enough. Every kMaxRowsPerCopy rows it closes the COPY with end().
 * finish() ends the last one. m_copying is the shared state: the destructor reads it to abandon a
 * COPY that is still open.
 */
#include "pgcopyin.h"

#include "database.h"

#include "pgconnection.h"

namespace {

// 1 << 20 = 1048576 bytes. The buffer goes to libpq once it holds this much, so memory stays
// bounded between COPY ends.
constexpr qsizetype kSendAtBytes = 1 << 20;

QString connectionError(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

bool PgCopyIn::possible(const Database &db)
{
    return db.pgConnection() && db.pgConnection()->isOpen();
}

PgCopyIn::PgCopyIn(Database &db, const QString &quotedTable, const QStringList &quotedColumns)
    : m_conn(db.pgConnection() ? db.pgConnection()->handle() : nullptr),
      m_statement(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedTable, quotedColumns.join(QStringLiteral(", "))).toUtf8())
{
}

PgCopyIn::~PgCopyIn()
{
    // A COPY left open (a failure on the caller's side) is ended as failed:
    // the server throws its rows away and the connection can be used again.
    if (m_copying) {
        PQputCopyEnd(m_conn, "abandoned");
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
    }
}

Status PgCopyIn::begin()
{
    if (!m_conn)
        return Status::failure(QStringLiteral("no connection to the server"));
    PGresult *result = PQexec(m_conn, m_statement.constData());
    // A null result means libpq could not send the statement or got no answer, so the reason is
    // read from the connection instead of a result.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : connectionError(m_conn);
    PQclear(result);
    // Any status other than COPY_IN, including a command that completed, means the server is not
    // waiting for rows, so m_copying stays false.
    if (status != PGRES_COPY_IN)
        return Status::failure(why);
    m_copying = true;
    m_rowsInCopy = 0;
    return Status::success();
}

Status PgCopyIn::send()
{
    if (m_buffer.isEmpty())
        return Status::success();
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        return Status::failure(connectionError(m_conn));
    m_buffer.clear();
    return Status::success();
}

Status PgCopyIn::end()
{
    // A failed send returns before m_copying is cleared, so the destructor still ends that COPY as
    // abandoned.
    if (Status st = send(); !st.ok())
        return st;
    m_copying = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1) {
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
        return Status::failure(connectionError(m_conn));
    }
    Status verdict = Status::success();
    // The server may answer with several results. Each is cleared and only the first failure is
    // kept; draining until null frees the connection for the next command.
    while (PGresult *result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && verdict.ok())
            verdict = Status::failure(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
        PQclear(result);
    }
    return verdict;
}

Status PgCopyIn::addRow(const QList<QByteArray> &fields)
{
    if (!m_copying) {
        if (Status st = begin(); !st.ok())
            return st;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        m_buffer += fields[i];
    }
    m_buffer += '\n';
    // Example: the 50000th row ends this COPY and sends its buffer; the next addRow() begins a new
    // COPY with the count back at zero.
    if (++m_rowsInCopy >= kMaxRowsPerCopy)
        return end();
    return m_buffer.size() >= kSendAtBytes ? send() : Status::success();
}

Status PgCopyIn::finish()
{
    return m_copying ? end() : Status::success();
}

QByteArray PgCopyIn::field(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        // Example: a, tab, b becomes a, backslash, t, b, which the server turns back into a tab.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray PgCopyIn::bytes(const QByteArray &data)
{
    // bytea's hex form "\x..."; its backslash doubled for COPY's text form.
    return QByteArrayLiteral("\\\\x") + data.toHex();
}
