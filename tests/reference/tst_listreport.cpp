/*
 * Tests the printed lists for each database engine. CodeList::layoutReport lays the list's rows
 * out into ReportPages as named texts, which are compared with the list's rows in their current
 * filter and order. runAdminCommand's report command writes a PDF, which is read back with
 * QPdfDocument. init writes the header names into masolin so they can be found on the first page,
 * and addMany stores 60 rows in one transaction so every list runs to more than one page.
 */
#include "admincommands.h"
#include "companylist.h"
#include "deposittypelist.h"
#include "listreport.h"
#include "office.h"
#include "reportbook.h"
#include "reportpages.h"

#include <QPdfDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Titles of codes 1 and 60; neither contains the word the layout test searches for, so that search
// leaves them out.
const QString kFirst = QStringLiteral("نخستين"); // code 1
const QString kLast = QStringLiteral("واپسين");  // code 60

// Rows that fill more than one page: codes 1 to 60, stored in reverse code
// order; between the first and the last the titles run the other way
// ("عنوان 02" for code 59).
void addMany(Office &office, const QString &table)
{
    // All 60 inserts go in one transaction, and the commit is checked.
    Transaction t(office.db());
    for (int code = 60; code >= 1; --code) {
        // The number is 61 - code, zero-padded to two digits: code 59 gets 02 and code 2 gets 59,
        // so ordering by title reverses code order.
        const QString title = code == 1 ? kFirst
                              : code == 60 ? kLast
                                           : QStringLiteral("عنوان %1").arg(61 - code, 2, 10, QLatin1Char('0'));
        // Any table name other than "sherkat" stores deposit types.
        QVERIFY(table == u"sherkat" ? office.addCompany(code, title) : office.addDepositType(code, title));
    }
    QVERIFY(t.commit().ok());
}

// Joins the texts of one name across all pages in page order, so a column split over pages
// compares as one list with the list's rows.
QStringList column(const ReportPages &pages, const QString &name)
{
    QStringList out;
    for (const ReportPage &p : pages.all())
        out << p.texts(name);
    return out;
}

} // namespace

// The printed lists: laid out as data from the lists' rows in their
// current order, and written to PDF by the administration tool.
class TestListReport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Office> m_office;

private Q_SLOTS:
    // Global data: each test runs once per engine, read in init with QFETCH_GLOBAL.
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
        // Both header names are set before every test; layout finds the first on page one, and the
        // PDF test looks for one of its words.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("UPDATE masolin SET nam_dasgah1 = ?, nam_dasgah2 = ?"),
                          {QStringLiteral("استانداري نمونه"), QStringLiteral("اداره كل امور مالي")})
                    .ok());
    }
    void cleanup() { m_office.reset(); }

    void layout_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("companies") << true << QStringLiteral("ليست شرکت / شخص")
                                   << QStringList{QStringLiteral("كد "), QStringLiteral("عنوان شرکت / شخص")};
        QTest::newRow("deposit types") << false << QStringLiteral("ليست نوع سپرده ها")
                                       << QStringList{QStringLiteral("كد "), QStringLiteral("عنوان ")};
    }

    void layout()
    {
        QFETCH(bool, companies);
        QFETCH(QString, heading);
        QFETCH(QStringList, captions);
        addMany(*m_office, companies ? QStringLiteral("sherkat") : QStringLiteral("noe_seporde"));
        std::unique_ptr<CodeList> list;
        if (companies)
            list = std::make_unique<CompanyList>(m_office->ws());
        else
            list = std::make_unique<DepositTypeList>(m_office->ws());
        QVERIFY(list->open().ok());
        const QString codeField = list->definition().codeField;
        const QString titleField = list->definition().titleField;
        // Narrowed and ordered by title: code 59 comes first.
        QVERIFY(list->beginSearch().ok());
        QVERIFY(list->setCriteria(QString(), QStringLiteral("عنوان")).ok());
        QVERIFY(list->setOrder(titleField).ok());

        ReportBook book;
        ReportPages pages;
        const Status st = list->layoutReport(book, &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // 58 rows must need at least two pages, so per-page texts are checked beyond the first
        // page.
        QVERIFY(pages.count() >= 2);
        QStringList codes;
        // The codes are read from the list after its search and order, so the report must follow
        // the list's current state.
        for (int i = 0; i < list->rows().count(); ++i)
            codes << list->rows().valueAt(i, list->rows().fieldIndex(codeField)).toString();
        QCOMPARE(column(pages, QStringLiteral("cell:") + codeField), codes);
        QCOMPARE(codes.size(), 58); // all but the first and the last
        QCOMPARE(codes.first(), QStringLiteral("59"));
        QCOMPARE(column(pages, QStringLiteral("cell:") + titleField).first(), QStringLiteral("عنوان 02"));
        for (int i = 0; i < pages.count(); ++i) {
            const ReportPage &page = pages.page(i);
            QCOMPARE(page.texts(QStringLiteral("heading")), QStringList{heading});
            // Pages are numbered from 1 and no total page count is printed.
            QCOMPARE(page.texts(QStringLiteral("page")), QStringList{QString::number(i + 1)});
            QVERIFY(page.texts(QStringLiteral("pages")).isEmpty());
            QCOMPARE(page.texts(QStringLiteral("caption:0")), QStringList{captions[0]});
            QCOMPARE(page.texts(QStringLiteral("caption:1")), QStringList{captions[1]});
            QVERIFY(page.texts().contains(QStringLiteral(": صفحه")));
            // Only the first page carries the title.
            QCOMPARE(page.hasTitle, i == 0);
        }
        QCOMPARE(pages.page(0).texts().contains(QStringLiteral("استانداري نمونه")), true);
        // The date comes from the office's fixed clock and is printed on the last page.
        QCOMPARE(pages.page(pages.count() - 1).texts(QStringLiteral("date")), QStringList{QStringLiteral("1395/02/05")});
        QVERIFY(pages.page(pages.count() - 1).texts().contains(QStringLiteral(": تاريخ")));
        // The list stays as it was: narrowed and ordered.
        QCOMPARE(list->rows().order(), titleField);
    }

    // Ordered by title from the menu, the list prints in Persian order: پ چ ژ
    // گ in their places, Persian and Arabic kaf alike.
    void printsTitlesInPersianOrder_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::newRow("companies") << true;
        QTest::newRow("deposit types") << false;
    }

    void printsTitlesInPersianOrder()
    {
        QFETCH(bool, companies);
        const QStringList stored{QStringLiteral("گچ پژوه"), QStringLiteral("كيميا"), QStringLiteral("ژیان"),
                                 QStringLiteral("پارس"), QStringLiteral("کویر"), QStringLiteral("چمران"),
                                 QStringLiteral("بهار")};
        // Codes follow the stored order, which differs from the expected title order, so the check
        // shows the report follows setOrder.
        for (int i = 0; i < stored.size(); ++i)
            QVERIFY(companies ? m_office->addCompany(i + 1, stored[i]) : m_office->addDepositType(i + 1, stored[i]));
        std::unique_ptr<CodeList> list;
        if (companies)
            list = std::make_unique<CompanyList>(m_office->ws());
        else
            list = std::make_unique<DepositTypeList>(m_office->ws());
        QVERIFY(list->open().ok());
        const QString titleField = list->definition().titleField;
        QVERIFY(list->setOrder(titleField).ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(list->layoutReport(book, &pages).ok());
        QCOMPARE(column(pages, QStringLiteral("cell:") + titleField),
                 (QStringList{QStringLiteral("بهار"), QStringLiteral("پارس"), QStringLiteral("چمران"),
                              QStringLiteral("ژیان"), QStringLiteral("کویر"), QStringLiteral("كيميا"),
                              QStringLiteral("گچ پژوه")}));
    }

    // With no rows the report still has one page, no cells and the date.
    void emptyListStillPrintsOnePage()
    {
        DepositTypeList list(m_office->ws());
        QVERIFY(list.open().ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(list.layoutReport(book, &pages).ok());
        QCOMPARE(pages.count(), 1);
        QVERIFY(column(pages, QStringLiteral("cell:cod")).isEmpty());
        QCOMPARE(pages.page(0).texts(QStringLiteral("date")), QStringList{QStringLiteral("1395/02/05")});
    }

    void adminWritesThePdf_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("opening"); // the row that opens the base order
        QTest::addColumn<QString>("closing");
        // Companies come by code; deposit types in the table's own order.
        QTest::newRow("companies") << "companies" << QStringLiteral("ليست شرکت / شخص") << "sherkat" << kFirst << kLast;
        // addMany stores code 60 first, so in the table's own order the types open with kLast and
        // close with kFirst.
        QTest::newRow("types") << "types" << QStringLiteral("ليست نوع سپرده ها") << "noe_seporde" << kLast << kFirst;
    }

    void adminWritesThePdf()
    {
        QFETCH(QString, list);
        QFETCH(QString, heading);
        QFETCH(QString, table);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        addMany(*m_office, table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // The connection text of the office's TestDatabase lets the admin command open the same
        // database.
        const int rc = runAdminCommand({QStringLiteral("report"), list, QStringLiteral("--connection"),
                                        m_office->data().connection().text(), QStringLiteral("--out"), path},
                                       out, err);
        // The stream is flushed so errText holds everything written before it is printed.
        err.flush();
        QVERIFY2(rc == 0, qPrintable(errText));

        QPdfDocument doc;
        QCOMPARE(doc.load(path), QPdfDocument::Error::None);
        QVERIFY(doc.pageCount() >= 2);
        // Words, since extracted right-to-left lines do not keep their word order.
        const QString first = doc.getAllText(0).text();
        // The heading is checked word by word, plus a word from the header name set in init.
        for (const QString &word : heading.split(u' ', Qt::SkipEmptyParts) + QStringList{QStringLiteral("استانداري")})
            QVERIFY2(first.contains(word), qPrintable(word + QStringLiteral(" in: ") + first));
        // The opening row must be on the first page and the closing one only on the last.
        QVERIFY2(first.contains(opening), qPrintable(first));
        QVERIFY2(!first.contains(closing), qPrintable(first));
        QVERIFY(doc.getAllText(doc.pageCount() - 1).text().contains(closing));
    }

    void adminRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        // The test expects exit code 1 for an unknown or missing list or a missing --out, and 2
        // for two lists.
        QTest::newRow("unknown list") << QStringList{"report", "contracts", "--connection", "@", "--out", "x.pdf"} << 1;
        QTest::newRow("no list") << QStringList{"report", "--connection", "@", "--out", "x.pdf"} << 1;
        QTest::newRow("no out") << QStringList{"report", "types", "--connection", "@"} << 1;
        QTest::newRow("two lists") << QStringList{"report", "types", "companies", "--connection", "@"} << 2;
    }

    void adminRefusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        // "@" marks where the real connection text goes.
        arguments.replaceInStrings(QStringLiteral("@"), m_office->data().connection().text());
        QTemporaryDir dir;
        // With the working directory set to the temporary one, a relative "x.pdf" would be written
        // there, which the last check rules out.
        QDir::setCurrent(dir.path());
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runAdminCommand(arguments, out, err), code);
        err.flush();
        QVERIFY(!errText.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }
};

QTEST_MAIN(TestListReport)
#include "tst_listreport.moc"
