/*
 * Generates a decade of invented records for an office and writes them table by table into an open
 * database. fill first draws, from one seeded generator, every contract's company, date and budget
 * kind, plus every line amount. The contract rows and their deposit and refund lines are then
 * written from those same figures, so each contract's totals equal the sums of its lines. Each
 * table is written in its own transaction through BatchInsert, which sends prepared multi-row
 * INSERTs. Other per-row choices come from separate generators, each seeded from the same seed
 * with its own constant, so a given seed and Sizes always produce the same data.
 */
#include "decadedata.h"

#include "benchdata.h"
#include "database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace DecadeData {

namespace {

// Suffixes used to tell company names apart once the base list is used up.
const QStringList &cities()
{
    static const QStringList list = {
        QStringLiteral("بیرجند"), QStringLiteral("مشهد"),  QStringLiteral("تهران"),
        QStringLiteral("اصفهان"), QStringLiteral("شیراز"), QStringLiteral("تبریز"),
        QStringLiteral("کرمان"),  QStringLiteral("یزد"),   QStringLiteral("زاهدان"),
    };
    return list;
}

// The register's subjects and clerks, and a few more of each.
const QStringList &subjects()
{
    static const QStringList list = BenchData::subjects()
        + QStringList{QStringLiteral("مرمت بنای تاریخی"), QStringLiteral("احداث سالن ورزشی")};
    return list;
}

// Built once on first use; `people` in the message table copies it.
const QStringList &clerks()
{
    static const QStringList list = BenchData::users() + QStringList{QStringLiteral("حسینی"), QStringLiteral("احمدی")};
    return list;
}

const QStringList &banks()
{
    static const QStringList list = {QStringLiteral("ملي ايران"), QStringLiteral("تجارت"), QStringLiteral("ملت"),
                                     QStringLiteral("صادرات"),    QStringLiteral("سپه"),   QStringLiteral("كشاورزي")};
    return list;
}

// Fixed month lengths: months 1–6 have 31 days, 7–11 have 30 and month 12 has 29, summing to the
// 365 days that Day assumes.
int daysInMonth(int month)
{
    return month <= 6 ? 31 : (month <= 11 ? 30 : 29);
}

// A Jalali date as a day number from 1394/01/01 (a 365-day year is enough
// for made-up dates), and back to text.
struct Day
{
    // Days counted from the first day of 1394; fill keeps it within 0..kDecadeDays-1.
    int n = 0;
    // Walks the months, subtracting whole months from the day of the year. For example, n = 400
    // gives year 1395 and rest 35; January's 31 leaves 4, so the result is "1395/02/05".
    QString text() const
    {
        int year = 1394 + n / 365;
        int rest = n % 365;
        int month = 1;
        while (month < 12 && rest >= daysInMonth(month)) {
            rest -= daysInMonth(month);
            ++month;
        }
        // Year and day of month are capped, so the text never passes year 1403 or the month's last
        // day.
        return QString::asprintf("%04d/%02d/%02d", std::min(year, 1403), month, std::min(rest + 1, daysInMonth(month)));
    }
};

// Ten 365-day years, so day numbers 0..3649 span 1394 to 1403.
constexpr int kDecadeDays = 3650;

// Amounts in whole thousands spread over several orders of magnitude.
qint64 amount(QRandomGenerator &rng, double fromExp, double toExp)
{
    // Uniform in the exponent, so small and large amounts are equally likely per order of
    // magnitude, not per rial.
    const double exponent = fromExp + (toExp - fromExp) * rng.generateDouble();
    // Rounds down to whole thousands with a floor of 1000. An exponent of 7.3 gives 19,952,623,
    // stored as 19,952,000.
    return std::max<qint64>(1000, qint64(std::pow(10.0, exponent)) / 1000 * 1000);
}

// Rows into one table through prepared multi-row INSERTs: a statement of
// `batch` rows bound anew for every full batch, and one for the tail.
class BatchInsert
{
public:
    // Rows per statement are limited by the parameter budget and capped at 500. With 16 columns
    // that gives 30000 / 16 = 1875, capped to 500; on SQL Server it gives 2000 / 16 = 125.
    BatchInsert(Database &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
        // SQL Server takes at most 2,100 parameters a statement.
        const int parameters = db.dialect().kind() == Dialect::Kind::SqlServer ? 2000 : 30000;
        m_batch = std::clamp(parameters / int(columns.size()), 1, 500);
    }

    // The row's values are appended flat to m_pending, so its size divided by the column count is
    // the number of waiting rows. A row must carry exactly one value per column.
    Status add(const QVariantList &row)
    {
        m_pending << row;
        if (m_pending.size() / m_columns.size() < m_batch)
            return Status::success();
        // The full-size statement is prepared once, on the first full batch, and reused for every
        // later one.
        if (!m_full) {
            m_full = std::make_unique<QSqlQuery>(m_db.handle());
            if (!m_full->prepare(statement(m_batch)))
                return Status::failure(m_table + QStringLiteral(": ") + m_db.errorText(m_full->lastError()));
        }
        return run(*m_full);
    }

    // Must be called after the last add, or up to m_batch - 1 rows are never written. The shorter
    // tail needs its own statement, sized to the rows left.
    Status finish()
    {
        const int rows = int(m_pending.size() / m_columns.size());
        if (rows == 0)
            return Status::success();
        QSqlQuery tail(m_db.handle());
        if (!tail.prepare(statement(rows)))
            return Status::failure(m_table + QStringLiteral(": ") + m_db.errorText(tail.lastError()));
        return run(tail);
    }

private:
    QString statement(int rows) const
    {
        return BenchData::insertStatement(m_db.dialect(), m_table, m_columns, rows);
    }

    // Values are bound by position in row-major order, matching the placeholders insertStatement
    // lays out. The pending rows are cleared whether or not exec succeeds.
    Status run(QSqlQuery &q)
    {
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending[i]);
        const bool ok = q.exec();
        m_pending.clear();
        if (!ok)
            return Status::failure(m_table + QStringLiteral(": ") + m_db.errorText(q.lastError()));
        return Status::success();
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    // Rows per full statement; set once in the constructor.
    int m_batch = 1;
    QVariantList m_pending;
    // Null until the first full batch; holds the prepared full-size statement.
    std::unique_ptr<QSqlQuery> m_full;
};

// Typed nulls, so a NULL is bound with the column's integer or text type rather than as an untyped
// value.
const QVariant kNullAmount = QVariant(QMetaType::fromType<qlonglong>());
const QVariant kNullText = QVariant(QMetaType::fromType<QString>());

// One table: a transaction, the rows, the commit, the time reported.
template<typename Rows>
Status table(Database &db, const QString &name, const QStringList &columns, const Progress &progress, Rows rows)
{
    QElapsedTimer timer;
    timer.start();
    // A failure in the rows or the tail returns before the commit, so the table's rows are not
    // committed.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    BatchInsert insert(db, name, columns);
    if (Status st = rows(insert); !st.ok())
        return st;
    if (Status st = insert.finish(); !st.ok())
        return st;
    if (Status st = tx.commit(); !st.ok())
        return st;
    // The reported time covers the transaction start, every batch and the commit.
    if (progress.tableDone)
        progress.tableDone(name, timer.nsecsElapsed() / 1e9);
    return Status::success();
}

// What the generator decides per contract before any row is written, so
// that contracts and lines agree.
struct Contract
{
    int company = 0;   // index into the names
    int day = 0;       // contract date, day number
    int budget = 0;    // index into budgetKinds()
    int deposits = 0;  // deposit lines among the contract's lines
    // Total of the contract's deposit lines; refund amounts are derived from it.
    qint64 depositSum = 0;
    // Total of the refund lines; it never exceeds depositSum.
    qint64 refundSum = 0;
};

} // namespace

// Companies are left at their default and lines are fixed at 10 per contract. Scale is clamped to
// 0.0001..10, so 20 acts as 10, and rounding never drops contracts or messages below 1.
Sizes Sizes::scaled(double scale)
{
    Sizes s;
    scale = std::clamp(scale, 0.0001, 10.0);
    s.contracts = std::max(1, int(std::lround(s.contracts * scale)));
    s.lines = s.contracts * 10;
    s.messages = std::max(1, int(std::lround(s.messages * scale)));
    return s;
}

const QStringList &depositTypes()
{
    static const QStringList list = {
        QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بيمه"),
        QStringLiteral("سپرده ماليات"), QStringLiteral("سپرده خالص"),       QStringLiteral("سپرده مجدد"),
    };
    return list;
}

const QStringList &budgetKinds()
{
    static const QStringList list = {QStringLiteral("تملک"), QStringLiteral("هزينه ای")};
    return list;
}

// Names repeat the base list in rounds. Round 0 uses the plain names, round r adds cities[(r-1) %
// 9], and rounds past 9 also add r. With a base of B names, i = B+3 gives base[3] plus the first
// city; round 10 reuses the first city with "10" appended, so it does not clash with round 1.
QStringList companyNames(int count, quint32 seed)
{
    // 500 distinct names; beyond them, the same names with a city, as
    // branches of one firm are registered.
    const QStringList base = BenchData::companyNames(seed);
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int round = i / int(base.size());
        const QString &name = base[i % base.size()];
        out << (round == 0 ? name
                           : name + u' ' + cities()[(round - 1) % cities().size()]
                                 + (round > cities().size() ? QString::number(round) : QString()));
    }
    return out;
}

// Year as two zero-padded digits, a cycle of 1..40, then the contract's 1-based index. k = 41 in
// 1397 gives "97/2/42", so numbers stay unique through k.
QString contractNumber(int k, int year)
{
    return QStringLiteral("%1/%2/%3").arg(year % 100, 2, 10, QChar(u'0')).arg(1 + k % 40).arg(k + 1);
}

Status fill(Database &db, const Sizes &sizes, quint32 seed, const Progress &progress)
{
    // Rejects sizes that would leave a contract without lines or no company to draw.
    if (sizes.contracts <= 0 || sizes.lines < sizes.contracts || sizes.companies <= 0)
        return Status::failure(QStringLiteral("اندازه ها درست نيست"));
    const QStringList names = companyNames(sizes.companies, seed);
    const int perContract = sizes.linesPerContract();
    QRandomGenerator rng(seed);

    // Decide the contracts and the amounts of every line first.
    std::vector<Contract> contracts(size_t(sizes.contracts));
    // Line j of contract k sits at k * perContract + j; both writers below use this same layout.
    std::vector<qint64> amounts(size_t(sizes.contracts) * size_t(perContract));
    for (int k = 0; k < sizes.contracts; ++k) {
        Contract &c = contracts[size_t(k)];
        c.company = int(rng.bounded(quint32(names.size())));
        // Contract dates stop 60 days short of the decade's end, leaving room for later entries
        // before day numbers are capped.
        c.day = int(rng.bounded(quint32(kDecadeDays - 60)));
        c.budget = int(rng.bounded(2));
        // Five to eight tenths of the lines are deposits, at least one. With 10 lines and a draw
        // of 2, that is 10 × 7 / 10 = 7 deposits and 3 refunds.
        c.deposits = std::max(1, perContract * (5 + int(rng.bounded(4))) / 10);
        for (int j = 0; j < perContract; ++j) {
            qint64 &a = amounts[size_t(k) * size_t(perContract) + size_t(j)];
            if (j < c.deposits) {
                a = amount(rng, 6.0, 10.5);
                c.depositSum += a;
            } else {
                // Refunds pay back part of what was lodged, never more.
                a = (c.depositSum / (perContract - c.deposits)) / 1000 * 1000 * int(rng.bounded(101)) / 100 / 1000 * 1000;
                c.refundSum += a;
            }
        }
    }

    if (Status st = table(db, QStringLiteral("masolin"),
                          {QStringLiteral("nam_dasgah1"), QStringLiteral("nam_dasgah2"), QStringLiteral("modirkol1"),
                           QStringLiteral("modirkol2"), QStringLiteral("masol1"), QStringLiteral("masol2"),
                           QStringLiteral("zihsab1"), QStringLiteral("zihsab2"), QStringLiteral("sal"),
                           QStringLiteral("date"), QStringLiteral("shahrstan"), QStringLiteral("cod_dastagh"),
                           QStringLiteral("bank"), QStringLiteral("shobe"), QStringLiteral("sh_hesab_tamalok"),
                           QStringLiteral("sh_hesab_hazinei"), QStringLiteral("system")},
                          progress,
                          [&](BatchInsert &insert) {
                              // A single fixed row.
                              return insert.add({
                                  QStringLiteral("استانداري خراسان جنوبي"), QStringLiteral("اداره كل امور مالي"),
                                  QStringLiteral("علي رحيمي"), QStringLiteral("مديركل امور مالي"),
                                  QStringLiteral("زهرا موسوي"), QStringLiteral("رئيس حسابداري"),
                                  QStringLiteral("محسن جعفري"), QStringLiteral("ذيحساب"), QStringLiteral("03"),
                                  QStringLiteral("1403/06/01"), QStringLiteral("بيرجند"), QStringLiteral("113420"),
                                  QStringLiteral("ملي ايران"), QStringLiteral("شعبه مركزي"),
                                  QStringLiteral("0105889977001"), QStringLiteral("0105889977002"), QString(),
                              });
                          });
        !st.ok())
        return st;

    // Codes run from 1 in list order.
    if (Status st = table(db, QStringLiteral("noe_seporde"), {QStringLiteral("cod"), QStringLiteral("onvan")}, progress,
                          [&](BatchInsert &insert) {
                              for (int i = 0; i < depositTypes().size(); ++i) {
                                  if (Status st = insert.add({i + 1, depositTypes()[i]}); !st.ok())
                                      return st;
                              }
                              return Status::success();
                          });
        !st.ok())
        return st;

    // Company codes are 1-based list positions; seporde and riz_seporde refer to them as company +
    // 1.
    if (Status st = table(db, QStringLiteral("sherkat"), {QStringLiteral("cod_sherkat"), QStringLiteral("onvan_sherkat")},
                          progress,
                          [&](BatchInsert &insert) {
                              for (int i = 0; i < names.size(); ++i) {
                                  if (Status st = insert.add({i + 1, names[i]}); !st.ok())
                                      return st;
                              }
                              return Status::success();
                          });
        !st.ok())
        return st;

    if (Status st = table(
            db, QStringLiteral("seporde"),
            {QStringLiteral("noe_seporde"), QStringLiteral("gharardad"), QStringLiteral("t_gharardad"),
             QStringLiteral("cod_sherkat"), QStringLiteral("onvan_sherkat"), QStringLiteral("mozo_gharardad"),
             QStringLiteral("mablagh_seporde"), QStringLiteral("mablagh_esterdad"), QStringLiteral("tozihat"),
             QStringLiteral("user_sabt"), QStringLiteral("date_sabt"), QStringLiteral("time_sabt"), QStringLiteral("tik")},
            progress,
            [&](BatchInsert &insert) {
                // A generator of its own, so these extra draws leave the amounts already decided
                // by `rng` untouched.
                QRandomGenerator r(seed ^ 0xC0u);
                for (int k = 0; k < sizes.contracts; ++k) {
                    const Contract &c = contracts[size_t(k)];
                    // Entry comes 0–4 days after the contract date, capped at the decade's last
                    // day.
                    const int entered = std::min(kDecadeDays - 1, c.day + int(r.bounded(5)));
                    // The time stamp counts plain calendar days from 2015-03-21, while the text
                    // dates use Day's 365-day years, so the two can drift apart slightly across
                    // leap years.
                    const QDateTime at(QDate(2015, 3, 21).addDays(entered),
                                       QTime(8 + int(r.bounded(8)), int(r.bounded(60))));
                    if (Status st = insert.add({
                            budgetKinds()[c.budget],
                            contractNumber(k, 1394 + c.day / 365),
                            Day{c.day}.text(),
                            c.company + 1,
                            names[c.company],
                            subjects()[int(r.bounded(quint32(subjects().size())))],
                            qlonglong(c.depositSum),
                            qlonglong(c.refundSum),
                            r.bounded(4) == 0 ? QVariant(QStringLiteral("تمديد شده")) : kNullText,
                            clerks()[int(r.bounded(quint32(clerks().size())))],
                            Day{entered}.text(),
                            at,
                            c.refundSum >= c.depositSum ? QStringLiteral("1") : QStringLiteral("0"),
                        });
                        !st.ok())
                        return st;
                }
                return Status::success();
            });
        !st.ok())
        return st;

    if (Status st = table(
            db, QStringLiteral("riz_seporde"),
            {QStringLiteral("gharardad"), QStringLiteral("onvan_sherkat"), QStringLiteral("tarikh"),
             QStringLiteral("tozihat"), QStringLiteral("mablagh_sep"), QStringLiteral("sep_est"),
             QStringLiteral("mablagh_est"), QStringLiteral("noe_seporde"), QStringLiteral("t_gharardad"),
             QStringLiteral("shoamre_hesab"), QStringLiteral("bank"), QStringLiteral("sh_bestankari"),
             QStringLiteral("radif_bestankari"), QStringLiteral("sal_bestankari"), QStringLiteral("sanad"),
             QStringLiteral("tik")},
            progress,
            [&](BatchInsert &insert) {
                QRandomGenerator r(seed ^ 0x5EEDu);
                // Round j writes line j of every contract: a contract's lines
                // lie far apart in the table, as years of entry leave them.
                for (int j = 0; j < perContract; ++j) {
                    // Lines are written with the contract index as the inner loop, so contract k's
                    // lines are sizes.contracts rows apart.
                    for (int k = 0; k < sizes.contracts; ++k) {
                        const Contract &c = contracts[size_t(k)];
                        const bool deposit = j < c.deposits;
                        const qint64 a = amounts[size_t(k) * size_t(perContract) + size_t(j)];
                        // Deposits within the contract's first months, refunds later.
                        const int day = std::min(kDecadeDays - 1,
                                                 c.day + (deposit ? j * 7 : 60 + j * 45 + int(r.bounded(400))));
                        // Deposit types rotate by contract and line, so every type appears across
                        // the table.
                        const QString kind = depositTypes()[(k + j) % depositTypes().size()];
                        // Taken from the line's own date, not the contract's, and capped at 1403
                        // when stored.
                        const int year = 1394 + day / 365;
                        // A deposit fills the deposit amount and leaves the refund amount, account
                        // and bank NULL; a refund does the reverse. The sep_est column tells them
                        // apart with 1 or 2.
                        if (Status st = insert.add({
                                contractNumber(k, 1394 + c.day / 365),
                                names[c.company],
                                Day{day}.text(),
                                kind,
                                deposit ? QVariant(qlonglong(a)) : kNullAmount,
                                deposit ? 1 : 2,
                                deposit ? kNullAmount : QVariant(qlonglong(a)),
                                budgetKinds()[c.budget],
                                Day{c.day}.text(),
                                deposit ? kNullText : QVariant(QString::number(100000000 + r.bounded(899999999))),
                                deposit ? kNullText : QVariant(banks()[int(r.bounded(quint32(banks().size())))]),
                                qlonglong(1 + r.bounded(99999)),
                                qlonglong(1 + r.bounded(40)),
                                qlonglong(std::min(year, 1403)),
                                QString::number(r.bounded(100000)),
                                // A few marks left by the last refund request.
                                r.bounded(500) == 0 ? QVariant(QStringLiteral("ok")) : kNullText,
                            });
                            !st.ok())
                            return st;
                    }
                }
                return Status::success();
            });
        !st.ok())
        return st;

    return table(db, QStringLiteral("Message"),
                 {QStringLiteral("user"), QStringLiteral("computer"), QStringLiteral("text"), QStringLiteral("data"),
                  QStringLiteral("time"), QStringLiteral("sendto_user"), QStringLiteral("sendto_comp"),
                  QStringLiteral("alarm"), QStringLiteral("vahed")},
                 progress, [&](BatchInsert &insert) {
                     // Messages keep their own generator, so their content does not depend on how
                     // many draws the earlier tables made.
                     QRandomGenerator r(seed ^ 0x3E55u);
                     const QStringList people = clerks();
                     const QStringList texts = {
                         QStringLiteral("پرونده قرارداد را ارسال کنید"), QStringLiteral("سند بانکی رسید"),
                         QStringLiteral("لطفا تماس بگیرید"), QStringLiteral("نامه استرداد امضا شد"),
                     };
                     // The last pendingMessages messages are the pending ones; if there are more
                     // pending than messages, all are pending.
                     const int delivered = std::max(0, sizes.messages - sizes.pendingMessages);
                     for (int i = 0; i < sizes.messages; ++i) {
                         // A pending message goes to a numbered "absent" user, starting from
                         // absent0, and its alarm is "y". Delivered ones go to a clerk, with "no"
                         // about one time in ten and "n" otherwise.
                         const bool pending = i >= delivered;
                         // Spread evenly over the decade, in order of sending.
                         const int day = int(qint64(i) * (kDecadeDays - 1) / std::max(1, sizes.messages));
                         // Hour, minute and second come from i itself, which keeps times on one
                         // day in sending order without drawing from the generator.
                         const QDateTime at(QDate(2015, 3, 21).addDays(day), QTime(8 + i % 8, i % 60, i % 59));
                         const QString to = pending ? QStringLiteral("absent%1").arg(i - delivered)
                                                    : people[int(r.bounded(quint32(people.size())))];
                         if (Status st = insert.add({
                                 people[int(r.bounded(quint32(people.size())))],
                                 QStringLiteral("PC%1").arg(r.bounded(20)),
                                 texts[int(r.bounded(quint32(texts.size())))],
                                 Day{day}.text(),
                                 at,
                                 to,
                                 QStringLiteral("PC%1").arg(r.bounded(20)),
                                 pending ? QStringLiteral("y") : (r.bounded(10) == 0 ? QStringLiteral("no") : QStringLiteral("n")),
                                 QStringLiteral("مالي"),
                             });
                             !st.ok())
                             return st;
                     }
                     return Status::success();
                 });
}

} // namespace DecadeData
