/*
 * Checks DepositSearch on every database engine of the run. init puts the six kDeposits rows into
 * the seporde table of a new Office, opens a search on its workstation, and each test drives the
 * criteria through the setters, then reads the filter text the row set carries and the t_gharardad
 * dates of the rows it keeps. Setters that return a Status rebuild the rows at once. setFromDate
 * and setToDate only keep the typed text until rebuild(), completeFromDate/completeToDate or a
 * change of another criterion. Other tests cover the printed layout and its totals, the order by
 * company, the right to open a deposit, the current ID, and criteria kept over close() and open().
 */
#include "depositsearch.h"
#include "office.h"
#include "reportbook.h"
#include "reportpages.h"

#include <QtTest>

namespace {

// The two deposit kinds the rows use. The kind criterion compares them exactly, so a row of the
// other kind never matches.
const QString kOwned = QStringLiteral("تملک");
const QString kCost = QStringLiteral("هزينه ای");

// One seporde row as init inserts it. deposit and refund go to mablagh_seporde and
// mablagh_esterdad, whose grand totals the layout test checks: 1000+2000+4000+8000+16000+32000 =
// 63000 and 500+8000 = 8500.
struct Deposit
{
    QString kind, contract, date, company;
    qint64 deposit, refund;
};

// Contracts named after what tells them apart; the dates lie on both edges
// of the year 1391 and outside it.
const QList<Deposit> kDeposits{
    {kOwned, QStringLiteral("12"), QStringLiteral("1390/12/29"), QStringLiteral("شرکت ساختمانی البرز"), 1000, 0},
    {kOwned, QStringLiteral("12"), QStringLiteral("1391/01/01"), QStringLiteral("شرکت  البرز نو"), 2000, 500},
    {kCost, QStringLiteral("12"), QStringLiteral("1391/06/15"), QStringLiteral("علی رضايي"), 4000, 0},
    {kOwned, QStringLiteral("13"), QStringLiteral("1391/12/29"), QStringLiteral("ساختمانی البرز"), 8000, 8000},
    {kCost, QStringLiteral("14"), QStringLiteral("1392/01/01"), QStringLiteral("پيمانکار 1405"), 16000, 0},
    {kCost, QStringLiteral("15"), QStringLiteral("1405/03/01"), QStringLiteral("پيمانکار تازه"), 32000, 0},
};

// Lists t_gharardad of each row in the row set's current order. The six dates in kDeposits are all
// different, so a list of dates tells exactly which rows are kept and in what order.
QStringList datesOf(const RecordSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.count(); ++i)
        out << rows.valueAt(i, rows.fieldIndex(QStringLiteral("t_gharardad"))).toString();
    return out;
}

// The dates in insert order, which is what an unfiltered search is expected to list.
QStringList allDates()
{
    QStringList out;
    for (const Deposit &d : kDeposits)
        out << d.date;
    return out;
}

} // namespace

// The deposit search narrows the deposits by its criteria, keeps them from
// one opening to the next, prints what it shows and guards the register.
class TestDepositSearch : public QObject
{
    Q_OBJECT

private:
    // Owns the database and the workstation the search reads through.
    std::unique_ptr<Office> m_office;
    // Built on m_office's workstation in init, so it must be released before m_office.
    std::unique_ptr<DepositSearch> m_search;

private Q_SLOTS:
    // One global data row per engine, so every test below runs once on each engine and init reads
    // the engine with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_office = Office::create(QString(), &why, engine); // today 2016-04-24, Jalali 1395/02/05; fiscal year 95
        QVERIFY2(m_office, qPrintable(why));
        // The deposits go straight into the database before the search opens, so open() reads all
        // six.
        for (const Deposit &d : kDeposits) {
            QVERIFY(m_office->db()
                        .exec(QStringLiteral("INSERT INTO seporde (noe_seporde, gharardad, t_gharardad, onvan_sherkat,"
                                             " mablagh_seporde, mablagh_esterdad) VALUES (?, ?, ?, ?, ?, ?)"),
                              {d.kind, d.contract, d.date, d.company, d.deposit, d.refund})
                        .ok());
        }
        m_search = std::make_unique<DepositSearch>(m_office->ws());
        // The search is opened with no criterion set, which the first test relies on.
        QVERIFY(m_search->open().ok());
    }
    void cleanup()
    {
        // The search goes first because it refers to the workstation that m_office owns.
        m_search.reset();
        m_office.reset();
    }

    // With no criterion the filter is empty and every row shows. The layout is A4 landscape (297
    // by 210), with the grand totals on the summary of the last page and today's Jalali date
    // there.
    void noCriterionListsAllWithGrandTotals()
    {
        QCOMPARE(m_search->filterText(), QString());
        QCOMPARE(datesOf(m_search->rows()), allDates());
        ReportBook book;
        ReportPages pages;
        QVERIFY(m_search->layout(book, &pages).ok());
        QCOMPARE(pages.pageSize, QSizeF(297, 210));
        QCOMPARE(pages.sums.value(QStringLiteral("mablagh_seporde")), 63000);
        QCOMPARE(pages.sums.value(QStringLiteral("mablagh_esterdad")), 8500);
        const ReportPage &last = pages.page(pages.count() - 1);
        QVERIFY(last.hasSummary);
        QCOMPARE(last.texts(QStringLiteral("total:mablagh_seporde")), QStringList{QStringLiteral("63,000")});
        QCOMPARE(last.texts(QStringLiteral("total:mablagh_esterdad")), QStringList{QStringLiteral("8,500")});
        QCOMPARE(last.texts(QStringLiteral("date")), QStringList{QStringLiteral("1395/02/05")});
        // Adding up the rows of every page must give the six deposits, so no row is lost or
        // repeated at a page break.
        int rows = 0;
        for (const ReportPage &p : pages.all())
            rows += p.rowCount;
        QCOMPARE(rows, kDeposits.size());
    }

    // Each data row gives the typed criteria, the filter text the search must build and the dates
    // it must keep. The filter shows how the input is normalised: Persian digits become Latin
    // ones, a two-digit year gets its century, and a company becomes a like pattern between
    // asterisks.
    void criteria_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("dates");

        QTest::newRow("kind and contract")
            << kOwned << QStringLiteral("12") << QString() << QString() << QString()
            << QStringLiteral("noe_seporde = 'تملک' and gharardad = '12'")
            << QStringList{QStringLiteral("1390/12/29"), QStringLiteral("1391/01/01")};
        // The contract and dates typed in Persian digits reach the filter in Latin digits, for
        // example "۱۲" becomes '12'.
        QTest::newRow("contract and dates typed in persian digits")
            << kOwned << QStringLiteral("۱۲") << QString() << QStringLiteral("۱۳۹۱/۰۱/۰۱") << QStringLiteral("۱۳۹۵/۱۲/۲۹")
            << QStringLiteral("noe_seporde = 'تملک' and gharardad = '12' and t_gharardad >='1391/01/01' and "
                              "t_gharardad <='1395/12/29'")
            << QStringList{QStringLiteral("1391/01/01")};
        // The double space inside the stored name makes the other name fail, while both names
        // holding the typed piece as it stands match.
        QTest::newRow("a piece of a company name, spaces kept")
            << QString() << QString() << QStringLiteral("ساختمانی البرز") << QString() << QString()
            << QStringLiteral("onvan_sherkat like '*ساختمانی البرز*'")
            << QStringList{QStringLiteral("1390/12/29"), QStringLiteral("1391/12/29")};
        // A year of two digits is completed to four: 91 gives 1391, so both edges of that year are
        // kept.
        QTest::newRow("two-digit years cover 1391")
            << QString() << QString() << QString() << QStringLiteral("91/01/01") << QStringLiteral("91/12/29")
            << QStringLiteral("t_gharardad >='1391/01/01' and t_gharardad <='1391/12/29'")
            << QStringList{QStringLiteral("1391/01/01"), QStringLiteral("1391/06/15"), QStringLiteral("1391/12/29")};
        // Of the centuries, the one nearest today's year 1395 is taken: 05 gives 1405, ten years
        // away, rather than 1305, ninety away.
        QTest::newRow("two-digit year nearest today's")
            << QString() << QString() << QString() << QStringLiteral("05/01/01") << QStringLiteral("05/12/29")
            << QStringLiteral("t_gharardad >='1405/01/01' and t_gharardad <='1405/12/29'")
            << QStringList{QStringLiteral("1405/03/01")};
        // The to-date takes the century as the from-date did and keeps its trailing "x". It is
        // compared as text, and "1392/01/01" sorts before "1392/01/01x", so the row of that day is
        // kept.
        QTest::newRow("to-date follows a short from-date")
            << QString() << QString() << QString() << QStringLiteral("91/01/01") << QStringLiteral("92/01/01x")
            << QStringLiteral("t_gharardad >='1391/01/01' and t_gharardad <='1392/01/01x'")
            << QStringList{QStringLiteral("1391/01/01"), QStringLiteral("1391/06/15"), QStringLiteral("1391/12/29"),
                           QStringLiteral("1392/01/01")};
        QTest::newRow("full dates with the kind")
            << kCost << QString() << QString() << QStringLiteral("1391/01/01") << QStringLiteral("1392/01/01")
            << QStringLiteral("noe_seporde = 'هزينه ای' and t_gharardad >='1391/01/01' and t_gharardad <='1392/01/01'")
            << QStringList{QStringLiteral("1391/06/15"), QStringLiteral("1392/01/01")};
        // The names are stored with yeh and kaf in either form, even within one name.
        QTest::newRow("company typed with persian yeh finds arabic yeh")
            << QString() << QString() << QStringLiteral("رضایی") << QString() << QString()
            << QStringLiteral("onvan_sherkat like '*رضایی*'") << QStringList{QStringLiteral("1391/06/15")};
        QTest::newRow("company typed with arabic yeh finds persian yeh")
            << QString() << QString() << QStringLiteral("علي") << QString() << QString()
            << QStringLiteral("onvan_sherkat like '*علي*'") << QStringList{QStringLiteral("1391/06/15")};
        // Each letter in the other form than the stored names still finds both contractor rows.
        QTest::newRow("company typed with each letter in the other form")
            << QString() << QString() << QStringLiteral("پیمانكار") << QString() << QString()
            << QStringLiteral("onvan_sherkat like '*پیمانكار*'")
            << QStringList{QStringLiteral("1392/01/01"), QStringLiteral("1405/03/01")};
        // A from-date of nine characters drops the whole range, the valid to-date included, so the
        // filter is empty and every row shows.
        QTest::newRow("a from-date of nine characters gives no range")
            << QString() << QString() << QString() << QStringLiteral("1391/01/1") << QStringLiteral("1391/12/29")
            << QString() << allDates();
    }

    // Applies the data row's criteria. The kind is set every time, where an empty kind adds no
    // condition. Contract and company are ticked before their text is set. The dates need an
    // explicit rebuild() because setting them does not rebuild.
    void criteria()
    {
        QFETCH(QString, kind);
        QFETCH(QString, contract);
        QFETCH(QString, company);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, filter);
        QFETCH(QStringList, dates);

        QVERIFY(m_search->setKind(kind).ok());
        if (!contract.isEmpty()) {
            QVERIFY(m_search->setContractTicked(true).ok());
            QVERIFY(m_search->setContract(contract).ok());
        }
        if (!company.isEmpty()) {
            QVERIFY(m_search->setCompanyTicked(true).ok());
            QVERIFY(m_search->setCompany(company).ok());
        }
        if (!from.isEmpty()) {
            QVERIFY(m_search->setDateTicked(true).ok());
            m_search->setFromDate(from);
            m_search->setToDate(to);
            QVERIFY(m_search->rebuild().ok());
        }
        QCOMPARE(m_search->rows().filter(), filter);
        QCOMPARE(datesOf(m_search->rows()), dates);
    }

    // The grid's order by company, as its menu gives it: Persian order
    // (پ before س, though its character code is beyond those of ش and ع),
    // with the filter kept.
    void ordersCompaniesInPersianOrder()
    {
        // Only the three rows of the owned kind. After ordering by company the one dated
        // 1391/12/29 comes first.
        QVERIFY(m_search->setKind(kOwned).ok());
        QVERIFY(m_search->rows().setOrder(QStringLiteral("onvan_sherkat")).ok());
        QCOMPARE(datesOf(m_search->rows()),
                 (QStringList{QStringLiteral("1391/12/29"), QStringLiteral("1391/01/01"), QStringLiteral("1390/12/29")}));
        // Clearing the kind rebuilds with no filter, and the order by company is still in force,
        // now over all six companies.
        QVERIFY(m_search->setKind(QString()).ok());
        QStringList companies;
        for (int i = 0; i < m_search->rows().count(); ++i)
            companies << m_search->rows().valueAt(i, m_search->rows().fieldIndex(QStringLiteral("onvan_sherkat"))).toString();
        QCOMPARE(companies, (QStringList{QStringLiteral("پيمانکار 1405"), QStringLiteral("پيمانکار تازه"),
                                         QStringLiteral("ساختمانی البرز"), QStringLiteral("شرکت  البرز نو"),
                                         QStringLiteral("شرکت ساختمانی البرز"), QStringLiteral("علی رضايي")}));
    }

    // Checks when a date range starts to narrow. A from-date alone, rebuilt, still shows all six
    // rows, including the one from 1390.
    void emptyToDateNarrowsOnlyAfterTheNextRebuild()
    {
        QVERIFY(m_search->setDateTicked(true).ok());
        m_search->setFromDate(QStringLiteral("1391/01/01"));
        QVERIFY(m_search->rebuild().ok());
        QCOMPARE(datesOf(m_search->rows()), allDates());

        m_search->setToDate(QStringLiteral("1391/12/29"));
        QCOMPARE(datesOf(m_search->rows()), allDates()); // typing alone does not narrow

        // The rebuild after the kind change takes both dates: owned rows between 1391/01/01 and
        // 1391/12/29 leave two.
        QVERIFY(m_search->setKind(kOwned).ok()); // a change of another criterion rebuilds
        QCOMPARE(datesOf(m_search->rows()), (QStringList{QStringLiteral("1391/01/01"), QStringLiteral("1391/12/29")}));
    }

    // Enter in a date box completes short input. "0101" gains the fiscal year 95 and becomes
    // 1395/01/01. "010191" takes its year from its last two digits and becomes 1391/01/01. The
    // range from 1395 to 1391 is empty, so no row matches.
    void enterInTheDateBoxesCompletesWithTheFiscalYear()
    {
        QVERIFY(m_search->setDateTicked(true).ok());
        m_search->setFromDate(QStringLiteral("0101"));
        QVERIFY(m_search->completeFromDate().ok());
        QCOMPARE(m_search->criteria().fromDate, QStringLiteral("1395/01/01"));
        m_search->setToDate(QStringLiteral("010191"));
        QCOMPARE(datesOf(m_search->rows()), allDates());
        QVERIFY(m_search->completeToDate().ok()); // Enter in the to-date box rebuilds
        QCOMPARE(m_search->criteria().toDate, QStringLiteral("1391/01/01"));
        QCOMPARE(m_search->rows().filter(), QStringLiteral("t_gharardad >='1395/01/01' and t_gharardad <='1391/01/01'"));
        QCOMPARE(m_search->rows().count(), 0);

        // Input longer than a date is refused with its message, and the next rebuild leaves the
        // range out entirely.
        m_search->setFromDate(QStringLiteral("1391/01/01/1"));
        const Status tooLong = m_search->completeFromDate();
        QCOMPARE(tooLong.message(), QStringLiteral("تعداد اعداد زيادتر از استاندارد تاريخ مي باشد"));
        QVERIFY(m_search->rebuild().ok());
        QCOMPARE(m_search->rows().filter(), QString());
    }

    // A fiscal year stored with four characters: the date boxes take its last two.
    void dateBoxesTakeTheFiscalYearsLastTwoCharacters()
    {
        // The fiscal year is stored as "1395", and a new search is opened so that it reads the
        // updated value. "1502" is read day first, giving day 15 of month 02 in year 95, that is
        // 1395/02/15.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE masolin SET sal = ?"), {QStringLiteral("1395")}).ok());
        DepositSearch search(m_office->ws());
        QVERIFY(search.open().ok());
        QVERIFY(search.setDateTicked(true).ok());
        search.setFromDate(QStringLiteral("1502"));
        QVERIFY(search.completeFromDate().ok());
        QCOMPARE(search.criteria().fromDate, QStringLiteral("1395/02/15"));
    }

    // Unticking the range clears both dates and rebuilds at once, with no rebuild() call: the
    // three rows of 1391 go back to all six.
    void untickingTheRangeRemovesItAtOnce()
    {
        QVERIFY(m_search->setDateTicked(true).ok());
        m_search->setFromDate(QStringLiteral("91/01/01"));
        m_search->setToDate(QStringLiteral("91/12/29"));
        QVERIFY(m_search->rebuild().ok());
        QCOMPARE(m_search->rows().count(), 3);
        QVERIFY(m_search->setDateTicked(false).ok());
        QCOMPARE(m_search->criteria().fromDate, QString());
        QCOMPARE(m_search->criteria().toDate, QString());
        QCOMPARE(datesOf(m_search->rows()), allDates());
    }

    // A quote typed in the contract is doubled inside the filter's literal, so it is matched as a
    // character and no row has that contract.
    void aQuoteInTheContractIsMatchedAsTyped()
    {
        QVERIFY(m_search->setContractTicked(true).ok());
        QVERIFY(m_search->setContract(QStringLiteral("12'")).ok());
        QCOMPARE(m_search->rows().filter(), QStringLiteral("gharardad = '12'''"));
        QCOMPARE(m_search->rows().count(), 0);
    }

    // The v_anbar right must read exactly "True". The maintenance name and the override flag open
    // a deposit without it, and "true" in lower case is refused.
    void openingADepositNeedsTheRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("maintenance name without the right") << QStringLiteral("مدير سيستم") << QString() << false << true;
        QTest::newRow("account with the right") << QStringLiteral("كاربر") << QStringLiteral("True") << false << true;
        QTest::newRow("account without the right") << QStringLiteral("كاربر") << QStringLiteral("False") << false << false;
        QTest::newRow("right spelled otherwise") << QStringLiteral("كاربر") << QStringLiteral("true") << false << false;
        QTest::newRow("override password") << QStringLiteral("كاربر") << QString() << true << true;
    }

    void openingADepositNeedsTheRight()
    {
        QFETCH(QString, name);
        QFETCH(QString, right);
        QFETCH(bool, override);
        QFETCH(bool, allowed);
        // Logs a user in with ID 7, the v_anbar right of the data row, computer "pc" and the
        // override flag.
        m_office->ws().user().set(name, 7, {{QStringLiteral("v_anbar"), right}}, QStringLiteral("pc"), override);
        QCOMPARE(m_search->mayOpenDeposit(), allowed);
    }

    // Contract 13 is the fourth inserted row, so its ID is 4. When the filter leaves no row the
    // current ID is -1.
    void currentIdFollowsTheVisibleRows()
    {
        QVERIFY(m_search->setContractTicked(true).ok());
        QVERIFY(m_search->setContract(QStringLiteral("13")).ok());
        QCOMPARE(m_search->currentId(), 4);
        QVERIFY(m_search->setContract(QStringLiteral("nothing")).ok());
        QCOMPARE(m_search->currentId(), -1);
    }

    // Builds a narrowed search with three criteria, then closes it and reopens it. The ticks,
    // values and filter must come back unchanged.
    void reopeningKeepsTicksValuesAndNarrowing()
    {
        QVERIFY(m_search->setKind(kOwned).ok());
        QVERIFY(m_search->setCompanyTicked(true).ok());
        QVERIFY(m_search->setCompany(QStringLiteral("البرز")).ok());
        QVERIFY(m_search->setDateTicked(true).ok());
        m_search->setFromDate(QStringLiteral("91/01/01"));
        m_search->setToDate(QStringLiteral("91/12/29"));
        QVERIFY(m_search->rebuild().ok());
        const SearchCriteria before = m_search->criteria();
        const QString filter = m_search->rows().filter();
        const QStringList dates = datesOf(m_search->rows());
        QCOMPARE(dates, (QStringList{QStringLiteral("1391/01/01"), QStringLiteral("1391/12/29")}));

        // A row inserted while the search is closed and matching the kept criteria must appear
        // after reopening. It comes last, after the 1391/12/29 row, so the rows are not listed by
        // date.
        m_search->close();
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("INSERT INTO seporde (noe_seporde, t_gharardad, onvan_sherkat) VALUES (?, ?, ?)"),
                          {kOwned, QStringLiteral("1391/05/05"), QStringLiteral("البرز")})
                    .ok());
        QVERIFY(m_search->open().ok());
        QCOMPARE(m_search->criteria(), before);
        QVERIFY(m_search->criteria().dateTicked && m_search->criteria().companyTicked);
        QCOMPARE(m_search->rows().filter(), filter);
        QCOMPARE(datesOf(m_search->rows()),
                 (QStringList{QStringLiteral("1391/01/01"), QStringLiteral("1391/12/29"), QStringLiteral("1391/05/05")}));
    }
};

QTEST_GUILESS_MAIN(TestDepositSearch)
#include "tst_depositsearch.moc"
