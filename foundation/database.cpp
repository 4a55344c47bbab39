#include "database.h"
#include "statementwatchdog.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <algorithm>
#include <chrono>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("deposit-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isSqlServerProvider(const QString &provider)
{
    const QString p = provider.toLower();
    return p.startsWith(u"sqloledb") || p.startsWith(u"msoledbsql") || p.startsWith(u"sqlncli");
}

QString defaultSqlServerOdbcDriver()
{
#ifdef Q_OS_WIN
    return QStringLiteral("SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

QString odbcValue(const QString &v)
{
    // ODBC values holding ; or braces go in braces, with } doubled.
    if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.startsWith(u' ') || v.endsWith(u' ')) {
        QString e = v;
        e.replace(u'}', QStringLiteral("}}"));
        return u'{' + e + u'}';
    }
    return v;
}

// What QODBC lets a connection set: the log-in wait, and the wait for
// requests other than running a statement (catalogue calls, transaction
// ends). The query timeout is a statement attribute QODBC does not expose.
QString odbcTimeouts(int seconds)
{
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds);
}

} // namespace

Database::Database(ConnectionString connection) : m_connection(std::move(connection)) {}

Database::~Database()
{
    close();
}

QSqlDatabase Database::handle() const
{
    return m_name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_name, false);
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

void Database::armWatch()
{
    if (m_socket < 0)
        return;
    if (!m_watchdog)
        m_watchdog = std::make_unique<StatementWatchdog>();
    // A little after the limit, so that a server that still answers ends
    // the statement itself (cleanly, keeping the connection) first.
    const std::chrono::milliseconds limit(qint64(m_timeoutSeconds) * 1000);
    const std::chrono::milliseconds grace = std::max(std::chrono::milliseconds(1000), limit / 10);
    m_watchdog->arm(m_socket, StatementWatchdog::Clock::now() + limit + grace);
}

bool Database::disarmWatch()
{
    return m_socket >= 0 && m_watchdog && m_watchdog->disarm();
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
    m_lost = true;
    m_deadLevels += m_transactionDepth;
    m_transactionDepth = 0;
    m_socket = -1;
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

Status Database::ensureConnected()
{
    if (m_name.isEmpty())
        return Status::failure(QStringLiteral("اتصال به پايگاه داده برقرار نيست"));
    if (!m_lost)
        return Status::success();
    // Statements of a transaction begun on the lost connection must not run
    // outside it: they fail until every level of it has been closed.
    if (m_deadLevels > 0)
        return Status::failure(connectionLostMessage());
    QSqlDatabase db = handle();
    if (!db.open()) {
        const QString why = errorText(db.lastError());
        db.close();
        return Status::failure(why.isEmpty() ? connectionLostMessage() : connectionLostMessage() + u'\n' + why);
    }
    m_lost = false;
    m_cut = false;
    applySessionSettings();
    if (m_lost)
        return Status::failure(timeoutMessage());
    return Status::success();
}

QString Database::describe() const
{
    const QString provider = m_connection.provider();
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        return m_connection.value(QStringLiteral("Data Source"));
    QString server = m_connection.value(QStringLiteral("Data Source"));
    if (server.isEmpty())
        server = m_connection.value(QStringLiteral("Host"));
    if (server.isEmpty())
        server = m_connection.value(QStringLiteral("Server"));
    QString db = m_connection.value(QStringLiteral("Initial Catalog"));
    if (db.isEmpty())
        db = m_connection.value(QStringLiteral("Database"));
    return db.isEmpty() ? server : server + u'/' + db;
}

QString Database::errorText(const QSqlError &error) const
{
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = error.databaseText().trimmed();
    return m_connection.scrub(text);
}

Status Database::open(OpenMode mode)
{
    close();
    const QString provider = m_connection.provider();
    QString driver;
    QString newFile; // an embedded database this open makes
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0) {
        m_dialect = Dialect::create(Dialect::Kind::Sqlite);
        driver = QStringLiteral("QSQLITE");
    } else if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0) {
        m_dialect = Dialect::create(Dialect::Kind::PostgreSql);
        driver = QStringLiteral("QPSQL");
    } else if (isSqlServerProvider(provider)) {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        driver = QStringLiteral("QODBC");
    } else if (provider.compare(u"ODBC", Qt::CaseInsensitive) == 0) {
        const QString dialect = m_connection.value(QStringLiteral("Dialect"));
        m_dialect = Dialect::byName(dialect.isEmpty() ? QStringLiteral("sqlserver") : dialect);
        if (!m_dialect)
            return Status::failure(QStringLiteral("نوع پايگاه داده «%1» شناخته نشده است").arg(dialect));
        driver = QStringLiteral("QODBC");
    } else if (m_connection.isEmpty()) {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        return Status::failure(QStringLiteral("رشته اتصال به پايگاه داده خالي است"));
    } else {
        m_dialect = Dialect::create(Dialect::Kind::SqlServer);
        return Status::failure(QStringLiteral("ارائه دهنده «%1» پشتيباني نمي شود").arg(provider));
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Status::failure(QStringLiteral("راه انداز پايگاه داده %1 نصب نشده است").arg(driver));

    m_name = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);

    if (m_dialect->kind() == Dialect::Kind::Sqlite && driver == u"QSQLITE") {
        const QString file = m_connection.value(QStringLiteral("Data Source"));
        if (file.isEmpty())
            return Status::failure(QStringLiteral("فايل پايگاه داده در رشته اتصال مشخص نشده است"));
        if (mode == OpenMode::ExistingOnly && !QFileInfo::exists(file))
            return Status::failure(QStringLiteral("فايل پايگاه داده «%1» وجود ندارد").arg(file));
        if (!QFileInfo::exists(file))
            newFile = file;
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(m_timeoutSeconds) * 1000));
    } else if (driver == u"QPSQL") {
        db.setHostName(m_connection.value(QStringLiteral("Host")));
        const QString port = m_connection.value(QStringLiteral("Port"));
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setUserName(m_connection.value(QStringLiteral("User ID")));
        db.setPassword(m_connection.password());
        db.setDatabaseName(m_connection.value(QStringLiteral("Initial Catalog")));
        // Keepalives notice a peer that is gone (a machine switched off, a
        // cut cable) while idle; a server that is frozen but still connected
        // is ended by the statement watchdog (see StatementWatchdog).
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=60;"
                                            "keepalives_interval=10;keepalives_count=3"));
    } else if (isSqlServerProvider(provider)) {
        QString odbcDriver = m_connection.value(QStringLiteral("ODBC Driver"));
        if (odbcDriver.isEmpty())
            odbcDriver = defaultSqlServerOdbcDriver();
        QString text = QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;")
                           .arg(odbcDriver, odbcValue(m_connection.value(QStringLiteral("Data Source"))),
                                odbcValue(m_connection.value(QStringLiteral("Initial Catalog"))));
        if (m_connection.value(QStringLiteral("Integrated Security")).compare(u"SSPI", Qt::CaseInsensitive) == 0)
            text += QStringLiteral("Trusted_Connection=yes;");
        else
            text += QStringLiteral("UID=%1;PWD=%2;").arg(odbcValue(m_connection.value(QStringLiteral("User ID"))),
                                                         odbcValue(m_connection.password()));
        db.setDatabaseName(text);
        db.setConnectOptions(odbcTimeouts(m_timeoutSeconds));
    } else {
        // Generic ODBC: hand over every pair except our own two.
        QStringList parts;
        const ConnectionString &cs = m_connection;
        for (const QString &part : cs.text().split(u';', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0).trimmed();
            if (key.compare(u"Provider", Qt::CaseInsensitive) == 0
                || key.compare(u"Dialect", Qt::CaseInsensitive) == 0)
                continue;
            parts << part;
        }
        db.setDatabaseName(parts.join(u';'));
        db.setConnectOptions(odbcTimeouts(m_timeoutSeconds));
    }

    if (!db.open()) {
        const QString why = errorText(db.lastError());
        close();
        return Status::failure(QStringLiteral("اتصال به پايگاه داده «%1» برقرار نشد: %2").arg(describe(), why));
    }
    // A new embedded database holds the accounts' hashes and the office's
    // money: its owner and group only (SQLite gives its journal files the
    // same permissions, so this comes before the first of them is made).
    if (!newFile.isEmpty() && QFileInfo::exists(newFile))
        QFile::setPermissions(newFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    applySessionSettings();
    if (m_lost) {
        close();
        return Status::failure(QStringLiteral("اتصال به پايگاه داده «%1» برقرار نشد: %2").arg(describe(), timeoutMessage()));
    }
    return Status::success();
}

void Database::applyTimeouts()
{
    QSqlDatabase db = handle();
    QSqlQuery q(db);
    const qint64 ms = qint64(m_timeoutSeconds) * 1000;
    switch (m_dialect->kind()) {
    case Dialect::Kind::Sqlite:
        q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
        break;
    case Dialect::Kind::PostgreSql: {
        armWatch();
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(ms));
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(ms));
        q.finish();
        if (disarmWatch()) {
            q = QSqlQuery();
            (void)cutOff();
        }
        break;
    }
    case Dialect::Kind::SqlServer:
        q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(ms));
        break;
    }
}

void Database::applySessionSettings()
{
    QSqlDatabase db = handle();
    m_socket = StatementWatchdog::socketOf(db);
    applyTimeouts();
    if (m_lost)
        return;
    if (m_dialect->kind() == Dialect::Kind::Sqlite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // Whole-table snapshots read the file through memory mapping and a
        // larger page cache instead of one read call per page.
        q.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
        q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    }
}

void Database::close()
{
    dropPrepared();
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_transactionDepth = 0;
    m_lost = false;
    m_cut = false;
    m_deadLevels = 0;
    m_socket = -1;
}

Status Database::exec(const QString &sql, const QVariantList &binds,
                      const std::function<void(const QSqlQuery &)> &onRow, int *rowsAffected)
{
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
                    armWatch();
                    const bool prepared = fresh->prepare(sql);
                    cut = disarmWatch();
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
            bool ran = false;
            armWatch();
            if (binds.isEmpty()) {
                // Nothing to bind: run the text as it is (some engines cannot prepare DDL).
                ran = q->exec(sql);
            } else if (cached || q->prepare(sql)) {
                for (int i = 0; i < binds.size(); ++i)
                    q->bindValue(i, binds[i]);
                ran = q->exec();
            }
            cut = disarmWatch();
            if (ran && !cut) {
                if (rowsAffected)
                    *rowsAffected = q->numRowsAffected();
                if (onRow) {
                    for (;;) {
                        armWatch();
                        const bool more = q->next();
                        cut = disarmWatch();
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
    if (m_transactionDepth > 0) {
        ++m_transactionDepth; // nested: joins the outer transaction
        return Status::success();
    }
    if (Status st = ensureConnected(); !st.ok())
        return st;
    QSqlDatabase db = handle();
    armWatch();
    bool begun = db.transaction();
    if (disarmWatch())
        return cutOff();
    if (!begun) {
        const Status failed = statementFailed(db.lastError());
        // A connection found gone by the BEGIN itself (the server restarted
        // while this workstation was idle) has run nothing of the
        // transaction yet: it is made again and the BEGIN asked once more.
        if (!m_lost || m_deadLevels > 0 || !ensureConnected().ok())
            return failed;
        db = handle();
        armWatch();
        begun = db.transaction();
        if (disarmWatch())
            return cutOff();
        if (!begun)
            return statementFailed(db.lastError());
    }
    m_transactionDepth = 1;
    return Status::success();
}

Status Database::commit()
{
    if (m_deadLevels > 0) {
        --m_deadLevels;
        return Status::failure(connectionLostMessage());
    }
    if (m_transactionDepth <= 0)
        return Status::failure(QStringLiteral("تراکنشي باز نيست"));
    if (--m_transactionDepth > 0)
        return Status::success();
    QSqlDatabase db = handle();
    armWatch();
    const bool committed = db.commit();
    // Whether a commit whose answer was lost (or never came) took effect
    // is unknown here; it is reported, never sent again.
    if (disarmWatch()) {
        if (!committed)
            return cutOff();
        dropConnection(); // the answer came just as the wait was cut off
        return Status::success();
    }
    if (!committed) {
        const QSqlError error = db.lastError();
        if (isConnectionLost(error))
            return markLost(error);
        armWatch();
        db.rollback();
        if (disarmWatch())
            (void)cutOff();
        return isTimeout(error) ? Status::failure(timeoutMessage() + u'\n' + errorText(error))
                                : Status::failure(errorText(error));
    }
    return Status::success();
}

void Database::rollback()
{
    if (m_deadLevels > 0) {
        // The server dropped the transaction with the connection; each
        // guard of it closes one level without sending anything.
        --m_deadLevels;
        return;
    }
    if (m_transactionDepth <= 0)
        return;
    m_transactionDepth = 0;
    armWatch();
    handle().rollback();
    if (disarmWatch())
        (void)cutOff();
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
    armWatch();
    QStringList present = handle().tables(QSql::Tables);
    if (disarmWatch())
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
