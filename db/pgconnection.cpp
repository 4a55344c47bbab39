#include "pgconnection.h"

#include <QScopedValueRollback>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <poll.h>

namespace {

// How long one look at the socket lasts once the waiting function is being called.
constexpr std::chrono::milliseconds kSlice{15};

const QString kDriverText = QStringLiteral("QPSQL: Unable to create query");

} // namespace

PgConnection::~PgConnection()
{
    close();
}

void PgConnection::close()
{
    m_unused.clear(); // they go with the connection
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

bool PgConnection::takeCut()
{
    return std::exchange(m_cut, false);
}

QSqlError PgConnection::errorOf(const PGresult *result) const
{
    QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (text.isEmpty() && m_conn)
        text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const bool broken = !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
    return QSqlError(kDriverText, text, broken ? QSqlError::ConnectionError : QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

void PgConnection::connectionFailed(const QString &fallback)
{
    QString text = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QString();
    if (text.isEmpty())
        text = fallback;
    m_error = QSqlError(QStringLiteral("QPSQL: Unable to connect"), text, QSqlError::ConnectionError);
}

bool PgConnection::waitSocket(bool forWrite, Clock::time_point started, Clock::time_point deadline, bool *waited)
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started);
        // Quiet at first: a call that answers soon is waited for without
        // anything else running; then the waiting function between looks.
        std::chrono::milliseconds look = elapsed < m_waiting.quiet ? m_waiting.quiet - elapsed : kSlice;
        look = std::min(look, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1));
        pollfd fd{PQsocket(m_conn), short(forWrite ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&fd, 1, int(look.count()));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true; // readable, writable, or an error libpq will report
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        if (after >= m_waiting.quiet && m_waiting.waiting) {
            *waited = true;
            m_waiting.waiting(after);
        }
    }
}

bool PgConnection::open(const QList<QPair<QByteArray, QByteArray>> &parameters, int timeoutSeconds)
{
    close();
    m_error = QSqlError();
    m_cut = false;
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const auto &[key, value] : parameters) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_owner = std::this_thread::get_id();
    ++m_generation;
    // Keys and values side by side, never a conninfo text, and the database
    // name not read as one (0): a value (a password with ';', quotes, a backslash
    // or blanks) reaches the server as it is, with no quoting to get right.
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!m_conn || PQstatus(m_conn) == CONNECTION_BAD) {
        connectionFailed(QStringLiteral("could not start a connection"));
        close();
        return false;
    }
    const QScopedValueRollback busy(m_inCall, true);
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = started + std::chrono::seconds(std::max(timeoutSeconds, 1));
    bool waited = false;
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        if (!waitSocket(polled == PGRES_POLLING_WRITING, started, deadline, &waited)) {
            connectionFailed(QStringLiteral("timeout expired"));
            close();
            break;
        }
        polled = PQconnectPoll(m_conn);
    }
    if (waited && m_waiting.ended)
        m_waiting.ended();
    if (!m_conn)
        return false;
    if (polled != PGRES_POLLING_OK) {
        connectionFailed(QStringLiteral("could not connect"));
        close();
        return false;
    }
    // The server's notices ("… already exists, skipping" of an IF NOT EXISTS)
    // are not for whoever runs the program or the tool: libpq would print
    // them on standard error.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    return true;
}

PGresult *PgConnection::run(const std::function<int(PGconn *)> &send)
{
    m_error = QSqlError();
    if (std::this_thread::get_id() != m_owner) {
        m_error = QSqlError(kDriverText, QStringLiteral("the connection is used only on the thread that opened it"),
                            QSqlError::StatementError);
        return nullptr;
    }
    if (m_inCall) {
        m_error = QSqlError(kDriverText, QStringLiteral("the connection is waiting for another call"),
                            QSqlError::StatementError);
        return nullptr;
    }
    if (!isOpen()) {
        connectionFailed(QStringLiteral("no connection to the server"));
        m_error = QSqlError(kDriverText, m_error.databaseText(), QSqlError::ConnectionError);
        return nullptr;
    }
    const QScopedValueRollback busy(m_inCall, true);
    // Statements no query uses any more go first, where the transaction
    // (if any) can still run them; their failure is no concern of the call's.
    if (!m_unused.isEmpty() && PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        QByteArray sql;
        for (const QByteArray &name : std::as_const(m_unused))
            sql += "DEALLOCATE " + name + ';';
        m_unused.clear();
        PQclear(call([&sql](PGconn *c) { return PQsendQuery(c, sql.constData()); }));
        if (!isOpen()) {
            connectionFailed(QStringLiteral("no connection to the server"));
            m_error = QSqlError(kDriverText, m_error.databaseText(), QSqlError::ConnectionError);
            return nullptr;
        }
        m_error = QSqlError();
    }
    return call(send);
}

PGresult *PgConnection::call(const std::function<int(PGconn *)> &send)
{
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = m_limit.count() > 0 ? started + m_limit : Clock::time_point::max();
    if (!send(m_conn)) {
        m_error = errorOf(nullptr);
        return nullptr;
    }
    bool waited = false;
    bool cut = false;
    bool broken = false;
    PGresult *last = nullptr;
    PGresult *failed = nullptr;
    for (;;) {
        // Everything the socket holds is taken in before asking whether a
        // whole result has arrived.
        while (PQisBusy(m_conn)) {
            if (!PQconsumeInput(m_conn)) {
                broken = true;
                break;
            }
            if (!PQisBusy(m_conn))
                break;
            if (!waitSocket(false, started, deadline, &waited)) {
                cut = true;
                break;
            }
        }
        if (cut || broken)
            break;
        PGresult *result = PQgetResult(m_conn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        const bool bad = status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
        if (bad && !failed) {
            failed = result;
        } else if (!bad && !failed && status != PGRES_COPY_IN && status != PGRES_COPY_OUT) {
            PQclear(last);
            last = result;
        } else {
            PQclear(result);
        }
        // A COPY started by the request is not this call's to feed.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
            break;
    }
    if (waited && m_waiting.ended)
        m_waiting.ended();
    if (cut) {
        PQclear(last);
        PQclear(failed);
        m_error = QSqlError(kDriverText, QStringLiteral("the server did not answer in time"),
                            QSqlError::ConnectionError);
        close();
        m_cut = true;
        return nullptr;
    }
    if (broken) {
        PQclear(last);
        PQclear(failed);
        m_error = errorOf(nullptr);
        m_error = QSqlError(kDriverText, m_error.databaseText(), QSqlError::ConnectionError);
        return nullptr;
    }
    if (failed) {
        PQclear(last);
        return failed;
    }
    if (!last)
        m_error = errorOf(nullptr);
    return last;
}
