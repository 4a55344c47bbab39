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
#include "testdatabase.h"
#include "spacedtext.h"
#include "textfit.h"
#include "textrecorder.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>
#include <QtTest>

using namespace ReportSamples;

// Every template as a Persian office reads it on paper, laid out with the
// values a clerk prints: a long description, a contract number in Latin
// letters, a credit entry year and an amount of 18 digits. Spaced texts keep
// their spacing but never set two joined letters apart, labels of a row
// print at one size, nothing is smaller than the smallest readable size
// (long words wrap and their row grows), a year has no thousands separator
// but in the company status table, whose year column is grouped like its
// other numbers, a letter of several pages numbers them, and a Latin
// contract number stays before its date in the right-to-left line.
class TestReportPaper : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;

    static constexpr qlonglong kAmount = 999999999999999999LL; // 18 digits
    static constexpr int kRows = 40; // a letter of two pages
    static inline const QString kYear = QStringLiteral("1405");
    static inline const QString kContract = QStringLiteral("R-1");
    static inline const QString kDay = QStringLiteral("1405/09/22");
    static inline const QString kDescription = QStringLiteral(
        "سپرده حسن انجام كار قرارداد احداث ساختمان اداري و مسكوني شهرستان بيرجند مرحله دوم با تمديد مدت قرارداد");
    static constexpr QChar kIsolate = QChar(0x2068);
    static constexpr QChar kPop = QChar(0x2069);

    static const QHash<QString, QVariant> &fixedValues()
    {
        static const QHash<QString, QVariant> fixed = {
            {QStringLiteral("gharardad"), kContract},      {QStringLiteral("contract"), kContract},
            {QStringLiteral("t_gharardad"), kDay},         {QStringLiteral("tarikh"), kDay},
            {QStringLiteral("date"), kDay},                {QStringLiteral("t_name"), kDay},
            {QStringLiteral("tozihat"), kDescription},     {QStringLiteral("sal_bestankari"), kYear.toLongLong()},
            {QStringLiteral("sh_bestankari"), 8765},       {QStringLiteral("radif_bestankari"), 12},
            {QStringLiteral("time"), QStringLiteral("10:15:00")}, {QStringLiteral("dormant"), QStringLiteral("راکد")},
        };
        return fixed;
    }
    static bool fixedField(const QString &name) { return fixedValues().contains(name); }

    // The letters at `at - 1` (or the last before it that is not a mark)
    // and `at` are joined in writing.
    static bool joinedAt(const QString &text, qsizetype at)
    {
        const auto t = text.at(at).joiningType();
        if (t != QChar::Joining_Dual && t != QChar::Joining_Right && t != QChar::Joining_Causing)
            return false;
        qsizetype before = at - 1;
        while (before >= 0 && text.at(before).joiningType() == QChar::Joining_Transparent)
            --before;
        const auto b = before >= 0 ? text.at(before).joiningType() : QChar::Joining_None;
        return b == QChar::Joining_Dual || b == QChar::Joining_Left || b == QChar::Joining_Causing;
    }
    static bool holdsJoinedLetters(const QString &text)
    {
        for (qsizetype at = 1; at < text.size(); ++at) {
            if (joinedAt(text, at))
                return true;
        }
        return false;
    }

    // The runs of text the painter draws for `op`, as a PDF gets them.
    static QList<TextRecorder::Run> drawnRuns(const DrawOp &op)
    {
        static const ReportFonts fonts = ReportFonts::load();
        TextRecorder device(PdfExport::kDotsPerInch);
        ReportPage page;
        page.ops = {op};
        page.fittedFace = fonts.family(); // drawn at the size and wrapping the layout gave it
        QPainter painter(&device);
        PagePainter(painter, fonts, PdfExport::kDotsPerInch).paint(page);
        return device.runs;
    }
    static double gapOnDevice(double spacingPx) { return spacingPx * PdfExport::kDotsPerInch / 96.0; }

    static DrawOp spacedOp(const QString &text, double spacing)
    {
        DrawOp op;
        op.box = QRectF(10, 10, 150, 10);
        op.text = text;
        op.style = TextStyle{true, 15, qRgb(0, 0, 0)};
        op.align = Qt::AlignRight;
        op.spacing = spacing;
        return op;
    }

    // A text drawn with spacing: no run Qt spaces holds joined letters, and
    // on one line the pieces stand the spacing apart, right to left.
    static void checkSpaced(const DrawOp &op, const QString &where)
    {
        const QList<TextRecorder::Run> runs = drawnRuns(op);
        QVERIFY2(!runs.isEmpty(), qPrintable(where + " is not drawn"));
        for (const TextRecorder::Run &run : runs) {
            QVERIFY2(run.letterSpacing == 0 || !holdsJoinedLetters(run.text),
                     qPrintable(where + QStringLiteral(" sets the joined letters of «%1» apart").arg(run.text)));
        }
        if (op.wrap)
            return; // wrapped words are drawn without the spacing
        if (runs.size() == 1 && runs.first().letterSpacing != 0)
            return; // no letters that join: Qt's own spacing
        QVERIFY2(runs.size() > 1, qPrintable(where + " is drawn without its spacing"));
        for (qsizetype i = 1; i < runs.size(); ++i) {
            const double gap = runs[i - 1].at.x() - (runs[i].at.x() + runs[i].width);
            QVERIFY2(gap >= gapOnDevice(op.spacing) - 0.5,
                     qPrintable(where + QStringLiteral(": «%1» and «%2» stand %3 dots apart")
                                            .arg(runs[i - 1].text, runs[i].text).arg(gap)));
        }
    }

    static QVariant sample(const FieldDef &f)
    {
        const QHash<QString, QVariant> &fixed = fixedValues();
        if (fixed.contains(f.name))
            return fixed.value(f.name);
        switch (f.type) {
        case FieldType::Decimal:
            return kAmount;
        case FieldType::Integer:
        case FieldType::Key:
            return 4321;
        case FieldType::Text:
            return f.width < 12 ? QStringLiteral("123") : QStringLiteral("شركت ساختماني نمونه");
        default:
            return QVariant();
        }
    }

    // What the screens fill in.
    static QHash<QString, Placeholder> fills()
    {
        const auto text = [](const QString &t) { return Placeholder::literal(t); };
        const QString amount = Amount::format(kAmount, u',');
        QHash<QString, Placeholder> h = {
            {QStringLiteral("province"), text(QStringLiteral("خراسان جنوبي"))},
            {QStringLiteral("kind"), text(QStringLiteral("(تملک)"))},
            {QStringLiteral("month"), text(QStringLiteral("اردیبهشت"))},
            {QStringLiteral("year"), text(kYear)},
            {QStringLiteral("total"), text(amount)},
            {QStringLiteral("account"), text(QStringLiteral("4001234567890"))},
            {QStringLiteral("amount"), text(amount)},
            {QStringLiteral("documents"), text(QStringLiteral("12 و 13"))},
            {QStringLiteral("heading"), text(QStringLiteral(" لیست سپرده ها - شركت ساختماني نمونه"))},
            {QStringLiteral("criteria"), text(QStringLiteral("نوع بودجه : تملک"))},
            {QStringLiteral("company"), text(QStringLiteral("شركت ساختماني نمونه"))},
            {QStringLiteral("contract"), Placeholder::isolatedParts({kContract, kDay}, QStringLiteral("  "))},
            {QStringLiteral("bank"), text(QStringLiteral("ملي ايران"))},
            {QStringLiteral("siteCaption"), text(QStringLiteral("اداره کل امور مالی استان"))},
        };
        for (int n = 1; n <= 6; ++n) {
            for (const char *column : {"deposit", "earlier", "current", "refunded", "remaining"})
                h.insert(QStringLiteral("%1:%2").arg(QLatin1String(column)).arg(n), text(amount));
            h.insert(QStringLiteral("official:%1").arg(n), text(QStringLiteral("علي نمونه")));
        }
        return h;
    }

    Status layOut(const QString &name, ReportBook &book, ReportPages *pages, int rows = kRows)
    {
        ReportTemplate *t = nullptr;
        if (Status st = book.get(name, &t); !st.ok())
            return st;
        const QHash<QString, Placeholder> filled = fills();
        for (const QString &element : t->placeholderNames()) {
            const auto fill = filled.constFind(element);
            if (fill != filled.cend()) {
                if (Status st = t->setPlaceholder(element, *fill); !st.ok())
                    return st;
            }
        }
        const TableDef table = templateTable(name);
        QVariantList row;
        for (const FieldDef &f : table.fields)
            row << sample(f);
        // One amount of 18 digits; the others small enough for the sums to stay within 19.
        QList<QVariantList> all(rows, row);
        for (int r = 1; r < rows; ++r) {
            for (int c = 0; c < table.fields.size(); ++c) {
                if (table.fields[c].type == FieldType::Decimal && !fixedField(table.fields[c].name))
                    all[r][c] = qlonglong(1500000);
            }
        }
        RecordSet set = RecordSet::inMemory(m_t->db(), table);
        set.setRows(all);
        if (Status st = set.open(); !st.ok())
            return st;
        return book.layout(name, set, lookup(organisation(jpegLogo())), pages);
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    void paper_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ReportBook().names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void paper()
    {
        QFETCH(QString, name);
        ReportBook book;
        ReportPages pages;
        const Status st = layOut(name, book, &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        ReportTemplate *t = nullptr;
        QVERIFY(book.get(name, &t).ok());

        for (int p = 0; p < pages.count(); ++p) {
            const ReportPage page = pages.page(p);
            QHash<QString, double> labelSize; // per row (top of the box) and asked size: the size drawn
            for (const DrawOp &op : page.ops) {
                if (op.kind != DrawOp::Kind::Text || op.text.isEmpty())
                    continue;
                const QString where = QStringLiteral("page %1: «%2»").arg(p + 1).arg(op.text.left(50));
                if (op.spacing != 0) {
                    checkSpaced(op, where);
                    if (QTest::currentTestFailed())
                        return;
                }
                QVERIFY2(op.style.px >= TextFit::smallestFor(op.text) - 1e-9, qPrintable(where + " is below its floor"));
                QVERIFY(TextFit::smallestFor(op.text) >= TextFit::kSmallestFigurePx);
                // The company status table groups its year column as it does its other numbers.
                const bool groupedYear = name == u"company_status" && op.name == u"cell:sal_bestankari";
                QVERIFY2(groupedYear || !op.text.contains(QStringLiteral("1,405")), qPrintable(where + " groups a year"));
                QVERIFY2(!op.text.contains(u'‹'), qPrintable(where + " shows a control as a mark"));
                if (op.label) {
                    const QString row = QStringLiteral("%1 %2").arg(op.box.top(), 0, 'f', 2).arg(op.askedPx);
                    const auto seen = labelSize.constFind(row);
                    if (seen == labelSize.cend())
                        labelSize.insert(row, op.style.px);
                    else
                        QVERIFY2(qFuzzyCompare(*seen, op.style.px),
                                 qPrintable(where + QStringLiteral(" drawn at %1 px, its row's labels at %2 px")
                                                        .arg(op.style.px).arg(*seen)));
                }
                if (op.name == u"cell:tozihat") // wrapped at a readable size in a row grown for it
                    QVERIFY2(op.wrap && op.box.height() > t->band(ReportBand::Data).height, qPrintable(where));
                if (op.name == u"cell:sal_bestankari")
                    QCOMPARE(op.text, groupedYear ? QStringLiteral("1,405") : kYear);
            }
            if (t->kind == ReportTemplate::Kind::Letter) {
                QCOMPARE(page.texts(QStringLiteral("page")), QStringList{QString::number(p + 1)});
                QCOMPARE(page.texts(QStringLiteral("pages")), QStringList{QString::number(pages.count())});
            }
        }
        if (t->kind == ReportTemplate::Kind::Letter)
            QVERIFY(pages.count() > 1);
        QStringList overflows;
        for (const TextOverflow &o : pages.overflows())
            overflows << o.name + QStringLiteral(": ") + o.text.left(40);
        QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QStringLiteral(" | "))));
    }

    // Where a spaced text is cut and how its pieces stand, right to left:
    // letters that join stay in one piece (lam and alef, a letter and its
    // mark, a word with a zero-width non-joiner); a number's digits keep
    // their left-to-right order within the line; a text of digits only has
    // no letters to join and keeps Qt's own spacing.
    void spacedPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rightToLeft"); // the runs drawn, blanks left out
        QTest::addColumn<bool>("qtSpacing");
        const auto list = [](const char *words) { return QString::fromUtf8(words).split(u'|'); };
        QTest::newRow("total label") << QStringLiteral("جمع : ") << list("جمع|:") << false;
        QTest::newRow("balance label") << QStringLiteral("مانده : ") << list("ما|ند|ه|:") << false;
        QTest::newRow("digits in a body line") << QStringLiteral("ماده 43 قانون") << list("ما|د|ه|3|4|قا|نو|ن") << false;
        QTest::newRow("lam alef and a mark") << QStringLiteral("سَلام") << list("سَلا|م") << false;
        QTest::newRow("zero-width non-joiner") << QStringLiteral("مي\u200Cشود") << list("مي\u200C|شو|د") << false;
        QTest::newRow("digits only") << QStringLiteral("1405") << list("1405") << true;
    }

    void spacedPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rightToLeft);
        QFETCH(bool, qtSpacing);
        const DrawOp op = spacedOp(text, 5);
        const QList<TextRecorder::Run> runs = drawnRuns(op);
        QStringList drawn;
        for (const TextRecorder::Run &run : runs) {
            drawn << run.text;
            QCOMPARE(run.letterSpacing != 0, qtSpacing);
        }
        QCOMPARE(drawn, rightToLeft);
        checkSpaced(op, text);
    }

    // The fitting measures a spaced text as wide as it is drawn: it keeps
    // its size in a cell just as wide, and shrinks in one a little narrower.
    void fitMeasuresWhatIsDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("spacing");
        QTest::newRow("body line") << QStringLiteral("به شرح سی دی پیوست اقدام نمایند .") << 1.0;
        QTest::newRow("word with digits") << QStringLiteral("ماده 43 قانون") << 5.0;
        QTest::newRow("digits only") << QStringLiteral("1405") << 5.0;
    }

    void fitMeasuresWhatIsDrawn()
    {
        QFETCH(QString, text);
        QFETCH(double, spacing);
        const DrawOp op = spacedOp(text, spacing);
        double left = 1e9;
        double right = -1e9;
        for (const TextRecorder::Run &run : drawnRuns(op)) {
            left = qMin(left, run.at.x());
            right = qMax(right, run.at.x() + run.width);
        }
        const double drawn = (right - left) * 25.4 / PdfExport::kDotsPerInch;
        TextFit fit(ReportFonts::load());
        const auto keepsSize = [&](double width) {
            const QRectF cell(0, 0, width + 2 * TextFit::kClearanceMm, 10);
            return fit.fit(text, op.style, spacing, cell, Qt::AlignHCenter).px == op.style.px;
        };
        QVERIFY2(keepsSize(drawn + 0.05), qPrintable(QString::number(drawn)));
        QVERIFY2(!keepsSize(drawn - 0.05), qPrintable(QString::number(drawn)));
    }

    // "جمع : " spaced on paper: its word "جمع" is the very shape the word
    // has unspaced (one connected stroke), and the colon stands two spaces
    // of 5 px further left than unspaced.
    void joinedLettersStayJoined()
    {
        const ReportFonts fonts = ReportFonts::load();
        const auto render = [&](const QString &text, double spacing) {
            QImage image(640, 90, QImage::Format_ARGB32_Premultiplied);
            image.setDotsPerMeterX(3780); // 96 dpi
            image.setDotsPerMeterY(3780);
            image.fill(Qt::white);
            DrawOp op = spacedOp(text, spacing);
            op.box = QRectF(5, 2, 150, 20);
            op.style.px = 40;
            ReportPage page;
            page.ops = {op};
            page.fittedFace = fonts.family();
            QPainter painter(&image);
            PagePainter(painter, fonts, 96).paint(page);
            return image;
        };
        const auto leftmostInk = [](const QImage &image) {
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        return x;
                }
            }
            return -1;
        };
        const QString word = QStringLiteral("جمع");
        const QString label = word + QStringLiteral(" : ");
        const QImage spaced = render(label, 5);
        const QImage plainWord = render(word, 0);
        const QImage plainLabel = render(label, 0);

        // Right of where the word begins, the spaced label is the word drawn alone.
        const int wordLeft = leftmostInk(plainWord);
        QVERIFY(wordLeft > 0);
        const QRect wordArea(wordLeft - 2, 0, spaced.width() - wordLeft + 2, spaced.height());
        QVERIFY2(spaced.copy(wordArea) == plainWord.copy(wordArea), "the word is not drawn as one joined shape");
        // Two spaces of 5 px: after the word and after the blank before the colon.
        QCOMPARE(leftmostInk(spaced), leftmostInk(plainLabel) - 10);
    }

    // A line whose pieces could not keep their directions alone (a Latin
    // contract number in brackets) is drawn whole, without the spacing.
    void mixedDirectionsDrawnUnspaced()
    {
        const DrawOp op = spacedOp(QStringLiteral("قرارداد (R-1) مورخ"), 5);
        double drawn = 0;
        for (const TextRecorder::Run &run : drawnRuns(op)) {
            QCOMPARE(run.letterSpacing, 0.0);
            drawn += run.width;
        }
        TextRecorder device(PdfExport::kDotsPerInch);
        const QFontMetricsF metrics(ReportFonts::load().font(op.style), &device);
        QVERIFY(qAbs(drawn - metrics.horizontalAdvance(op.text)) < 1);
    }

    // A PDF reader still reads the spaced texts in reading order: the total
    // label as it is; a letter's body line with its letters in order, a
    // reader taking the wider gaps between the pieces of a word for blanks.
    void spacedTextsReadBack()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        const QString label = QStringLiteral("جمع :");
        const QString line = QStringLiteral("به شرح سی دی پیوست اقدام نمایند .");
        ReportPage page;
        page.ops = {spacedOp(label + u' ', 5), spacedOp(line, 1)};
        page.ops[1].box.translate(0, 20);
        ReportPages pages;
        pages.append(page);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spaced.pdf"));
        QVERIFY(PdfExport::writeFile(pages, ReportFonts::load(), path).ok());
        QProcess process;
        process.start(pdftotext, {path, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        // The reader gives the letters' presentation forms and marks the
        // direction of its runs.
        QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(text));
        QCOMPARE(lines[0].simplified(), label);
        QCOMPARE(lines[1].simplified().remove(u' '), QString(line).remove(u' '));
    }

    // The contract's number and date on the refund sheet: each part set
    // apart, so "R-1" is read first (drawn at the right) in the
    // right-to-left line; a control stored in a part is shown as a mark,
    // the program's own isolating controls never are.
    void contractNumberKeepsItsPlace_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("printed");
        QTest::newRow("Latin letters") << kContract << kContract;
        QTest::newRow("a stored control shown") << QStringLiteral("R-1\u202E") << QStringLiteral("R-1‹U+202E›");
    }

    void contractNumberKeepsItsPlace()
    {
        QFETCH(QString, contract);
        QFETCH(QString, printed);
        ReportBook book;
        QVERIFY(book.setPlaceholder(QStringLiteral("refund_sheet"), QStringLiteral("contract"),
                                    Placeholder::isolatedParts({contract, kDay}, QStringLiteral("  ")))
                    .ok());
        ReportPages pages;
        RecordSet none(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(none.open().ok());
        QVERIFY(book.layout(QStringLiteral("refund_sheet"), none, lookup(organisation()), &pages).ok());
        const QString text = pages.page(0).texts(QStringLiteral("contract")).value(0);
        QCOMPARE(text, kIsolate + printed + kPop + QStringLiteral("  ") + kIsolate + kDay + kPop);

        // Laid out right to left as the painter draws it: the number lies right of the date.
        QTextLayout line(text, ReportFonts::load().font(TextStyle{}));
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        line.setTextOption(option);
        line.beginLayout();
        QTextLine l = line.createLine();
        l.setLineWidth(1000);
        line.endLayout();
        const double number = l.cursorToX(text.indexOf(u'R') + 1);
        const double date = l.cursorToX(text.indexOf(kDay) + 1);
        QVERIFY2(number > date, qPrintable(QStringLiteral("number at %1, date at %2").arg(number).arg(date)));
    }
};

QTEST_MAIN(TestReportPaper)
#include "tst_reportpaper.moc"
