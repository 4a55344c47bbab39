/*
 * Tests StatusReport, which selects riz_seporde lines for one contract or one company, lays them
 * out through a ReportBook into ReportPages, and reports failure as a Status. Every test function
 * runs once per engine from TestDatabase::engines(). Each starts from three lines for contract 100
 * plus two near-miss lines. Every test opens the report, sets its text and then lays it out.
 * Results are read back as the texts of named boxes joined across pages; one test also writes the
 * pages to PDF and extracts their text.
 */
#include "office.h"
#include "pdfexport.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "statusreport.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QtTest>

namespace {

const QString kCompany = QStringLiteral("شرکت ساختمانی کوير");
// The same company typed with an Arabic yeh and an extra space.
const QString kCompanyArabicYeh = QStringLiteral("شرکت ساختمانی كوير");
const QString kCompanyExtraSpace = QStringLiteral("شرکت  ساختمانی کوير");

// Joins every box of this name on every page with "|", so empty cells stay visible as empty
// fields: "||400000" means a value only on the third row.
QString joined(const ReportPages &pages, const QString &name)
{
    QStringList out;
    for (const ReportPage &p : pages.all())
        out << p.texts(name);
    return out.join(u'|');
}

// Writes the pages to an in-memory PDF with the report fonts and returns their text page by page;
// if writing fails, it returns a marker that contains none of the checked figures.
QString pdfText(const ReportPages &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!PdfExport::write(pages, ReportFonts::load(), &buffer).ok())
        return QStringLiteral("<not written>");
    // Rewinds so that QPdfDocument reads the bytes just written from their start.
    buffer.seek(0);
    QPdfDocument doc;
    doc.load(&buffer);
    QString text;
    for (int i = 0; i < doc.pageCount(); ++i)
        text += doc.getAllText(i).text();
    return text;
}

} // namespace

// The status reports of one contract and of one company: exact matching,
// the rows and the two summary rows, laid out as data and read back from PDF.
class TestStatusReport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Office> m_office;

    // Kind 1 puts the amount in mablagh_sep and any other kind in mablagh_est; every line gets
    // sh_bestankari 12345.
    bool addLine(const QString &contract, const QString &company, int kind, qint64 amount, const QString &date)
    {
        const QString amountField = kind == 1 ? QStringLiteral("mablagh_sep") : QStringLiteral("mablagh_est");
        return m_office->db()
            .exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, sep_est, tarikh, sh_bestankari, ")
                      + amountField + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)"),
                  {contract, company, kind, date, 12345, amount})
            .ok();
    }

private Q_SLOTS:
    // Each engine becomes a global data row, so every test function runs once per engine.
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
        m_office = Office::create(QString(), &why, engine);
        QVERIFY2(m_office, qPrintable(why));
        // Contract 100 gets 1,000,000 and 500,000 of kind 1 and 400,000 of kind 2: totals of
        // 1,500,000 and 400,000, leaving a balance of 1,100,000.
        QVERIFY(addLine(QStringLiteral("100"), kCompany, 1, 1000000, QStringLiteral("1395/01/10")));
        QVERIFY(addLine(QStringLiteral("100"), kCompany, 1, 500000, QStringLiteral("1395/01/20")));
        QVERIFY(addLine(QStringLiteral("100"), kCompany, 2, 400000, QStringLiteral("1395/02/01")));
        // Near misses that an exact match must leave out.
        QVERIFY(addLine(QStringLiteral("1000"), kCompanyArabicYeh, 1, 7000, QStringLiteral("1395/01/11")));
        // The stored contract is "100 " with a trailing space, under the spaced company name.
        QVERIFY(addLine(QStringLiteral("100 "), kCompanyExtraSpace, 1, 9000, QStringLiteral("1395/01/12")));
    }
    void cleanup() { m_office.reset(); }

    void threeLinesWithTotalsAndBalance_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("depositCells");
        QTest::addColumn<QString>("refundCells");
        QTest::addColumn<QString>("otherCells"); // company: the credit entry number, "#,"
        // Contract rows show the kind-1 amounts ungrouped and company rows show them grouped; in
        // both, the kind-2 amount is ungrouped on the third row.
        QTest::newRow("contract")
            << int(StatusReport::Kind::Contract) << QStringLiteral("100")
            << QStringLiteral(" لیست سپرده ها ( ") + kCompany + QStringLiteral(" ) قرارداد  : 100")
            << QStringLiteral("1000000|500000|") << QStringLiteral("||400000") << QString();
        QTest::newRow("company")
            << int(StatusReport::Kind::Company) << kCompany << QStringLiteral(" لیست سپرده ها - ") + kCompany
            << QStringLiteral("1,000,000|500,000|") << QStringLiteral("||400000") << QStringLiteral("12,345|12,345|12,345");
    }

    void threeLinesWithTotalsAndBalance()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, heading);
        QFETCH(QString, depositCells);
        QFETCH(QString, refundCells);
        QFETCH(QString, otherCells);

        // The int from the data row is cast back to the Kind it was made from.
        StatusReport report(m_office->ws(), StatusReport::Kind(kind));
        QVERIFY(report.open().ok());
        report.setText(text);
        ReportBook book;
        ReportPages pages;
        QVERIFY(report.layout(book, &pages).ok());
        // One page of 210 by 297, A4 in millimetres, holding the three lines.
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.pageSize, QSizeF(210, 297));
        QCOMPARE(pages.page(0).rowCount, 3);
        QCOMPARE(joined(pages, QStringLiteral("heading")), heading);
        QCOMPARE(joined(pages, QStringLiteral("cell:row")), QStringLiteral("1|2|3"));
        QCOMPARE(joined(pages, QStringLiteral("cell:mablagh_sep")), depositCells);
        QCOMPARE(joined(pages, QStringLiteral("cell:mablagh_est")), refundCells);
        if (!otherCells.isEmpty())
            QCOMPARE(joined(pages, QStringLiteral("cell:sh_bestankari")), otherCells);
        QCOMPARE(joined(pages, QStringLiteral("totalLabel")), QStringLiteral("جمع : "));
        QCOMPARE(joined(pages, QStringLiteral("total:mablagh_sep")), QStringLiteral("1,500,000"));
        QCOMPARE(joined(pages, QStringLiteral("total:mablagh_est")), QStringLiteral("400,000"));
        QCOMPARE(joined(pages, QStringLiteral("balanceLabel")), QStringLiteral("مانده : "));
        // 1,500,000 minus 400,000.
        QCOMPARE(joined(pages, QStringLiteral("balance")), QStringLiteral("1,100,000"));

        // The figures must also survive into the PDF text, not only the laid-out boxes.
        const QString pdf = pdfText(pages);
        QVERIFY2(pdf.contains(QStringLiteral("1,500,000")), qPrintable(pdf));
        QVERIFY2(pdf.contains(QStringLiteral("400,000")), qPrintable(pdf));
        QVERIFY2(pdf.contains(QStringLiteral("1,100,000")), qPrintable(pdf));
    }

    void onlyTheExactSpellingIsFound_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // A trailing space matches the stored "100 " line; a leading space matches nothing.
        QTest::newRow("contract with a trailing space") << int(StatusReport::Kind::Contract) << QStringLiteral("100 ") << 1;
        QTest::newRow("contract with a leading space") << int(StatusReport::Kind::Contract) << QStringLiteral(" 100") << 0;
        // The Arabic-yeh spelling finds only its own line, and the all-Persian spelling finds
        // none, so letters are compared as stored.
        QTest::newRow("company with an Arabic yeh") << int(StatusReport::Kind::Company) << kCompanyArabicYeh << 1;
        QTest::newRow("company with Persian letters only")
            << int(StatusReport::Kind::Company) << QStringLiteral("شرکت ساختمانی کویر") << 0;
        QTest::newRow("company with an extra space") << int(StatusReport::Kind::Company) << kCompanyExtraSpace << 1;
        // A part of a name finds nothing: the match is on the whole value.
        QTest::newRow("a piece of a company name") << int(StatusReport::Kind::Company) << QStringLiteral("ساختمانی") << 0;
        // An apostrophe in the text finds no line, and the layout still succeeds.
        QTest::newRow("an apostrophe") << int(StatusReport::Kind::Contract) << QStringLiteral("100'") << 0;
    }

    void onlyTheExactSpellingIsFound()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, rows);
        StatusReport report(m_office->ws(), StatusReport::Kind(kind));
        QVERIFY(report.open().ok());
        report.setText(text);
        ReportBook book;
        ReportPages pages;
        QVERIFY(report.layout(book, &pages).ok());
        // lines() and the page must agree on the row count.
        QCOMPARE(report.lines()->count(), rows);
        QCOMPARE(pages.page(0).rowCount, rows);
    }

    void aContractWithoutLinesPrintsOneEmptyPage()
    {
        StatusReport report(m_office->ws(), StatusReport::Kind::Contract);
        QVERIFY(report.open().ok());
        report.setText(QStringLiteral("999"));
        ReportBook book;
        ReportPages pages;
        QVERIFY(report.layout(book, &pages).ok());
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.page(0).rowCount, 0);
        // With no matching line, the heading's name and contract parts are empty, even though 999
        // was typed.
        QCOMPARE(joined(pages, QStringLiteral("heading")), QStringLiteral(" لیست سپرده ها (  ) قرارداد  : "));
        QCOMPARE(joined(pages, QStringLiteral("caption:1")), QStringLiteral("مشخصات سپرده گذاران"));
        // Totals and balance are empty, but the balance label is still printed.
        QCOMPARE(joined(pages, QStringLiteral("total:mablagh_sep")), QString());
        QCOMPARE(joined(pages, QStringLiteral("total:mablagh_est")), QString());
        QCOMPARE(joined(pages, QStringLiteral("balance")), QString());
        QCOMPARE(joined(pages, QStringLiteral("balanceLabel")), QStringLiteral("مانده : "));
    }

    void anEmptyBoxPrintsNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("contract") << int(StatusReport::Kind::Contract) << QStringLiteral("لطفا شماره قرارداد را وارد کنيد");
        QTest::newRow("company") << int(StatusReport::Kind::Company) << QStringLiteral("لطفا شرکت مورد نظر را وارد کنيد");
    }

    void anEmptyBoxPrintsNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        StatusReport report(m_office->ws(), StatusReport::Kind(kind));
        QVERIFY(report.open().ok());
        ReportBook book;
        ReportPages pages;
        const Status st = report.layout(book, &pages);
        // An empty box fails with the notice for its kind, lays out no page and leaves lines()
        // null.
        QVERIFY(!st.ok());
        QCOMPARE(st.message(), message);
        QCOMPARE(pages.count(), 0);
        QVERIFY(!report.lines());
    }

    void theNextPrintReplacesTheLines()
    {
        StatusReport report(m_office->ws(), StatusReport::Kind::Contract);
        QVERIFY(report.open().ok());
        ReportBook book;
        ReportPages first, second;
        // 1000 finds only the Arabic-yeh near miss, so the total is 7,000.
        report.setText(QStringLiteral("1000"));
        QVERIFY(report.layout(book, &first).ok());
        report.setText(QStringLiteral("100"));
        // The second layout replaces the first one's lines, so the filter and total now belong to
        // contract 100.
        QVERIFY(report.layout(book, &second).ok());
        QCOMPARE(report.text(), QStringLiteral("100"));
        QCOMPARE(joined(first, QStringLiteral("total:mablagh_sep")), QStringLiteral("7,000"));
        QCOMPARE(joined(second, QStringLiteral("total:mablagh_sep")), QStringLiteral("1,500,000"));
        QCOMPARE(report.lines()->filter(), QStringLiteral("gharardad = '100'"));
    }
};

// QTEST_MAIN runs the slots once per global data row.
QTEST_MAIN(TestStatusReport)
#include "tst_statusreport.moc"
