/*
 * Puts Qt's SQL interface on the SQLite C library: QSqlQuery gets a SqliteResult from
 * createResult(), whose prepare() compiles one statement, exec() binds the values and steps once,
 * fetchNext() hands out that first row and then steps further, and data() turns each column into a
 * QVariant by the type it is stored as. open() must run first: it records the owning thread and
 * installs the busy handler. Every result checks that thread before reaching SQLite, and calls
 * statementEnded() after each SQLite call, so a wait that the busy handler made visible is closed
 * by the waiting function's `ended`.
 */
#include "sqlitedriver.h"

#include "boundvalues.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <thread>

namespace {

// How long the busy handler sleeps between SQLite's tries, at first and once the wait shows.
constexpr std::chrono::milliseconds kFirstStep{2};
// Sleep after the quiet moment has passed; with the default quiet of 100 ms, a wait tries about
// every 2 ms for its first 100 ms and every 10 ms after that.
constexpr std::chrono::milliseconds kStep{10};

// The type a declared column type reads as, as Qt's SQLite driver maps it.
QMetaType::Type typeOfDeclared(const QString &declared)
{
    // Whole-word matches only, after trimming and lower-casing: "NUMERIC(18,0)" reads as Double by
    // its prefix, but "int(11)", "bigint" and "varchar(20)" all fall through to QString.
    const QString t = declared.trimmed().toLower();
    if (t == u"integer" || t == u"int")
        return QMetaType::Int;
    if (t == u"double" || t == u"float" || t == u"real" || t.startsWith(u"numeric"))
        return QMetaType::Double;
    if (t == u"blob")
        return QMetaType::QByteArray;
    if (t == u"boolean" || t == u"bool")
        return QMetaType::Bool;
    return QMetaType::QString;
}

// One prepared statement per result, read forward only; exec() already steps to the first row, so
// a statement without rows is finished, and its changes are counted, before any fetch.
class SqliteResult : public QSqlResult
{
public:
    explicit SqliteResult(const SqliteDriver *driver)
        : QSqlResult(driver), m_driver(const_cast<SqliteDriver *>(driver))
    {
    }
    ~SqliteResult() override { finalize(); }

protected:
    QVariant data(int field) override;
    // Before the first row, or with no statement, every field reads as null.
    bool isNull(int field) override
    {
        return !m_stmt || at() < 0 || sqlite3_column_type(m_stmt, field) == SQLITE_NULL;
    }
    bool reset(const QString &query) override
    {
        if (!prepare(query))
            return false;
        return exec();
    }
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int row) override
    {
        // Forward only: the next row, and no other.
        if (row == at() + 1)
            return fetchNext();
        return false;
    }
    bool fetchNext() override;
    // Only before the first row; a result that has moved on cannot start over.
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchLast() override { return false; }
    // SQLite knows the number of rows only by stepping through them all, so the size is unknown.
    int size() override { return -1; }
    int numRowsAffected() override { return m_changes; }
    QSqlRecord record() const override;
    // Resetting ends the statement's read and any lock it holds; a first row that exec() stepped
    // to and nobody fetched is dropped.
    void detachFromResultSet() override
    {
        if (m_stmt)
            sqlite3_reset(m_stmt);
        m_rowReady = false;
    }

private:
    void finalize()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    // One step; false at the end or on a failure (the error set).
    bool step(bool *row);

    SqliteDriver *m_driver;
    sqlite3_stmt *m_stmt = nullptr;
    // The first row, stepped to by exec(), not yet handed out.
    bool m_rowReady = false;
    int m_changes = -1;
};

bool SqliteResult::prepare(const QString &query)
{
    // A result that is prepared again drops its earlier statement first.
    finalize();
    setSelect(false);
    setAt(QSql::BeforeFirstRow);
    sqlite3 *db = m_driver->handle3();
    if (QSqlError wrong; !m_driver->onOwnThread(&wrong)) {
        setLastError(wrong);
        return false;
    }
    if (!db) {
        setLastError(QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("No query"),
                               QSqlError::ConnectionError));
        return false;
    }
    const QByteArray text = query.toUtf8();
    // The byte count includes the terminating NUL that QByteArray keeps; only the first statement
    // in the text is compiled, and anything after it is ignored.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()) + 1, &m_stmt, nullptr);
    // Compiling can read the schema and so wait for a lock too; a wait that showed ends here.
    m_driver->statementEnded();
    if (rc != SQLITE_OK) {
        setLastError(m_driver->errorOf(QStringLiteral("Unable to execute statement"), QSqlError::StatementError));
        finalize();
        return false;
    }
    return true;
}

// True with *row false means the statement ran to its end, so the caller must test both values.
bool SqliteResult::step(bool *row)
{
    *row = false;
    const int rc = sqlite3_step(m_stmt);
    m_driver->statementEnded();
    if (rc == SQLITE_ROW) {
        *row = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        // Done: its read (and any lock) goes at once.
        sqlite3_reset(m_stmt);
        return true;
    }
    setLastError(m_driver->errorOf(QStringLiteral("Unable to fetch row"), QSqlError::StatementError));
    // After a failure the statement is reset so that it can be run again.
    sqlite3_reset(m_stmt);
    return false;
}

bool SqliteResult::exec()
{
    if (!m_stmt) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("No query"),
                               QSqlError::StatementError));
        return false;
    }
    if (QSqlError wrong; !m_driver->onOwnThread(&wrong)) {
        setLastError(wrong);
        return false;
    }
    // Running the same statement again starts clean: no row or binding from the earlier run is
    // carried over.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_rowReady = false;
    m_changes = -1;
    setAt(QSql::BeforeFirstRow);
    const QVariantList values = boundValues();
    const int marks = sqlite3_bind_parameter_count(m_stmt);
    // For example, "?, ?" with one bound value fails here before anything is bound.
    if (marks != int(values.size())) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("Parameter count mismatch"), QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < marks; ++i) {
        const QVariant &v = values[i];
        int rc = SQLITE_OK;
        // A value that BoundValues counts as null is stored as NULL, whatever its type.
        if (BoundValues::isNull(v)) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            // A bool is stored as the integer 0 or 1.
            case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, i + 1, v.toInt()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble()); break;
            // An unsigned value can pass INT_MAX, for example 3000000000, so it goes in as 64
            // bits.
            case QMetaType::UInt:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong()); break;
            default: {
                // Text, and the date-times as the files hold them.
                QString text;
                // A QTime becomes text such as "09:05:03.007", with its milliseconds kept.
                if (v.typeId() == QMetaType::QDateTime)
                    text = v.toDateTime().toString(Qt::ISODateWithMs);
                else if (v.typeId() == QMetaType::QTime)
                    text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
                else
                    text = v.toString();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` dies at the end of
                // this block.
                const QByteArray utf8 = text.toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(m_driver->errorOf(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError));
            return false;
        }
    }
    // For a query, this step lands on the first row and holds it in m_rowReady; any other
    // statement runs to its end here.
    bool row = false;
    if (!step(&row)) {
        setActive(false);
        return false;
    }
    // The rows that the connection's latest insert, update or delete changed.
    m_changes = sqlite3_changes(m_driver->handle3());
    m_rowReady = row;
    setSelect(sqlite3_column_count(m_stmt) > 0);
    setActive(true);
    return true;
}

bool SqliteResult::fetchNext()
{
    if (!m_stmt || !isActive() || !isSelect())
        return false;
    if (QSqlError wrong; !m_driver->onOwnThread(&wrong)) {
        setLastError(wrong);
        return false;
    }
    // The first call hands out the row exec() stepped to, as row 0, without stepping again.
    if (m_rowReady) {
        m_rowReady = false;
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }
    // With no row held and none handed out yet, exec() found none: nothing is stepped.
    if (at() == QSql::BeforeFirstRow || at() == QSql::AfterLastRow) {
        // No first row: the result was empty.
        setAt(QSql::AfterLastRow);
        return false;
    }
    bool row = false;
    // Both a failure and the statement's end leave the result after its last row.
    if (!step(&row) || !row) {
        setAt(QSql::AfterLastRow);
        return false;
    }
    setAt(at() + 1);
    return true;
}

QVariant SqliteResult::data(int field)
{
    if (!m_stmt || at() < 0 || field < 0 || field >= sqlite3_column_count(m_stmt))
        return {};
    // Converted by the type SQLite stored, not the declared one; an integer is always read as 64
    // bits, and the low-precision policies change only floats (2.7 read as Int32 gives 2).
    switch (sqlite3_column_type(m_stmt, field)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, field)));
    case SQLITE_FLOAT:
        switch (numericalPrecisionPolicy()) {
        case QSql::LowPrecisionInt32: return QVariant(sqlite3_column_int(m_stmt, field));
        case QSql::LowPrecisionInt64: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, field)));
        default: return QVariant(sqlite3_column_double(m_stmt, field));
        }
    // NULL comes back as a null QString variant, whatever the column holds in other rows.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_stmt, field);
        return QVariant(QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_stmt, field)));
    }
    default: {
        // The text is fetched before its byte count, so the count measures the UTF-8 form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, field));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, field)));
    }
    }
}

QSqlRecord SqliteResult::record() const
{
    QSqlRecord out;
    if (!m_stmt || !isSelect())
        return out;
    for (int i = 0; i < sqlite3_column_count(m_stmt); ++i) {
        // An expression column has no declared type (null here) and reads as QString.
        const char *declared = sqlite3_column_decltype(m_stmt, i);
        out.append(QSqlField(QString::fromUtf8(sqlite3_column_name(m_stmt, i)),
                             QMetaType(typeOfDeclared(QString::fromUtf8(declared ? declared : "")))));
    }
    return out;
}

} // namespace

SqliteDriver::SqliteDriver(QObject *parent) : QSqlDriver(parent) {}

SqliteDriver::~SqliteDriver()
{
    close();
}

int SqliteDriver::onBusy(void *self, int count)
{
    auto *d = static_cast<SqliteDriver *>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite passes 0 on the first call of each new wait, so the clock restarts for every
    // statement that waits.
    if (count == 0)
        d->m_waitStarted = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - d->m_waitStarted);
    // For example, with a limit of 5000 ms the first call at or past 5000 ms since the wait began
    // lets the statement fail.
    if (d->m_limit.count() > 0 && waited >= d->m_limit)
        return 0; // SQLite gives up: "database is locked"
    // isWaiting() is true through the callback and the sleep, and false again when this handler
    // returns, even if the callback throws.
    const QScopedValueRollback busy(d->m_inWait, true);
    // The waiting function runs only once the quiet moment has passed, and m_waited makes
    // statementEnded() call `ended` once afterwards.
    if (waited >= d->m_waiting.quiet && d->m_waiting.waiting) {
        d->m_waited = true;
        d->m_waiting.waiting(waited);
    }
    std::this_thread::sleep_for(waited < d->m_waiting.quiet ? kFirstStep : kStep);
    return 1;
}

bool SqliteDriver::onOwnThread(QSqlError *error) const
{
    // m_owner is set by open(); a default thread id equals no running thread, so before open()
    // every call fails here.
    if (std::this_thread::get_id() == m_owner)
        return true;
    *error = QSqlError(QStringLiteral("Unable to execute statement"),
                       QStringLiteral("the connection is used only on the thread that opened it"),
                       QSqlError::StatementError);
    return false;
}

void SqliteDriver::statementEnded()
{
    if (m_waited) {
        m_waited = false;
        if (m_waiting.ended)
            m_waiting.ended();
    }
}

QSqlError SqliteDriver::errorOf(const QString &driverText, QSqlError::ErrorType type) const
{
    if (!m_db)
        return QSqlError(driverText, QStringLiteral("No connection"), QSqlError::ConnectionError);
    // SQLite's numeric error code goes into the native error code, as text.
    return QSqlError(driverText, QString::fromUtf8(sqlite3_errmsg(m_db)), type, QString::number(sqlite3_errcode(m_db)));
}

bool SqliteDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery:
    // Anything not listed, such as a query's size, the last inserted ID and named placeholders, is
    // reported as unsupported.
    case SimpleLocking: return true;
    default: return false;
    }
}

bool SqliteDriver::open(const QString &database, const QString &, const QString &, const QString &, int,
                        const QString &options)
{
    // Opening an open driver closes the earlier connection first.
    if (isOpen())
        close();
    for (const QString &part : options.split(u';', Qt::SkipEmptyParts)) {
        // "BUSY_TIMEOUT_MS=5000" gives a 5000 ms limit, and text that is no number gives 0 (no
        // limit); options without the key keep the earlier limit.
        if (part.trimmed().startsWith(QLatin1String("BUSY_TIMEOUT_MS=")))
            m_limit = std::chrono::milliseconds(part.section(u'=', 1).trimmed().toLongLong());
    }
    m_owner = std::this_thread::get_id();
    const QByteArray path = database.toUtf8();
    // One thread uses the connection (onOwnThread): no mutex around each of
    // SQLite's calls, which a read of many rows would pay for every value.
    const int rc = sqlite3_open_v2(path.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                                       | SQLITE_OPEN_PRIVATECACHE,
                                   nullptr);
    // The message is read before the handle, which SQLite may allocate even on failure, is closed.
    if (rc != SQLITE_OK) {
        setLastError(errorOf(QStringLiteral("Error opening database"), QSqlError::ConnectionError));
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        setOpenError(true);
        return false;
    }
    // The handler gets the driver itself, so each connection keeps its own wait clock and flags.
    sqlite3_busy_handler(m_db, &SqliteDriver::onBusy, this);
    setOpen(true);
    setOpenError(false);
    return true;
}

void SqliteDriver::close()
{
    if (m_db) {
        // Statements still prepared close with their results.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    setOpen(false);
    setOpenError(false);
}

QSqlResult *SqliteDriver::createResult() const
{
    return new SqliteResult(this);
}

// The text runs as it is, without binding; a failure is reported as a transaction error.
bool SqliteDriver::command(const char *sql, const QString &failure)
{
    if (!m_db)
        return false;
    if (QSqlError wrong; !onOwnThread(&wrong)) {
        setLastError(wrong);
        return false;
    }
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    statementEnded();
    if (rc != SQLITE_OK) {
        setLastError(errorOf(failure, QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool SqliteDriver::beginTransaction()
{
    // A plain BEGIN takes no lock until the transaction first reads or writes.
    return command("BEGIN", QStringLiteral("Unable to begin transaction"));
}

bool SqliteDriver::commitTransaction()
{
    return command("COMMIT", QStringLiteral("Unable to commit transaction"));
}

bool SqliteDriver::rollbackTransaction()
{
    return command("ROLLBACK", QStringLiteral("Unable to rollback transaction"));
}

QStringList SqliteDriver::tables(QSql::TableType type) const
{
    QStringList out;
    if (!m_db)
        return out;
    QByteArray kinds;
    if (type & QSql::Tables)
        kinds += "'table',";
    if (type & QSql::Views)
        kinds += "'view',";
    if (kinds.isEmpty())
        return out;
    // Drops the comma after the last kind, for example "'table','view'".
    kinds.chop(1);
    // The escaped underscore makes only names beginning "sqlite_", SQLite's own tables, be left
    // out; a name such as "sqliteX" stays.
    const QByteArray sql = "SELECT name FROM sqlite_master WHERE type IN (" + kinds
        + ") AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    // Finalizing also runs when the prepare failed, for which SQLite accepts a null statement.
    sqlite3_finalize(stmt);
    return out;
}

QSqlRecord SqliteDriver::record(const QString &tableName) const
{
    QSqlRecord out;
    if (!m_db)
        return out;
    const QString name = BoundValues::nameInside(tableName, [](const QString &n) { return n; });
    // In table_info's rows, column 1 is the name and column 2 the declared type.
    const QByteArray sql = "PRAGMA table_info(" + escapeIdentifier(name, TableName).toUtf8() + ")";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *column = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            const auto *declared = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
            out.append(QSqlField(QString::fromUtf8(column),
                                 QMetaType(typeOfDeclared(QString::fromUtf8(declared ? declared : "")))));
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

QString SqliteDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    // Every kind of identifier is quoted the same way.
    return BoundValues::quotedName(identifier);
}
