/*
 * Tests that the report layout turns rows into pages of drawing data, checked without painting
 * anything. Each test fills tables in a fresh SQLite database, opens a RecordSet over one of them,
 * and lays it out in one of two ways: through a ReportBook by template name, or through a
 * ReportLayout built from JSON by TemplateLoader. The resulting ReportPages are then inspected for
 * page counts, rows per page, named draw ops, their texts, boxes and spacing, the sums, and any
 * notes. init must run before each test so that every test starts with empty tables.
 */
#include "amount.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "reportpages.h"
#include "reportsamples.h"
#include "reporttemplate.h"
#include "templateloader.h"
#include "testdatabase.h"

#include <QtTest>

using namespace ReportSamples;

// The report layout as data: which pages, which rows on each, what the bands
// print and where, the totals, placeholders, pictures and bad templates.
//
// sample_list (A4 portrait, 277 mm printable): title 41 mm + page header
// 19.5 mm leave room for 28 rows of 7.5 mm on the first page and 34 on the
// others; the summary is 16 mm tall.
class TestReportLayout : public QObject
{
    Q_OBJECT

private:
    // The database for the current test function: created in init and dropped in cleanup, so no
    // rows carry over from one test to the next.
    std::unique_ptr<TestDatabase> m_t;

    // Template text written with single quotes, which become JSON's double ones.
    static QByteArray json(const char *text) { return QByteArray(text).replace('\'', '"'); }

    // Returns the failing Status of the open or of the layout so callers can print its message.
    // The default organisation carries a JPEG logo; the logo tests pass other picture bytes
    // instead.
    Status layOut(ReportBook &book, const QString &name, const QString &table, ReportPages *out,
                  const QVariantHash &org = organisation(jpegLogo()))
    {
        RecordSet rows(m_t->db(), table);
        if (Status st = rows.open(); !st.ok())
            return st;
        return book.layout(name, rows, lookup(org), out);
    }

    // Any failure, whether from parsing or from the layout run, comes back as the Status that
    // badTemplate inspects. The organisation lookup here is built without an image argument.
    Status layOutJson(const QByteArray &json, const QString &table, ReportPages *out)
    {
        ReportTemplate t;
        if (Status st = TemplateLoader::fromJson(json, QStringLiteral("test"), &t); !st.ok())
            return st;
        RecordSet rows(m_t->db(), table);
        if (Status st = rows.open(); !st.ok())
            return st;
        return ReportLayout(t, rows, lookup(organisation())).run(out);
    }

    // Counts pages, not occurrences: a page that holds the text twice adds only one. texts()
    // without a name gathers every text on the page.
    static int pagesHolding(const ReportPages &pages, const QString &text)
    {
        int n = 0;
        for (const ReportPage &p : pages.all())
            n += p.texts().contains(text) ? 1 : 0;
        return n;
    }

    // A list over seporde with both amounts totalled and their difference.
    static QByteArray balanceTemplate()
    {
        // Column widths 20 + 60 + 60 = 140 mm. Both amount columns are totalled under the names
        // total:mablagh_seporde and total:mablagh_esterdad. The summary element named balance
        // evaluates the difference of the two sums with the "#," format, which the sums test reads
        // back.
        return json("{"
          "'table': {'captionTop': 0, 'totals': {'label': 'جمع : '},"
                    "'columns': [{'caption': 'x', 'width': 20, 'field': 'gharardad'},"
                                "{'caption': 'a', 'width': 60, 'field': 'mablagh_seporde', 'total': true},"
                                "{'caption': 'b', 'width': 60, 'field': 'mablagh_esterdad', 'total': true}]},"
          "'bands': {'pageHeader': {'height': 10}, 'data': {'height': 7.5},"
                    "'summary': {'height': 16, 'elements': ["
                      "{'type': 'text', 'text': 'مانده : ', 'column': 0, 'y': 8, 'height': 7, 'spacing': 5},"
                      "{'type': 'expression', 'name': 'balance', 'expression': 'sum(mablagh_seporde) - sum(mablagh_esterdad)',"
                       "'format': '#,', 'column': 1, 'y': 8, 'height': 7}]}}}");
    }

private Q_SLOTS:
    // Run by QtTest before every test function. A failed creation stops the test with the reason
    // the factory gave.
    void init()
    {
        QString why;
        // SQLite only: the report code lays out the rows it is given and never builds SQL.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    // Besides requiring the two sample templates, every name the book lists must load through get
    // without error.
    void everyTemplateLoads()
    {
        ReportBook book;
        const QStringList names = book.names();
        QVERIFY(names.contains(QStringLiteral("sample_list")));
        QVERIFY(names.contains(QStringLiteral("sample_letter")));
        for (const QString &name : names) {
            ReportTemplate *t = nullptr;
            const Status st = book.get(name, &t);
            QVERIFY2(st.ok(), qPrintable(st.message()));
        }
    }

    // Worked from the sample_list sizes. The first page has 277 − 41 − 19.5 = 216.5 mm, which
    // holds 28 rows (210 mm, while 29 rows need 217.5). Later pages have 257.5 mm, which holds 34
    // rows (255 mm). With 26 rows, 195 mm leaves 21.5 mm, enough for the 16 mm summary. With 27
    // rows only 14 mm is left, so the summary moves to a second page with no rows. With 100 rows
    // the pages hold 28 + 34 + 34 and the summary sits with the last 4.
    void listPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<int>("summaryPage");
        QTest::newRow("empty row set") << 0 << QList<int>{0} << 0;
        QTest::newRow("one page with its summary") << 26 << QList<int>{26} << 0;
        QTest::newRow("summary does not fit under the rows") << 27 << QList<int>{27, 0} << 1;
        QTest::newRow("first page full") << 28 << QList<int>{28, 0} << 1;
        QTest::newRow("four pages") << 100 << QList<int>{28, 34, 34, 4} << 3;
    }

    // Checks that the pages cut the rows into consecutive runs with no gap or overlap. The title
    // may appear only on page 0; the summary and its total label may appear only on the expected
    // page.
    void listPages()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(int, summaryPage);
        QVERIFY(insertNumbered(m_t->db(), rows).ok());
        ReportBook book;
        ReportPages pages;
        const Status st = layOut(book, QStringLiteral("sample_list"), QStringLiteral("seporde"), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));

        QCOMPARE(pages.count(), rowsPerPage.size());
        int next = 0;
        for (int p = 0; p < pages.count(); ++p) {
            const ReportPage &page = pages.page(p);
            QCOMPARE(page.rowCount, rowsPerPage[p]);
            QCOMPARE(page.firstRow, next);
            QCOMPARE(page.named(QStringLiteral("row")).size(), rowsPerPage[p]); // one frame per data row
            next += page.rowCount;
            QCOMPARE(page.hasTitle, p == 0);
            QCOMPARE(page.hasSummary, p == summaryPage);
            QCOMPARE(page.texts(QStringLiteral("totalLabel")).size(), p == summaryPage ? 1 : 0);
        }
        // The row counts of all pages together must account for every inserted row.
        QCOMPARE(next, rows);
    }

    void listRepeatsHeaderButNotTitle()
    {
        QVERIFY(insertNumbered(m_t->db(), 100).ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(layOut(book, QStringLiteral("sample_list"), QStringLiteral("seporde"), &pages).ok());
        QCOMPARE(pages.count(), 4);

        const QStringList captions = {QStringLiteral("ردیف"), QStringLiteral("شماره قرارداد"),
                                      QStringLiteral("تاريخ قرارداد"), QStringLiteral("نام شركت"),
                                      QStringLiteral("مبلغ سپرده"), QStringLiteral("مبلغ استرداد")};
        // Row-number cells collected from all pages, in order, to compare with 1..100.
        QStringList numbers;
        for (int p = 0; p < pages.count(); ++p) {
            const ReportPage &page = pages.page(p);
            // Every column caption repeats on every page, each once, under the name caption:N.
            for (int c = 0; c < captions.size(); ++c)
                QCOMPARE(page.texts(QStringLiteral("caption:%1").arg(c)), QStringList{captions[c]});
            QCOMPARE(page.texts(QStringLiteral("heading")), QStringList{QStringLiteral("گزارش سپرده ها")});
            QVERIFY(page.texts().contains(QStringLiteral(": صفحه")));
            QVERIFY(page.texts().contains(QStringLiteral(": از")));
            // The page number counts from 1, and the page total is 4 on every page.
            QCOMPARE(page.texts(QStringLiteral("page")), QStringList{QString::number(p + 1)});
            QCOMPARE(page.texts(QStringLiteral("pages")), QStringList{QStringLiteral("4")});
            numbers << page.texts(QStringLiteral("cell:row"));
        }
        // The title band: organisation box and names on the first page only.
        QCOMPARE(pagesHolding(pages, kName1), 1);
        QCOMPARE(pagesHolding(pages, kName2), 1);
        QVERIFY(pages.page(0).texts().contains(kName1));

        QStringList expected;
        for (int n = 1; n <= 100; ++n)
            expected << QString::number(n);
        QCOMPARE(numbers, expected);
        // The second page starts at row 29 because the first page holds 28 rows.
        QCOMPARE(pages.page(1).texts(QStringLiteral("cell:row")).first(), QStringLiteral("29"));

        // Totals once, after the last row: 1000 × (1 + … + 100) and 1 + … + 100.
        QCOMPARE(pagesHolding(pages, QStringLiteral("جمع : ")), 1);
        // Checks the spacing the total label's draw op carries on the last page.
        QCOMPARE(pages.page(3).named(QStringLiteral("totalLabel")).first()->spacing, 5.0);
        // Expected totals: 1000 × 5050 = 5,050,000 for the deposits and 5050 for the refunds,
        // grouped by thousands.
        QCOMPARE(pages.page(3).texts(QStringLiteral("total:mablagh_seporde")), QStringList{QStringLiteral("5,050,000")});
        QCOMPARE(pages.page(3).texts(QStringLiteral("total:mablagh_esterdad")), QStringList{QStringLiteral("5,050")});
        QCOMPARE(pages.page(3).texts().last(), kDate); // the date line closes the report
    }

    // Pages are drawn when asked for: in any order, as often as asked, and
    // from what the layout read, whatever the screen's rows and template
    // become meanwhile; a page appended afterwards counts in the totals.
    void pagesDrawnOnDemand()
    {
        // The heading placeholder and the row filter are changed only after the layout has run;
        // the pages must not notice either change.
        QVERIFY(insertNumbered(m_t->db(), 100).ok());
        ReportBook book;
        RecordSet rows(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rows.open().ok());
        ReportPages pages;
        QVERIFY(book.layout(QStringLiteral("sample_list"), rows, lookup(organisation()), &pages).ok());
        QCOMPARE(pages.count(), 4);
        const ReportPage last = pages.page(3); // before the others
        const QList<ReportPage> inOrder = pages.all();

        // The screen reads other rows and sets another heading.
        QVERIFY(rows.setFilter(QStringLiteral("gharardad = 'none'")).ok());
        QCOMPARE(rows.count(), 0);
        QVERIFY(book.setPlaceholder(QStringLiteral("sample_list"), QStringLiteral("heading"),
                                    Placeholder::literal(QStringLiteral("ديگر"))).ok());
        // Fetching the pages again after both changes must give the same texts and the same number
        // of ops on each page.
        const QList<ReportPage> again = pages.all();
        QCOMPARE(again.size(), inOrder.size());
        for (int p = 0; p < inOrder.size(); ++p) {
            QCOMPARE(again[p].texts(), inOrder[p].texts());
            QCOMPARE(again[p].ops.size(), inOrder[p].ops.size());
        }
        QCOMPARE(last.texts(), inOrder[3].texts());
        // Rows 1 and 100 still appear, even though the filtered set now holds no rows.
        QCOMPARE(inOrder[0].texts(QStringLiteral("cell:row")).value(0), QStringLiteral("1"));
        QCOMPARE(inOrder[3].texts(QStringLiteral("cell:row")).value(3), QStringLiteral("100"));

        // The page total is worked out when a page is fetched, so after one page is appended page
        // 0 reports 5.
        pages.append(ReportPage{});
        QCOMPARE(pages.count(), 5);
        QCOMPARE(pages.page(0).texts(QStringLiteral("pages")), QStringList{QStringLiteral("5")});
        QVERIFY(pages.page(4).ops.isEmpty());
        QVERIFY(pages.page(5).ops.isEmpty()); // past the end: an empty page, no crash
    }

    // On A4 portrait (210 mm wide) with 10 mm margins, the table runs from x = 10 to x = 200.
    // Column 0 is at the right edge and column 5 at the left.
    void columnsRunRightToLeft()
    {
        QVERIFY(insertNumbered(m_t->db(), 1).ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(layOut(book, QStringLiteral("sample_list"), QStringLiteral("seporde"), &pages).ok());
        const ReportPage &page = pages.page(0);
        const QRectF first = page.named(QStringLiteral("caption:0")).first()->box;
        const QRectF last = page.named(QStringLiteral("caption:5")).first()->box;
        QCOMPARE(first.right(), 200.0); // right margin of A4 portrait
        QCOMPARE(last.left(), 10.0);
        // Cells sit under their captions; the amount is grouped.
        const DrawOp *amount = page.named(QStringLiteral("cell:mablagh_seporde")).first();
        // A cell takes the left edge of its column's caption.
        QCOMPARE(amount->box.left(), page.named(QStringLiteral("caption:4")).first()->box.left());
        // Row 1's deposit of 1000 is printed grouped as "1,000".
        QCOMPARE(amount->text, QStringLiteral("1,000"));
        QCOMPARE(page.named(QStringLiteral("cell:onvan_sherkat")).first()->align, Qt::AlignRight);
    }

    void letterRepeatsItsHead()
    {
        // Worked: 277 − 93.5 = 183.5 mm holds 24 lines (180 mm). So 60 lines split into 24 + 24 +
        // 12 over 3 pages.
        QVERIFY(insertLetterLines(m_t->db(), 60).ok());
        ReportBook book;
        ReportPages pages;
        const Status st = layOut(book, QStringLiteral("sample_letter"), QStringLiteral("riz_seporde"), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // Head 93.5 mm: 24 lines of 7.5 mm a page.
        QCOMPARE(pages.count(), 3);
        QCOMPARE(pages.page(0).rowCount, 24);
        QCOMPARE(pages.page(2).rowCount, 12);

        // The head: every text of the page header, drawn before the rows.
        ReportTemplate *t = nullptr;
        QVERIFY(book.get(QStringLiteral("sample_letter"), &t).ok());
        // Counts only the text elements of the page header. These are taken as the first texts
        // drawn on the page, which the slices below depend on.
        const qsizetype headTexts = std::count_if(t->band(ReportBand::PageHeader).elements.cbegin(),
                                                  t->band(ReportBand::PageHeader).elements.cend(),
                                                  [](const ReportElement &e) { return e.isText(); });
        const QStringList head = pages.page(0).texts().mid(0, headTexts);
        QVERIFY(head.contains(QStringLiteral("كد دستگاه :")));
        QVERIFY(head.contains(QStringLiteral("12345")));
        QVERIFY(head.contains(QStringLiteral("A")));
        QVERIFY(head.contains(QStringLiteral("K")));
        // The same on every page but its own page number.
        const qsizetype number = head.indexOf(QStringLiteral("1"));
        QVERIFY(number >= 0);
        for (int p = 0; p < pages.count(); ++p) {
            // A letter has no title band on any page.
            QVERIFY(!pages.page(p).hasTitle);
            QStringList expected = head;
            expected[number] = QString::number(p + 1);
            QCOMPARE(pages.page(p).texts().mid(0, headTexts), expected);
            QCOMPARE(pages.page(p).texts(QStringLiteral("pages")), QStringList{QStringLiteral("3")});
        }
        // Lettered row: "A" at the left, "K" at the right.
        const ReportPage &page = pages.page(1);
        // Caption 0 holds "K" and caption 10 holds "A", so in the right-to-left order "A" lies
        // leftmost, at the 10 mm margin.
        QCOMPARE(page.texts(QStringLiteral("caption:0")), QStringList{QStringLiteral("K")});
        QCOMPARE(page.texts(QStringLiteral("caption:10")), QStringList{QStringLiteral("A")});
        QVERIFY(page.named(QStringLiteral("caption:10")).first()->box.left()
                < page.named(QStringLiteral("caption:0")).first()->box.left());
        QCOMPARE(page.named(QStringLiteral("caption:10")).first()->box.left(), 10.0);
        // Comma cells between the fields, signatures once at the end.
        QCOMPARE(page.texts(QStringLiteral("cell:1")).size(), 24);
        QCOMPARE(page.texts(QStringLiteral("cell:1")).first(), QStringLiteral(","));
        QCOMPARE(pagesHolding(pages, QStringLiteral("رئيس حسابداري")), 1);
        // The last signature is the final text of the last page.
        QVERIFY(pages.page(2).texts().endsWith(QStringLiteral("مدير امور مالي")));
    }

    void emptyReportHasOnePage()
    {
        // No rows are inserted, since init started from an empty database.
        ReportBook book;
        ReportPages pages;
        QVERIFY(layOut(book, QStringLiteral("sample_list"), QStringLiteral("seporde"), &pages).ok());
        QCOMPARE(pages.count(), 1);
        const ReportPage &page = pages.page(0);
        QVERIFY(page.hasTitle);
        QVERIFY(page.texts().contains(kName1));
        QCOMPARE(page.texts(QStringLiteral("caption:0")), QStringList{QStringLiteral("ردیف")});
        QCOMPARE(page.texts(QStringLiteral("pages")), QStringList{QStringLiteral("1")});
        QVERIFY(page.named(QStringLiteral("row")).isEmpty());
        // The totals of no rows: zero, which "#," shows as nothing.
        QCOMPARE(pages.sums.value(QStringLiteral("mablagh_seporde"), -1), 0);
        QCOMPARE(page.texts(QStringLiteral("total:mablagh_seporde")), QStringList{QString()});
        QCOMPARE(page.texts(QStringLiteral("date")), QStringList{kDate});
    }

    void sums_data()
    {
        QTest::addColumn<QVariantList>("deposits");
        QTest::addColumn<QVariantList>("refunds");
        QTest::addColumn<QString>("total");   // of the deposits, as printed
        QTest::addColumn<QString>("balance"); // deposits minus refunds
        QTest::addColumn<QString>("error");   // part of the message, or empty
        // 18 threes; three of them add up to 999,999,999,999,999,999, the largest 18-digit amount.
        const qlonglong third = 333333333333333333LL;
        // Refunds are 1 and null, so the balance is one less than the total; a null refund adds
        // nothing.
        QTest::newRow("18-digit amounts") << QVariantList{third, third, third} << QVariantList{qlonglong(1), QVariant()}
                                          << QStringLiteral("999,999,999,999,999,999")
                                          << QStringLiteral("999,999,999,999,999,998") << QString();
        // 5 + (−5) = 0, which "#," prints as an empty text. The balance is 0 − (−1,234,567) =
        // 1,234,567.
        QTest::newRow("negative amounts cancel") << QVariantList{qlonglong(5), qlonglong(-5)}
                                                 << QVariantList{qlonglong(-1234567), QVariant()} << QString()
                                                 << QStringLiteral("1,234,567") << QString();
        QVariantList tooMany;
        for (int i = 0; i < 10; ++i)
            tooMany << qlonglong(999999999999999999LL);
        // Ten amounts of 999,999,999,999,999,999 add up to about 1e19, which is past the signed
        // 64-bit limit of about 9.22e18. The error must name the column.
        QTest::newRow("sum overflows") << tooMany << QVariantList{} << QString() << QString()
                                       << QStringLiteral("mablagh_seporde");
        const qlonglong four = 4000000000000000000LL;
        // The deposits total 8e18, which still fits, and the refunds total −8e18. Their
        // difference, 1.6e19, does not fit, so the error must carry the text the balance check
        // expects.
        QTest::newRow("difference overflows") << QVariantList{four, four} << QVariantList{-four, -four} << QString()
                                              << QString() << QStringLiteral("تفاضل");
    }

    void sums()
    {
        QFETCH(QVariantList, deposits);
        QFETCH(QVariantList, refunds);
        QFETCH(QString, total);
        QFETCH(QString, balance);
        QFETCH(QString, error);
        QList<Contract> rows;
        // There is one row per entry of the longer list. QList::value returns an invalid QVariant
        // past the end of a list, so missing amounts become nulls.
        for (int i = 0; i < qMax(deposits.size(), refunds.size()); ++i)
            rows << Contract{QString::number(i), QString(), QString(), deposits.value(i), refunds.value(i)};
        QVERIFY(insertContracts(m_t->db(), rows).ok());

        ReportPages pages;
        const Status st = layOutJson(balanceTemplate(), QStringLiteral("seporde"), &pages);
        // Failing cases only check that the message contains the expected text; nothing further is
        // looked at.
        if (!error.isEmpty()) {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().contains(error), qPrintable(st.message()));
            return;
        }
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // The totals and the balance live in the summary, which is on the last page.
        const ReportPage &last = pages.page(pages.count() - 1);
        QCOMPARE(last.texts(QStringLiteral("total:mablagh_seporde")), QStringList{total});
        QCOMPARE(last.texts(QStringLiteral("balance")), QStringList{balance});
    }

    void placeholders()
    {
        QVERIFY(insertLetterLines(m_t->db(), 2).ok());
        ReportBook book;
        // Lays out a fresh set of pages on each call, so each check sees the placeholder as the
        // book holds it at that moment. A failed layout returns its message, which then shows up
        // in the comparison.
        const auto account = [&]() {
            ReportPages pages;
            const Status st = layOut(book, QStringLiteral("sample_letter"), QStringLiteral("riz_seporde"), &pages);
            return st.ok() ? pages.page(0).texts(QStringLiteral("account")).value(0) : st.message();
        };
        // With nothing set yet, the account text is empty.
        QCOMPARE(account(), QString()); // nothing set yet
        QVERIFY(book.setPlaceholder(QStringLiteral("sample_letter"), QStringLiteral("account"),
                                    Placeholder::organisationField(QStringLiteral("sh_hesab_tamalok")))
                    .ok());
        // An organisation-field placeholder prints the organisation's value for that field.
        QCOMPARE(account(), QStringLiteral("0105-1111"));
        QCOMPARE(account(), QStringLiteral("0105-1111")); // kept for the next showing
        QVERIFY(book.setPlaceholder(QStringLiteral("sample_letter"), QStringLiteral("account"),
                                    Placeholder::organisationField(QStringLiteral("sh_hesab_hazinei")))
                    .ok());
        QCOMPARE(account(), QStringLiteral("0105-2222"));
        QVERIFY(book.setPlaceholder(QStringLiteral("sample_letter"), QStringLiteral("account"),
                                    Placeholder::literal(QStringLiteral("حساب  ويژه")))
                    .ok());
        QCOMPARE(account(), QStringLiteral("حساب  ويژه"));

        // A name the template does not have is rejected, and the message names it.
        const Status unknown = book.setPlaceholder(QStringLiteral("sample_letter"), QStringLiteral("acount"),
                                                   Placeholder::literal(QStringLiteral("x")));
        QVERIFY(!unknown.ok());
        QVERIFY(unknown.message().contains(QStringLiteral("acount")));
    }

    void headingEmbedsFieldsOfTheFirstRow()
    {
        // With no title, a 10 mm header and 10 mm rows, each page has 267 mm and holds 26 rows, so
        // 40 rows make 2 pages.
        QVERIFY(insertNumbered(m_t->db(), 40).ok());
        ReportPages pages;
        const Status st = layOutJson(json("{'bands': {"
            "'pageHeader': {'height': 10, 'elements': [{'type': 'text', 'name': 'heading',"
              "'text': 'وضعيت {row:onvan_sherkat} در {org:nam_dasgah2}', 'right': 0, 'y': 0, 'width': 150, 'height': 8}]},"
            "'data': {'height': 10}}}"),
                                     QStringLiteral("seporde"), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(pages.count(), 2);
        // Both pages print the first row's company, not the company of the first row on each page.
        // The {org:…} part is filled from the organisation.
        for (const ReportPage &page : pages.all())
            QCOMPARE(page.texts(QStringLiteral("heading")),
                     QStringList{QStringLiteral("وضعيت شركت ساختماني شماره 1 در ") + kName2});
    }

    void logo_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("noted");
        // A valid JPEG is drawn; an empty image is skipped without a note; bytes that are not a
        // picture, or a JPEG cut short, are skipped with one note.
        QTest::newRow("JPEG picture") << jpegLogo() << true << false;
        QTest::newRow("no logo") << QByteArray() << false << false;
        QTest::newRow("not a picture") << QByteArray("GIF? no, plain text") << false << true;
        QTest::newRow("cut-off JPEG") << jpegLogo().left(40) << false << true;
    }

    void logo()
    {
        QFETCH(QByteArray, image);
        QFETCH(bool, drawn);
        QFETCH(bool, noted);
        ReportBook book;
        ReportPages pages;
        const Status st = layOut(book, QStringLiteral("sample_list"), QStringLiteral("seporde"), &pages,
                                 organisation(image));
        // A bad picture must not fail the layout.
        QVERIFY2(st.ok(), qPrintable(st.message()));
        const ReportPage first = pages.page(0);
        const QList<const DrawOp *> logos = first.named(QStringLiteral("logo"));
        QCOMPARE(logos.size(), drawn ? 1 : 0);
        if (drawn) {
            QCOMPARE(logos[0]->box, QRectF(97, 12.5, 16, 17)); // centred on the page, 2.5 mm into the band
            QVERIFY(!logos[0]->image.isNull());
        }
        // Notes are counted over the whole report, not per page.
        QCOMPARE(pages.notes().size(), noted ? 1 : 0);
        // The rest of the title band prints.
        QVERIFY(pages.page(0).texts().contains(kName1));
        QVERIFY(pages.page(0).texts().contains(kName2));
    }

    void badTemplate_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        // Truncated JSON fails at parsing, and the message gives a character position.
        QTest::newRow("not JSON") << QByteArray("{\"bands\": ") << QStringLiteral("at character");
        QTest::newRow("no data band") << json("{'bands': {'title': {'height': 10}}}")
                                      << QStringLiteral("bands.data: a data band");
        // Error messages name the path of the bad key, so a misspelt key is reported by its full
        // path.
        QTest::newRow("misspelt key") << json("{'bands': {'data': {'heigth': 7}}}")
                                      << QStringLiteral("bands.data.heigth: unknown key");
        QTest::newRow("unknown element type")
            << json("{'bands': {'data': {'height': 7, 'elements': [{'type': 'txt'}]}}}")
            << QStringLiteral("bands.data.elements[0].type");
        QTest::newRow("bad expression")
            << json("{'bands': {'data': {'height': 7, 'elements': ["
                 "{'type': 'expression', 'expression': 'sum(a) + sum(b)', 'x': 0, 'y': 0, 'width': 9, 'height': 5}]}}}")
            << QStringLiteral("bands.data.elements[0].expression");
        QTest::newRow("unknown style")
            << json("{'bands': {'data': {'height': 7, 'elements': ["
                 "{'type': 'text', 'text': 'x', 'style': 'bold', 'x': 0, 'y': 0, 'width': 9, 'height': 5}]}}}")
            << QStringLiteral("bands.data.elements[0].style");
        QTest::newRow("no place")
            << json("{'bands': {'data': {'height': 7, 'elements': ["
                 "{'type': 'text', 'text': 'x', 'y': 0, 'width': 9, 'height': 5}]}}}")
            << QStringLiteral("one of x, right and column");
        // 150 + 50 = 200 mm is wider than the 190 mm between the margins.
        QTest::newRow("columns wider than the page")
            << json("{'table': {'columns': [{'width': 150}, {'width': 50}]}, 'bands': {'data': {'height': 7}}}")
            << QStringLiteral("table.columns: the columns are wider than the page");
        QTest::newRow("letter with a title")
            << json("{'kind': 'letter', 'bands': {'title': {'height': 9}, 'data': {'height': 7}}}")
            << QStringLiteral("bands.title");
        // 250 + 30 = 280 mm is taller than the 277 mm printable height.
        QTest::newRow("bands taller than a page")
            << json("{'bands': {'pageHeader': {'height': 250}, 'data': {'height': 30}}}")
            << QStringLiteral("جا نمي شوند");
        // The seporde table has no column of this name, and the message quotes it in guillemets.
        QTest::newRow("field the table lacks")
            << json("{'bands': {'data': {'height': 7, 'elements': ["
                 "{'type': 'field', 'field': 'mablagh', 'x': 0, 'y': 0, 'width': 9, 'height': 5}]}}}")
            << QStringLiteral("«mablagh»");
    }

    // Every case runs against the seporde table; only a failure whose message contains the
    // expected text passes.
    void badTemplate()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        ReportPages pages;
        const Status st = layOutJson(json, QStringLiteral("seporde"), &pages);
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(where), qPrintable(st.message()));
    }
};

// Runs the tests with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
