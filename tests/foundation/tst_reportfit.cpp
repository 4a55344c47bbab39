/*
 * Lays out each report template with the widest values its fields, placeholders and organisation
 * record can hold. It then paints every text op on an in-memory PDF at the export resolution and
 * compares each painted bound with its cell. Every stray text must be one the layout listed among
 * its overflows, at no more than the smallest size, and every listed overflow must truly stray.
 * The sorted reported names are compared with a per-template expectation only when the bundled
 * face is loaded. Further rows check values users have printed, and a one-element template shows
 * shrinking, wrapping and reporting case by case.
 */
#include "amount.h"
#include "pagepainter.h"
#include "pdfexport.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportlayout.h"
#include "reportpages.h"
#include "reportsamples.h"
#include "reporttemplate.h"
#include "schema.h"
#include "templateloader.h"
#include "testdatabase.h"
#include "textfit.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

using namespace ReportSamples;

// Every template of the program filled with the widest values its fields
// allow, each text measured as the painter lays it out on the PDF: a text
// lies within its cell, or the layout has reported that it does not fit
// (and then it truly does not, even at the smallest size). Which cells are
// too narrow for their field's widest value is part of the expectation.
class TestReportFit : public QObject
{
    Q_OBJECT

private:
    // Created anew by init and reset by cleanup, so each test function works on a fresh SQLite
    // database; layOut and rule open their record sets on its connection.
    std::unique_ptr<TestDatabase> m_t;

    static constexpr qlonglong kWidestAmount = 999999999999999999LL; // 18 digits
    // Three rows give 3 × 999,999,999,999,999,999 = 2,999,999,999,999,999,997, which still fits in
    // a qlonglong, whose maximum is about 9.22 × 10^18.
    static constexpr int kRows = 3; // their sums run to 19 digits
    static inline const QString kDate = QStringLiteral("1405/09/22");

    // `n` characters of broad Persian letters in words of five.
    static QString wide(int n)
    {
        // Each pass adds one character, so the result has exactly n of them, and n of zero or less
        // gives an empty string; positions 5, 11, 17 and so on are spaces, so wide(12) is five
        // letters, a space, five letters, a space.
        QString s;
        while (s.size() < n)
            s += (s.size() % 6 == 5) ? QChar(u' ') : QChar(u'ش');
        return s;
    }

    // The sum of the kRows widest amounts, grouped with commas: the 19-digit total the letters
    // show.
    static QString sum() { return Amount::format(kWidestAmount * kRows, u','); }

    // The widest value of a field; the texts that hold a date, a time or a
    // fixed word hold the widest of those.
    static QVariant widest(const FieldDef &f)
    {
        // Keyed by field name: a Text field named here gets this fixed text, and any other Text
        // field is filled to its declared width.
        static const QHash<QString, QString> fixed = {
            {QStringLiteral("t_gharardad"), kDate}, {QStringLiteral("tarikh"), kDate},
            {QStringLiteral("date"), kDate},        {QStringLiteral("time"), QStringLiteral("23:59:59")},
            {QStringLiteral("dormant"), QStringLiteral("راکد")},
        };
        switch (f.type) {
        case FieldType::Decimal:
            return kWidestAmount;
        case FieldType::Integer:
        case FieldType::Key:
            // The most negative 32-bit value; with its sign it is 11 characters long, one more
            // than 2147483647.
            return qlonglong(-2147483648LL);
        case FieldType::Text:
            return fixed.contains(f.name) ? QVariant(fixed.value(f.name)) : QVariant(wide(f.width));
        default:
            // Other field types get an invalid QVariant.
            return QVariant();
        }
    }

    // What the screens fill in, at its widest.
    static QHash<QString, QString> placeholdersFor(const QString &name)
    {
        // One widest amount without summing, used for each of the refund sheet's per-row columns.
        const QString amount = Amount::format(kWidestAmount, u',');
        const QString company = wide(100);
        const QString province = QStringLiteral("کهگیلویه و بویراحمد");
        // Each known template name returns the placeholders it needs; any other name returns an
        // empty hash, so its layout sets none.
        if (name == u"receipt_letter")
            return {{QStringLiteral("province"), province},
                    {QStringLiteral("kind"), QStringLiteral("(هزينه ای)")},
                    {QStringLiteral("month"), QStringLiteral("اردیبهشت")},
                    {QStringLiteral("year"), QStringLiteral("1405")},
                    {QStringLiteral("total"), sum()}};
        if (name == u"refund_letter")
            return {{QStringLiteral("province"), province},
                    {QStringLiteral("kind"), QStringLiteral("( هزينه ای )")},
                    {QStringLiteral("total"), sum()},
                    {QStringLiteral("account"), wide(50)}};
        if (name == u"sample_letter")
            return {{QStringLiteral("amount"), sum()}, {QStringLiteral("account"), wide(50)},
                    {QStringLiteral("documents"), wide(50)}};
        if (name == u"company_status")
            return {{QStringLiteral("heading"), QStringLiteral(" لیست سپرده ها - ") + company}};
        if (name == u"contract_status")
            return {{QStringLiteral("heading"), QStringLiteral(" لیست سپرده ها ( ") + company
                                                    + QStringLiteral(" ) قرارداد  : ") + wide(20)}};
        if (name == u"lines_list")
            return {{QStringLiteral("heading"),
                     QStringLiteral("ليست مبالغ سپرده قرارداد  ") + wide(20) + QStringLiteral(" شرکت ") + company}};
        if (name == u"ageing_list")
            return {{QStringLiteral("criteria"), QStringLiteral("نوع بودجه : ") + wide(50)
                                                     + QStringLiteral(" شرکت : ") + company}};
        if (name == u"refund_sheet") {
            QHash<QString, QString> h = {
                {QStringLiteral("heading"), QStringLiteral(" برگ استرداد سپرده - ") + wide(50)},
                {QStringLiteral("company"), company},
                {QStringLiteral("contract"), wide(20) + QStringLiteral("  ") + kDate},
                {QStringLiteral("account"), wide(50)},
                {QStringLiteral("bank"), wide(50)},
                {QStringLiteral("siteCaption"), wide(50)}};
            // Six rows of five amount columns keyed like "deposit:1", plus "official:1" to
            // "official:4": 30 amounts and 4 texts in all.
            for (int n = 1; n <= 6; ++n) {
                for (const char *column : {"deposit", "earlier", "current", "refunded", "remaining"})
                    h.insert(QStringLiteral("%1:%2").arg(QLatin1String(column)).arg(n), amount);
                if (n <= 4)
                    h.insert(QStringLiteral("official:%1").arg(n), wide(50));
            }
            return h;
        }
        return {};
    }

    static QVariantHash widestOrganisation()
    {
        QVariantHash org;
        // One widest value per field of the masolin table; the image entry is then overwritten
        // with the logo.
        for (const FieldDef &f : Schema::table(QStringLiteral("masolin"))->fields)
            org.insert(f.name, widest(f));
        org.insert(QStringLiteral("image"), jpegLogo());
        return org;
    }

    // The texts of the pages that the painter would draw outside their
    // cells, measured with its fonts on a PDF of the export's resolution.
    struct Stray
    {
        // Zero-based page index; the test messages add one.
        int page;
        // The op's cell in layout millimetres, as the device conversion in strays treats it.
        QRectF box;
        QString text;
        double px;
    };
    static QList<Stray> strays(const ReportPages &pages, const ReportFonts &fonts)
    {
        // The PDF is written to a buffer that is never read: the writer exists so that the painter
        // measures on the same device and resolution as the export.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfExport::kDotsPerInch);
        QPainter painter(&writer);
        PagePainter pagePainter(painter, fonts, PdfExport::kDotsPerInch);
        // Dots per millimetre: a 25.4 mm width maps to exactly kDotsPerInch dots.
        const double perMm = PdfExport::kDotsPerInch / 25.4;
        const auto device = [perMm](const QRectF &r) {
            return QRectF(r.x() * perMm, r.y() * perMm, r.width() * perMm, r.height() * perMm);
        };
        QList<Stray> out;
        for (int p = 0; p < pages.count(); ++p) {
            for (const DrawOp &op : pages.page(p).ops) {
                if (op.kind != DrawOp::Kind::Text || op.text.isEmpty())
                    continue;
                const QRectF drawn = pagePainter.textBounds(op);
                // The cell loses TextFit::kClearanceMm on the left and on the right but nothing at
                // top or bottom, so a text must keep that clearance sideways yet may reach the
                // vertical edges.
                const QRectF cell = device(op.box.adjusted(TextFit::kClearanceMm, 0, -TextFit::kClearanceMm, 0));
                // The half-dot tolerance is in device dots, applied on every side after the
                // conversion.
                if (!cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn)) // half a dot of rounding
                    out << Stray{p, op.box, op.text, op.style.px};
            }
        }
        return out;
    }

    // Where a text is drawn: page, cell and words.
    using Place = QString;
    // Joins page, cell origin and text, as in "0 12 30 " followed by the text, so overflows and
    // strays can be matched in sets; two cells with the same origin and text on one page collapse
    // into one entry.
    static Place placeOf(int page, const QRectF &box, const QString &text)
    {
        return QStringLiteral("%1 %2 %3 ").arg(page).arg(box.x()).arg(box.y()) + text;
    }

    // Sets each fill as a literal placeholder, loads the rows into an in-memory record set of the
    // template's table, and lays out with the organisation lookup; the first failing status is
    // returned at once.
    Status layOut(const QString &name, const QHash<QString, QString> &fills, const QList<QVariantList> &rows,
                  const QVariantHash &org, ReportPages *pages)
    {
        ReportBook book;
        for (auto it = fills.cbegin(); it != fills.cend(); ++it) {
            if (Status st = book.setPlaceholder(name, it.key(), Placeholder::literal(it.value())); !st.ok())
                return st;
        }
        RecordSet set = RecordSet::inMemory(m_t->db(), templateTable(name));
        set.setRows(rows);
        if (Status st = set.open(); !st.ok())
            return st;
        return book.layout(name, set, lookup(org), pages);
    }

    // Per template, the cells that its fields' widest values cannot fit
    // even at the smallest size (with the bundled face): the layout reports
    // them. Every other text must lie within its cell.
    static QStringList names(const char *list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); }

    // everyTemplateIsChecked compares these names, in this order, with ReportBook().names(), so
    // the list must follow that order and hold each template exactly once; each expected string is
    // a reported name, or the text of an overflow that has none.
    static const QList<std::pair<QString, QStringList>> &cases()
    {
        static const QList<std::pair<QString, QStringList>> all = {
            {QStringLiteral("ageing_list"), names("criteria nam_dasgah1 total:unreadable")},
            {QStringLiteral("companies_list"), names("nam_dasgah1")},
            {QStringLiteral("company_status"), names("cell:radif_bestankari cell:sal_bestankari cell:sh_bestankari heading nam_dasgah1")},
            {QStringLiteral("contract_status"), names("heading nam_dasgah1")},
            {QStringLiteral("deposit_types_list"), names("nam_dasgah1")},
            {QStringLiteral("history_list"), names("cell:new_value cell:old_value nam_dasgah1")},
            {QStringLiteral("lines_list"), names("heading nam_dasgah1")},
            {QStringLiteral("receipt_letter"), names("cod_dastagh nam_dasgah2 zihsab1 zihsab2")},
            {QStringLiteral("refund_letter"), names("account bank cell:radif_bestankari cell:sal_bestankari cell:sh_bestankari cod_dastagh shobe zihsab1 zihsab2")},
            {QStringLiteral("refund_sheet"), names("account bank company contract nam_dasgah1 official:1 official:2 official:3 official:4 siteCaption")},
            {QStringLiteral("register_list"), names("nam_dasgah1")},
            {QStringLiteral("sample_letter"), names("account bank cell:radif_bestankari cell:sal_bestankari cod_dastagh documents shobe zihsab1 zihsab2")},
            {QStringLiteral("sample_list"), names("nam_dasgah1")},
            {QStringLiteral("search_list"), names("nam_dasgah1")},
        };
        return all;
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: the report code lays out the rows it is given and never builds SQL.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        // A database that cannot be created fails the test function with the reason create gave.
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    void everyTemplateIsChecked()
    {
        QStringList names;
        for (const auto &c : cases())
            names << c.first;
        // QCOMPARE on lists checks order and count as well as content.
        QCOMPARE(names, ReportBook().names());
    }

    void widestValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("tooNarrow");
        for (const auto &[name, tooNarrow] : cases())
            QTest::newRow(qPrintable(name)) << name << tooNarrow;
    }

    void widestValues();
    void userValues_data();
    void userValues();
    void rule_data();
    void rule();
};

void TestReportFit::widestValues()
{
    QFETCH(QString, name);
    QFETCH(QStringList, tooNarrow);
    const ReportFonts fonts = ReportFonts::load();
    QList<QVariant> row;
    // One value per field of the template's table, in field order; the row is repeated kRows times
    // so that totals reach their widest sum.
    for (const FieldDef &f : templateTable(name).fields)
        row << widest(f);
    ReportPages pages;
    const Status st = layOut(name, placeholdersFor(name), QList<QVariantList>(kRows, row), widestOrganisation(), &pages);
    QVERIFY2(st.ok(), qPrintable(st.message()));

    QSet<QString> reported; // names, else texts
    QSet<Place> reportedAt;
    for (const TextOverflow &o : pages.overflows()) {
        // An overflow without a name is keyed by its text, so expectations may hold texts as well
        // as names.
        reported.insert(o.name.isEmpty() ? o.text : o.name);
        reportedAt.insert(placeOf(o.page, o.box, o.text));
    }
    QSet<Place> strayAt;
    for (const Stray &s : strays(pages, fonts)) {
        strayAt.insert(placeOf(s.page, s.box, s.text));
        // Nothing leaves its cell unreported, nor at more than the smallest size.
        QVERIFY2(reportedAt.contains(placeOf(s.page, s.box, s.text)),
                 qPrintable(QStringLiteral("page %1: «%2» leaves its cell").arg(s.page + 1).arg(s.text.left(60))));
        // A stray text must already have shrunk to the smallest size its text allows, or further.
        QVERIFY2(s.px <= TextFit::smallestFor(s.text), qPrintable(s.text.left(60)));
    }
    // What is reported truly does not fit.
    for (const Place &at : std::as_const(reportedAt))
        QVERIFY2(strayAt.contains(at), qPrintable(QStringLiteral("«%1» is reported, but fits").arg(at.left(80))));
    // Apart from straying, no text op on any page may be drawn below the smallest size for its
    // text.
    for (const ReportPage &page : pages.all()) {
        for (const DrawOp &op : page.ops)
            QVERIFY2(op.kind != DrawOp::Kind::Text || op.style.px >= TextFit::smallestFor(op.text), qPrintable(op.text));
    }

    // The checks above hold for any face; only the exact set of too-narrow cells depends on the
    // bundled one, so with another face the test ends here as skipped.
    if (fonts.family() != ReportFonts::kBundledFamily)
        QSKIP("Vazirmatn FD is not built in: which cells are too narrow depends on the face");
    // Both lists are sorted, so the comparison ignores the order in which overflows were reported.
    QStringList got(reported.cbegin(), reported.cend());
    got.sort();
    QStringList expected = tooNarrow;
    expected.sort();
    QVERIFY2(got == expected, qPrintable(QStringLiteral("reported: ") + got.join(QStringLiteral(" | "))));
}

void TestReportFit::userValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("text");
    // Adds one row: the tag, then the template, the element to fill and its text, all read as
    // UTF-8.
    const auto row = [](const char *tag, const char *name, const char *element, const char *text) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(element) << QString::fromUtf8(text);
    };
    row("receipt total 39,492,720,000", "receipt_letter", "total", "39,492,720,000");
    row("receipt total 20,751,730,000", "receipt_letter", "total", "20,751,730,000");
    row("refund total of 18 digits", "refund_letter", "total", "999,999,999,999,999,999");
    row("site caption", "refund_sheet", "siteCaption", "ذیحساب و مدیر امور مالی اداره کل");
}

// Values users have printed: they fit whole, unreported.
void TestReportFit::userValues()
{
    QFETCH(QString, name);
    QFETCH(QString, element);
    QFETCH(QString, text);
    ReportPages pages;
    // Only the one element is filled and no rows are given; the organisation is the sample one
    // with the logo.
    const Status st = layOut(name, {{element, text}}, {}, organisation(jpegLogo()), &pages);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    // The element appears exactly once on the first page, holding the whole text.
    QCOMPARE(pages.page(0).texts(element), QStringList{text});
    QVERIFY(pages.overflows().isEmpty());
    QStringList stray;
    for (const Stray &s : strays(pages, ReportFonts::load()))
        stray << s.text;
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("leaving their cells: ") + stray.join(QStringLiteral(" | "))));
}

void TestReportFit::rule_data()
{
    QTest::addColumn<QString>("text");
    // The expected flags: shrunk means rule() finds a size below 13 px, wrapped is the op's wrap
    // flag, and reported means one overflow, one note and one stray.
    QTest::addColumn<double>("width"); // of the cell, mm
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<bool>("reported");
    const QString amount = QStringLiteral("999,999,999,999,999,999");
    QTest::newRow("room to spare: the template's size") << amount << 60.0 << 7.2 << false << false << false;
    QTest::newRow("number shrinks") << amount << 30.0 << 7.2 << true << false << false;
    // Digits never wrap: at 15 mm the amount stays on one line at the smallest size and is
    // reported.
    QTest::newRow("number never wraps") << amount << 15.0 << 7.2 << true << false << true;
    QTest::newRow("words shrink") << QStringLiteral("مبلغ استرداد") << 16.0 << 7.2 << true << false << false;
    QTest::newRow("words wrap") << wide(60) << 60.0 << 16.0 << true << true << false;
    // One hundred characters in a 40 mm cell one line high: wrapping is tried and still fails, so
    // the text is reported.
    QTest::newRow("words that fit no lines") << wide(100) << 40.0 << 7.2 << true << true << true;
    // A word with no spaces cannot wrap, so it can only shrink and then be reported.
    QTest::newRow("one long word") << QStringLiteral("ششششششششششششششششششششش") << 15.0 << 7.2 << true << false << true;
}

// The rule as data: the size, the wrapping and the report of one text.
void TestReportFit::rule()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, shrunk);
    QFETCH(bool, wrapped);
    QFETCH(bool, reported);
    ReportTemplate t;
    // A minimal template: a 7 mm data band and a 17 mm page header holding one empty text element
    // "t" at the origin with the row's cell size; the text itself comes from the placeholder.
    const QByteArray json = QStringLiteral("{\"bands\": {\"data\": {\"height\": 7}, \"pageHeader\": {\"height\": 17,"
                                           " \"elements\": [{\"type\": \"text\", \"name\": \"t\", \"text\": \"\","
                                           " \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2}]}}}")
                                .arg(width)
                                .arg(height)
                                .toUtf8();
    QVERIFY(TemplateLoader::fromJson(json, QStringLiteral("rule"), &t).ok());
    QVERIFY(t.setPlaceholder(QStringLiteral("t"), Placeholder::literal(text)).ok());
    // A record set on seporde from the fresh test database, opened before the layout reads it.
    RecordSet rows(m_t->db(), QStringLiteral("seporde"));
    QVERIFY(rows.open().ok());
    const ReportFonts fonts = ReportFonts::load();
    ReportLayout layout(t, rows, lookup(organisation()));
    layout.setFonts(fonts);
    ReportPages pages;
    QVERIFY(layout.run(&pages).ok());

    const ReportPage first = pages.page(0);
    // value(0) yields null when no op is named "t", which the next check catches.
    const DrawOp *op = first.named(QStringLiteral("t")).value(0);
    QVERIFY(op);
    QCOMPARE(op->text, text); // whole, always
    QCOMPARE(op->style.px < 13, shrunk);
    QVERIFY(op->style.px >= TextFit::smallestFor(text));
    QCOMPARE(op->wrap, wrapped);
    QCOMPARE(pages.overflows().size(), reported ? 1 : 0);
    QCOMPARE(pages.notes().size(), reported ? 1 : 0);
    // A reported text sits exactly at the smallest size: it was shrunk as far as allowed before
    // being reported.
    if (reported)
        QCOMPARE(op->style.px, TextFit::smallestFor(text));
    // Painting confirms the report: one reported text strays from its cell, and none strays
    // otherwise.
    QCOMPARE(strays(pages, fonts).size(), reported ? 1 : 0);
}

QTEST_MAIN(TestReportFit)
#include "tst_reportfit.moc"
