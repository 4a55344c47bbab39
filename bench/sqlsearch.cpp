/*
 * Does the contracts search in the database, as the comparison for the in-memory one. prepare
 * builds a single forward-only statement over every schema column of seporde, filtered by a
 * company LIKE and a contract-date range; it must run before run. Each run then binds the typed
 * text, steps every row, reads each value, and adds the valid ones to m_valuesRead. foldedCount
 * sends a separate count query that folds letters inside SQL. agreesWithFold tells when a plain
 * LIKE can be expected to return the same rows as the in-memory match.
 */
#include "sqlsearch.h"

#include "database.h"
#include "filter.h"

#include <QSqlError>
#include <QStringList>

namespace {

// Dereferences the schema entry directly, so seporde must be a table that Schema knows.
const TableDef &contracts()
{
    return *Schema::table(QStringLiteral("seporde"));
}

QString containing(const QString &text)
{
    // For example, "tech" becomes "%tech%". A % or _ typed by the user still acts as a LIKE
    // wildcard.
    return u'%' + text + u'%';
}

} // namespace

SqlSearch::SqlSearch(Database &db, QString from, QString to)
    : m_db(db), m_from(std::move(from)), m_to(std::move(to)), m_query(db.handle())
{
}

Status SqlSearch::prepare()
{
    QStringList columns;
    for (const FieldDef &f : contracts().fields)
        columns << m_db.dialect().quote(f.name);
    // The column count is kept so that run reads by index without asking for the result's record
    // at every row.
    m_columns = int(columns.size());
    m_query.setForwardOnly(true);
    // HighPrecision has the driver return numbers without converting them to double, so large
    // amounts keep every digit.
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM seporde WHERE onvan_sherkat LIKE ? AND t_gharardad >= ? AND t_gharardad <= ?");
    if (!m_query.prepare(sql))
        return Status::failure(m_db.errorText(m_query.lastError()));
    return Status::success();
}

Status SqlSearch::run(const QString &typed, int *rows)
{
    // The positional binds follow the order of the three placeholders: the pattern, then from,
    // then to.
    m_query.bindValue(0, containing(typed));
    m_query.bindValue(1, m_from);
    m_query.bindValue(2, m_to);
    if (!m_query.exec())
        return Status::failure(m_db.errorText(m_query.lastError()));
    int n = 0;
    while (m_query.next()) {
        for (int c = 0; c < m_columns; ++c) {
            const QVariant v = m_query.value(c);
            m_valuesRead += v.isValid() ? 1 : 0;
        }
        ++n;
    }
    // An error while stepping ends the loop just as the last row does, so it is checked after the
    // loop.
    if (m_query.lastError().isValid())
        return Status::failure(m_db.errorText(m_query.lastError()));
    // Finishing releases the result set before the statement is executed again.
    m_query.finish();
    *rows = n;
    return Status::success();
}

Status SqlSearch::foldedCount(const QString &typed, int *count)
{
    // Each replace swaps its first bound character for its second. The first two pairs end in the
    // same character, so both forms meet there; the third pair folds the other letter.
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM seporde WHERE replace(replace(replace(onvan_sherkat, ?, ?), ?, ?), ?, ?) LIKE ? "
        "AND t_gharardad >= ? AND t_gharardad <= ?");
    const QString persianYeh(QChar(0x06CC));
    const QVariantList binds = {QString(QChar(0x064A)), persianYeh,        QString(QChar(0x0649)),
                                persianYeh,             QString(QChar(0x0643)), QString(QChar(0x06A9)),
                                containing(Filter::fold(typed)), m_from, m_to};
    return m_db.exec(sql, binds, [count](const QSqlQuery &q) { *count = q.value(0).toInt(); });
}

// Checks each character. ASCII passes unless it is % or _. Anything outside ASCII and the
// 0x0600–0x06FF block fails, and so do the five code points listed. For example, "tech" gives true
// and "a_b" gives false.
bool SqlSearch::agreesWithFold(const QString &typed)
{
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if (u == u'%' || u == u'_')
            return false;
        if (u < 0x80)
            continue;
        if (u < 0x0600 || u > 0x06FF)
            return false;
        if (u == 0x0643 || u == 0x0649 || u == 0x064A || u == 0x06A9 || u == 0x06CC)
            return false;
    }
    return true;
}
