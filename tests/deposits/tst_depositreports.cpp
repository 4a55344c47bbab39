/*
 * Checks the page data that DepositReports builds before anything is printed: the register list of
 * all contracts and the list of one contract's deposit lines. Each test fills a fresh
 * DepositOffice through its helpers and opens a Register or DepositLines view on its workstation.
 * It passes the view's rows and the organisation's fields to DepositReports, which fills a
 * ReportPages. The assertions read texts from the first page by element name, such as "heading",
 * "caption:N", "cell:column" and "total:column". initTestCase_data makes Qt repeat every test once
 * per engine that TestDatabase lists.
 */
#include "depositlines.h"
#include "depositoffice.h"
#include "depositreports.h"
#include "register.h"
#include "registertexts.h"
#include "reportbook.h"
#include "reportpages.h"
#include "workstation.h"

#include <QtTest>

namespace {

// Holds a single quote and non-ASCII text, so the name must pass through the queries and the
// report cells unchanged; registerList checks that it comes back exactly as written.
const QString kCompany = QStringLiteral("شركت 'آريا' سازه");

} // namespace

// The printed lists of the register and of a contract's deposit lines, laid
// out as data, on every engine of the run.
class TestDepositReports : public QObject
{
    Q_OBJECT

private:
    // Created anew by init for each test function and engine row and dropped by cleanup, so no
    // contract or line carries over from one test to the next.
    std::unique_ptr<DepositOffice> m_office;

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        // One global row per engine; QFETCH_GLOBAL in init reads the engine name of the row being
        // run.
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        // On failure create returns null and leaves the reason in why, which QVERIFY2 then prints.
        m_office = DepositOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
    }

    void cleanup() { m_office.reset(); }

    void registerList()
    {
        // Eighteen-digit amounts stay inside qint64, so their sum 900000000000000003 still fits
        // and its grouping can be checked in the total; A3 is added without an amount.
        m_office->addContract(QStringLiteral("A1"), kCompany, qlonglong(400000000000000001LL));
        m_office->addContract(QStringLiteral("A2"), QStringLiteral("شركت دوم"), qlonglong(500000000000000002LL));
        m_office->addContract(QStringLiteral("A3"), QStringLiteral("شركت سوم"));
        Register reg(m_office->ws());
        QVERIFY(reg.open().ok());
        ReportBook book;
        DepositReports reports(book, m_office->db());
        ReportPages pages;
        const Status st = reports.registerList(reg.rows(), fieldsOf(m_office->ws().organisation()), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // The register list is laid out on a 297 by 210 page, while the lines list uses 210 by
        // 297.
        QCOMPARE(pages.pageSize, QSizeF(297, 210)); // A4 landscape
        QCOMPARE(pages.count(), 1);
        const ReportPage &page = pages.page(0);
        QCOMPARE(page.rowCount, 3);
        QCOMPARE(page.texts(QStringLiteral("heading")), QStringList{RegisterTexts::kReportHeading});
        const QStringList captions = {QStringLiteral("نوع سپرده"), QStringLiteral("شماره قرارداد"),
                                      QStringLiteral("تاریخ قرارداد"), QStringLiteral("شرکت / شخص"),
                                      QStringLiteral("مبلغ سپرده"), QStringLiteral("مبلغ استرداد"),
                                      QStringLiteral("توضیحات")};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(page.texts(QStringLiteral("caption:%1").arg(i)), QStringList{captions[i]});
        QCOMPARE(page.texts(QStringLiteral("cell:onvan_sherkat")).first(), kCompany);
        // The contract added without an amount gives an empty cell rather than "0" and adds
        // nothing to the total.
        QCOMPARE(page.texts(QStringLiteral("cell:mablagh_seporde")),
                 (QStringList{QStringLiteral("400,000,000,000,000,001"), QStringLiteral("500,000,000,000,000,002"),
                              QString()}));
        QCOMPARE(page.texts(QStringLiteral("total:mablagh_seporde")), QStringList{QStringLiteral("900,000,000,000,000,003")});
        QCOMPARE(page.texts(QStringLiteral("totalLabel")), QStringList{QStringLiteral("جمع : ")});
        QCOMPARE(page.texts(QStringLiteral("date")), QStringList{QStringLiteral("1395/02/05")});
    }

    void overflowingSumReported()
    {
        // Ten amounts of 999999999999999999 add up to about 10^19, which is above the qint64
        // maximum of about 9.22 × 10^18, so the column total cannot be held.
        for (int i = 0; i < 10; ++i)
            m_office->addContract(QStringLiteral("B%1").arg(i), kCompany, qlonglong(999999999999999999LL));
        Register reg(m_office->ws());
        QVERIFY(reg.open().ok());
        ReportBook book;
        ReportPages pages;
        const Status st =
            DepositReports(book, m_office->db()).registerList(reg.rows(), fieldsOf(m_office->ws().organisation()), &pages);
        // The report refuses with a failing Status instead of producing pages, and the message
        // names the column mablagh_seporde.
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("mablagh_seporde")), qPrintable(st.message()));
    }

    void linesList()
    {
        // The contract number contains a single quote, which must survive the query that selects
        // the lines and must appear unchanged in the heading.
        const QString contract = QStringLiteral("7'7");
        // Two deposit lines (kind 1) of 1500 and 2500 and one refund line (kind 2) of 99. Opening
        // with LineKind::Deposit keeps only the first two, so the date column has two entries and
        // the total is 1500 + 2500 = 4,000, without the 99.
        m_office->addLines({{contract, kCompany, 1, QStringLiteral("1393/02/01"), QStringLiteral("سپرده بيمه"),
                             qlonglong(1500)},
                            {contract, kCompany, 1, QStringLiteral("1393/02/03"), QString(), qlonglong(2500)},
                            {contract, kCompany, 2, QStringLiteral("1393/02/04"), QString(), qlonglong(99)}});
        DepositLines lines(m_office->ws());
        const ContractKey key{contract, kCompany, QStringLiteral("1393/01/15"), QStringLiteral("تملک")};
        QVERIFY(lines.open(LineKind::Deposit, key).ok());
        ReportBook book;
        ReportPages pages;
        const Status st = DepositReports(book, m_office->db())
                              .linesList(lines.rows(), key, fieldsOf(m_office->ws().organisation()), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(pages.pageSize, QSizeF(210, 297));
        const ReportPage &page = pages.page(0);
        QCOMPARE(page.texts(QStringLiteral("heading")),
                 QStringList{QStringLiteral("ليست مبالغ سپرده قرارداد  7'7  شرکت  ") + kCompany});
        QCOMPARE(page.texts(QStringLiteral("cell:tarikh")),
                 (QStringList{QStringLiteral("1393/02/01"), QStringLiteral("1393/02/03")}));
        QCOMPARE(page.texts(QStringLiteral("total:mablagh_sep")), QStringList{QStringLiteral("4,000")});
        QCOMPARE(page.texts(QStringLiteral("caption:2")), QStringList{QStringLiteral("مبلغ")});
    }
};

QTEST_MAIN(TestDepositReports)
#include "tst_depositreports.moc"
