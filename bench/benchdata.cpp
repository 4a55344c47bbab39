/*
 * Generates repeatable fake contract data for benchmarks and writes it into the seporde table.
 * companyNames builds a fixed pool of distinct names from its own generator, and fillContracts
 * draws every other value from a second generator seeded with the same seed. Both generators are
 * QRandomGenerator objects with explicit seeds, so one seed reproduces the same names and rows.
 * Rows go in through one prepared statement built by insertStatement, inside a single transaction
 * whose commit is the result. out and fail give benchmarks a shared way to report a failed step.
 */
#include "benchdata.h"

#include "database.h"
#include "dialect.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace BenchData {

QTextStream &out()
{
    // One function-local stream serves every caller, so output from different benchmark steps
    // reaches stdout in order.
    static QTextStream stream(stdout);
    return stream;
}

int fail(const char *bench, const QString &what, const Status &st)
{
    // Qt::endl flushes the line, so the message is visible even if the process stops right after.
    out() << bench << ": " << what << ": " << st.message() << Qt::endl;
    return 2;
}


namespace {

constexpr int kNameCount = 500;

const QStringList &prefixes()
{
    static const QStringList list = {
        QString(), QStringLiteral("شرکت"), QStringLiteral("شرکت ساختمانی"), QStringLiteral("شرکت مهندسی"),
        QStringLiteral("گروه صنعتی"), QStringLiteral("مهندسین مشاور"), QStringLiteral("شرکت تعاونی"),
        QStringLiteral("شرکت پیمانکاری"), QStringLiteral("شرکت بازرگانی"), QStringLiteral("موسسه"),
    };
    return list;
}

const QStringList &cores()
{
    static const QStringList list = {
        QStringLiteral("پارس"),    QStringLiteral("آریا"),     QStringLiteral("البرز"),
        QStringLiteral("سپهر"),    QStringLiteral("کیان"),     QStringLiteral("نوین"),
        QStringLiteral("دماوند"),  QStringLiteral("زاگرس"),    QStringLiteral("خلیج فارس"),
        QStringLiteral("آفتاب"),   QStringLiteral("مهر"),      QStringLiteral("پایدار"),
        QStringLiteral("ایمن"),    QStringLiteral("آبادگران"), QStringLiteral("نیک"),
        QStringLiteral("تدبیر"),   QStringLiteral("امید"),     QStringLiteral("کوثر"),
        QStringLiteral("سبز"),     QStringLiteral("پیشگامان"), QStringLiteral("فراز"),
        QStringLiteral("آتیه"),    QStringLiteral("بهین"),     QStringLiteral("ستاره"),
        QStringLiteral("ارس"),     QStringLiteral("کارون"),    QStringLiteral("سهند"),
        QStringLiteral("سبلان"),   QStringLiteral("تابان"),    QStringLiteral("پویا"),
        QStringLiteral("رهپویان"), QStringLiteral("سامان"),    QStringLiteral("آسمان"),
        QStringLiteral("نگین"),    QStringLiteral("آرمان"),    QStringLiteral("اطلس"),
        QStringLiteral("شایان"),   QStringLiteral("هامون"),    QStringLiteral("دنا"),
        QStringLiteral("بینالود"), QStringLiteral("مانا"),     QStringLiteral("پرتو"),
        QStringLiteral("ژرف"),     QStringLiteral("جهان"),     QStringLiteral("کیمیا"),
    };
    return list;
}

const QStringList &suffixes()
{
    static const QStringList list = {
        QString(),               QStringLiteral("سازه"),  QStringLiteral("گستر"),  QStringLiteral("ساز"),
        QStringLiteral("تجارت"), QStringLiteral("بنا"),   QStringLiteral("راه"),   QStringLiteral("کار"),
        QStringLiteral("انرژی"), QStringLiteral("عمران"), QStringLiteral("صنعت"),  QStringLiteral("ابنیه"),
        QStringLiteral("تاسیسات"), QStringLiteral("پی"),
    };
    return list;
}

const QStringList &latinNames()
{
    static const QStringList list = {
        QStringLiteral("Tech"),    QStringLiteral("Co"),      QStringLiteral("Group"),   QStringLiteral("ICT"),
        QStringLiteral("Pars Tech"), QStringLiteral("Eng."), QStringLiteral("Trading"),
    };
    return list;
}

// Arabic yeh and kaf in place of the Persian letters, as older keyboards typed them.
QString arabicForms(QString text, bool yeh, bool kaf)
{
    if (yeh)
        text.replace(QChar(0x06CC), QChar(0x064A));
    if (kaf)
        text.replace(QChar(0x06A9), QChar(0x0643));
    return text;
}

const QString &pick(const QStringList &list, QRandomGenerator &rng)
{
    // Draws a uniform index below the list size, so each entry is equally likely; every list
    // passed here is non-empty.
    return list[int(rng.bounded(quint32(list.size())))];
}

QString jalali(int year, int month, int day)
{
    return QString::asprintf("%04d/%02d/%02d", year, month, day);
}

int daysInMonth(int month)
{
    // Months 1–6 have 31 days, 7–11 have 30, and 12 is given 29 here; for example, month 7 gives
    // 30.
    return month <= 6 ? 31 : (month <= 11 ? 30 : 29);
}

// Spread over six orders of magnitude, in whole thousands, at most 10^12.
qint64 amount(QRandomGenerator &rng)
{
    const double exponent = 6.0 + 6.0 * rng.generateDouble();
    // Exponent 7.5 gives 31,622,776.6, which becomes 31,622,776 and then 31,622,000 after the
    // integer division and multiplication.
    const qint64 value = qint64(std::pow(10.0, exponent)) / 1000 * 1000;
    // Keeps the result between 1,000 and 10^12.
    return std::clamp<qint64>(value, 1000, Q_INT64_C(1000000000000));
}

} // namespace

const QStringList &subjects()
{
    static const QStringList list = {
        QStringLiteral("احداث ساختمان اداری"),    QStringLiteral("آسفالت معابر شهری"),
        QStringLiteral("نگهداری تاسیسات"),        QStringLiteral("خرید تجهیزات رایانه ای"),
        QStringLiteral("بازسازی مدرسه"),          QStringLiteral("لوله کشی آب شرب"),
        QStringLiteral("خدمات نظافت و نگهبانی"), QStringLiteral("تعمیر پل روستایی"),
        QStringLiteral("تهیه و نصب روشنایی"),     QStringLiteral("مطالعات طرح جامع"),
    };
    return list;
}

const QStringList &users()
{
    static const QStringList list = {
        QStringLiteral("admin"), QStringLiteral("رضایی"), QStringLiteral("محمدی"), QStringLiteral("كريمي"),
    };
    return list;
}

QStringList companyNames(quint32 seed)
{
    // Mixing in a fixed constant starts this generator from a different state than the row
    // generator in fillContracts, which uses the same seed.
    QRandomGenerator rng(seed ^ 0x9E3779B9u);
    QSet<QString> seen;
    QStringList out;
    // Builds names until 500 distinct ones are collected; a draw that repeats an earlier name is
    // thrown away.
    while (out.size() < kNameCount) {
        const QString &prefix = pick(prefixes(), rng);
        const QString &core = pick(cores(), rng);
        const QString &suffix = pick(suffixes(), rng);
        QString body = core;
        if (!suffix.isEmpty())
            body += rng.bounded(5) == 0 ? suffix : u' ' + suffix;
        QString name = prefix.isEmpty() ? body : prefix + u' ' + body;
        if (rng.bounded(16) == 0)
            name += u' ' + pick(latinNames(), rng);
        const quint32 form = rng.bounded(10);
        // Draws 0–5 leave the name unchanged; 6 and 7 swap both letters, 8 swaps only yeh and 9
        // swaps only kaf, so about 40% of names use some Arabic form.
        name = arabicForms(name, form >= 6 && form <= 8, form == 6 || form == 7 || form == 9);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        out << name;
    }
    return out;
}

QString insertStatement(const Dialect &dialect, const QString &table, const QStringList &columns, int rows)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << dialect.quote(c);
    // For three columns this gives "(?, ?, ?)". It is repeated once per row, and a count below 1
    // still produces one group.
    const QString one = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    return QStringLiteral("INSERT INTO ") + dialect.quote(table) + QStringLiteral(" (") + quoted.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES ") + QStringList(std::max(rows, 1), one).join(QStringLiteral(", "));
}

Status fillContracts(Database &db, int count, quint32 seed)
{
    // A negative count is rejected before any work is done; a count of 0 commits an empty
    // transaction.
    if (count < 0)
        return Status::failure(QStringLiteral("تعداد رديف ها منفي است"));
    const QStringList names = companyNames(seed);
    const QStringList kinds = {QStringLiteral("تملک"), QStringLiteral("هزينه ای")};
    const QStringList columns = {
        QStringLiteral("noe_seporde"),     QStringLiteral("gharardad"),        QStringLiteral("t_gharardad"),
        QStringLiteral("cod_sherkat"),     QStringLiteral("onvan_sherkat"),    QStringLiteral("mozo_gharardad"),
        QStringLiteral("mablagh_seporde"), QStringLiteral("mablagh_esterdad"), QStringLiteral("tozihat"),
        QStringLiteral("user_sabt"),       QStringLiteral("date_sabt"),        QStringLiteral("time_sabt"),
        QStringLiteral("tik"),
    };
    // Uses the default of one row, so the statement has 13 placeholders that bindValue fills by
    // index 0–12 in column order.
    const QString sql = insertStatement(db.dialect(), QStringLiteral("seporde"), columns);

    QRandomGenerator rng(seed);
    Transaction tx(db);
    // If the transaction fails to start, its own status is returned unchanged.
    if (!tx.started().ok())
        return tx.started();
    {
        // The enclosing braces end the query's lifetime before the commit on the last line.
        QSqlQuery q(db.handle());
        if (!q.prepare(sql))
            return Status::failure(db.errorText(q.lastError()));
        for (int i = 0; i < count; ++i) {
            // The company index also sets cod_sherkat to 100 + index, so a name always has the
            // same code within one run.
            const int company = int(rng.bounded(quint32(names.size())));
            const int year = 1394 + int(rng.bounded(10));
            const int month = 1 + int(rng.bounded(12));
            const int day = 1 + int(rng.bounded(quint32(daysInMonth(month))));
            // The entry day falls 0–4 days after the contract day, capped at the month's end so it
            // stays in the same month.
            const int entryDay = std::min(daysInMonth(month), day + int(rng.bounded(5)));
            const qint64 deposit = amount(rng);
            const quint32 refund = rng.bounded(10);
            // Draws 0–4 refund nothing and 5–7 refund the whole deposit. Draws 8–9 refund whole
            // thousands times 0–999; for a deposit of 5,000,000 that is 5,000 × k.
            const qint64 refunded = refund < 5 ? 0 : (refund < 8 ? deposit : deposit / 1000 * int(rng.bounded(1000)));
            // Approximates the entry date by counting days from 21 March of year + 621; year 1400,
            // month 1, entry day 1 gives 2021-03-22.
            const QDate gregorian = QDate(year + 621, 3, 21).addDays((month - 1) * 30 + entryDay);
            // The entry time falls between 08:00 and 15:59.
            const QDateTime entered(gregorian, QTime(8 + int(rng.bounded(8)), int(rng.bounded(60))));

            q.bindValue(0, kinds[int(rng.bounded(2))]);
            // Gives a number of the form year/n/serial. For year 1399 it starts with "99", n runs
            // from 1 to 40, and the serial cycles 1000–9999, so row 9001 repeats serial 1000.
            q.bindValue(1, QStringLiteral("%1/%2/%3")
                               .arg(year % 100, 2, 10, QChar(u'0'))
                               .arg(1 + rng.bounded(40))
                               .arg(1000 + i % 9000));
            q.bindValue(2, jalali(year, month, day));
            q.bindValue(3, 100 + company);
            q.bindValue(4, names[company]);
            q.bindValue(5, pick(subjects(), rng));
            q.bindValue(6, qlonglong(deposit));
            q.bindValue(7, qlonglong(refunded));
            // Most contracts carry no remark (NULL).
            q.bindValue(8, rng.bounded(4) == 0 ? QStringLiteral("تمديد شده") : QString());
            q.bindValue(9, pick(users(), rng));
            q.bindValue(10, jalali(year, month, entryDay));
            q.bindValue(11, entered);
            // The flag is "1" for no refund or a full refund, and "0" for a partial refund.
            q.bindValue(12, refund < 8 ? QStringLiteral("1") : QStringLiteral("0"));
            if (!q.exec())
                return Status::failure(QStringLiteral("رديف %1: %2").arg(i + 1).arg(db.errorText(q.lastError())));
        }
    }
    return tx.commit();
}

} // namespace BenchData
