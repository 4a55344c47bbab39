/*
 * Computes the ageing report from one read of the lines. readLines fetches the deposit and refund
 * lines of the options, numbers their texts and adds each kept line dated in the fiscal year to
 * the monthly figures. groupByContract gathers each contract's lines together. allocate sorts each
 * contract's lines by age, spends its refunds on its deposits and buckets what is left of each
 * deposit line into pending rows per kind. compute then orders contracts and kinds and turns the
 * pending rows into report rows with checked totals, after run has reset the results and set the
 * as-of date and fiscal year.
 */
#include "ageing.h"

#include "ageingtexts.h"
#include "amount.h"
#include "database.h"
#include "persiancalendar.h"
#include "persiantext.h"
#include "sqliterows.h"
#include "workstation.h"

#include <QCalendar>
#include <QHash>
#include <QSqlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

// The ageing report's computation: the lines read once, grouped by
// contract, refunds allocated to deposits and what is left bucketed by age.

using namespace AgeingTexts;

namespace {

const QStringList &kindOrder()
{
    // kindRanks gives these texts ranks 0 to 5 by their place here, matched by exact text.
    static const QStringList kinds = {
        QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بيمه"),
        QStringLiteral("سپرده ماليات"), QStringLiteral("سپرده خالص"),      QStringLiteral("سپرده مجدد"),
    };
    return kinds;
}

bool isLeapJalali(int year)
{
    static const QCalendar jalali(QCalendar::System::Jalali);
    // Leap years follow Qt's Jalali calendar.
    return jalali.isLeapYear(year);
}

inline int digit(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII digits count; any other character, Persian digits included, gives -1 and makes
    // the date unreadable.
    return u >= u'0' && u <= u'9' ? int(u - u'0') : -1;
}

// yyyymmdd of a readable date string, 0 otherwise.
int dateKey(const QString &text)
{
    // The slashes must be at positions 4 and 7 of a ten-character text, so "1394/2/5" is
    // unreadable.
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return 0;
    int v[8];
    static constexpr int at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        v[i] = digit(text[at[i]]);
        if (v[i] < 0)
            return 0;
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int month = v[4] * 10 + v[5];
    const int day = v[6] * 10 + v[7];
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return 0;
    // Months 1 to 6 have 31 days, 7 to 11 have 30, and Esfand 29, or 30 in a leap year; the leap
    // test runs only for a thirtieth of Esfand.
    const int length = month <= 6 ? 31 : month <= 11 ? 30 : (day == 30 && isLeapJalali(year) ? 30 : 29);
    if (day > length)
        return 0;
    // Keys order as dates do: 1394/02/05 gives 13940205, and a later readable date gives a larger
    // key.
    return year * 10000 + month * 100 + day;
}

AgeingReport::Bucket bucketOf(int date, int asOf)
{
    // Unreadable dates, key 0, get their own bucket before any age test.
    if (date == 0)
        return AgeingReport::Unreadable;
    const qint64 d = date;
    // Adding 10000 raises the year by one, and comparing keys compares year, month and day in
    // turn: a line of 13940205 is under one year on 13950204, since 13950205 > 13950204, and one
    // to two years on 13950205.
    if (d + 10000 > asOf)
        return AgeingReport::UnderOne;
    if (d + 20000 > asOf)
        return AgeingReport::OneToTwo;
    if (d + 50000 > asOf)
        return AgeingReport::TwoToFive;
    return AgeingReport::OverFive;
}

// One money line as read, kept small: texts are numbered once.
struct Line
{
    qint64 amount;
    int contract;
    int date;   // yyyymmdd, 0 when unreadable
    int id;
    // Being signed, kind holds numbers up to 2^19 - 1 and budget up to 2^10 - 1; readLines fails
    // before storing a larger one.
    int kind : 20;   // index into the kind names
    int budget : 11; // index into the budget names
    // True for sep_est 1, false for a refund.
    bool deposit : 1;
};

struct Contract
{
    QString contract;
    QString company;
};

// Numbers texts in order of first sight.
class Names
{
public:
    // Returns the number a text already has or gives it the next one; the hash is filled for every
    // name, so once more than 16 are known only the hash is searched.
    int number(const QString &text)
    {
        // A handful of kinds: comparing is cheaper than hashing.
        if (m_names.size() <= 16) {
            for (int i = 0; i < m_names.size(); ++i) {
                if (m_names[i] == text)
                    return i;
            }
        }
        const auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return it.value();
        const int n = int(m_names.size());
        m_index.insert(text, n);
        m_names.append(text);
        return n;
    }
    const QString &name(int n) const { return m_names[n]; }
    int size() const { return int(m_names.size()); }

private:
    QHash<QString, int> m_index;
    QStringList m_names;
};

// Sort key of a line within its contract: dated lines oldest first, then
// unreadable dates, equal dates by ID.
inline qint64 age(const Line &l)
{
    // Unreadable dates sort as 99999999, above every readable key; the date is multiplied by 2^31
    // and the ID added beneath it, so 13940205 with ID 7 comes before 13940205 with ID 9 and
    // before any later date.
    const qint64 date = l.date == 0 ? 99999999 : l.date;
    return date * (qint64(std::numeric_limits<int>::max()) + 1) + l.id;
}

// The lines of the report as read, their texts numbered.
struct ReadLines
{
    // Each distinct (contract, company) pair in order of first sight; Line::contract indexes it.
    QList<Contract> contracts;
    Names kinds;
    Names budgets;
    // Number of the empty kind: refunds of it go only to the pool of any kind.
    int noKind = 0;
    std::vector<Line> lines;
};

// Reads the deposit and refund lines of the options, adding the fiscal
// year's lines into `months` on the way.
// A line dated after `until` (a date key; 0 for none) is not read.
Status readLines(Database &db, const QString &budgetKind, const QString &company, int fiscalYear, int until,
                 AgeingReport::Months &months, ReadLines *out)
{
    // The key's name is quoted: a server folds a bare ID to lower case.
    QString sql = QStringLiteral("SELECT ") + db.dialect().quote(QStringLiteral("ID"))
        + QStringLiteral(", gharardad, onvan_sherkat, sep_est, tarikh, tozihat, mablagh_sep, "
                         "mablagh_est, noe_seporde FROM riz_seporde WHERE sep_est IN (1, 2)");
    // Options are bound as parameters; an empty option adds no condition.
    QVariantList binds;
    if (!budgetKind.isEmpty()) {
        sql += QStringLiteral(" AND noe_seporde = ?");
        binds << budgetKind;
    }
    if (!company.isEmpty()) {
        sql += QStringLiteral(" AND onvan_sherkat = ?");
        binds << company;
    }

    QHash<QString, int> contractIndex;
    QList<Contract> &contracts = out->contracts;
    Names &kinds = out->kinds;
    Names &budgets = out->budgets;
    // The empty text is numbered first in both lists, so noKind and the empty budget are 0, and
    // budget 0 means none in allocate.
    out->noKind = kinds.number(QString());
    budgets.number(QString());
    std::vector<Line> &lines = out->lines;
    lines.reserve(1 << 16);
    contractIndex.reserve(1 << 14);
    QString failure;
    QString key;

    // One line as read: the texts, the sep_est value and the amount of its kind.
    auto take = [&](int id, const QString &contract, const QString &company, int sepEst, const QString &tarikh,
                    const QString &kind, std::optional<qint64> amount, const QString &budget) {
        // The first failure sticks: later lines are ignored and the read loop stops.
        if (!failure.isEmpty())
            return;
        // The query keeps only sep_est 1 and 2, so anything other than 1 is a refund here.
        const bool deposit = sepEst == 1;
        if (!amount) {
            failure = kBadAmount.arg(id);
            return;
        }
        if (*amount < 0) {
            failure = kNegativeAmount.arg(id);
            return;
        }
        // The 0x1f separator keeps apart pairs whose texts would join the same, such as ("ab",
        // "c") and ("a", "bc").
        key.clear();
        key += contract;
        key += QChar(0x1f);
        key += company;
        int c;
        const auto it = contractIndex.constFind(key);
        if (it != contractIndex.constEnd()) {
            c = it.value();
        } else {
            // A contract is registered before the as-of filter, so one whose lines all fall after
            // the chosen day has an empty range and, holding nothing, gives no row.
            c = int(contracts.size());
            contractIndex.insert(key, c);
            contracts.append(Contract{contract, company});
        }
        const int date = dateKey(tarikh);
        if (until != 0 && date > until)
            return; // not yet entered on the day the report is taken on
        const int kindNumber = kinds.number(kind);
        // Only deposits carry a budget kind; refunds get 0, the empty one, so they never choose a
        // row's budget.
        const int budgetNumber = deposit ? budgets.number(budget) : 0;
        // The limits match Line's signed bit-fields.
        if (kindNumber >= (1 << 19) || budgetNumber >= (1 << 10)) {
            failure = kTooManyKinds;
            return;
        }
        Line line;
        line.amount = *amount;
        line.contract = c;
        line.date = date;
        line.id = id;
        line.kind = kindNumber;
        line.budget = budgetNumber;
        line.deposit = deposit;
        // Monthly figures take every kept line dated in the fiscal year, of any contract, listed
        // or not; an overflowing month fails naming that month.
        if (date != 0 && date / 10000 == fiscalYear) {
            const int month = (date / 100) % 100;
            AgeingReport::Month &m = months[month - 1];
            qint64 &sum = deposit ? m.received : m.refunded;
            if (!Amount::add(sum, *amount, &sum)) {
                failure = kOverflow.arg(PersianCalendar::monthNameForCode(QString::number(month).rightJustified(2, u'0')));
                return;
            }
        }
        lines.push_back(line);
    };

    Status read;
    // (Not while another call of the connection waits: exec() then says so.)
    if (sqlite3 *conn = db.isWaiting() ? nullptr : db.sqliteConnection()) {
        // Straight from SQLite, without the driver's value list per row.
        SqliteRows q(conn, sql, binds);
        // A NULL amount reads as 0, an integer directly, and any other stored value through
        // Amount::fromVariant, which decides whether it is a whole number.
        auto amountAt = [&](int column) -> std::optional<qint64> {
            switch (q.type(column)) {
            case SqliteRows::Type::Integer: return q.integer(column);
            case SqliteRows::Type::Null: return qint64(0);
            default: return Amount::fromVariant(q.raw(column));
            }
        };
        auto textAt = [&](int column) {
            return q.type(column) == SqliteRows::Type::Null ? QString() : q.text(column);
        };
        while (failure.isEmpty() && q.next()) {
            // Columns follow the SELECT: 0 ID, 1 gharardad, 2 onvan_sherkat, 3 sep_est, 4 tarikh,
            // 5 tozihat, 6 mablagh_sep, 7 mablagh_est, 8 noe_seporde; a deposit reads its amount
            // from 6 and a refund from 7.
            const int sepEst = int(q.integer(3));
            take(int(q.integer(0)), textAt(1), textAt(2), sepEst, textAt(4), textAt(5),
                 amountAt(sepEst == 1 ? 6 : 7), sepEst == 1 ? textAt(8) : QString());
        }
        read = q.status();
    } else {
        // Without a usable SQLite connection the same take runs per row through the database's
        // query path.
        read = db.exec(sql, binds, [&](const QSqlQuery &q) {
            const int sepEst = q.value(3).toInt();
            take(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), sepEst, q.value(4).toString(),
                 q.value(5).toString(), Amount::fromVariant(q.value(sepEst == 1 ? 6 : 7)),
                 sepEst == 1 ? q.value(8).toString() : QString());
        });
    }
    // A read error is reported ahead of a line failure.
    if (!read.ok())
        return read;
    if (!failure.isEmpty())
        return Status::failure(failure);
    return Status::success();
}

// The lines of each contract together: contract c's are
// grouped[start[c]] to grouped[start[c + 1]].
std::vector<Line> groupByContract(std::vector<Line> &lines, int contractTotal, std::vector<int> *starts)
{
    // Counting sort: each contract's count goes in start[c + 1], and the running sum turns counts
    // into starts; counts 2, 0, 3 make start 0, 2, 2, 5.
    std::vector<int> &start = *starts;
    start.assign(contractTotal + 1, 0);
    for (const Line &l : lines)
        ++start[l.contract + 1];
    for (int c = 0; c < contractTotal; ++c)
        start[c + 1] += start[c];
    std::vector<Line> grouped(lines.size());
    {
        // fill holds each contract's next free slot, so lines keep their read order within a
        // contract.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const Line &l : lines)
            grouped[fill[l.contract]++] = l;
    }
    // The caller's list is emptied and its memory freed.
    lines.clear();
    lines.shrink_to_fit();
    return grouped;
}

// Rank of each kind in the row order: the fixed kinds first, the others by name.
std::vector<int> kindRanks(const Names &kinds)
{
    std::vector<int> kindRank(kinds.size());
    std::vector<int> others;
    for (int k = 0; k < kinds.size(); ++k) {
        // indexOf gives -1 for a text not among the fixed kinds, the empty kind included, marking
        // it for sorting by name.
        const int fixed = int(kindOrder().indexOf(kinds.name(k)));
        kindRank[k] = fixed;
        if (fixed < 0)
            others.push_back(k);
    }
    std::sort(others.begin(), others.end(),
              [&](int a, int b) { return PersianText::compare(kinds.name(a), kinds.name(b)) < 0; });
    // Other kinds rank from 6 up in PersianText order, after the fixed ones.
    for (size_t i = 0; i < others.size(); ++i)
        kindRank[others[i]] = int(kindOrder().size() + i);
    return kindRank;
}

// What a contract still holds: one row per deposit kind, in `pending`.
struct Held
{
    int contract;
    bool dormant;
    // Budget number of the contract's oldest deposit line with a non-empty budget, 0 when none.
    int budget;
    // firstRow and rowCount address this contract's consecutive rows in pending.
    int firstRow; // into pending
    int rowCount;
};
struct PendingRow
{
    int kind;
    std::array<qint64, AgeingReport::BucketCount> held;
};

// Allocates each contract's refunds to its deposits (same kind first,
// oldest first, then the rest oldest first) and buckets what is left by age.
Status allocate(const ReadLines &read, std::vector<Line> &grouped, const std::vector<int> &start, int asOf,
                int dormantYears, std::vector<Held> *heldOut, std::vector<PendingRow> *pendingOut)
{
    const QList<Contract> &contracts = read.contracts;
    const int noKind = read.noKind;
    const int contractTotal = int(contracts.size());
    std::vector<Held> &held = *heldOut;
    std::vector<PendingRow> &pending = *pendingOut;
    // Raising a key by dormantYears * 10000 raises its year by that many: with 3 years, a line of
    // 13920101 keeps its contract recent up to 13941230 but not on 13950101.
    const qint64 recentFrom = qint64(dormantYears) * 10000; // a line is recent when date + this > asOf

    QVarLengthArray<qint64, 32> remaining;
    QVarLengthArray<std::pair<int, qint64>, 8> refundsByKind;
    for (int c = 0; c < contractTotal; ++c) {
        Line *first = grouped.data() + start[c];
        Line *last = grouped.data() + start[c + 1];
        // Dated lines oldest first, then unreadable ones, equal dates by ID; both allocation
        // passes and the budget choice rely on this order.
        std::sort(first, last, [](const Line &a, const Line &b) { return age(a) < age(b); });

        qint64 deposits = 0;
        qint64 refunds = 0;
        bool recent = false;
        refundsByKind.clear();
        for (Line *l = first; l != last; ++l) {
            // Deposits and refunds both count, and a readable date after the as-of date makes the
            // contract recent too.
            if (l->date != 0 && l->date + recentFrom > asOf)
                recent = true;
            qint64 &total = l->deposit ? deposits : refunds;
            if (!Amount::add(total, l->amount, &total))
                return Status::failure(kOverflow.arg(contracts[c].contract));
            // Per-kind sums never exceed the refund total, which was checked; empty-kind refunds
            // go only to the pool.
            if (!l->deposit && l->kind != noKind) {
                auto it = std::find_if(refundsByKind.begin(), refundsByKind.end(),
                                       [&](const auto &p) { return p.first == l->kind; });
                if (it == refundsByKind.end())
                    refundsByKind.append({int(l->kind), l->amount});
                else
                    it->second += l->amount; // bounded by refunds, already checked
            }
        }
        // A contract whose refunds reach its deposits gives no row and is counted neither as a
        // contract nor as dormant.
        if (deposits <= refunds)
            continue;

        // What is left of each deposit line, in the order of the lines.
        remaining.resize(last - first);
        for (Line *l = first; l != last; ++l)
            remaining[l - first] = l->deposit ? l->amount : 0;
        // pool starts as every refund and drops by what each kind's pass takes, so empty-kind
        // refunds, kinds without deposits and leftovers stay in it. Example: deposit A of kind X,
        // 100, dated 1390; B of kind Y, 50, dated 1392; refunds 80 of Y and 30 with no kind. The Y
        // pass takes 50 from B, leaving pool 60, which takes A down to 40, deposits 150 less
        // refunds 110.
        qint64 pool = refunds;
        for (auto &[kind, amount] : refundsByKind) {
            for (Line *l = first; l != last && amount > 0; ++l) {
                if (!l->deposit || l->kind != kind)
                    continue;
                qint64 &left = remaining[l - first];
                const qint64 take = std::min(left, amount);
                left -= take;
                amount -= take;
                pool -= take;
            }
        }
        // This pass ignores kind; refund lines have nothing remaining and take nothing.
        for (Line *l = first; l != last && pool > 0; ++l) {
            qint64 &left = remaining[l - first];
            const qint64 take = std::min(left, pool);
            left -= take;
            pool -= take;
        }

        Held h{c, !recent, 0, int(pending.size()), 0};
        for (Line *l = first; l != last; ++l) {
            if (!l->deposit)
                continue;
            // The budget comes from deposit lines in age order, including ones the refunds used
            // up.
            if (h.budget == 0 && l->budget != 0)
                h.budget = l->budget;
            const qint64 left = remaining[l - first];
            if (left == 0)
                continue;
            PendingRow *row = nullptr;
            // A contract has one row per kind, found here by a linear search over its own rows.
            for (int r = h.firstRow; r < h.firstRow + h.rowCount; ++r) {
                if (pending[r].kind == l->kind)
                    row = &pending[r];
            }
            if (!row) {
                pending.push_back(PendingRow{l->kind, {}});
                ++h.rowCount;
                row = &pending.back();
            }
            // Each left part goes to the bucket of its own line's date, so one row can spread over
            // several buckets; the sum stays within the checked deposit total.
            qint64 &cell = row->held[bucketOf(l->date, asOf)];
            cell += left; // parts of the contract's deposit total, already checked
        }
        held.push_back(h);
    }
    return Status::success();
}

} // namespace

Status AgeingReport::checkAsOfDate(const QString &text)
{
    // Surrounding spaces are ignored; an empty text means today by the clock and is accepted.
    const QString date = text.trimmed();
    if (!date.isEmpty() && dateKey(date) == 0)
        return Status::failure(kBadAsOfDate.arg(date));
    return Status::success();
}

Status AgeingReport::setAsOfDate(const QString &text)
{
    if (Status st = checkAsOfDate(text); !st.ok())
        return st;
    // Only a checked text is stored; on failure the date chosen before stays.
    m_chosenAsOf = text.trimmed();
    return Status::success();
}

Status AgeingReport::run()
{
    // Everything is reset first, so a failed run leaves hasRun false and no rows of an earlier
    // run.
    m_hasRun = false;
    m_tableFresh = false;
    m_rows.clear();
    m_totals.fill(0);
    m_grandTotal = 0;
    m_contractCount = 0;
    m_dormantCount = 0;
    m_months = Months{};
    // The workstation's date is read the same way as a chosen one; an unreadable one fails the
    // run.
    m_asOf = m_chosenAsOf.isEmpty() ? m_ws.currentDate() : m_chosenAsOf;
    const int asOf = dateKey(m_asOf);
    if (asOf == 0)
        return Status::failure(kNoAsOfDate.arg(m_asOf));
    // The profile's fiscal year is expanded around the as-of year: 13950205 gives 1395.
    m_fiscalYear = PersianCalendar::expandYear(m_ws.fiscalYear(), asOf / 10000).toInt();
    // readLines fills m_months while reading, so on failure the partial figures are cleared with
    // the rows and totals.
    if (Status st = compute(m_ws.db()); !st.ok()) {
        m_rows.clear();
        m_totals.fill(0);
        m_grandTotal = 0;
        m_months = Months{};
        return st;
    }
    m_hasRun = true;
    return Status::success();
}

Status AgeingReport::compute(Database &db)
{
    const int asOf = dateKey(m_asOf);
    ReadLines read;
    // The cut-off applies only to a chosen day; with today by the clock, later-dated lines are
    // still read and fall under one year.
    if (Status st = readLines(db, m_budgetKind, m_company, m_fiscalYear, m_chosenAsOf.isEmpty() ? 0 : asOf, m_months, &read); !st.ok())
        return st;
    const QList<Contract> &contracts = read.contracts;
    std::vector<int> start;
    std::vector<Line> grouped = groupByContract(read.lines, int(contracts.size()), &start);
    const std::vector<int> kindRank = kindRanks(read.kinds);
    std::vector<Held> held;
    std::vector<PendingRow> pending;
    if (Status st = allocate(read, grouped, start, asOf, m_dormantYears, &held, &pending); !st.ok())
        return st;
    const Names &kinds = read.kinds;
    const Names &budgets = read.budgets;

    // Contracts sort by code-unit comparison of gharardad, then by company in PersianText order.
    std::sort(held.begin(), held.end(), [&](const Held &a, const Held &b) {
        const Contract &x = contracts[a.contract];
        const Contract &y = contracts[b.contract];
        if (x.contract != y.contract)
            return x.contract < y.contract;
        return PersianText::compare(x.company, y.company) < 0;
    });

    m_rows.reserve(qsizetype(pending.size()));
    for (const Held &h : held) {
        // Each contract's rows are put in kind-rank order just before they become report rows.
        std::sort(pending.begin() + h.firstRow, pending.begin() + h.firstRow + h.rowCount,
                  [&](const PendingRow &a, const PendingRow &b) { return kindRank[a.kind] < kindRank[b.kind]; });
        ++m_contractCount;
        if (h.dormant)
            ++m_dormantCount;
        for (int r = h.firstRow; r < h.firstRow + h.rowCount; ++r) {
            Row row;
            row.contract = contracts[h.contract].contract;
            row.company = contracts[h.contract].company;
            row.budgetKind = budgets.name(h.budget);
            row.depositKind = kinds.name(pending[r].kind);
            row.held = pending[r].held;
            row.dormant = h.dormant;
            for (int b = 0; b < BucketCount; ++b) {
                // A row's total is part of its contract's checked deposits;
                // the report's totals run over all contracts and are checked.
                row.total += row.held[b];
                // A failure names the bucket whose total left qint64.
                if (!Amount::add(m_totals[b], row.held[b], &m_totals[b]))
                    return Status::failure(kOverflow.arg(bucketCaption(Bucket(b))));
            }
            if (!Amount::add(m_grandTotal, row.total, &m_grandTotal))
                return Status::failure(kOverflow.arg(kHeld));
            m_rows.append(std::move(row));
        }
    }
    return Status::success();
}
