#include "database.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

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

Status Database::markLost(const QSqlError &error)
{
    const QString why = errorText(error);
    dropPrepared();
    m_lost = true;
    m_deadLevels += m_transactionDepth;
    m_transactionDepth = 0;
    // Only the driver's handle closes; its settings stay for the reconnect.
    if (!m_name.isEmpty()) {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
    return Status::failure(why.isEmpty() ? connectionLostMessage() : connectionLostMessage() + u'\n' + why);
}

Status Database::statementFailed(const QSqlError &error)
{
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
    applySessionSettings();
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
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else if (driver == u"QPSQL") {
        db.setHostName(m_connection.value(QStringLiteral("Host")));
        const QString port = m_connection.value(QStringLiteral("Port"));
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setUserName(m_connection.value(QStringLiteral("User ID")));
        db.setPassword(m_connection.password());
        db.setDatabaseName(m_connection.value(QStringLiteral("Initial Catalog")));
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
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
    }

    if (!db.open()) {
        const QString why = errorText(db.lastError());
        close();
        return Status::failure(QStringLiteral("اتصال به پايگاه داده «%1» برقرار نشد: %2").arg(describe(), why));
    }
    applySessionSettings();
    return Status::success();
}

void Database::applySessionSettings()
{
    QSqlDatabase db = handle();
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
    m_deadLevels = 0;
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
    if (!st.ok() && m_lost && m_transactionDepth == 0 && m_deadLevels == 0 && delivered == 0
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
                    if (!fresh->prepare(sql)) {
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
        if (!failed.isValid()) {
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
            if (binds.isEmpty()) {
                // Nothing to bind: run the text as it is (some engines cannot prepare DDL).
                ran = q->exec(sql);
            } else if (cached || q->prepare(sql)) {
                for (int i = 0; i < binds.size(); ++i)
                    q->bindValue(i, binds[i]);
                ran = q->exec();
            }
            bool done = false;
            if (ran) {
                if (rowsAffected)
                    *rowsAffected = q->numRowsAffected();
                if (onRow) {
                    while (q->next()) {
                        ++*delivered;
                        onRow(*q);
                    }
                }
                done = !onRow || !q->lastError().isValid();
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
            if (done)
                return Status::success();
        }
    }
    // The query is gone: the handle can be closed if the connection broke.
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
    if (!db.transaction()) {
        const Status failed = statementFailed(db.lastError());
        // A connection found gone by the BEGIN itself (the server restarted
        // while this workstation was idle) has run nothing of the
        // transaction yet: it is made again and the BEGIN asked once more.
        if (!m_lost || m_deadLevels > 0 || !ensureConnected().ok())
            return failed;
        db = handle();
        if (!db.transaction())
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
    if (!db.commit()) {
        // Whether a commit whose answer was lost took effect is unknown
        // here; it is reported, never sent again.
        const QSqlError error = db.lastError();
        if (isConnectionLost(error))
            return markLost(error);
        db.rollback();
        return Status::failure(errorText(error));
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
    handle().rollback();
}

QStringList Database::missingTables()
{
    if (!ensureConnected().ok())
        return {};
    QStringList present = handle().tables(QSql::Tables);
    for (QString &t : present) {
        t = t.section(u'.', -1); // drop a schema prefix
        if (t.startsWith(u'"') || t.startsWith(u'['))
            t = t.mid(1, t.size() - 2);
        t = t.toLower();
    }
    QStringList missing;
    for (const TableDef &t : Schema::tables()) {
        if (!present.contains(t.name.toLower()))
            missing << t.name;
    }
    return missing;
}

Status Database::createSchema(int *created)
{
    if (created)
        *created = 0;
    if (Status st = ensureConnected(); !st.ok())
        return st;
    const QStringList missing = missingTables();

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
