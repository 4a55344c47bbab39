/*
 * Times two ways of producing the same long list report as PDF in memory and compares them. main
 * fills an SQLite database with BenchData::fillContracts and opens the seporde record set once. In
 * each round it does (a), laying out the sample_list template with ReportBook and writing it
 * through PdfExport, and then (b), calling bareLoop to draw the same texts straight onto a
 * QPdfWriter with QPainter. The first round is discarded; the medians of the rest give the ratio
 * a/b, which is checked against kMaxRatio. bareLoop counts its own pages, and a page count
 * different from the report's gives exit code 1.
 */
#include "amount.h"
#include "benchdata.h"
#include "database.h"
#include "pdfexport.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// A long list report made the way screens make it (a: the sample_list
// template laid out over the record set and written to PDF) against the
// least a program could do for the same texts (b: a bare loop that formats
// each cell and draws it with QPainter on a QPdfWriter, in the same face,
// sizes and places, page by page). Both write into memory.

namespace {

// Largest accepted a/b; a miss is only printed and does not change the exit code.
constexpr double kMaxRatio = 1.5;
// bareLoop draws at the same resolution that PdfExport uses.
constexpr int kDpi = PdfExport::kDotsPerInch;

struct Options
{
    int rows = 10000;
    int rounds = 3;
    quint32 seed = 1403;
};

// Figures of one round; only the first timed round's page and byte counts are printed.
struct Sample
{
    qint64 layoutNs = 0;
    qint64 paintNs = 0;
    qint64 bareNs = 0;
    int pages = 0;
    int barePages = 0;
    qint64 bytes = 0;
    qint64 bareBytes = 0;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Sorts a copy. An odd count takes the middle element and an even count averages the two middle
// ones: 3 values give index 1, 4 values give the mean of indices 1 and 2. The list must not be
// empty; readOptions keeps rounds positive.
double medianMs(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype mid = v.size() / 2;
    return v.size() % 2 ? ms(v[mid]) : (ms(v[mid - 1]) + ms(v[mid])) / 2;
}

QString fixed(double value, int width, int decimals = 1)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString &what, const Status &st)
{
    err() << "report_bench: " << what << ": " << st.message() << Qt::endl;
    return 2;
}

// Supplies the template's organisation fields, and bareLoop draws the same three values; any other
// field gives a null QVariant.
QVariant organisation(const QString &field)
{
    if (field == u"nam_dasgah1")
        return QStringLiteral("سازمان مديريت و برنامه ريزي");
    if (field == u"nam_dasgah2")
        return QStringLiteral("استانداري خراسان رضوي");
    if (field == u"date")
        return QStringLiteral("1403/05/12");
    return {};
}

// (b): the sample_list page drawn by hand. 28 rows on the first page
// (under the title), 34 on the others, 7.5 mm each, the same six cells.
qint64 bareLoop(const RecordSet &rows, const ReportFonts &fonts, int *pages, qint64 *bytes)
{
    // One column of the table: x and width in millimetres from the page's left edge, the
    // record-set column (-1 for the running row number), whether the value is an amount formatted
    // by Amount::format, and its alignment.
    struct Cell
    {
        double x, width;
        int column;
        bool grouped;
        Qt::Alignment align;
    };
    // Converts millimetres to device dots: kDpi dots per inch over 25.4 mm per inch. box applies
    // this to a rectangle given in millimetres.
    const double perMm = kDpi / 25.4;
    const auto box = [perMm](double x, double y, double w, double h) {
        return QRectF(x * perMm, y * perMm, w * perMm, h * perMm);
    };
    const QList<Cell> cells = {
        {188, 12, -1, true, Qt::AlignHCenter},
        {162, 26, rows.fieldIndex(QStringLiteral("gharardad")), false, Qt::AlignHCenter},
        {140, 22, rows.fieldIndex(QStringLiteral("t_gharardad")), false, Qt::AlignHCenter},
        {80, 60, rows.fieldIndex(QStringLiteral("onvan_sherkat")), false, Qt::AlignRight},
        {45, 35, rows.fieldIndex(QStringLiteral("mablagh_seporde")), true, Qt::AlignHCenter},
        {10, 35, rows.fieldIndex(QStringLiteral("mablagh_esterdad")), true, Qt::AlignHCenter},
    };
    const QStringList captions = {QStringLiteral("ردیف"), QStringLiteral("شماره قرارداد"),
                                  QStringLiteral("تاريخ قرارداد"), QStringLiteral("نام شركت"),
                                  QStringLiteral("مبلغ سپرده"), QStringLiteral("مبلغ استرداد")};
    const QFont data = fonts.font(*TextStyle::named(QStringLiteral("data")));
    const QFont caption = fonts.font(*TextStyle::named(QStringLiteral("caption")));
    const QFont heading = fonts.font(*TextStyle::named(QStringLiteral("heading")));
    const QFont title = fonts.font(*TextStyle::named(QStringLiteral("organisation")));
    const int total = rows.count();
    // The first page holds 28 rows and each later page 34. For 100 rows: 2 + (100 − 28 − 1) / 34 =
    // 4 pages, the last with 100 − 28 − 2 × 34 = 4 rows.
    int pageCount = total <= 28 ? 1 : 2 + (total - 28 - 1) / 34;
    const int lastRows = pageCount == 1 ? total : total - 28 - (pageCount - 2) * 34;
    // The last page's rows start 10 mm down, plus 41 mm for the title on a first page, plus 19.5
    // mm for the heading and captions.
    const double lastTop = pageCount == 1 ? 10 + 41 + 19.5 : 10 + 19.5;
    // The summary needs 16 mm below the last row. For 62 rows: 2 pages with 34 rows on the last,
    // and 29.5 + 255 + 16 = 300.5 > 287, so a third page holds only the summary. A single page of
    // 27 or 28 rows also spills: 70.5 + 27 × 7.5 + 16 = 289.
    if (lastTop + lastRows * 7.5 + 16 > 287) // the summary goes to a page of its own
        ++pageCount;

    QElapsedTimer timer;
    // The page counting and font lookups above run before the timer starts, so they fall outside
    // (b)'s time.
    timer.start();
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    // A4 with no margins, so every millimetre position is measured from the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    p.setLayoutDirection(Qt::RightToLeft);
    int row = 0;
    double y = 0;
    for (int page = 0; page < pageCount; ++page) {
        // Starts a new page before every page except the first.
        if (page > 0)
            writer.newPage();
        y = 10;
        // Only the first page carries the two organisation lines, which push the heading 41 mm
        // down.
        if (page == 0) {
            p.setFont(title);
            p.setPen(QColor(0, 0, 128));
            p.drawText(box(67.7, 28, 74.6, 8), Qt::AlignCenter, organisation(QStringLiteral("nam_dasgah1")).toString());
            p.drawText(box(47.5, 36, 115, 8), Qt::AlignCenter, organisation(QStringLiteral("nam_dasgah2")).toString());
            y += 41;
        }
        p.setFont(heading);
        p.setPen(QColor(0, 0, 128));
        p.drawText(box(80, y, 120, 8), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("گزارش سپرده ها"));
        p.setFont(caption);
        p.drawText(box(36, y, 14, 8), Qt::AlignCenter, QStringLiteral(": صفحه"));
        p.drawText(box(18, y, 10, 8), Qt::AlignCenter, QStringLiteral(": از"));
        for (int c = 0; c < cells.size(); ++c)
            p.drawText(box(cells[c].x, y + 10.5, cells[c].width, 9), Qt::AlignCenter, captions[c]);
        p.setPen(QColor(0, 128, 0));
        // Page number and page count, in green, next to their captions.
        p.drawText(box(28, y, 8, 8), Qt::AlignCenter, QString::number(page + 1));
        p.drawText(box(10, y, 8, 8), Qt::AlignCenter, QString::number(pageCount));
        y += 19.5;
        p.setFont(data);
        p.setPen(QColor(0, 0, 255));
        // last never passes total; on a page that holds only the summary, row already equals
        // total, so no rows are drawn and y stays at the top of the table.
        const int last = std::min(total, row + (page == 0 ? 28 : 34));
        for (; row < last; ++row, y += 7.5) {
            for (const Cell &c : cells) {
                // A column of -1 shows row + 1, the row number counted from one.
                const QVariant &v = c.column < 0 ? QVariant(row + 1) : rows.valueAt(row, c.column);
                const QString text = c.grouped ? Amount::format(v.toLongLong()) : v.toString();
                p.drawText(box(c.x, y, c.width, 7.2), c.align | Qt::AlignVCenter, text);
            }
        }
    }
    // The summary under the last row: totals, then the date line.
    qint64 deposits = 0;
    qint64 refunds = 0;
    // The two amount columns are totalled in a second pass over all rows, still inside the timed
    // part.
    for (int r = 0; r < total; ++r) {
        deposits += rows.valueAt(r, cells[4].column).toLongLong();
        refunds += rows.valueAt(r, cells[5].column).toLongLong();
    }
    p.setFont(caption);
    p.setPen(QColor(0, 0, 128));
    // y is now just below the last row drawn; the date line goes 8.4 mm lower.
    p.drawText(box(cells[3].x, y, cells[3].width, 7.2), Qt::AlignCenter, QStringLiteral("جمع : "));
    p.drawText(box(35, y + 8.4, 15, 7), Qt::AlignCenter, QStringLiteral(": تاريخ"));
    p.setFont(data);
    p.setPen(QColor(0, 0, 255));
    p.drawText(box(cells[4].x, y, cells[4].width, 7.2), Qt::AlignCenter, Amount::format(deposits));
    p.drawText(box(cells[5].x, y, cells[5].width, 7.2), Qt::AlignCenter, Amount::format(refunds));
    p.setFont(fonts.font(*TextStyle::named(QStringLiteral("number"))));
    p.setPen(QColor(0, 128, 0));
    p.drawText(box(10, y + 8.4, 25, 7), Qt::AlignCenter, organisation(QStringLiteral("date")).toString());
    // end() finishes writing the PDF into pdf before its size is read below.
    p.end();
    *pages = pageCount;
    *bytes = pdf.size();
    return timer.nsecsElapsed();
}

bool readOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("List report (layout + PDF) against a bare QPainter loop."));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Contracts (10000)."), QStringLiteral("N"),
                                  QString::number(o->rows));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Timed rounds (3)."),
                                    QStringLiteral("N"), QString::number(o->rounds));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated data (1403)."),
                                  QStringLiteral("N"), QString::number(o->seed));
    parser.addOptions({rows, rounds, seed});
    parser.process(app);
    bool a = false, b = false, c = false;
    o->rows = parser.value(rows).toInt(&a);
    o->rounds = parser.value(rounds).toInt(&b);
    o->seed = parser.value(seed).toUInt(&c);
    // seed may be zero; rows and rounds must be positive.
    return a && o->rows > 0 && b && o->rounds > 0 && c;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets fonts and painting work without a display, unless the caller has
    // already set QT_QPA_PLATFORM.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    Options o;
    if (!readOptions(app, &o)) {
        err() << "report_bench: --rows and --rounds take a positive number, --seed a non-negative one" << Qt::endl;
        return 2;
    }

    QTemporaryDir dir;
    Database db(ConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                 + dir.filePath(QStringLiteral("bench.sqlite"))));
    if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok())
        return fail(QStringLiteral("open"), st);
    if (Status st = db.createSchema(); !st.ok())
        return fail(QStringLiteral("schema"), st);
    if (Status st = BenchData::fillContracts(db, o.rows, o.seed); !st.ok())
        return fail(QStringLiteral("fill"), st);
    // Opened once; (a) and (b) read the same rows in every round.
    RecordSet rows(db, QStringLiteral("seporde"));
    if (Status st = rows.open(); !st.ok())
        return fail(QStringLiteral("record set"), st);

    const ReportFonts fonts = ReportFonts::load();
    out << "report_bench: " << o.rows << " contracts, " << o.rounds << " rounds, seed " << o.seed << ", Qt "
        << qVersion() << ", face " << fonts.description()
#ifdef NDEBUG
        << ", optimised build"
#else
        << ", DEBUG build (figures not meaningful)"
#endif
        << Qt::endl;

    ReportBook book;
    const FieldLookup org = organisation;
    QList<Sample> samples;
    // One unmeasured round of each first (fonts, caches), then rounds that
    // alternate (a) and (b) so both see the same machine load.
    for (int round = -1; round < o.rounds; ++round) {
        Sample s;
        QElapsedTimer timer;
        timer.start();
        ReportPages pages;
        if (Status st = book.layout(QStringLiteral("sample_list"), rows, org, &pages); !st.ok())
            return fail(QStringLiteral("layout"), st);
        s.layoutNs = timer.nsecsElapsed();
        timer.restart();
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        if (Status st = PdfExport::write(pages, fonts, &buffer); !st.ok())
            return fail(QStringLiteral("pdf"), st);
        s.paintNs = timer.nsecsElapsed();
        s.pages = pages.count();
        s.bytes = pdf.size();
        s.bareNs = bareLoop(rows, fonts, &s.barePages, &s.bareBytes);
        if (round >= 0)
            samples << s;
    }

    QList<qint64> layout, paint, report, bare;
    for (const Sample &s : samples) {
        layout << s.layoutNs;
        paint << s.paintNs;
        report << s.layoutNs + s.paintNs;
        bare << s.bareNs;
    }
    const double a = medianMs(report);
    const double b = medianMs(bare);
    // Medians are taken separately for the report total and the bare loop, so the ratio compares
    // typical rounds rather than pairs.
    const double ratio = a / b;
    out << Qt::endl
        << "Median of " << o.rounds << " rounds, PDF written to memory at " << kDpi << " dpi:" << Qt::endl
        << "  (a) report: layout              " << fixed(medianMs(layout), 9) << " ms" << Qt::endl
        << "  (a) report: paint to PDF        " << fixed(medianMs(paint), 9) << " ms" << Qt::endl
        << "  (a) report, total               " << fixed(a, 9) << " ms   " << samples.first().pages << " pages, "
        << samples.first().bytes / 1024 << " KiB" << Qt::endl
        << "  (b) bare QPainter loop          " << fixed(b, 9) << " ms   " << samples.first().barePages
        << " pages, " << samples.first().bareBytes / 1024 << " KiB (texts only, no frames)" << Qt::endl
        << "  a/b                             " << fixed(ratio, 9, 3) << "      target <= " << kMaxRatio << ":   "
        << (ratio <= kMaxRatio ? "met" : "MISSED") << Qt::endl;
    // Runs after the figures are printed; differing page counts return 1, while a missed ratio
    // still returns 0.
    if (samples.first().pages != samples.first().barePages) {
        err() << "report_bench: PAGE COUNTS DIFFER between the report and the bare loop" << Qt::endl;
        return 1;
    }
    return 0;
}
