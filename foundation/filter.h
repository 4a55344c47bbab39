#pragma once

#include "schema.h"
#include "status.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The filter texts that screens build to narrow their rows, e.g.
//   cod_sherkat ='12' and onvan_sherkat_like  like '*ab*'
//   alarm = 'y' or alarm = 'msg'
// A filter is clauses "field operator literal" joined by " and " / " or "
// ("and" binds tighter). Operators: = <> < > <= >= like. Literals: a text
// in single quotes ('' stands for one quote) or a bare number. A field name
// holding blanks is written in brackets: [user name].
//
// Meaning, the same on every database engine since it is evaluated here:
// - "=" on a text field compares exactly; on a numeric field the literal,
//   quoted or bare, is read as a number.
// - "<" ">" "<=" ">=" compare texts character by character (Jalali date
//   strings thus compare in date order) and numbers as numbers.
// - like: "*" at either end of the pattern is the wildcard; any other "*"
//   is a plain character. It ignores Latin letter case and treats the
//   Arabic and Persian forms of yeh and kaf as one letter.
// - A field without a value (NULL) satisfies no clause.
namespace Filter {

enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

struct Clause
{
    QString field;
    Op op = Op::Equal;
    QString literal;
    bool quoted = false;
};

// Disjunction of conjunctions.
struct Expression
{
    QList<QList<Clause>> anyOf;
    bool isEmpty() const { return anyOf.isEmpty(); }
};

Status parse(const QString &text, Expression *out);

// Folding used by like: lower-case Latin, one form of yeh and of kaf.
QString fold(const QString &text);

// What the evaluator reads from a row set.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual const QVariant &cell(int row, int column) const = 0;
    // fold() of the cell's text, for like clauses.
    virtual const QString &foldedCell(int row, int column) const = 0;
};

// A condition for the database that selects every row the expression
// selects, and perhaps more: its comparisons other than like, with bound
// values. The expression itself still decides in memory, so the result is
// the same on every engine. An empty `where` reads every row.
Status toSqlSuperset(const Expression &expr, const QList<FieldDef> &fields,
                     const std::function<QString(const QString &)> &quote, QString *where, QVariantList *binds);

// An expression bound to the columns of one row set.
class Compiled
{
public:
    // Checks every field name and every literal against the columns.
    static Status compile(const Expression &expr, const QList<FieldDef> &fields, Compiled *out);

    bool isEmpty() const { return m_anyOf.empty(); }
    bool matches(const RowSource &rows, int row) const;
    QList<int> likeColumns() const;
    // Every column a clause reads.
    QList<int> columns() const;

private:
    struct Term
    {
        int column = -1;
        Op op = Op::Equal;
        bool numeric = false;
        qint64 number = 0;
        bool fractional = false; // the literal has a non-zero fraction
        long double real = 0;
        QString text;            // literal, folded for like
        bool anchorStart = false; // like without a leading '*'
        bool anchorEnd = false;   // like without a trailing '*'
    };
    bool test(const Term &t, const RowSource &rows, int row) const;

    std::vector<std::vector<Term>> m_anyOf;
};

} // namespace Filter
