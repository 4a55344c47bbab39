/*
 * Lays out sample report templates over rows in a throwaway SQLite database, writes them to PDF
 * through PdfExport, and reads the files back with QPdfDocument and QPdfSearchModel. The checks
 * cover page count, page size, the creator metadata, and the pages on which the viewer's search
 * finds each text. QtTest calls init before each test function and cleanup after it, so rows
 * inserted by one test never reach another. The helper write chains RecordSet, ReportBook and
 * PdfExport and turns any failure into an empty path; found maps a search string to the zero-based
 * pages that hold it. One test instead compares the bundled face's glyph outlines through
 * QRawFont.
 */
#include "pdfexport.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportsamples.h"
#include "testdatabase.h"

#include <QPdfDocument>
#include <QPdfSearchModel>
#include <QPainterPath>
#include <QRawFont>
#include <QtTest>

using namespace ReportSamples;

// Produced PDFs read back with Qt PDF (PDFium), as a user's viewer reads
// them: the texts are there, Persian words and grouped totals can be
// found, in the bundled face and in the fallback one.
class TestReportPdf : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Any face other than "bundled" gives ReportFonts::withoutBundled(), so the "fallback" data
    // row always runs the fallback face.
    static ReportFonts fontsFor(const QString &face)
    {
        return face == u"bundled" ? ReportFonts::load() : ReportFonts::withoutBundled();
    }

    // Lays out a template over a table and writes it; the path of the PDF.
    QString write(const QString &name, const QString &table, const ReportFonts &fonts, ReportPages *pages)
    {
        ReportBook book;
        RecordSet rows(m_t->db(), table);
        // A record set that fails to open, or a layout that fails, returns an empty path, which
        // callers catch with QVERIFY(!path.isEmpty()). The layout fills the caller's ReportPages,
        // and those same pages are what gets written.
        if (!rows.open().ok() || !book.layout(name, rows, lookup(organisation(jpegLogo())), pages).ok())
            return QString();
        // The file lands in the per-test temporary directory under the template name, for example
        // sample_list.pdf.
        const QString path = m_dir->filePath(name + QStringLiteral(".pdf"));
        return PdfExport::writeFile(*pages, fonts, path).ok() ? path : QString();
    }

    // Pages (zero-based) on which the viewer's search finds the text.
    static QList<int> found(QPdfDocument &doc, const QString &text)
    {
        QPdfSearchModel search;
        search.setDocument(&doc);
        search.setSearchString(text);
        QList<int> pages;
        // Each page is asked separately, so a text on pages 0 and 3 gives {0, 3} and an absent one
        // gives an empty list. Callers compare whole lists, so a hit on any extra page fails them.
        for (int p = 0; p < doc.pageCount(); ++p) {
            if (!search.resultsOnPage(p).isEmpty())
                pages << p;
        }
        return pages;
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: the report code lays out the rows it is given and never builds SQL.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        // If init fails, QtTest does not run the test function that follows.
        QVERIFY2(m_t, qPrintable(why));
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        m_t.reset();
        m_dir.reset();
    }

    void listReadsBack_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("bundled Vazirmatn") << QStringLiteral("bundled");
        QTest::newRow("fallback face") << QStringLiteral("fallback");
    }

    void listReadsBack()
    {
        QFETCH(QString, face);
        const ReportFonts fonts = fontsFor(face);
        // Only the bundled row can be skipped; the fallback row runs whether or not the font was
        // built in.
        if (face == u"bundled" && !fonts.isBundled())
            QSKIP("Vazirmatn is not built in (scripts/fonts.sh could not fetch it)");
        // The first name is written with Persian kaf and yeh, and the second with the Arabic
        // forms, so the search words below cover both spellings.
        QVERIFY(insertContracts(m_t->db(), {
                    {QStringLiteral("14021"), QStringLiteral("1402/03/15"), QStringLiteral("شرکت پیمانکاری کیان سازه"),
                     qlonglong(1000000), qlonglong(7000000)},
                    {QStringLiteral("14022"), QStringLiteral("1402/04/01"), QStringLiteral("شركت تاسيساتي گچ پژوه"),
                     qlonglong(234567), qlonglong(654321)},
                }).ok());
        ReportPages pages;
        const QString path = write(QStringLiteral("sample_list"), QStringLiteral("seporde"), fonts, &pages);
        QVERIFY(!path.isEmpty());

        QPdfDocument doc;
        QCOMPARE(doc.load(path), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 1);
        // toSize rounds, so A4's 595.28 × 841.89 points compares as 595 × 842.
        QCOMPARE(doc.pagePointSize(0).toSize(), QSize(595, 842)); // A4
        // The Creator metadata carries the face's family name, which tells which face the file was
        // made with.
        QVERIFY(doc.metaData(QPdfDocument::MetaDataField::Creator).toString().contains(fonts.family()));

        // Page 0's full text is kept only to show in the failure messages below.
        const QString text = doc.getAllText(0).text();
        QVERIFY2(text.contains(kName1), qPrintable(text));
        QVERIFY2(text.contains(kName2), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("گزارش سپرده ها")), qPrintable(text));

        // 1,234,567 and 7,654,321 equal the sums of the two rows' amounts (1000000 + 234567 and
        // 7000000 + 654321), printed with thousands separators. Every word must be found on page 0
        // and nowhere else.
        const QStringList words = {QStringLiteral("سپرده"),   QStringLiteral("پیمانکاری"), QStringLiteral("پژوه"),
                                   QStringLiteral("تاسيساتي"), QStringLiteral("مديريت"),    QStringLiteral("استرداد"),
                                   QStringLiteral("1,234,567"), QStringLiteral("7,654,321"), kDate};
        for (const QString &word : words)
            QVERIFY2(found(doc, word) == QList<int>{0}, qPrintable(word + QStringLiteral(" in: ") + text));
    }

    // The bundled face draws the ASCII digits of the texts as Persian
    // digits; the PDF keeps the ASCII (listReadsBack finds "1,234,567").
    void digitsPrintPersian_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << false;
        QTest::newRow("bold") << true;
    }

    void digitsPrintPersian()
    {
        QFETCH(bool, bold);
        const ReportFonts fonts = ReportFonts::load();
        if (fonts.family() != ReportFonts::kBundledFamily)
            QSKIP("Vazirmatn FD is not built in (scripts/fonts.sh could not fetch it)");
        // The font comes through ReportFonts with the row's bold flag, so both weights of the
        // bundled family are checked.
        const QRawFont raw = QRawFont::fromFont(fonts.font(TextStyle{bold, 40, 0}));
        const QList<quint32> ascii = raw.glyphIndexesForString(QStringLiteral("0123456789"));
        const QList<quint32> persian = raw.glyphIndexesForString(QStringLiteral("۰۱۲۳۴۵۶۷۸۹"));
        const QList<quint32> latin = raw.glyphIndexesForString(QStringLiteral("A"));
        QCOMPARE(ascii.size(), 10);
        for (int d = 0; d < 10; ++d) {
            QVERIFY(ascii[d] != 0);
            // Identical outlines for each ASCII digit and its Persian counterpart show that the
            // face itself draws 0 to 9 in the Persian shapes, so the text can stay ASCII.
            QCOMPARE(raw.pathForGlyph(ascii[d]), raw.pathForGlyph(persian[d])); // the same outline
        }
        // value(0) yields 0 on an empty list, so a missing glyph for A fails here too.
        QVERIFY(latin.value(0) != 0); // Latin letters stay (the lettered columns)
    }

    void rowsOnEveryPageReadBack()
    {
        // A hundred numbered contracts fill the four pages that the count below expects.
        QVERIFY(insertNumbered(m_t->db(), 100).ok());
        ReportPages pages;
        const QString path = write(QStringLiteral("sample_list"), QStringLiteral("seporde"), ReportFonts::load(), &pages);
        QVERIFY(!path.isEmpty());
        QPdfDocument doc;
        QCOMPARE(doc.load(path), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 4);
        // The heading on every page, the organisation names on the first only.
        QCOMPARE(found(doc, QStringLiteral("گزارش سپرده ها")), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(found(doc, kName2), QList<int>{0});
        QCOMPARE(found(doc, QStringLiteral("ساختماني")), (QList<int>{0, 1, 2, 3}));
        // Contract 1029 opens the second page, 1100 closes the last; the totals follow it.
        QCOMPARE(found(doc, QStringLiteral("1029")), QList<int>{1});
        QCOMPARE(found(doc, QStringLiteral("1100")), QList<int>{3});
        QCOMPARE(found(doc, QStringLiteral("5,050,000")), QList<int>{3});
    }

    void letterColumnsRunFromAAtTheLeft()
    {
        QVERIFY(insertLetterLines(m_t->db(), 3).ok());
        ReportPages pages;
        const QString path = write(QStringLiteral("sample_letter"), QStringLiteral("riz_seporde"), ReportFonts::load(), &pages);
        QVERIFY(!path.isEmpty());
        QPdfDocument doc;
        QCOMPARE(doc.load(path), QPdfDocument::Error::None);
        QPdfSearchModel search;
        search.setDocument(&doc);
        QList<qreal> xs;
        // Each letter must have exactly one hit on page 0, so that its x position is the position
        // of its column heading.
        for (const QString &letter : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("K")}) {
            search.setSearchString(letter);
            const QList<QPdfLink> hits = search.resultsOnPage(0);
            QCOMPARE(hits.size(), 1);
            xs << hits.first().location().x();
        }
        // Rising x from A to B to K means the lettered columns run from left to right.
        QVERIFY(xs[0] < xs[1]);
        QVERIFY(xs[1] < xs[2]);
        QCOMPARE(found(doc, QStringLiteral("پيمانكار")), QList<int>{0});
        QCOMPARE(found(doc, QStringLiteral("0101-3")), QList<int>{0});
        QCOMPARE(found(doc, QStringLiteral("رئيس حسابداري")), QList<int>{0});
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
