// Filter texts: parsing, printing the parsed clauses back and parsing them
// again, compiling against the real tables, evaluating a few rows, and the
// SQL condition that narrows the database read, run on SQLite over the same
// rows: every row the evaluation keeps must be among those it reads.

#include "filter.h"
#include "fuzzinput.h"
#include "schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace {

using FuzzInput::expect;

// Rows for one table: every column gets a value chosen by row and column so
// that texts, numbers, NULLs and Persian letters all meet every clause.
class Rows : public Filter::RowSource
{
public:
    explicit Rows(const QList<FieldDef> &fields)
    {
        // Texts include an empty one (not a null string: that would be bound as NULL),
        // a letter beyond the BMP and one just below its end.
        static const QVariant texts[] = {
            QVariant(QStringLiteral("12'3")), QVariant(QStringLiteral("شركت نمونه")),
            QVariant(QStringLiteral("1403/01/02")), QVariant(QStringLiteral("")), QVariant(QStringLiteral("ABC*")),
            QVariant(QStringLiteral("y")), QVariant(QStringLiteral("\U0001D54F")), QVariant(QStringLiteral("\uFF21b")),
        };
        // Numbers as the record sets hold them: int for integer columns, qlonglong for amounts.
        static const QVariant numbers[] = {
            QVariant(qlonglong(0)), QVariant(-12), QVariant(qlonglong(9223372036854775807LL)),
            QVariant(), QVariant(qlonglong(1500000)), QVariant(17), QVariant(qlonglong(-9223372036854775807LL - 1)),
            QVariant(2147483647),
        };
        constexpr int kRows = 8;
        m_cells.resize(kRows);
        m_folded.resize(kRows);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < fields.size(); ++c) {
                const int pick = (r + c) % kRows;
                const QVariant v = fields[c].isNumeric() ? numbers[pick] : texts[pick];
                m_cells[r].push_back(v);
                m_folded[r].push_back(Filter::fold(v.toString()));
            }
        }
    }
    int count() const { return int(m_cells.size()); }
    int width() const { return m_cells.empty() ? 0 : int(m_cells[0].size()); }
    const QVariant &cell(int row, int column) const override { return m_cells.at(row).at(column); }
    const QString &foldedCell(int row, int column) const override { return m_folded.at(row).at(column); }

private:
    std::vector<std::vector<QVariant>> m_cells;
    std::vector<std::vector<QString>> m_folded;
};

QString opText(Filter::Op op)
{
    switch (op) {
    case Filter::Op::Equal: return QStringLiteral("=");
    case Filter::Op::NotEqual: return QStringLiteral("<>");
    case Filter::Op::Less: return QStringLiteral("<");
    case Filter::Op::Greater: return QStringLiteral(">");
    case Filter::Op::LessEqual: return QStringLiteral("<=");
    case Filter::Op::GreaterEqual: return QStringLiteral(">=");
    case Filter::Op::Like: return QStringLiteral(" like ");
    }
    return QString();
}

// The expression written out again in the filter syntax.
QString print(const Filter::Expression &e)
{
    QStringList groups;
    for (const auto &group : e.anyOf) {
        QStringList clauses;
        for (const Filter::Clause &c : group) {
            QString literal = c.literal;
            if (c.quoted)
                literal = u'\'' + literal.replace(u'\'', QStringLiteral("''")) + u'\'';
            clauses << u'[' + c.field + u']' + opText(c.op) + literal;
        }
        groups << clauses.join(QStringLiteral(" and "));
    }
    return groups.join(QStringLiteral(" or "));
}

bool same(const Filter::Expression &a, const Filter::Expression &b)
{
    if (a.anyOf.size() != b.anyOf.size())
        return false;
    for (qsizetype g = 0; g < a.anyOf.size(); ++g) {
        if (a.anyOf[g].size() != b.anyOf[g].size())
            return false;
        for (qsizetype i = 0; i < a.anyOf[g].size(); ++i) {
            const Filter::Clause &x = a.anyOf[g][i];
            const Filter::Clause &y = b.anyOf[g][i];
            if (x.field != y.field || x.op != y.op || x.literal != y.literal || x.quoted != y.quoted)
                return false;
        }
    }
    return true;
}

struct Table
{
    QList<FieldDef> fields;
    Rows rows;
    QString sqlName;
};

QString quoteName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QSqlDatabase sqlite()
{
    return QSqlDatabase::database(QStringLiteral("fuzz"));
}

// The rows again, in an in-memory SQLite table with the columns' affinities.
void createSqlTable(const Table &t)
{
    QStringList columns;
    for (const FieldDef &f : t.fields) {
        const char *type = f.isNumeric() ? "INTEGER" : f.type == FieldType::Blob ? "BLOB" : "TEXT";
        columns << quoteName(f.name) + u' ' + QLatin1String(type);
    }
    QSqlQuery q(sqlite());
    expect(q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.sqlName, columns.join(u','))), "create table",
           q.lastError().text());
    for (int r = 0; r < t.rows.count(); ++r) {
        expect(q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                             .arg(t.sqlName, QStringList(t.fields.size(), QStringLiteral("?")).join(u','))),
               "prepare insert", q.lastError().text());
        for (int c = 0; c < t.fields.size(); ++c)
            q.addBindValue(t.rows.cell(r, c));
        expect(q.exec(), "insert", q.lastError().text());
    }
}

const std::vector<Table> &tables()
{
    static const std::vector<Table> all = [] {
        std::vector<Table> t;
        for (const char *name : {"seporde", "riz_seporde", "user_pas", "Message"}) {
            const TableDef *def = Schema::table(QString::fromLatin1(name));
            expect(def != nullptr, "schema table missing");
            t.push_back({def->fields, Rows(def->fields), QString()});
        }
        t.push_back({Schema::companiesQueryDef().fields, Rows(Schema::companiesQueryDef().fields), QString()});
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        expect(db.open(), "no SQLite driver", db.lastError().text());
        for (size_t i = 0; i < t.size(); ++i) {
            t[i].sqlName = QStringLiteral("t%1").arg(i);
            createSqlTable(t[i]);
        }
        return t;
    }();
    return all;
}

// Rows (0-based) that the SQL condition reads.
QList<int> sqlRows(const Table &t, const QString &where, const QVariantList &binds)
{
    QSqlQuery q(sqlite());
    q.setForwardOnly(true);
    expect(q.prepare(QStringLiteral("SELECT rowid - 1 FROM %1 WHERE %2").arg(t.sqlName, where)),
           "superset condition does not prepare", where + u'\n' + q.lastError().text());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    expect(q.exec(), "superset condition does not run", where + u'\n' + q.lastError().text());
    QList<int> rows;
    while (q.next())
        rows << q.value(0).toInt();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The SQL driver is a plugin, found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    (void)tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = FuzzInput::text(data, size);

    const QString folded = Filter::fold(text);
    expect(folded.size() == text.size(), "fold changed the length");

    Filter::Expression expr;
    const Status parsed = Filter::parse(text, &expr);
    if (!parsed.ok()) {
        expect(!parsed.message().isEmpty(), "failed parse without a message");
        return 0;
    }

    // Whatever parses, printed back, parses to the same clauses.
    const QString printed = print(expr);
    bool printable = true;
    for (const auto &group : expr.anyOf) {
        for (const Filter::Clause &c : group)
            printable = printable && !c.field.contains(u']');
    }
    if (printable) {
        Filter::Expression again;
        const Status reparsed = Filter::parse(printed, &again);
        expect(reparsed.ok(), "printed filter does not parse", printed + u'\n' + reparsed.message());
        expect(same(expr, again), "printed filter parses differently", printed);
    }

    for (const Table &table : tables()) {
        Filter::Compiled compiled;
        const Status st = Filter::Compiled::compile(expr, table.fields, &compiled);
        QString where;
        QVariantList binds;
        const Status sql = Filter::toSqlSuperset(
            expr, table.fields, [](const QString &name) { return u'"' + name + u'"'; }, &where, &binds);
        expect(sql.ok() == st.ok(), "compile and toSqlSuperset disagree", text);
        if (!st.ok())
            continue;
        expect(compiled.isEmpty() == expr.isEmpty(), "compiled emptiness differs");
        for (const int c : compiled.columns())
            expect(c >= 0 && c < table.fields.size(), "column out of range");
        for (const int c : compiled.likeColumns())
            expect(compiled.columns().contains(c), "like column not among the columns");
        expect(where.count(u'?') == binds.size(), "placeholders and bound values differ", where);
        expect(where.isEmpty() == binds.isEmpty(), "bound values without a condition", where);
        // SQLite orders text by code point (UTF-8 bytes); texts with a broken
        // surrogate have no such order, so they are left to the evaluation alone.
        const QList<int> read = where.isEmpty() || !text.isValidUtf16() ? QList<int>() : sqlRows(table, where, binds);
        for (int r = 0; r < table.rows.count(); ++r) {
            if (compiled.matches(table.rows, r) && !where.isEmpty() && text.isValidUtf16())
                expect(read.contains(r), "the SQL condition misses a row the filter keeps",
                       QStringLiteral("row %1 of %2: %3").arg(r).arg(table.sqlName, where));
        }
    }
    return 0;
}
