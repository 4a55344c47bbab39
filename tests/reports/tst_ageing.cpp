/*
 * Checks the deposit ageing report on every database engine the run offers. Each test fills
 * riz_seporde through plain SQL inserts, runs AgeingReport on the workstation, and compares its
 * rows with the expected ones, written as pipe-joined strings by describe. Beyond the rows, it
 * checks the monthly figures, the printed pages, the .xls export read back, the command-line tool
 * and the window. main builds one test object per engine, and init makes a fresh office on that
 * engine for each test, so fixtures never mix.
 */
#include "ageing.h"
#include "ageingcommand.h"
#include "ageingscreen.h"
#include "ageingtexts.h"
#include "datagrid.h"
#include "fileopener.h"
#include "office.h"
#include "recordsetmodel.h"
#include "reportbook.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "xlsreadback.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kKavir = QStringLiteral("شرکت کوير");
const QString kAsphalt = QStringLiteral("آسفالت البرز");
const QString kCapital = QStringLiteral("تملک");
const QString kExpense = QStringLiteral("هزينه ای");
// Deposit kinds, which refunds of the same kind draw on; kCapital and kExpense are budget kinds.
const QString kCommitment = QStringLiteral("سپرده تعهدات");
const QString kGuarantee = QStringLiteral("سپرده وجه الضمان");
const QString kInsurance = QStringLiteral("سپرده بيمه");
const QString kNet = QStringLiteral("سپرده خالص");
const QString kAgain = QStringLiteral("سپرده مجدد");

// "contract|company|budget kind|deposit kind|<1|1-2|2-5|>5|unreadable|held|dormant"
QString describe(const AgeingReport::Row &r)
{
    // The five held amounts come in bucket order, followed by the total. A row that is not dormant
    // ends with an empty cell, so its string ends in a bare |.
    QStringList cells{r.contract, r.company, r.budgetKind, r.depositKind};
    for (qint64 v : r.held)
        cells << QString::number(v);
    cells << QString::number(r.total) << (r.dormant ? QStringLiteral("dormant") : QString());
    return cells.join(u'|');
}

QStringList describe(const QList<AgeingReport::Row> &rows)
{
    QStringList out;
    for (const AgeingReport::Row &r : rows)
        out << describe(r);
    return out;
}

// The fixture's expected rows, as-of 1395/02/05 with three dormant years.
const QString kRowAsphalt100 = QStringLiteral("100|آسفالت البرز|تملک|سپرده تعهدات|900|0|0|0|0|900|");
// Keeps 1500 of the 2000 made exactly a year back, since the 1500 refund took all of the 1000 and
// 500 of the 2000, plus the 700 with month 13 as unreadable.
const QString kRowKavirCommitment = QStringLiteral("100|شرکت کوير|تملک|سپرده تعهدات|0|1500|0|0|700|2200|");
// The 4000 of exactly five years loses the 300 of no kind and the 400 left over from the insurance
// refund after its 1100, leaving 3300. The 3000 of exactly two years is untouched. Insurance is
// fully refunded and has no row.
const QString kRowKavirGuarantee = QStringLiteral("100|شرکت کوير|تملک|سپرده وجه الضمان|0|0|3000|3300|0|6300|");
// The only line is just under four years old: it falls in the two-to-five bucket and is older than
// three years, so it is dormant with three and active with four.
const QString kRowAsphalt300 = QStringLiteral("300|آسفالت البرز|هزينه ای|سپرده خالص|0|0|800|0|0|800|dormant");
const QString kRowAsphalt300Active = QStringLiteral("300|آسفالت البرز|هزينه ای|سپرده خالص|0|0|800|0|0|800|");
// 250 less the 50 refund of no kind, which takes the dated deposit first, leaves 200 under a year.
// The undated 100 stays unreadable.
const QString kRowKavir400 = QStringLiteral("400|شرکت کوير|هزينه ای|سپرده مجدد|200|0|0|0|100|300|");

// The widest amount a line holds on every engine: 18 digits.
constexpr qint64 kWidest = 999999999999999999LL;

} // namespace

// The ageing of deposits held: refund allocation, age buckets on Jalali
// dates, unreadable dates, dormant marks, narrowing, monthly figures, the
// printed pages, the .xls file, the tool command and the window.
class TestAgeing : public QObject
{
    Q_OBJECT

public:
    explicit TestAgeing(QString engine) : m_engine(std::move(engine)) {}

private:
    // The engine on which this object runs every test; main makes one object per engine.
    const QString m_engine;
    std::unique_ptr<Office> m_office;

    // Inserts one riz_seporde line by plain SQL. sep_est 1 puts the amount in mablagh_sep, and any
    // other value puts it in mablagh_est. The deposit kind is bound to tozihat and the budget kind
    // to noe_seporde. A failed insert prints the engine's message and returns false, so the
    // calling QVERIFY fails with the reason in the log.
    bool add(const QString &contract, const QString &company, int sepEst, qint64 amount, const QString &date,
             const QString &kind, const QString &budget)
    {
        const QString amountField = sepEst == 1 ? QStringLiteral("mablagh_sep") : QStringLiteral("mablagh_est");
        const Status st = m_office->db().exec(
            QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, sep_est, tarikh, tozihat, noe_seporde, ")
                + amountField + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {contract, company, sepEst, date, kind, budget, amount});
        if (!st.ok())
            qWarning() << st.message();
        return st.ok();
    }
    // deposit is sep_est 1 and refund is sep_est 2. Both default to the same budget text as
    // kCapital.
    bool deposit(const QString &contract, const QString &company, qint64 amount, const QString &date,
                 const QString &kind, const QString &budget = QStringLiteral("تملک"))
    {
        return add(contract, company, 1, amount, date, kind, budget);
    }
    bool refund(const QString &contract, const QString &company, qint64 amount, const QString &date,
                const QString &kind, const QString &budget = QStringLiteral("تملک"))
    {
        return add(contract, company, 2, amount, date, kind, budget);
    }

    // Deposits and partial refunds of several years (as-of 1395/02/05).
    void fillFixture()
    {
        // Contract 100 of Kavir: seven deposits, three refunds.
        QVERIFY(deposit("100", kKavir, 1000, "1390/01/10", kCommitment));
        QVERIFY(deposit("100", kKavir, 2000, "1394/02/05", kCommitment)); // exactly one year
        QVERIFY(deposit("100", kKavir, 3000, "1393/02/05", kGuarantee));  // exactly two years
        QVERIFY(deposit("100", kKavir, 4000, "1390/02/05", kGuarantee));  // exactly five years
        QVERIFY(deposit("100", kKavir, 500, "1394/02/06", kInsurance));   // a day short of a year
        QVERIFY(deposit("100", kKavir, 700, "1394/13/01", kCommitment));  // no such month
        QVERIFY(deposit("100", kKavir, 600, "1390/02/06", kInsurance));   // a day short of five years
        // Takes deposit 1000 and 500 of the 2000, oldest first.
        QVERIFY(refund("100", kKavir, 1500, "1395/01/15", kCommitment));
        // More than the 1100 of insurance deposits: 400 goes on to the oldest left.
        QVERIFY(refund("100", kKavir, 1500, "1395/01/20", kInsurance));
        // No kind: also to the oldest left (the 4000 of 1390/02/05).
        QVERIFY(refund("100", kKavir, 300, "1394/12/01", QString()));
        // Not a money line.
        QVERIFY(add("100", kKavir, 0, 99999, "1390/01/01", kCommitment, kCapital));

        // The same contract number of another company is another contract.
        QVERIFY(deposit("100", kAsphalt, 900, "1395/02/01", kCommitment));
        // Fully refunded: not listed.
        QVERIFY(deposit("200", kKavir, 5000, "1392/05/01", kCommitment));
        QVERIFY(refund("200", kKavir, 5000, "1393/01/01", kCommitment));
        // Refunded beyond its deposits: not listed either.
        QVERIFY(deposit("210", kKavir, 100, "1392/05/01", kNet));
        QVERIFY(refund("210", kKavir, 150, "1392/06/01", QString()));
        // Nothing since 1391/03/03.
        QVERIFY(deposit("300", kAsphalt, 800, "1391/03/03", kNet, kExpense));
        // An empty date, and a refund of no kind that takes the dated one first.
        QVERIFY(deposit("400", kKavir, 250, "1395/01/05", kAgain, kExpense));
        QVERIFY(deposit("400", kKavir, 100, "", kAgain, kExpense));
        QVERIFY(refund("400", kKavir, 50, "1395/02/01", QString(), kExpense));
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // Uses an empty settings password; each test gets a new database on m_engine.
        m_office = Office::create(QString(), &why, m_engine);
        QVERIFY2(m_office, qPrintable(why));
    }
    void cleanup() { m_office.reset(); }

    void rowsAndNarrowing_data()
    {
        QTest::addColumn<QString>("budgetKind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("dormantYears");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("all, three dormant years")
            << QString() << QString() << "3"
            << QStringList{kRowAsphalt100, kRowKavirCommitment, kRowKavirGuarantee, kRowAsphalt300, kRowKavir400};
        QTest::newRow("four dormant years: 1391/03/03 is recent")
            << QString() << QString() << "4"
            << QStringList{kRowAsphalt100, kRowKavirCommitment, kRowKavirGuarantee, kRowAsphalt300Active,
                           kRowKavir400};
        QTest::newRow("budget kind capital") << kCapital << QString() << "3"
                                             << QStringList{kRowAsphalt100, kRowKavirCommitment, kRowKavirGuarantee};
        QTest::newRow("budget kind expense")
            << kExpense << QString() << "3" << QStringList{kRowAsphalt300, kRowKavir400};
        // Spaces around the year count are accepted.
        QTest::newRow("company") << QString() << kKavir << " 3 "
                                 << QStringList{kRowKavirCommitment, kRowKavirGuarantee, kRowKavir400};
        QTest::newRow("company and budget kind") << kExpense << kKavir << "3" << QStringList{kRowKavir400};
        // Company narrowing matches exactly, so a doubled space matches no line.
        QTest::newRow("company not exactly") << QString() << QStringLiteral("شرکت  کوير") << "3" << QStringList{};
    }
    void rowsAndNarrowing()
    {
        QFETCH(QString, budgetKind);
        QFETCH(QString, company);
        QFETCH(QString, dormantYears);
        QFETCH(QStringList, rows);
        fillFixture();
        AgeingReport report(m_office->ws());
        report.setBudgetKind(budgetKind);
        report.setCompany(company);
        // setDormantYears parses the text and reports a refusal as a Status; the other narrowing
        // setters return nothing.
        QVERIFY(report.setDormantYears(dormantYears).ok());
        const Status st = report.run();
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // The as-of date is the clock's date, the same for every narrowing.
        QCOMPARE(report.asOfDate(), QStringLiteral("1395/02/05"));
        QCOMPARE(describe(report.rows()), rows);

        // Column totals are the sums of the rows.
        std::array<qint64, AgeingReport::BucketCount> sums{};
        qint64 grand = 0;
        for (const AgeingReport::Row &r : report.rows()) {
            for (int b = 0; b < AgeingReport::BucketCount; ++b)
                sums[b] += r.held[b];
            grand += r.total;
        }
        for (int b = 0; b < AgeingReport::BucketCount; ++b)
            QCOMPARE(report.total(AgeingReport::Bucket(b)), sums[b]);
        QCOMPARE(report.grandTotal(), grand);
    }

    void totalsOfTheFixture()
    {
        fillFixture();
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        // 1100 is the 900 of kAsphalt's contract 100 plus the 200 of contract 400. 3800 is the
        // 3000 plus the 800 of contract 300. The 800 unreadable is the 700 with month 13 plus the
        // undated 100.
        QCOMPARE(report.total(AgeingReport::UnderOne), qint64(1100));
        QCOMPARE(report.total(AgeingReport::OneToTwo), qint64(1500));
        QCOMPARE(report.total(AgeingReport::TwoToFive), qint64(3800));
        QCOMPARE(report.total(AgeingReport::OverFive), qint64(3300));
        QCOMPARE(report.total(AgeingReport::Unreadable), qint64(800));
        QCOMPARE(report.grandTotal(), qint64(10500));
        // Four contracts from five rows: kKavir's contract 100 gives two rows, one per deposit
        // kind, but counts once.
        QCOMPARE(report.contractCount(), 4);
        QCOMPARE(report.dormantCount(), 1);
    }

    void bucketOfOneDeposit_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("bucket");
        // A deposit exactly N years old already belongs to the older bucket.
        QTest::newRow("a day short of one year") << "1394/02/06" << int(AgeingReport::UnderOne);
        QTest::newRow("exactly one year") << "1394/02/05" << int(AgeingReport::OneToTwo);
        QTest::newRow("a day short of two years") << "1393/02/06" << int(AgeingReport::OneToTwo);
        QTest::newRow("exactly two years") << "1393/02/05" << int(AgeingReport::TwoToFive);
        QTest::newRow("a day short of five years") << "1390/02/06" << int(AgeingReport::TwoToFive);
        QTest::newRow("exactly five years") << "1390/02/05" << int(AgeingReport::OverFive);
        QTest::newRow("long ago") << "1370/11/30" << int(AgeingReport::OverFive);
        QTest::newRow("after the as-of date") << "1395/06/31" << int(AgeingReport::UnderOne);
        // Day 30 of month 12 is read only in a leap year, and month 7 has 30 days.
        QTest::newRow("leap Esfand 30") << "1391/12/30" << int(AgeingReport::TwoToFive);
        QTest::newRow("Esfand 30 of a common year") << "1394/12/30" << int(AgeingReport::Unreadable);
        QTest::newRow("Mehr 31") << "1394/07/31" << int(AgeingReport::Unreadable);
        QTest::newRow("month 13") << "1394/13/01" << int(AgeingReport::Unreadable);
        QTest::newRow("day 0") << "1394/01/00" << int(AgeingReport::Unreadable);
        // Only a four-digit year, two-digit month and two-digit day in ASCII digits, separated by
        // slashes, are read.
        QTest::newRow("unpadded") << "1394/1/05" << int(AgeingReport::Unreadable);
        QTest::newRow("two-digit year") << "94/01/05" << int(AgeingReport::Unreadable);
        QTest::newRow("dashes") << "1394-01-05" << int(AgeingReport::Unreadable);
        QTest::newRow("Persian digits") << QStringLiteral("۱۳۹۴/۰۱/۰۵") << int(AgeingReport::Unreadable);
        QTest::newRow("empty") << "" << int(AgeingReport::Unreadable);
    }
    void bucketOfOneDeposit()
    {
        QFETCH(QString, date);
        QFETCH(int, bucket);
        // A single deposit on its own, so the one row's buckets show exactly where its date falls.
        QVERIFY(deposit("9", kKavir, 1234, date, kCommitment));
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        QCOMPARE(report.rows().size(), qsizetype(1));
        const AgeingReport::Row &r = report.rows().first();
        for (int b = 0; b < AgeingReport::BucketCount; ++b)
            QCOMPARE(r.held[b], qint64(b == bucket ? 1234 : 0));
        QCOMPARE(r.total, qint64(1234));
    }

    // The as-of date is the clock's when the report runs: a deposit made a
    // year ago to the day is one year old, whatever the fiscal year and
    // however long ago the workstation started. The chart keeps to the
    // fiscal year; the printed list's date line is the as-of date.
    void asOfIsTheClocks_data()
    {
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QDateTime>("run");
        QTest::addColumn<QString>("asOf");
        QTest::addColumn<int>("fiscalYear");
        // 2026-12-13 is 1405/09/22.
        QTest::newRow("fiscal year behind the calendar year")
            << "04" << QDateTime(QDate(2026, 12, 13), QTime(8, 0)) << QDateTime(QDate(2026, 12, 13), QTime(11, 0))
            << "1405/09/22" << 1404;
        QTest::newRow("run past midnight since start-up")
            << "05" << QDateTime(QDate(2026, 12, 12), QTime(23, 55)) << QDateTime(QDate(2026, 12, 13), QTime(0, 10))
            << "1405/09/22" << 1405;
    }
    void asOfIsTheClocks()
    {
        QFETCH(QString, sal);
        QFETCH(QDateTime, started);
        QFETCH(QDateTime, run);
        QFETCH(QString, asOf);
        QFETCH(int, fiscalYear);
        // sal is set and the organisation reloaded, so the workstation has the new fiscal year
        // before the stamp is written.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE masolin SET sal = ?"), {sal}).ok());
        QVERIFY(m_office->ws().organisation().reload().ok());
        // The clock reads started while the date stamp is written, then moves to run before the
        // report. The as-of date must come from the later time.
        m_office->clock().set(started);
        QVERIFY(m_office->ws().writeDateStamp().ok()); // as start-up does
        QVERIFY(deposit("9", kKavir, 1234, "1404/09/22", kCommitment)); // a year before the as-of date
        QVERIFY(deposit("9", kKavir, 10, "1405/09/22", kCommitment));   // on the as-of date
        m_office->clock().set(run);
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        QCOMPARE(report.asOfDate(), asOf);
        // The fiscal year follows sal, not the as-of date: in the first row the as-of date lies in
        // 1405 but the year is 1404.
        QCOMPARE(report.fiscalYear(), fiscalYear);
        // Under a year: the line of the day; one to two years: the line of a year before.
        const QString row = QStringList{QStringLiteral("9"), kKavir, kCapital, kCommitment}.join(u'|')
            + QStringLiteral("|10|1234|0|0|0|1244|");
        QCOMPARE(describe(report.rows()), QStringList{row});
        // Index 8 is the ninth month. In 1405 only the 10 made on the as-of date falls there; in
        // 1404 only the 1234 made a year before does.
        QCOMPARE(report.months()[8].received, qint64(fiscalYear == 1405 ? 10 : 1234)); // Azar of the fiscal year
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        ReportPages pages;
        QVERIFY(report.layout(book, &pages).ok());
        // The last page is the chart, so count() - 2 is the last list page, whose date field shows
        // the as-of date.
        QCOMPARE(pages.page(pages.count() - 2).texts(QStringLiteral("date")), QStringList{asOf});
        QVERIFY(report.criteriaText().contains(asOf));
    }

    void dormantYears_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<bool>("dormant");
        // Last line 1393/02/06: under two years old on 1395/02/05.
        QTest::newRow("one year") << 1 << true;
        QTest::newRow("two years") << 2 << false;
        QTest::newRow("ten years") << 10 << false;
    }
    void dormantYears()
    {
        QFETCH(int, years);
        QFETCH(bool, dormant);
        QVERIFY(deposit("5", kKavir, 1000, "1380/01/01", kCommitment));
        QVERIFY(refund("5", kKavir, 100, "1393/02/06", kCommitment));
        // An unreadable date is no sign of life.
        QVERIFY(refund("5", kKavir, 100, "1395/02/32", kCommitment));
        AgeingReport report(m_office->ws());
        QVERIFY(report.setDormantYears(QString::number(years)).ok());
        QVERIFY(report.run().ok());
        QCOMPARE(report.rows().size(), qsizetype(1));
        QCOMPARE(report.rows().first().dormant, dormant);
        QCOMPARE(report.dormantCount(), dormant ? 1 : 0);
    }

    void badDormantYears_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-2";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("fraction") << "1.5";
        // Eleven nines lie beyond the range of int.
        QTest::newRow("too large") << "99999999999";
    }
    void badDormantYears()
    {
        QFETCH(QString, text);
        AgeingReport report(m_office->ws());
        QVERIFY(report.setDormantYears("7").ok());
        const Status st = report.setDormantYears(text);
        QVERIFY(!st.ok());
        QCOMPARE(st.message(), AgeingTexts::kBadDormantYears);
        // A refused text keeps the earlier value, so the 7 set first is still in force after each
        // bad one.
        QCOMPARE(report.dormantYears(), 7);
    }

    void monthlyFigures_data()
    {
        QTest::addColumn<QString>("budgetKind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("months"); // "received/refunded" from Farvardin
        const QString none = QStringLiteral("0/0");
        // Farvardin holds 250 deposited on contract 400, against 1500 and 1500 refunded on
        // kKavir's contract 100. Ordibehesht holds the 900 of kAsphalt's contract 100 and the 50
        // refunded on 400. The refund dated in the year before and the undated deposit fall in no
        // month.
        QTest::newRow("all") << QString() << QString()
                             << QStringList{"250/3000", "900/50", none, none, none, none,
                                            none, none, none, none, none, none};
        // Contract 400 is of the expense kind, so narrowing to capital drops its 250 and 50.
        QTest::newRow("capital") << kCapital << QString()
                                 << QStringList{"0/3000", "900/0", none, none, none, none,
                                                none, none, none, none, none, none};
        QTest::newRow("company") << QString() << kAsphalt
                                 << QStringList{"0/0", "900/0", none, none, none, none,
                                                none, none, none, none, none, none};
    }
    void monthlyFigures()
    {
        QFETCH(QString, budgetKind);
        QFETCH(QString, company);
        QFETCH(QStringList, months);
        fillFixture();
        // Another year's line counts in no month.
        QVERIFY(deposit("500", kAsphalt, 77, "1396/01/01", kNet));
        AgeingReport report(m_office->ws());
        report.setBudgetKind(budgetKind);
        report.setCompany(company);
        QVERIFY(report.run().ok());
        QCOMPARE(report.fiscalYear(), 1395);
        QStringList got;
        for (const AgeingReport::Month &m : report.months())
            got << QStringLiteral("%1/%2").arg(m.received).arg(m.refunded);
        QCOMPARE(got, months);
    }

    void overflowIsAMessage()
    {
        // Amounts of the columns' 18 digits, which every engine stores: ten
        // of them pass the top of qint64.
        for (int i = 0; i < 10; ++i)
            QVERIFY(deposit("7", kKavir, kWidest, i % 2 ? "1394/01/01" : "1393/01/01", kCommitment));
        QVERIFY(deposit("8", kKavir, 5, "1393/01/01", kCommitment));
        AgeingReport report(m_office->ws());
        const Status st = report.run();
        // The run is refused with a message, keeps no partial rows, and hasRun stays false.
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("حد")), qPrintable(st.message()));
        QVERIFY(report.rows().isEmpty());
        QVERIFY(!report.hasRun());
    }

    void bigAmountsStayExact()
    {
        // Near the top of qint64, in different contracts, each out of lines of
        // at most 18 digits: each is exact.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(deposit("7", kKavir, kWidest, "1394/01/01", kCommitment));
            QVERIFY(deposit("8", kKavir, kWidest, "1390/01/01", kCommitment));
        }
        // Four widest lines plus this one make 2^62, which is 4,611,686,018,427,387,904. The
        // refund of 1 leaves 2^62 - 1 in the one-to-two bucket.
        QVERIFY(deposit("7", kKavir, 611686018427387908LL, "1394/01/01", kCommitment)); // 4611686018427387904 in all
        QVERIFY(refund("7", kKavir, 1, "1394/06/01", kCommitment));
        // Contract 8 ends 904 short of 2^62, in the over-five bucket, so the grand total is
        // 9,223,372,036,854,774,903, which is 904 under qint64's maximum. Doubles are 1024 or more
        // apart at this size, so only integer sums give these exact values.
        QVERIFY(deposit("8", kKavir, 611686018427387004LL, "1390/01/01", kCommitment)); // 4611686018427387000
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        QCOMPARE(report.total(AgeingReport::OneToTwo), qint64(4611686018427387903LL));
        QCOMPARE(report.grandTotal(), qint64(9223372036854774903LL));
    }

    void chartPageBars()
    {
        fillFixture();
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        ReportPages pages;
        const Status st = report.layout(book, &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(pages.count() >= 2);
        // Pages are 297 by 210, a landscape sheet.
        QCOMPARE(pages.pageSize, QSizeF(297, 210));
        // The list: every row, then the chart page.
        const ReportPage &chart = pages.page(pages.count() - 1);
        // The last page is the chart, and its title carries the fiscal year.
        QCOMPARE(chart.texts(QStringLiteral("chartTitle")), QStringList{AgeingTexts::kChartTitle.arg(1395)});
        // The chart page is counted on every page and numbered itself.
        const QString total = QString::number(pages.count());
        for (int p = 0; p + 1 < pages.count(); ++p)
            QCOMPARE(pages.page(p).texts(QStringLiteral("pages")), QStringList{total});
        QCOMPARE(chart.texts(QStringLiteral("page")), QStringList{AgeingTexts::kChartPageNumber.arg(total, total)});
        const QStringList months = chart.texts(QStringLiteral("month"));
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.first(), QStringLiteral("فروردين"));
        QCOMPARE(months.last(), QStringLiteral("اسفند"));
        // Bars only where there is money; heights in proportion.
        const auto received = chart.named(QStringLiteral("received"));
        const auto refunded = chart.named(QStringLiteral("refunded"));
        // Two bars each: Farvardin and Ordibehesht are the only months of 1395 with money, and
        // months without money get no bar.
        QCOMPARE(received.size(), 2);
        QCOMPARE(refunded.size(), 2);
        double farvardinRefund = 0;
        double ordibeheshtReceived = 0;
        for (const DrawOp *op : refunded)
            farvardinRefund = std::max(farvardinRefund, op->box.height());
        for (const DrawOp *op : received)
            ordibeheshtReceived = std::max(ordibeheshtReceived, op->box.height());
        // The tallest refund bar is Farvardin's 3000 and the tallest received bar is Ordibehesht's
        // 900, so their heights must keep the ratio 0.3.
        QVERIFY(qAbs(ordibeheshtReceived / farvardinRefund - 900.0 / 3000.0) < 1e-9);
        // Farvardin is the rightmost group.
        double rightmostRefund = 0;
        // The rightmost refund bar, found by its right edge, must carry the tallest height, the
        // 3000.
        for (const DrawOp *op : refunded)
            rightmostRefund = std::max(rightmostRefund, op->box.right());
        for (const DrawOp *op : refunded) {
            if (op->box.right() == rightmostRefund)
                QCOMPARE(op->box.height(), farvardinRefund);
        }

        // The list pages: the rows and the totals line.
        QStringList texts;
        for (int p = 0; p + 1 < pages.count(); ++p)
            texts << pages.page(p).texts();
        // The list groups thousands with commas, as in the grand total 10,500 and the over-five
        // total 3,300.
        QVERIFY(texts.contains(QStringLiteral("10,500")));
        QVERIFY(texts.contains(QStringLiteral("3,300")));
        QVERIFY(texts.contains(AgeingTexts::kDormant));
        QVERIFY(texts.contains(AgeingTexts::kUnreadable));
    }

    void spreadsheetReadsBack()
    {
        REQUIRE_XLRD();
        fillFixture();
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        QTemporaryDir dir;
        RecordingFileOpener opener;
        // The path has no extension and its folder does not exist yet. The export is expected to
        // add .xls and make the folder.
        const QString path = dir.filePath(QStringLiteral("made/ageing"));
        const Status st = report.exportXls(path, opener);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // writtenFile is the final name with .xls added, and the opener is asked to open it
        // exactly once.
        QCOMPARE(report.writtenFile(), path + QStringLiteral(".xls"));
        QCOMPARE(opener.opened, QStringList{path + QStringLiteral(".xls")});
        QString why;
        const auto book = XlsReadBack::workbook(report.writtenFile(), &why);
        QVERIFY2(book, qPrintable(why));
        // Seven rows: one heading row, the five fixture rows, then the totals row.
        QCOMPARE(book->value(QStringLiteral("nrows")).toInt(), 7);
        const QJsonArray rows = book->value(QStringLiteral("rows")).toArray();
        auto cell = [&](int r, int c) {
            const QJsonValue v = rows[r].toArray()[c];
            // Empty cells read back as JSON null and become empty strings; other cells carry their
            // text under v.
            return v.isNull() ? QString() : v.toObject().value(QStringLiteral("v")).toString();
        };
        QCOMPARE(cell(0, 4), AgeingTexts::kUnderOne);
        QCOMPARE(cell(0, 8), AgeingTexts::kUnreadable);
        QCOMPARE(cell(2, 0), QStringLiteral("100"));
        QCOMPARE(cell(2, 1), kKavir);
        // Amounts are written without thousands grouping, unlike the printed list.
        QCOMPARE(cell(2, 5), QStringLiteral("1500"));
        QCOMPARE(cell(2, 8), QStringLiteral("700"));
        QCOMPARE(cell(2, 9), QStringLiteral("2200"));
        QCOMPARE(cell(4, 10), AgeingTexts::kDormant);
        QCOMPARE(cell(6, 0), AgeingTexts::kTotal);
        QCOMPARE(cell(6, 9), QStringLiteral("10500"));

        // Already ending in .xls: kept as typed.
        QVERIFY(report.exportXls(dir.filePath(QStringLiteral("second.xls")), opener).ok());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("second.xls"))));
    }

    void spreadsheetPathFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("blank path") << "blank";
        QTest::newRow("folder under a file") << "underFile";
    }
    void spreadsheetPathFailures()
    {
        QFETCH(QString, kind);
        fillFixture();
        AgeingReport report(m_office->ws());
        QVERIFY(report.run().ok());
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("plain")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingFileOpener opener;
        // Two spaces count as no path. Under plain, which is a file, no folder can be made.
        const QString path = kind == u"blank" ? QStringLiteral("  ") : dir.filePath(QStringLiteral("plain/sub/out"));
        const Status st = report.exportXls(path, opener);
        QVERIFY(!st.ok());
        QVERIFY(!st.message().isEmpty());
        if (kind == u"blank")
            QCOMPARE(st.message(), AgeingTexts::kNoPath);
        else
            QVERIFY2(st.message().contains(QStringLiteral("plain")), qPrintable(st.message()));
        // A failed export opens nothing and records no written file.
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(report.writtenFile().isEmpty());
    }

    void commandWritesPdf()
    {
        fillFixture();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ageing.pdf"));
        QString output;
        QString errors;
        QTextStream out(&output);
        QTextStream err(&errors);
        // The tool reads the fixture through this test's connection text, narrowed to capital with
        // two dormant years.
        const QStringList arguments{QStringLiteral("report"), QStringLiteral("ageing"),
                                    QStringLiteral("--kind"), kCapital,
                                    QStringLiteral("--dormant-years"), QStringLiteral("2"),
                                    QStringLiteral("--connection"), m_office->data().connection().text(),
                                    QStringLiteral("--out"), pdf};
        QVERIFY(isAgeingCommand(arguments));
        // Exit code 0 and an empty error stream mean the PDF was written without complaint.
        QCOMPARE(runAgeingCommand(arguments, out, err), 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QPdfDocument doc;
        QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
        QVERIFY(doc.pageCount() >= 2);
        const QString last = doc.getAllText(doc.pageCount() - 1).text();
        // The last PDF page is the chart, whose title carries 1395.
        QVERIFY2(last.contains(QStringLiteral("1395")), qPrintable(last));
        // The connection text must not be echoed on standard output.
        QVERIFY(!output.contains(m_office->data().connection().text()));
    }

    void commandRejects_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Bad option values exit with 1 and the report's own message. Unknown options and options
        // missing a value exit with 2 and name the option.
        QTest::newRow("zero years") << QStringList{"--dormant-years", "0"} << 1 << AgeingTexts::kBadDormantYears;
        QTest::newRow("letters") << QStringList{"--dormant-years", "x"} << 1 << AgeingTexts::kBadDormantYears;
        QTest::newRow("unknown option") << QStringList{"--colour", "red"} << 2 << QStringLiteral("--colour");
        QTest::newRow("no value") << QStringList{"--kind"} << 2 << QStringLiteral("--kind");
    }
    void commandRejects()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString output;
        QString errors;
        QTextStream out(&output);
        QTextStream err(&errors);
        QStringList arguments{QStringLiteral("report"), QStringLiteral("ageing"), QStringLiteral("--connection"),
                              m_office->data().connection().text(), QStringLiteral("--out"),
                              dir.filePath(QStringLiteral("x.pdf"))};
        arguments << extra;
        QCOMPARE(runAgeingCommand(arguments, out, err), code);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // No PDF is left behind after any refusal.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }

    // The window's chart reads as the printed one: the same ticks, whole
    // figures grouped by thousands, 0 to 1 when there is nothing; the same colours.
    void screenChartAxisAsPrinted_data()
    {
        QTest::addColumn<QString>("company"); // whose lines are shown
        QTest::addColumn<QStringList>("labels");
        // A company matching no line leaves the chart empty, and the axis falls back to 0 to 1.
        QTest::newRow("nothing") << QStringLiteral("هيچ") << QStringList{"0", "1"};
        // kKavir's largest monthly figure in 1395 is the 3000 refunded in Farvardin, hence ticks
        // up to 3,000 in steps of 1,000.
        QTest::newRow("thousands") << kKavir << QStringList{"0", "1,000", "2,000", "3,000"};
        QTest::newRow("millions") << QStringLiteral("راه سازان")
                                  << QStringList{"0", "500,000", "1,000,000", "1,500,000", "2,000,000", "2,500,000"};
    }

    void screenChartAxisAsPrinted()
    {
        QFETCH(QString, company);
        QFETCH(QStringList, labels);
        fillFixture();
        // A deposit of 2,500,000 under a company of its own, which only the millions row shows;
        // its ticks go every 500,000.
        QVERIFY(deposit("900", QStringLiteral("راه سازان"), 2500000, "1395/01/10", kCommitment));
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        RecordingFileOpener opener;
        AgeingScreen screen(m_office->ws(), book, opener);
        QCOMPARE(screen.valueAxis()->categoriesLabels(), (QStringList{"0", "1"})); // before any reading
        screen.companyBox()->setText(company);
        QVERIFY(screen.refresh());
        QCOMPARE(screen.valueAxis()->categoriesLabels(), labels);
        // The axis ends exactly at its last tick, so no space is left above the top label.
        QCOMPARE(screen.valueAxis()->max(), screen.valueAxis()->endValue(labels.last()));

        ReportPages pages;
        QVERIFY(screen.report().layout(book, &pages).ok());
        const ReportPage &chart = pages.page(pages.count() - 1);
        QStringList printed = chart.texts(QStringLiteral("axis"));
        QCOMPARE(printed, labels);
        // Each bar's colour is that of its printed bars (the legend's when there are none).
        const auto colourOf = [&](const QString &name) {
            QList<const DrawOp *> ops = chart.named(name);
            if (ops.isEmpty())
                return QColor();
            return ops.first()->image.pixelColor(0, 0);
        };
        const QList<const DrawOp *> legend = chart.named(QStringLiteral("legend"));
        QColor legendReceived;
        QColor legendRefunded;
        // The first legend picture gives the received colour; each later picture overwrites the
        // refunded colour.
        for (const DrawOp *op : legend) {
            if (op->kind != DrawOp::Kind::Picture)
                continue;
            (legendReceived.isValid() ? legendRefunded : legendReceived) = op->image.pixelColor(0, 0);
        }
        QCOMPARE(screen.receivedSet()->color(), legendReceived);
        QCOMPARE(screen.refundedSet()->color(), legendRefunded);
        // When no received bar is drawn, as in the row matching nothing, only the legend colour is
        // compared.
        if (colourOf(QStringLiteral("received")).isValid())
            QCOMPARE(screen.receivedSet()->color(), colourOf(QStringLiteral("received")));

        if (company == kKavir) {
            screen.resize(1100, 720);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            // Setting DEPOSIT_TEST_SHOTS to a folder saves a picture of the window there, for the
            // kKavir row only.
            if (const QString folder = qEnvironmentVariable("DEPOSIT_TEST_SHOTS"); !folder.isEmpty())
                screen.grab().save(folder + QStringLiteral("/ageing.png"));
        }
    }

    // At its first showing the grid has three fifths of the room it shares
    // with the chart, not the height of the totals line, before and after a reading.
    void screenGridHasItsShareAtFirst()
    {
        fillFixture();
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        RecordingFileOpener opener;
        AgeingScreen screen(m_office->ws(), book, opener);
        screen.resize(1100, 720);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const auto share = [&] {
            const QList<int> sizes = screen.splitter()->sizes();
            // The first splitter pane's share of both panes; the max with 1 keeps the division off
            // zero before the splitter has sizes.
            return double(sizes.value(0)) / std::max(1, sizes.value(0) + sizes.value(1));
        };
        QVERIFY2(qAbs(share() - 0.6) < 0.05, qPrintable(QString::number(share())));
        QVERIFY(screen.refresh());
        // Lets the layout settle after the refresh before measuring again.
        QCoreApplication::processEvents();
        QVERIFY2(qAbs(share() - 0.6) < 0.05, qPrintable(QString::number(share())));
        // Room for ten rows at least.
        QVERIFY2(screen.grid()->viewport()->height() >= 10 * screen.grid()->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(screen.grid()->viewport()->height())));
    }

    void screenShowsRowsChartAndPreview()
    {
        fillFixture();
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        RecordingFileOpener opener;
        AgeingScreen screen(m_office->ws(), book, opener);
        QCOMPARE(screen.dormantBox()->text(), QStringLiteral("3"));
        QCOMPARE(screen.budgetKindBox()->count(), 3);

        screen.dormantBox()->setText(QStringLiteral("abc"));
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        // A bad dormant count raises exactly one message, the report's own text.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown.first().text, AgeingTexts::kBadDormantYears);

        screen.dormantBox()->setText(QStringLiteral("3"));
        screen.companyBox()->setText(kKavir);
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        QVERIFY(screen.grid());
        // kKavir's three rows: the two of contract 100 and the one of 400.
        QCOMPARE(screen.grid()->model()->rowCount(), 3);
        // Ordibehesht is the second month from the right: index 10 of 12.
        QCOMPARE(screen.receivedSet()->count(), 12);
        // Index 11 is Farvardin, with 3000 refunded and 250 received; Ordibehesht at index 10
        // holds the 50 refund.
        QCOMPARE(screen.refundedSet()->at(11), 3000.0);
        QCOMPARE(screen.refundedSet()->at(10), 50.0);
        QCOMPARE(screen.receivedSet()->at(11), 250.0);

        // A second run refills the same grid.
        screen.budgetKindBox()->setCurrentIndex(2);
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        QCOMPARE(screen.grid()->model()->rowCount(), 1);

        int previewPages = 0;
        // The preview runner records how many pages the preview holds.
        screen.setPreviewRun([&](ReportPreview &preview) { previewPages = preview.pageCount(); });
        QTest::mouseClick(screen.printButton(), Qt::LeftButton);
        // Two pages: one list page for the single row, then the chart page.
        QCOMPARE(previewPages, 2);
        // Printing raises no further message.
        QCOMPARE(m_office->messages.shown.size(), 1);
    }
};

// Every test on each engine the run offers: the report's reading is SQL of
// its own.
int main(int argc, char **argv)
{
    // The widget tests need a single QApplication, created before any test object.
    QApplication app(argc, argv);
    int failed = 0;
    // Each engine gets its own test object. failed sums the failures of all engines, so any
    // failing engine makes the exit code non-zero, and argc and argv reach every run, so
    // command-line options apply to each engine.
    for (const QString &engine : TestDatabase::engines()) {
        qInfo("engine: %s", qPrintable(engine));
        TestAgeing test(engine);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
#include "tst_ageing.moc"
