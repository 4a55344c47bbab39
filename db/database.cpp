#include "database.h"

#include "pgrows.h"
#include "sqlitecheckpoints.h"
#include "pgdriver.h"
#include "sqlitedriver.h"

#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <chrono>

Database::Database(ConnectionString connection)
    : m_connection(std::move(connection)), m_holderToken(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return !m_name.isEmpty() && (m_lost || handle().isOpen());
}

QString Database::connectionLostMessage()
{
    return QStringLiteral("ارتباط با سرور پايگاه داده قطع شد؛ پس از برقراري دوباره، كار را تكرار كنيد");
}

QString Database::timeoutMessage()
{
    return QStringLiteral("پايگاه داده در زمان مقرر پاسخ نداد و كار انجام نشد؛ كمي بعد آن را تكرار كنيد");
}

bool Database::isTimeout(const QSqlError &error) const
{
    if (!error.isValid() || !m_dialect)
        return false;
    const QString code = error.nativeErrorCode().trimmed().toUpper();
    switch (m_dialect->kind()) {
    case Dialect::Kind::Sqlite:
        // SQLITE_BUSY once the busy wait is over.
        return code == u"5";
    case Dialect::Kind::PostgreSql:
        // query_canceled (statement_timeout; nothing else here cancels) and
        // lock_not_available (lock_timeout); ODBC drivers may report HYT00.
        return code == u"57014" || code == u"55P03" || code.contains(u"HYT00");
    case Dialect::Kind::SqlServer:
        // The ODBC query timeout (HYT00), and error 1222, "Lock request time out period exceeded".
        return code.contains(u"HYT00") || code.contains(u"HYT01") || code.contains(u"1222")
            || error.databaseText().contains(QLatin1String("Lock request time out"), Qt::CaseInsensitive);
    }
    return false;
}

void Database::setStatementTimeout(int seconds)
{
    m_timeoutSeconds = seconds > 0 ? seconds : kDefaultStatementTimeoutSeconds;
    if (!m_name.isEmpty() && !m_lost && handle().isOpen())
        applyTimeouts();
}

PgConnection *Database::pgConnection() const
{
    return m_pg && !m_lost ? &m_pg->connection() : nullptr;
}

sqlite3 *Database::sqliteConnection() const
{
    return m_sqlite && !m_lost ? m_sqlite->handle3() : nullptr;
}

std::chrono::milliseconds Database::lockWaitLimit() const
{
    return m_sqlite ? m_sqlite->limit() : std::chrono::milliseconds(0);
}

void Database::setWaiting(Waiting waiting)
{
    m_waiting = std::move(waiting);
    if (m_pg)
        m_pg->connection().setWaiting({m_waiting.waiting, m_waiting.ended, m_waiting.quiet});
    if (m_sqlite)
        m_sqlite->setWaiting({m_waiting.waiting, m_waiting.ended, m_waiting.quiet});
}

bool Database::isWaiting() const
{
    return (m_pg && m_pg->connection().isWaiting()) || (m_sqlite && m_sqlite->isWaiting());
}

QString Database::busyMessage()
{
    return QStringLiteral("پايگاه داده هنوز به درخواست پيشين پاسخ نداده است؛ كمي بعد دوباره امتحان كنيد");
}

bool Database::driverCall(const std::function<bool()> &work, bool *cut)
{
    bool wasCut = false;
    bool result = false;
    if (m_pg) {
        // A little after the limit, so that a server that still answers
        // ends the statement itself (cleanly, keeping the connection) first.
        const std::chrono::milliseconds limit(qint64(m_timeoutSeconds) * 1000);
        const std::chrono::milliseconds grace = std::max(std::chrono::milliseconds(1000), limit / 10);
        m_pg->connection().setLimit(limit + grace);
        result = work();
        wasCut = m_pg->connection().takeCut();
    } else {
        result = work();
    }
    if (cut)
        *cut = wasCut;
    return result;
}

bool Database::isConnectionLost(const QSqlError &error) const
{
    if (!error.isValid() || !m_dialect || m_dialect->kind() == Dialect::Kind::Sqlite)
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // SQLSTATE class 08 (connection exception) and the shutdown codes of
    // PostgreSQL: terminated by an administrator, a crash, a server starting
    // or stopping. ODBC drivers report the same classes (08S01: link failure).
    const QString code = error.nativeErrorCode().trimmed().toUpper();
    if (code.startsWith(u"08") || code == u"57P01" || code == u"57P02" || code == u"57P03")
        return true;
    // The client libraries' own messages (libpq, the ODBC drivers) carry no code.
    static const char *const kLostTexts[] = {
        "server closed the connection",
        "no connection to the server",
        "terminating connection",
        "connection to server was lost",
        "could not send data to server",
        "could not receive data from server",
        "could not send query to backend",
        "connection has been lost",
        "communication link failure",
        "connection is dead",
        "connection dead",
        "connection was forcibly closed",
        "write to the server failed",
        "read from the server failed",
        "the database system is shutting down",
        "the database system is starting up",
    };
    const QString text = (error.driverText() + u' ' + error.databaseText()).toLower();
    for (const char *t : kLostTexts) {
        if (text.contains(QLatin1String(t)))
            return true;
    }
    return false;
}

void Database::dropPrepared()
{
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (it->second.busy) {
            it->second.stale = true;
            ++it;
        } else {
            it = m_prepared.erase(it);
        }
    }
}

void Database::dropConnection()
{
    dropPrepared();
    m_straight.clear();
    m_checkpoints.reset();
    m_lost = true;
    m_deadLevels += m_transactionDepth;
    m_transactionDepth = 0;
    // Only the driver's handle closes; its settings stay for the reconnect.
    if (!m_name.isEmpty()) {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
}

Status Database::markLost(const QSqlError &error)
{
    const QString why = errorText(error);
    dropConnection();
    return Status::failure(why.isEmpty() ? connectionLostMessage() : connectionLostMessage() + u'\n' + why);
}

Status Database::cutOff(const QString &why)
{
    // The server took the transaction with the connection: nothing of it is kept.
    dropConnection();
    m_cut = true;
    return Status::failure(why.isEmpty() ? timeoutMessage() : timeoutMessage() + u'\n' + why);
}

Status Database::statementFailed(const QSqlError &error)
{
    if (isTimeout(error))
        return Status::failure(timeoutMessage() + u'\n' + errorText(error));
    if (isConnectionLost(error))
        return markLost(error);
    return Status::failure(errorText(error));
}

QString Database::errorText(const QSqlError &error) const
{
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = error.databaseText().trimmed();
    return m_connection.scrub(text);
}

Status Database::exec(const QString &sql, const QVariantList &binds,
                      const std::function<void(const QSqlQuery &)> &onRow, int *rowsAffected)
{
    if (isWaiting())
        return Status::failure(busyMessage());
    if (Status st = ensureConnected(); !st.ok())
        return st;
    int delivered = 0;
    Status st = run(sql, binds, onRow, rowsAffected, &delivered);
    // A read outside any transaction that found the connection gone (the
    // server was restarted since the last statement) is simply asked again
    // on a new connection; a write never is, nor a read that gave rows.
    // One the time limit cut off is not: the server may still be frozen.
    if (!st.ok() && m_lost && !m_cut && m_transactionDepth == 0 && m_deadLevels == 0 && delivered == 0
        && sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive)) {
        if (ensureConnected().ok())
            st = run(sql, binds, onRow, rowsAffected, &delivered);
    }
    return st;
}

Status Database::readStraight(const QString &sql, const QVariantList &binds,
                              const std::function<void(const PgRows &)> &onResult, bool *ran)
{
    *ran = false;
    if (!m_dialect || m_dialect->kind() != Dialect::Kind::PostgreSql || !PgRows::enabled())
        return Status::success();
    if (isWaiting()) {
        *ran = true;
        return Status::failure(busyMessage());
    }
    if (Status st = ensureConnected(); !st.ok()) {
        *ran = true;
        return st;
    }
    if (!m_pg || !PgRows::usable(m_pg->connection()))
        return Status::success();
    *ran = true;
    const bool preparable = PgRows::preparable(binds);
    auto once = [&] {
        // Prepared once per connection and text, as exec() does.
        QByteArray name;
        bool prepare = false;
        if (!preparable) {
            // Run as it is, unprepared.
        } else if (auto it = m_straight.find(sql); it != m_straight.end()) {
            name = it->second;
        } else {
            if (m_straight.size() >= kMaxStraight) {
                for (const auto &[text, known] : m_straight)
                    PgRows::forget(m_pg->connection(), known);
                m_straight.clear();
            }
            name = "deposit_read_" + QByteArray::number(++m_straightNames);
            prepare = true;
        }
        PgRows rows(m_pg->connection(), sql, binds, name, prepare);
        bool cut = false;
        const bool done = driverCall([&rows] { return rows.run(); }, &cut);
        if (cut)
            return cutOff();
        if (!done) {
            // Prepared afresh next time, under a new name.
            m_straight.erase(sql);
            return statementFailed(rows.error());
        }
        if (prepare)
            m_straight.emplace(sql, name);
        onResult(rows);
        return Status::success();
    };
    Status st = once();
    // As in exec(): a connection found gone, outside any transaction, is
    // made again and the read asked once more.
    if (!st.ok() && m_lost && !m_cut && m_transactionDepth == 0 && m_deadLevels == 0 && ensureConnected().ok()) {
        if (!PgRows::usable(m_pg->connection())) {
            *ran = false;
            return Status::success();
        }
        st = once();
    }
    return st;
}

Status Database::run(const QString &sql, const QVariantList &binds,
                     const std::function<void(const QSqlQuery &)> &onRow, int *rowsAffected, int *delivered)
{
    QSqlError failed;
    bool done = false;
    // Every call that may wait on the server runs with the watchdog armed;
    // the time the caller spends on each row does not count.
    bool cut = false;
    {
        // Statements with values are prepared once and kept; one already
        // running (a statement run from inside its own row callback) gets a
        // query of its own.
        Prepared *cached = nullptr;
        std::unique_ptr<QSqlQuery> own;
        QSqlQuery *q = nullptr;
        if (!binds.isEmpty()) {
            // Texts that differ only in a list's length stay few, but are bounded.
            if (m_prepared.size() >= kMaxPrepared && m_prepared.find(sql) == m_prepared.end())
                dropPrepared();
            Prepared &p = m_prepared[sql];
            if (!p.busy) {
                cached = &p;
                if (!p.query) {
                    auto fresh = std::make_unique<QSqlQuery>(handle());
                    fresh->setForwardOnly(true);
                    fresh->setNumericalPrecisionPolicy(QSql::HighPrecision);
                    const bool prepared = driverCall([&] { return fresh->prepare(sql); }, &cut);
                    if (!prepared || cut) {
                        failed = fresh->lastError();
                        m_prepared.erase(sql);
                        cached = nullptr;
                        fresh.reset();
                    } else {
                        p.query = std::move(fresh);
                    }
                }
            }
        }
        if (!failed.isValid() && !cut) {
            if (cached) {
                q = cached->query.get();
                cached->busy = true;
            } else {
                own = std::make_unique<QSqlQuery>(handle());
                q = own.get();
                q->setForwardOnly(true);
                q->setNumericalPrecisionPolicy(QSql::HighPrecision);
            }
            const bool ran = driverCall([&] {
                if (binds.isEmpty()) {
                    // Nothing to bind: run the text as it is (some engines cannot prepare DDL).
                    return q->exec(sql);
                }
                if (!cached && !q->prepare(sql))
                    return false;
                for (int i = 0; i < binds.size(); ++i)
                    q->bindValue(i, binds[i]);
                return q->exec();
            }, &cut);
            if (ran && !cut) {
                if (rowsAffected)
                    *rowsAffected = q->numRowsAffected();
                if (onRow) {
                    for (;;) {
                        const bool more = driverCall([q] { return q->next(); }, &cut);
                        if (!more || cut)
                            break;
                        ++*delivered;
                        onRow(*q);
                    }
                }
                done = !cut && (!onRow || !q->lastError().isValid());
            }
            if (!done)
                failed = q->lastError();
            bool drop = !done; // a statement that failed is prepared afresh next time
            if (cached) {
                q->finish();
                cached->busy = false;
                drop = drop || cached->stale;
                if (drop)
                    m_prepared.erase(sql);
            }
        }
    }
    // The query is gone: the handle can be closed if the connection broke.
    if (cut)
        return cutOff();
    if (done)
        return Status::success();
    return statementFailed(failed);
}

Status Database::begin()
{
    // Before joining an open transaction: work started while another call
    // waits must not join, or end, the transaction that call belongs to.
    if (isWaiting())
        return Status::failure(busyMessage());
    if (m_transactionDepth > 0) {
        ++m_transactionDepth; // nested: joins the outer transaction
        return Status::success();
    }
    if (Status st = ensureConnected(); !st.ok())
        return st;
    QSqlDatabase db = handle();
    bool cut = false;
    bool begun = driverCall([&] { return db.transaction(); }, &cut);
    if (cut)
        return cutOff();
    if (!begun) {
        const Status failed = statementFailed(db.lastError());
        // A connection found gone by the BEGIN itself (the server restarted
        // while this workstation was idle) has run nothing of the
        // transaction yet: it is made again and the BEGIN asked once more.
        if (!m_lost || m_deadLevels > 0 || !ensureConnected().ok())
            return failed;
        db = handle();
        begun = driverCall([&] { return db.transaction(); }, &cut);
        if (cut)
            return cutOff();
        if (!begun)
            return statementFailed(db.lastError());
    }
    m_transactionDepth = 1;
    return Status::success();
}

Status Database::commit()
{
    if (isWaiting())
        return Status::failure(busyMessage());
    if (m_deadLevels > 0) {
        --m_deadLevels;
        return Status::failure(connectionLostMessage());
    }
    if (m_transactionDepth <= 0)
        return Status::failure(QStringLiteral("تراکنشي باز نيست"));
    if (--m_transactionDepth > 0)
        return Status::success();
    QSqlDatabase db = handle();
    bool cut = false;
    const bool committed = driverCall([&] { return db.commit(); }, &cut);
    // Whether a commit whose answer was lost (or never came) took effect
    // is unknown here; it is reported, never sent again.
    if (cut) {
        if (!committed)
            return cutOff();
        dropConnection(); // the answer came just as the wait was cut off
        return Status::success();
    }
    if (!committed) {
        const QSqlError error = db.lastError();
        if (isConnectionLost(error))
            return markLost(error);
        endTransaction();
        return isTimeout(error) ? Status::failure(timeoutMessage() + u'\n' + errorText(error))
                                : Status::failure(errorText(error));
    }
    return Status::success();
}

void Database::rollback()
{
    if (isWaiting())
        return;
    if (m_deadLevels > 0) {
        // The server dropped the transaction with the connection; each
        // guard of it closes one level without sending anything.
        --m_deadLevels;
        return;
    }
    if (m_transactionDepth <= 0)
        return;
    m_transactionDepth = 0;
    endTransaction();
}

void Database::endTransaction()
{
    QSqlDatabase db = handle();
    bool cut = false;
    const bool ended = driverCall([&db] { return db.rollback(); }, &cut);
    if (cut) {
        (void)cutOff();
        return;
    }
    if (!ended && !m_lost) {
        // The server kept the transaction (or its state is unknown): it
        // goes with the connection, and the next statement connects again.
        dropConnection();
    }
}

QStringList Database::missingTables()
{
    QStringList missing;
    if (!missingTables(&missing).ok())
        return {};
    return missing;
}

Status Database::missingTables(QStringList *missing)
{
    missing->clear();
    if (isWaiting())
        return Status::failure(busyMessage());
    if (Status st = ensureConnected(); !st.ok())
        return st;
    // The driver's list of tables says nothing when it cannot read them (a
    // file that is no database, a damaged one, a folder where the engine
    // cannot make its side files): a read of the catalogue first, whose
    // failure carries the engine's reason. SQLite reads the whole schema here.
    const QString probe = m_dialect->kind() == Dialect::Kind::Sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master")
                                                                     : QStringLiteral("SELECT 1");
    if (Status st = exec(probe, {}, [](const QSqlQuery &) {}); !st.ok())
        return Status::failure(QStringLiteral("پايگاه داده «%1» خوانده نمي شود: %2").arg(describe(), st.message()));
    QStringList present;
    bool cut = false;
    const QSqlDatabase db = handle();
    driverCall([&] {
        present = db.tables(QSql::Tables);
        return true;
    }, &cut);
    if (cut)
        return cutOff();
    for (QString &t : present) {
        t = t.section(u'.', -1); // drop a schema prefix
        if (t.startsWith(u'"') || t.startsWith(u'['))
            t = t.mid(1, t.size() - 2);
        t = t.toLower();
    }
    for (const TableDef &t : Schema::tables()) {
        if (!present.contains(t.name.toLower()))
            *missing << t.name;
    }
    return Status::success();
}

Status Database::createSchema(int *created)
{
    if (created)
        *created = 0;
    QStringList missing;
    if (Status st = missingTables(&missing); !st.ok())
        return st;

    Transaction tx(*this);
    if (!tx.started().ok())
        return tx.started();
    for (const QString &name : missing) {
        const TableDef *table = Schema::table(name);
        if (Status s = exec(m_dialect->createTable(*table)); !s.ok())
            return Status::failure(QStringLiteral("ساخت جدول %1: %2").arg(name, s.message()));
    }
    // Indexes of new tables, and those a table made by an earlier version lacks.
    for (const IndexDef &index : Schema::indexes()) {
        const QString create = missing.contains(index.table) ? m_dialect->createIndex(index)
                                                             : m_dialect->createIndexIfMissing(index);
        if (Status s = exec(create); !s.ok())
            return Status::failure(QStringLiteral("ساخت فهرست %1: %2").arg(index.name, s.message()));
    }
    if (Status s = tx.commit(); !s.ok())
        return s;
    if (created)
        *created = missing.size();
    return Status::success();
}

Transaction::Transaction(Database &db) : m_db(db), m_started(db.begin()) {}

Transaction::~Transaction()
{
    if (m_started.ok() && !m_done)
        m_db.rollback();
}

Status Transaction::commit()
{
    if (!m_started.ok())
        return m_started;
    m_done = true;
    return m_db.commit();
}
