/*
 * Implements a Qt SQL driver over PgConnection, with PgResult as the per-query object. PgResult
 * rewrites '?' marks into $n with numbered(), prepares the text on the server at its first exec(),
 * and runs it again while the values' types still fit. Values go out through param() and come back
 * through value(), both keyed by the server type numbers below. The driver issues transactions as
 * plain commands through command(). A prepared statement is tied to one connection generation; a
 * released one is queued on the connection for deallocation rather than dropped at once.
 */
#include "pgdriver.h"

#include "boundvalues.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace {

// Type identifiers of the server's types read here (pg_type.oid).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};

// Maps a server type to the Qt type used for record fields and for choosing how value() parses the
// text. Numeric becomes Double; char, name, text, varchar, bpchar and any unlisted type fall to
// QString.
QMetaType::Type typeOf(Oid oid)
{
    switch (oid) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4:
    case kOid: return QMetaType::Int;
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType::Double;
    case kDate: return QMetaType::QDate;
    case kTime:
    case kTimeTz: return QMetaType::QTime;
    case kTimestamp:
    case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

// Holds the latest PGresult, which it owns and frees in clear(), along with the name and parameter
// types of the statement it prepared. All rows arrive in that one result, so fetch() only moves
// the position.
class PgResult : public QSqlResult
{
public:
    explicit PgResult(const PgDriver *driver) : QSqlResult(driver), m_connection(driver->connection()) {}
    ~PgResult() override
    {
        clear();
        forgetPrepared();
    }

protected:
    QVariant data(int field) override;
    bool isNull(int field) override
    {
        // Before the first row (at() negative) or with no result, every field counts as null, so
        // libpq is never asked for row -1.
        return !m_result || at() < 0 || PQgetisnull(m_result, at(), field) != 0;
    }
    bool reset(const QString &query) override
    {
        clear();
        const QByteArray text = query.toUtf8();
        // Runs the text as a simple query without parameters; take() keeps the result and sets the
        // active state.
        return take(m_connection.run([&text](PGconn *c) { return PQsendQuery(c, text.constData()); }));
    }
    bool prepare(const QString &query) override
    {
        clear();
        // A new text drops the old prepared statement. Nothing is sent here: the server sees the
        // text only at the first exec().
        forgetPrepared();
        m_sql = PgDriver::numbered(query, &m_marks);
        if (m_sql.isEmpty()) {
            setLastError(QSqlError(QStringLiteral("QPSQL: Unable to prepare statement"),
                                   QStringLiteral("quoted text left open"), QSqlError::StatementError));
            return false;
        }
        return true;
    }
    bool exec() override;
    bool fetch(int row) override
    {
        // Only a row inside the held result can be reached; with zero rows, fetchLast() asks for
        // row -1 and fails.
        if (!isActive() || !isSelect() || row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return isSelect() ? m_rows : -1; }
    int numRowsAffected() override
    {
        if (!m_result)
            return -1;
        const char *tuples = PQcmdTuples(m_result);
        // PQcmdTuples gives an empty string for commands that report no count, which becomes -1.
        return tuples && *tuples ? QByteArray(tuples).toInt() : -1;
    }
    QSqlRecord record() const override;
    void detachFromResultSet() override
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
    }

private:
    // The statement prepared on the server for this text, if any, is released.
    void forgetPrepared()
    {
        // A statement prepared on an earlier connection went away with it, so only one from the
        // current generation is queued for removal.
        if (!m_name.isEmpty() && m_generation == m_connection.generation())
            m_driver->release(m_name);
        m_name.clear();
        m_types.clear();
    }
    void clear()
    {
        detachFromResultSet();
        setSelect(false);
        setAt(QSql::BeforeFirstRow);
    }
    // Takes the answer of a call: rows, or a command done, or the failure.
    bool take(PGresult *result);

    PgConnection &m_connection;
    const PgDriver *m_driver = static_cast<const PgDriver *>(driver());
    PGresult *m_result = nullptr;
    // The statement prepared on the server at the first run, and the value
    // types it was prepared with (a value of another type prepares anew).
    QByteArray m_name;
    std::vector<Oid> m_types;
    int m_generation = 0;
    int m_rows = 0;
    QByteArray m_sql;
    int m_marks = 0;
};

bool PgResult::take(PGresult *result)
{
    if (!result) {
        setLastError(m_connection.error());
        setActive(false);
        return false;
    }
    switch (PQresultStatus(result)) {
    case PGRES_TUPLES_OK:
        // On success the result's ownership moves into m_result, and detachFromResultSet() frees
        // it later.
        m_result = result;
        m_rows = PQntuples(result);
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    case PGRES_COMMAND_OK:
    // A text holding no statement counts as a completed command with no rows.
    case PGRES_EMPTY_QUERY:
        m_result = result;
        m_rows = 0;
        setSelect(false);
        setActive(true);
        return true;
    default:
        // The server's message and SQLSTATE are read from the result before it is freed.
        setLastError(m_connection.errorOf(result));
        PQclear(result);
        setActive(false);
        return false;
    }
}

bool PgResult::exec()
{
    clear();
    const QVariantList values = boundValues();
    // Example: "a = ? AND b = ?" with one bound value gives 2 marks but 1 value, so it is refused
    // before anything is sent.
    if (m_sql.isEmpty() || values.size() != m_marks) {
        setLastError(QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                               QStringLiteral("the statement's marks do not match its values"),
                               QSqlError::StatementError));
        return false;
    }
    const int n = int(values.size());
    std::vector<QByteArray> texts;
    texts.resize(size_t(n));
    std::vector<const char *> pointers(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    std::vector<Oid> types(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        PgDriver::Param p = PgDriver::param(values[i]);
        // A null keeps a null pointer, length 0 and type 0, so libpq sends SQL NULL and the server
        // infers that parameter's type.
        if (p.null)
            continue;
        texts[size_t(i)] = std::move(p.text);
        formats[size_t(i)] = p.binary ? 1 : 0;
        types[size_t(i)] = p.type;
        // The pointers refer to buffers owned by texts, which lives until the run below returns
        // and is not resized after this loop.
        pointers[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    // Prepared once on the server and run again with new values (a save and
    // its history run the same few texts); anew when a value's type asks for
    // another parameter type than the one prepared (a date-time where a null
    // was bound first).
    bool fits = !m_name.isEmpty() && m_generation == m_connection.generation();
    for (int i = 0; fits && i < n; ++i)
        fits = types[size_t(i)] == 0 || types[size_t(i)] == m_types[size_t(i)];
    if (!fits) {
        forgetPrepared();
        const QByteArray name = m_driver->statementName();
        PGresult *prepared = m_connection.run([&](PGconn *c) {
            // Zeros in types leave a parameter's type to the server; bytea and timestamptz are
            // fixed here.
            return PQsendPrepare(c, name.constData(), m_sql.constData(), n, types.data());
        });
        if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            setLastError(prepared ? m_connection.errorOf(prepared) : m_connection.error());
            PQclear(prepared);
            return false;
        }
        PQclear(prepared);
        m_name = name;
        m_types = types;
        m_generation = m_connection.generation();
    }
    return take(m_connection.run([&](PGconn *c) {
        // Result format 0 asks for text, which value() parses.
        return PQsendQueryPrepared(c, m_name.constData(), n, pointers.data(), lengths.data(), formats.data(), 0);
    }));
}

QVariant PgResult::data(int field)
{
    if (!m_result || at() < 0 || field < 0 || field >= PQnfields(m_result))
        return {};
    return PgDriver::value(m_result, at(), field, numericalPrecisionPolicy());
}

QSqlRecord PgResult::record() const
{
    QSqlRecord out;
    if (!m_result || !isSelect())
        return out;
    for (int i = 0; i < PQnfields(m_result); ++i)
        out.append(QSqlField(QString::fromUtf8(PQfname(m_result, i)), QMetaType(typeOf(PQftype(m_result, i)))));
    return out;
}

// The value of a "k=v;k=v" option text, or `fallback`.
QList<QPair<QByteArray, QByteArray>> optionPairs(const QString &options)
{
    QList<QPair<QByteArray, QByteArray>> out;
    // Parts without '=', or with '=' first, are skipped, and keys and values are trimmed. Example:
    // "sslmode = require;;x" gives one pair, sslmode and require.
    for (const QString &part : options.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0)
            continue;
        out.append({part.left(eq).trimmed().toUtf8(), part.mid(eq + 1).trimmed().toUtf8()});
    }
    return out;
}

} // namespace

PgDriver::PgDriver(QObject *parent) : QSqlDriver(parent) {}

QByteArray PgDriver::statementName() const
{
    // The counter gives deposit_q1, deposit_q2 and so on, so a new name never clashes with one
    // still queued for removal.
    return "deposit_q" + QByteArray::number(++m_statements);
}

void PgDriver::release(const QByteArray &name) const
{
    // With the connection closed, its prepared statements are already gone, so nothing is queued.
    if (m_connection.isOpen())
        m_connection.deallocateLater(name);
}

PgDriver::~PgDriver() = default;

bool PgDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery: return true;
    default: return false;
    }
}

QByteArray PgDriver::numbered(const QString &sql, int *count)
{
    const QByteArray utf8 = sql.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 16);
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
            // Example: "SELECT ? WHERE a = 'x?'" gives "SELECT $1 WHERE a = 'x?'" and a count of
            // 1, because the quoted '?' is copied as it stands.
            out += QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    *count = n;
    // An unclosed quote yields an empty text, which prepare() and exec() treat as failure.
    return quote == 0 ? out : QByteArray();
}

bool PgDriver::open(const QString &database, const QString &user, const QString &password, const QString &host,
                    int port, const QString &options)
{
    if (isOpen())
        close();
    QList<QPair<QByteArray, QByteArray>> parameters;
    // A positive connect_timeout in the options replaces the 10 seconds; zero, negative or
    // unreadable keeps 10. The pair is passed to libpq either way.
    int timeout = 10;
    for (const auto &[key, value] : optionPairs(options)) {
        if (key == "connect_timeout")
            timeout = value.toInt() > 0 ? value.toInt() : timeout;
        parameters.append({key, value});
    }
    if (!host.isEmpty())
        parameters.append({"host", host.toUtf8()});
    if (port > 0)
        parameters.append({"port", QByteArray::number(port)});
    if (!database.isEmpty())
        parameters.append({"dbname", database.toUtf8()});
    if (!user.isEmpty())
        parameters.append({"user", user.toUtf8()});
    if (!password.isEmpty())
        parameters.append({"password", password.toUtf8()});
    parameters.append({QByteArray("client_encoding"), QByteArray("UTF8")});
    parameters.append({QByteArray("fallback_application_name"), QByteArray("deposit")});
    if (!m_connection.open(parameters, timeout)) {
        setLastError(m_connection.error());
        // A failed open marks the driver with an open error and takes the connection's reason as
        // the last error.
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close()
{
    m_connection.close();
    setOpen(false);
    setOpenError(false);
}

QSqlResult *PgDriver::createResult() const
{
    return new PgResult(this);
}

bool PgDriver::command(const char *sql, QByteArray *tag)
{
    PGresult *result = m_connection.run([sql](PGconn *c) { return PQsendQuery(c, sql); });
    if (!result) {
        setLastError(m_connection.error());
        return false;
    }
    // Only COMMAND_OK counts as done. A failure, or a statement that returns rows, sets the error
    // from the result.
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done)
        setLastError(m_connection.errorOf(result));
    else if (tag)
        *tag = PQcmdStatus(result);
    PQclear(result);
    return done;
}

bool PgDriver::beginTransaction()
{
    return command("BEGIN");
}

bool PgDriver::commitTransaction()
{
    QByteArray tag;
    if (!command("COMMIT", &tag))
        return false;
    // The server answers the COMMIT of a transaction a statement failed in with ROLLBACK.
    if (tag != "COMMIT") {
        setLastError(QSqlError(QStringLiteral("QPSQL: Could not commit transaction"),
                               QStringLiteral("the transaction was rolled back"), QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool PgDriver::rollbackTransaction()
{
    return command("ROLLBACK");
}

QStringList PgDriver::tables(QSql::TableType type) const
{
    QStringList out;
    QByteArray kinds;
    // The relkinds r and p are tables; v and m are views.
    if (type & QSql::Tables)
        kinds += "'r','p',";
    if (type & QSql::Views)
        kinds += "'v','m',";
    if (kinds.isEmpty())
        return out;
    // Drops the trailing comma, leaving for example 'r','p','v','m'.
    kinds.chop(1);
    const QByteArray sql = "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind IN (" + kinds + ") AND pg_table_is_visible(c.oid) "
                           "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY 1";
    PGresult *result = m_connection.run([&sql](PGconn *c) { return PQsendQuery(c, sql.constData()); });
    // When the call fails, the list comes back empty and no error is set.
    if (!result)
        return out;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(result); ++i)
            out << QString::fromUtf8(PQgetvalue(result, i, 0));
    }
    PQclear(result);
    return out;
}

QSqlRecord PgDriver::record(const QString &tableName) const
{
    QSqlRecord out;
    // A quoted name as it stands, any other as the server folds it.
    const QString name = BoundValues::nameInside(tableName, [](const QString &n) { return n.toLower(); });
    const QByteArray value = name.toUtf8();
    const char *values[] = {value.constData()};
    PGresult *result = m_connection.run([&values](PGconn *c) {
        // The name travels as parameter $1, so it needs no quoting. Only user columns (attnum > 0)
        // that are not dropped are listed, in column order, from a table visible on the search
        // path.
        return PQsendQueryParams(c,
                                 "SELECT a.attname, a.atttypid FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                 "WHERE c.relname = $1 AND pg_table_is_visible(c.oid) AND a.attnum > 0 "
                                 "AND NOT a.attisdropped ORDER BY a.attnum",
                                 1, nullptr, values, nullptr, nullptr, 0);
    });
    if (!result)
        return out;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(result); ++i)
            out.append(QSqlField(QString::fromUtf8(PQgetvalue(result, i, 0)),
                                 QMetaType(typeOf(Oid(QByteArray(PQgetvalue(result, i, 1)).toUInt())))));
    }
    PQclear(result);
    return out;
}

QString PgDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    return BoundValues::quotedName(identifier);
}

PgDriver::Param PgDriver::param(const QVariant &v)
{
    Param p;
    if (BoundValues::isNull(v)) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        p.text = v.toByteArray();
        // Sent in binary format with type bytea, so the bytes need no escaping.
        p.binary = true; // sent as its bytes
        p.type = kBytea;
        break;
    case QMetaType::QDateTime:
        // With its zone: the server turns it into the wall time of the
        // session's zone for a column without one.
        p.text = v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
        p.type = kTimestampTz;
        break;
    case QMetaType::QDate: p.text = v.toDate().toString(Qt::ISODate).toLatin1(); break;
    case QMetaType::QTime: p.text = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(); break;
    case QMetaType::Bool: p.text = v.toBool() ? "true" : "false"; break;
    case QMetaType::Double:
    // 17 significant digits are enough for a double to be read back as the same value.
    case QMetaType::Float: p.text = QByteArray::number(v.toDouble(), 'g', 17); break;
    default: p.text = v.toString().toUtf8(); break;
    }
    return p;
}

QVariant PgDriver::value(const PGresult *result, int row, int field, QSql::NumericalPrecisionPolicy policy)
{
    const Oid oid = PQftype(result, field);
    const QMetaType::Type type = typeOf(oid);
    if (PQgetisnull(result, row, field))
        return QVariant(QMetaType(type));
    const char *value = PQgetvalue(result, row, field);
    const int length = PQgetlength(result, row, field);
    switch (type) {
    // The server's text form of a boolean is 't' or 'f'.
    case QMetaType::Bool: return QVariant(value[0] == 't');
    case QMetaType::LongLong: return QVariant(QByteArray::fromRawData(value, length).toLongLong());
    case QMetaType::Int: return QVariant(QByteArray::fromRawData(value, length).toInt());
    case QMetaType::Double: {
        const QString text = QString::fromLatin1(value, length);
        // With HighPrecision a numeric is kept as its text, for example "12.50", so no digits are
        // lost to a double.
        if (oid == kNumeric && policy == QSql::HighPrecision)
            return QVariant(text);
        switch (policy) {
        case QSql::LowPrecisionInt32: return QVariant(text.toInt());
        case QSql::LowPrecisionInt64: return QVariant(text.toLongLong());
        default: return QVariant(text.toDouble());
        }
    }
    case QMetaType::QDate: return QVariant(QDate::fromString(QString::fromLatin1(value, length), Qt::ISODate));
    case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(value, length), Qt::ISODateWithMs));
    case QMetaType::QDateTime: {
        const QDateTime read = QDateTime::fromString(QString::fromLatin1(value, length), Qt::ISODateWithMs);
        // A timestamptz comes with an offset and is turned into local time; a timestamp without a
        // zone is kept as read.
        return QVariant(oid == kTimestampTz ? read.toLocalTime() : read);
    }
    case QMetaType::QByteArray: {
        size_t size = 0;
        // The text form is decoded into a buffer that libpq allocated, which is copied and then
        // freed with PQfreemem. A decoding failure gives empty bytes.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &size);
        if (!raw)
            return QVariant(QByteArray());
        QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(size));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    default: return QVariant(QString::fromUtf8(value, length));
    }
}
