/*
 * Runs one SQL statement directly on a SQLite connection and hands out the values of each result
 * row by column. The constructor prepares the statement and binds the values in order, recording
 * the first failure in m_status instead of throwing. next() then steps one row at a time, and once
 * m_status holds a failure it returns false on every later call. The column readers read the row
 * that the last successful next() landed on, and the Statement holder finalizes the prepared
 * statement when the object goes away.
 */
#include "sqliterows.h"

#include <QVariant>

#include <sqlite3.h>

// The connection is only used here for error messages and is never closed here; stmt stays null
// when preparation fails, and then nothing is finalized.
struct SqliteRows::Statement
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    ~Statement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

namespace {

QString errorOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SqliteRows::SqliteRows(sqlite3 *db, const QString &sql, const QVariantList &binds)
    : m_stmt(std::make_unique<Statement>())
{
    m_stmt->db = db;
    if (!m_stmt->db) {
        m_status = Status::failure(QStringLiteral("اتصال SQLite در دسترس نيست"));
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The byte length is passed, so SQLite does not search for a terminator; the tail pointer is
    // null, so only the first statement in the text is prepared.
    if (sqlite3_prepare_v2(m_stmt->db, text.constData(), int(text.size()), &m_stmt->stmt, nullptr) != SQLITE_OK) {
        m_status = Status::failure(errorOf(m_stmt->db));
        return;
    }
    // A count mismatch fails before anything is bound: two placeholders and three values never
    // run.
    if (sqlite3_bind_parameter_count(m_stmt->stmt) != binds.size()) {
        m_status = Status::failure(QStringLiteral("تعداد مقادير پرس و جو درست نيست"));
        return;
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds[i];
        int rc = SQLITE_OK;
        // A null QVariant becomes SQL NULL whatever its type; SQLite numbers parameters from 1,
        // hence i + 1.
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt->stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt->stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt->stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because
                // bytes dies at the end of this block.
                rc = sqlite3_bind_blob64(m_stmt->stmt, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Text as the Qt driver binds it (UTF-16); other types by their text.
                const QString s = v.toString();
                // The length is in bytes: a 3-character string is bound as 6 bytes of UTF-16.
                rc = sqlite3_bind_text16(m_stmt->stmt, i + 1, s.utf16(), int(s.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        // A failed bind stops here, and next() then refuses to step because m_status is no longer
        // ok.
        if (rc != SQLITE_OK) {
            m_status = Status::failure(errorOf(m_stmt->db));
            return;
        }
    }
}

SqliteRows::~SqliteRows() = default;

bool SqliteRows::next()
{
    if (!m_status.ok() || !m_stmt->stmt)
        return false;
    const int rc = sqlite3_step(m_stmt->stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without an error; any other code goes into m_status, so a caller
    // tells an error from the end through status().
    if (rc != SQLITE_DONE)
        m_status = Status::failure(errorOf(m_stmt->db));
    return false;
}

SqliteRows::Type SqliteRows::type(int column) const
{
    // The type is that of the current row's value, so one column can be Integer on one row and
    // Null on the next.
    switch (sqlite3_column_type(m_stmt->stmt, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_stmt->stmt, column);
}

QString SqliteRows::text(int column) const
{
    // The text is fetched before its byte count, so the count is that of the UTF-8 form just
    // produced.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt->stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt->stmt, column));
}

std::string_view SqliteRows::utf8(int column) const
{
    // A NULL value gives a null pointer and so an empty view.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt->stmt, column));
    const int n = sqlite3_column_bytes(m_stmt->stmt, column);
    return p ? std::string_view(p, size_t(n)) : std::string_view();
}

QVariant SqliteRows::raw(int column) const
{
    switch (type(column)) {
    case Type::Integer: return QVariant(qint64(integer(column)));
    // A real falls through to text(), so it comes back as SQLite's rendering of the number rather
    // than as a double.
    case Type::Real:
    case Type::Text: return text(column);
    case Type::Blob: {
        // QByteArray copies the bytes, so the result outlives the row.
        const void *p = sqlite3_column_blob(m_stmt->stmt, column);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt->stmt, column));
    }
    case Type::Null: break;
    }
    return {};
}
