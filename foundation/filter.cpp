/*
 * Parses and evaluates a small search-condition language. A condition is a chain of
 * field-operator-value clauses joined by and/or, with and binding tighter. parse builds an
 * Expression whose anyOf lists AND groups. Compiled::compile resolves each clause to a column
 * index and pre-parses its literal, and matches tests RowSource rows in memory. toSqlSuperset
 * compiles the same Expression as a check, then turns the clauses it can express into a WHERE text
 * with ? binds. It drops the rest, so the rows it selects still need matches.
 */
#include "filter.h"

#include <QDateTime>

#include <algorithm>

namespace Filter {

namespace {

// Prefix of every parse and compile error message.
const QString kPrefix = QStringLiteral("شرط جستجو نادرست است: ");

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    // A bare field name may also contain digits and '-'; any other name needs the [name] form.
    return c.isLetterOrNumber() || c == u'_' || c == u'-';
}

// A single cursor i walks s and every reader advances it; s is a reference, so the text must
// outlive the Parser, as it does in parse.
class Parser
{
public:
    explicit Parser(const QString &text) : s(text) {}

    // Blank text leaves out with no groups, which matches takes as every row. "and" extends the
    // current group and "or" closes it, so "a=1 and b=2 or c=3" gives [[a=1, b=2], [c=3]].
    Status run(Expression *out)
    {
        skipSpace();
        if (atEnd())
            return Status::success();
        QList<Clause> group;
        for (;;) {
            Clause c;
            if (Status st = clause(&c); !st.ok())
                return st;
            group << c;
            skipSpace();
            if (atEnd())
                break;
            const QString word = readWord();
            if (word.compare(u"and", Qt::CaseInsensitive) == 0)
                continue;
            if (word.compare(u"or", Qt::CaseInsensitive) == 0) {
                out->anyOf << group;
                group.clear();
                continue;
            }
            // When no identifier word could be read, the next ten characters are quoted instead.
            return fail(QStringLiteral("پس از شرط، «and» يا «or» انتظار مي رفت اما «%1» آمده است")
                            .arg(word.isEmpty() ? s.mid(i, 10) : word));
        }
        out->anyOf << group;
        return Status::success();
    }

private:
    const QString &s;
    int i = 0;

    bool atEnd() const { return i >= s.size(); }
    void skipSpace()
    {
        while (!atEnd() && s[i].isSpace())
            ++i;
    }
    static Status fail(const QString &what) { return Status::failure(kPrefix + what); }

    QString readWord()
    {
        const int start = i;
        while (!atEnd() && isIdentChar(s[i]))
            ++i;
        return s.mid(start, i - start);
    }

    Status clause(Clause *c)
    {
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("نام فيلد پس از «and» / «or» نيامده است"));
        // Brackets allow any characters, spaces included, up to the first ']'.
        if (s[i] == u'[') {
            const int close = s.indexOf(u']', i + 1);
            if (close < 0)
                return fail(QStringLiteral("كروشه نام فيلد بسته نشده است"));
            c->field = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (isIdentStart(s[i])) {
            c->field = readWord();
        } else {
            return fail(QStringLiteral("به جاي نام فيلد «%1» آمده است").arg(s.mid(i, 10)));
        }
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("عملگر مقايسه پس از فيلد «%1» نيامده است").arg(c->field));
        // Two-character operators are tried first so that "<=" is not read as "<" followed by a
        // value starting with '='.
        if (s.mid(i, 2) == u"<=") {
            c->op = Op::LessEqual;
            i += 2;
        } else if (s.mid(i, 2) == u">=") {
            c->op = Op::GreaterEqual;
            i += 2;
        } else if (s.mid(i, 2) == u"<>") {
            c->op = Op::NotEqual;
            i += 2;
        } else if (s[i] == u'=') {
            c->op = Op::Equal;
            ++i;
        } else if (s[i] == u'<') {
            c->op = Op::Less;
            ++i;
        } else if (s[i] == u'>') {
            c->op = Op::Greater;
            ++i;
        } else {
            // Any other operator must be the word like, in any case; no space is needed before a
            // quoted value, since readWord stops at the quote.
            const QString word = readWord();
            if (word.compare(u"like", Qt::CaseInsensitive) != 0)
                return fail(QStringLiteral("عملگر «%1» پس از فيلد «%2» شناخته نشده است")
                                .arg(word.isEmpty() ? s.mid(i, 5) : word, c->field));
            c->op = Op::Like;
        }
        skipSpace();
        if (atEnd())
            return fail(QStringLiteral("مقدار مقايسه فيلد «%1» نيامده است").arg(c->field));
        // Inside quotes a doubled quote stands for one: 'O''Neil' reads as O'Neil.
        if (s[i] == u'\'') {
            c->quoted = true;
            ++i;
            QString lit;
            for (;;) {
                if (atEnd())
                    return fail(QStringLiteral("متن مقايسه فيلد «%1» با ' بسته نشده است").arg(c->field));
                if (s[i] == u'\'') {
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        lit += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += s[i++];
            }
            c->literal = lit;
        } else {
            // An unquoted value runs to the next whitespace and must parse as a double, so an
            // unquoted 12* is refused.
            const int start = i;
            while (!atEnd() && !s[i].isSpace())
                ++i;
            c->literal = s.mid(start, i - start);
            bool number = false;
            c->literal.toDouble(&number);
            if (!number)
                return fail(QStringLiteral("مقدار «%1» براي فيلد «%2» عدد نيست").arg(c->literal, c->field));
        }
        return Status::success();
    }
};

// Reads a decimal literal: whole part exactly, and whether a non-zero fraction follows.
bool readNumber(const QString &text, qint64 *whole, bool *fractional, long double *real)
{
    // Accepts an optional sign, at least one digit and an optional '.' with digits; nothing else
    // may follow. "12.50" gives whole 12, fractional true and real 12.5. "7.000" and "7." give 7
    // with fractional false, so they compare as integers.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    const int digitsStart = i;
    qint64 value = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        const int d = t[i].digitValue();
        // Overflow in either step rejects the literal rather than wrapping.
        if (__builtin_mul_overflow(value, qint64(10), &value) || __builtin_add_overflow(value, qint64(d), &value))
            return false;
    }
    if (i == digitsStart)
        return false;
    bool frac = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            if (t[i] != u'0')
                frac = true;
        }
    }
    if (i != t.size())
        return false;
    *whole = negative ? -value : value;
    *fractional = frac;
    bool ok = false;
    *real = frac ? static_cast<long double>(t.toDouble(&ok)) : static_cast<long double>(*whole);
    return true;
}

// Turns a three-way comparison result into the operator's answer; test handles Like before calling
// this.
template <typename T>
bool ordered(Op op, const T &cmp)
{
    switch (op) {
    case Op::Equal: return cmp == 0;
    case Op::NotEqual: return cmp != 0;
    case Op::Less: return cmp < 0;
    case Op::Greater: return cmp > 0;
    case Op::LessEqual: return cmp <= 0;
    case Op::GreaterEqual: return cmp >= 0;
    case Op::Like: return false;
    }
    return false;
}

} // namespace

Status parse(const QString &text, Expression *out)
{
    Expression e;
    Parser p(text);
    if (Status st = p.run(&e); !st.ok())
        return st;
    *out = std::move(e);
    return Status::success();
}

// Compile failures are returned before any SQL is built, so the SQL and in-memory paths refuse the
// same conditions.
Status toSqlSuperset(const Expression &expr, const QList<FieldDef> &fields,
                     const std::function<QString(const QString &)> &quote, QString *where, QVariantList *binds)
{
    Compiled check;
    if (Status st = Compiled::compile(expr, fields, &check); !st.ok())
        return st;
    QStringList groups;
    QVariantList values;
    for (const QList<Clause> &group : expr.anyOf) {
        QStringList terms;
        for (const Clause &c : group) {
            // Leaving a clause out only widens its AND group, so the SQL never excludes a row
            // matches would accept.
            if (c.op == Op::Like || c.op == Op::NotEqual)
                continue; // left to the evaluation in memory
            const FieldDef *f = nullptr;
            for (const FieldDef &candidate : fields) {
                if (candidate.name.compare(c.field, Qt::CaseInsensitive) == 0)
                    f = &candidate;
            }
            if (!f || f->type == FieldType::DateTime || f->type == FieldType::Blob)
                continue;
            // Indexed by int(c.op), so this order has to follow Op's.
            static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">="};
            if (f->isNumeric()) {
                qint64 whole = 0;
                bool fractional = false;
                long double real = 0;
                // Only whole-number literals are bound; a literal like 2.5 stays with test, which
                // compares it as a real against the integer cell.
                if (!readNumber(c.literal, &whole, &fractional, &real) || fractional)
                    continue;
                values << QVariant(qlonglong(whole));
            } else {
                // Text order in memory is by UTF-16 unit, in the database by
                // code point: they agree unless the literal holds a unit from
                // U+D800 up. Such a range stays with the evaluation in memory.
                if (c.op != Op::Equal && std::any_of(c.literal.cbegin(), c.literal.cend(),
                                                     [](QChar ch) { return ch.unicode() >= 0xD800; }))
                    continue;
                // An empty literal is empty text, never NULL (drivers bind a null string as NULL).
                values << QVariant(c.literal.isNull() ? QStringLiteral("") : c.literal);
            }
            terms << quote(f->name) + u' ' + QLatin1String(ops[int(c.op)]) + QStringLiteral(" ?");
        }
        // A group with no usable term would make the OR true for every row, so the whole WHERE is
        // dropped.
        if (terms.isEmpty()) {
            // One group reads everything: so does the whole condition.
            where->clear();
            binds->clear();
            return Status::success();
        }
        groups << u'(' + terms.join(QStringLiteral(" AND ")) + u')';
    }
    *where = groups.join(QStringLiteral(" OR "));
    *binds = values;
    return Status::success();
}

// Lower-cases cased letters and maps Arabic yeh, alef maksura and kaf to their Persian forms, so
// like matches either spelling. Each unit maps to exactly one unit, so lengths stay the same.
QString fold(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= 'A' && u <= 'Z')
                c = QChar(u + 32);
        } else if (u == 0x064A || u == 0x0649) {
            c = QChar(0x06CC); // Arabic yeh and alef maksura -> Persian yeh
        } else if (u == 0x0643) {
            c = QChar(0x06A9); // Arabic kaf -> Persian keheh
        } else if (c.isUpper()) {
            c = c.toLower();
        }
    }
    return out;
}

// Each clause resolves to the first field whose name matches case-insensitively. An unknown field
// or a Blob field fails the whole compile and leaves out untouched.
Status Compiled::compile(const Expression &expr, const QList<FieldDef> &fields, Compiled *out)
{
    std::vector<std::vector<Term>> anyOf;
    for (const QList<Clause> &group : expr.anyOf) {
        std::vector<Term> terms;
        for (const Clause &c : group) {
            Term t;
            t.op = c.op;
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].name.compare(c.field, Qt::CaseInsensitive) == 0) {
                    t.column = i;
                    break;
                }
            }
            if (t.column < 0)
                return Status::failure(kPrefix + QStringLiteral("فيلد «%1» در اين فهرست وجود ندارد").arg(c.field));
            const FieldDef &f = fields[t.column];
            if (f.type == FieldType::Blob)
                return Status::failure(kPrefix + QStringLiteral("فيلد «%1» قابل مقايسه نيست").arg(f.name));
            // A leading '*' drops the start anchor and a trailing one the end anchor: "abc*" is
            // starts-with, "*abc" ends-with, "*abc*" contains, "abc" equality. "*" alone leaves an
            // empty pattern with anchorEnd set, which any non-null cell ends with.
            if (c.op == Op::Like) {
                QString pattern = c.literal;
                t.anchorStart = !pattern.startsWith(u'*');
                if (!t.anchorStart)
                    pattern.remove(0, 1);
                t.anchorEnd = !pattern.endsWith(u'*') || pattern.isEmpty();
                if (!t.anchorEnd)
                    pattern.chop(1);
                t.text = fold(pattern);
            } else if (f.isNumeric()) {
                t.numeric = true;
                if (!readNumber(c.literal, &t.number, &t.fractional, &t.real))
                    return Status::failure(kPrefix + QStringLiteral("مقدار «%1» براي فيلد عددي «%2» عدد نيست")
                                                         .arg(c.literal, f.name));
            } else {
                // Text comparisons use the literal unfolded, so = and < on text are
                // case-sensitive, unlike like.
                t.text = c.literal;
            }
            terms.push_back(std::move(t));
        }
        anyOf.push_back(std::move(terms));
    }
    out->m_anyOf = std::move(anyOf);
    return Status::success();
}

// The distinct columns like terms read through foldedCell, in first-use order.
QList<int> Compiled::likeColumns() const
{
    QList<int> cols;
    for (const auto &group : m_anyOf) {
        for (const Term &t : group) {
            if (t.op == Op::Like && !cols.contains(t.column))
                cols << t.column;
        }
    }
    return cols;
}

QList<int> Compiled::columns() const
{
    QList<int> cols;
    for (const auto &group : m_anyOf) {
        for (const Term &t : group) {
            if (!cols.contains(t.column))
                cols << t.column;
        }
    }
    return cols;
}

// A null cell fails every term, <> included.
bool Compiled::test(const Term &t, const RowSource &rows, int row) const
{
    const QVariant &v = rows.cell(row, t.column);
    if (v.isNull())
        return false;
    if (t.op == Op::Like) {
        const QString &hay = rows.foldedCell(row, t.column);
        if (t.anchorStart && t.anchorEnd)
            return hay == t.text;
        if (t.anchorStart)
            return hay.startsWith(t.text);
        if (t.anchorEnd)
            return hay.endsWith(t.text);
        return hay.contains(t.text);
    }
    if (t.numeric) {
        // The cell is read as an integer. Against a fractional literal it is compared as long
        // double, so x = 2.5 never holds and x < 2.5 holds for 2.
        const qint64 x = v.toLongLong();
        if (t.fractional) {
            const long double d = static_cast<long double>(x);
            return ordered(t.op, d < t.real ? -1 : (d > t.real ? 1 : 0));
        }
        return ordered(t.op, x < t.number ? -1 : (x > t.number ? 1 : 0));
    }
    // A QString cell is compared in place without going through toString; other types are
    // converted first.
    if (v.userType() == QMetaType::QString)
        return ordered(t.op, QString::compare(*static_cast<const QString *>(v.constData()), t.text));
    return ordered(t.op, QString::compare(v.toString(), t.text));
}

// A row matches when every term of any one group passes; each group stops at its first failing
// term, and the first passing group ends the search.
bool Compiled::matches(const RowSource &rows, int row) const
{
    if (m_anyOf.empty())
        return true;
    for (const auto &group : m_anyOf) {
        bool all = true;
        for (const Term &t : group) {
            if (!test(t, rows, row)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace Filter
