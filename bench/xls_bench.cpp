/*
 * Times XlsWriter building and saving a generated table, then times python3-xlwt writing the same
 * cells, and reports how many times slower xlwt was. main builds every row from a seeded generator
 * with makeRow, counts the non-empty cells and the distinct texts, and takes the median of several
 * XlsWriter rounds. It then looks for a python3 that can import xlwt and writes the cells to a
 * tab-separated file with encodeRow. The embedded script reads that file and prints its own
 * building-and-saving time as JSON, which main parses. Bad options and failures exit with 2; a
 * missing xlwt ends with 0 after printing XlsWriter's figure.
 */
#include "xlswriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// Writing a treasury-letter sized .xls (and far larger: 50,000 rows of 20
// columns) with XlsWriter, against Debian's python3-xlwt writing the very
// same cells with the same number formats and footer, in one run.

namespace {

// The same two format strings go to XlsWriter and, as arguments, to the script, so both files
// carry the same number formats.
const QString kIntegerFormat = QStringLiteral("###############");
const QString kRealFormat = QStringLiteral("#############################");
// xlwt's time divided by XlsWriter's must reach this ratio for the result line to say "met".
constexpr double kTargetRatio = 5.0;

// Reads the cells (one row a line, cells by tabs, each led by i, r or s for
// integer, real or text; an empty field is an empty cell), then times the
// building and saving of the workbook only.
const char *const kXlwtScript = R"PY(
import json, os, sys, time
import xlwt
source, target, integer_format, real_format = sys.argv[1:5]
rows = []
with open(source, encoding='utf-8') as f:
    for line in f:
        cells = []
        for cell in line.rstrip('\n').split('\t'):
            if not cell:
                cells.append(None)
            elif cell[0] == 'i':
                cells.append(int(cell[1:]))
            elif cell[0] == 'r':
                cells.append(float(cell[1:]))
            else:
                cells.append(cell[1:])
        rows.append(cells)
start = time.perf_counter()
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Sheet 1')
sheet.header_str = b''
sheet.footer_str = b'Page &P of &N'
integer_style = xlwt.easyxf(num_format_str=integer_format)
real_style = xlwt.easyxf(num_format_str=real_format)
for r, cells in enumerate(rows):
    row = sheet.row(r)
    for c, value in enumerate(cells):
        if value is None:
            continue
        if isinstance(value, int):
            row.write(c, value, integer_style)
        elif isinstance(value, float):
            row.write(c, value, real_style)
        else:
            row.write(c, value)
book.save(target)
seconds = time.perf_counter() - start
print(json.dumps({'seconds': seconds, 'version': xlwt.__VERSION__, 'python': sys.version.split()[0]}))
)PY";

// These defaults also appear as the command line's defaults. rows and columns are held to
// XlsWriter's limits.
struct Options
{
    int rows = 50000;
    int columns = 20;
    int rounds = 3;
    quint32 seed = 1404;
};

const QStringList kCompanyWords = {
    QStringLiteral("ساختماني"), QStringLiteral("كيان"), QStringLiteral("پارس"), QStringLiteral("آبرساني"),
    QStringLiteral("راه و ساختمان"), QStringLiteral("سازه"), QStringLiteral("نوين"), QStringLiteral("البرز"),
    QStringLiteral("زاگرس"), QStringLiteral("مهندسي"), QStringLiteral("بنا گستر"), QStringLiteral("تدبير"),
    QStringLiteral("عمران"), QStringLiteral("پيمانكاري"), QStringLiteral("ايمن"), QStringLiteral("سپاهان")};
const QStringList kDepositKinds = {QStringLiteral("حسن انجام كار"), QStringLiteral("شركت در مناقصه"),
                                   QStringLiteral("پيش پرداخت"), QStringLiteral("تضمين تعهدات"),
                                   QStringLiteral("ساير")};
const QStringList kBanks = {QStringLiteral("Melli"), QStringLiteral("Sepah"), QStringLiteral("Mellat"),
                            QStringLiteral("Tejarat"), QStringLiteral("Saderat"), QStringLiteral("Keshavarzi"),
                            QStringLiteral("Maskan"), QStringLiteral("Refah")};

// One row of the letters' kind of data: numbers, amounts, Jalali years,
// Persian names and descriptions, Latin codes, commas and some empty cells.
QVariantList makeRow(int r, int columns, QRandomGenerator &random)
{
    // Picks one entry of the list uniformly, drawing from the same generator as every other cell.
    auto word = [&](const QStringList &list) { return list[random.bounded(int(list.size()))]; };
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        // Columns past 20 repeat the pattern. For example, column 21 takes case 1 and column 25
        // takes case 5.
        switch (c % 20) {
        case 0: row << r + 1; break;
        // The value is stored as a qlonglong, so encodeRow writes it as an 'i' cell and both
        // writers treat it as an integer.
        case 1: row << qlonglong(random.bounded(1000, 1000000)) * 1000; break;          // up to 10 digits
        case 2: row << qlonglong(random.bounded(1, 999999)) * 1000000007LL; break;      // up to 15 digits
        case 3: row << random.bounded(1, 500); break;
        case 4: row << 1390 + random.bounded(15); break;
        case 5: row << QStringLiteral(","); break;
        // The first arg fills %1 and %2 with two company words, and the second fills %3 with r %
        // 3000.
        case 6: row << QStringLiteral("شركت %1 %2 %3").arg(word(kCompanyWords), word(kCompanyWords)).arg(r % 3000); break;
        case 7:
            row << QStringLiteral("سپرده %1 قرارداد شماره %2 مورخ 1403/%3/%4 طرح %5")
                       .arg(word(kDepositKinds))
                       .arg(100000 + r)
                       .arg(1 + r % 12, 2, 10, QChar(u'0'))
                       .arg(1 + r % 29, 2, 10, QChar(u'0'))
                       .arg(word(kCompanyWords));
            break;
        case 8: row << word(kDepositKinds); break;
        case 9: row << QStringLiteral(","); break;
        case 10: row << QStringLiteral("IR%1%2").arg(random.bounded(10, 99)).arg(qulonglong(r) * 7919ULL + 10000000000ULL); break;
        case 11: row << word(kBanks); break;
        case 12: row << QStringLiteral("C-1404-%1").arg(r, 5, 10, QChar(u'0')); break;
        case 13: row << QStringLiteral(","); break;
        // Every value is a multiple of an eighth. For example, 12345 / 8 = 1543.125.
        case 14: row << random.bounded(1000000) / 8.0; break;                           // reals, most exact in RK
        // Rows 0, 5, 10 and so on get an empty cell here.
        case 15: row << (r % 5 == 0 ? QVariant() : QVariant(random.bounded(100000))); break;
        // generateDouble lies in [0, 1), so these reals lie in [0, 1e6).
        case 16: row << random.generateDouble() * 1e6; break;                            // reals needing 8 bytes
        // Rows 0, 3, 6 and so on get an empty cell here.
        case 17: row << (r % 3 == 0 ? QVariant() : QVariant(QStringLiteral("ن-%1").arg(r % 400))); break;
        case 18: row << QStringLiteral("1404/%1/%2").arg(1 + r % 12, 2, 10, QChar(u'0')).arg(1 + r % 30, 2, 10, QChar(u'0')); break;
        default: row << QStringLiteral(","); break;
        }
    }
    return row;
}

// The cells as the python script reads them.
QString encodeRow(const QVariantList &row)
{
    QStringList cells;
    cells.reserve(row.size());
    for (const QVariant &v : row) {
        if (v.isNull())
            cells << QString();
        else if (v.typeId() == QMetaType::Double)
            cells << u'r' + QString::number(v.toDouble(), 'g', 17);
        else if (v.typeId() == QMetaType::QString)
            cells << u's' + v.toString();
        else
            cells << u'i' + QString::number(v.toLongLong());
    }
    return cells.join(u'\t');
}

// Tries /usr/bin/python3 first, then python3 on PATH. The first one that imports xlwt and exits 0
// within 60 s is returned. An empty string means neither did.
QString pythonWithXlwt()
{
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (candidate.isEmpty() || !QFileInfo(candidate).isExecutable())
            continue;
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import xlwt")});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// The help text shows the current values of *o as the defaults. All four values must parse. rows
// must lie in 1 to kMaxRows, columns in 1 to kMaxColumns, and rounds must be above 0; any unsigned
// seed is accepted. process() itself ends the program for --help or an unknown option.
bool readOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("XlsWriter against python3-xlwt writing the same cells."));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows (50000, at most 65536)."),
                                  QStringLiteral("N"), QString::number(o->rows));
    const QCommandLineOption columns(QStringLiteral("columns"), QStringLiteral("Columns (20, at most 256)."),
                                     QStringLiteral("N"), QString::number(o->columns));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Timed rounds of XlsWriter (3)."),
                                    QStringLiteral("N"), QString::number(o->rounds));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated cells (1404)."),
                                  QStringLiteral("N"), QString::number(o->seed));
    parser.addOptions({rows, columns, rounds, seed});
    parser.process(app);
    bool ok[4] = {};
    o->rows = parser.value(rows).toInt(&ok[0]);
    o->columns = parser.value(columns).toInt(&ok[1]);
    o->rounds = parser.value(rounds).toInt(&ok[2]);
    o->seed = parser.value(seed).toUInt(&ok[3]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && o->rows > 0
        && o->rows <= XlsWriter::kMaxRows && o->columns > 0 && o->columns <= XlsWriter::kMaxColumns
        && o->rounds > 0;
}

// A single static stream serves every error message, and Qt::endl flushes it each time.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// For example, 1.23456 becomes "    1.235 s".
QString seconds(double s)
{
    return QString::number(s, 'f', 3).rightJustified(9) + QStringLiteral(" s");
}

// For example, 3,145,728 bytes gives "3.0 MB".
QString megabytes(const QString &path)
{
    return QString::number(double(QFileInfo(path).size()) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Options o;
    if (!readOptions(app, &o)) {
        err() << "xls_bench: --rows takes 1..65536, --columns 1..256, --rounds a positive number" << Qt::endl;
        return 2;
    }
    // The temporary folder and both .xls files are removed when dir goes out of scope.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        err() << "xls_bench: no temporary folder: " << dir.errorString() << Qt::endl;
        return 2;
    }

    // The fixed seed makes every run write the same table.
    QRandomGenerator random(o.seed);
    QList<QVariantList> table;
    table.reserve(o.rows);
    for (int r = 0; r < o.rows; ++r)
        table << makeRow(r, o.columns, random);
    qsizetype cells = 0;
    QSet<QString> distinct;
    for (const QVariantList &row : std::as_const(table)) {
        for (const QVariant &v : row) {
            cells += v.isNull() ? 0 : 1;
            if (v.typeId() == QMetaType::QString)
                distinct.insert(v.toString());
        }
    }
    out << "xls_bench: " << o.rows << " rows x " << o.columns << " columns, " << cells << " cells, "
        << distinct.size() << " distinct texts, seed " << o.seed << ", Qt " << qVersion()
#ifdef NDEBUG
        << ", optimised build"
#else
        << ", DEBUG build"
#endif
        << Qt::endl;

    // (a) XlsWriter: adding the rows and saving the file.
    const QString ours = dir.filePath(QStringLiteral("xlswriter.xls"));
    QList<double> runs;
    // Each round builds a new writer, adds every row and saves over the same file. Generating the
    // table is outside the timer. A failed save ends the run with 2.
    for (int round = 0; round < o.rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        XlsWriter writer;
        writer.setNumberFormats(kIntegerFormat, kRealFormat);
        for (const QVariantList &row : std::as_const(table))
            writer.addRow(row);
        if (Status st = writer.save(ours); !st.ok()) {
            err() << "xls_bench: " << st.message() << Qt::endl;
            return 2;
        }
        runs << double(timer.nsecsElapsed()) / 1e9;
    }
    // After sorting, the middle element is taken. With 3 rounds that is index 1; with 4 it is
    // index 2, the upper of the two middle values.
    std::sort(runs.begin(), runs.end());
    const double oursSeconds = runs[runs.size() / 2];
    out << "  (a) XlsWriter              " << seconds(oursSeconds) << "   median of " << o.rounds
        << " rounds, file " << megabytes(ours) << Qt::endl;

    // (b) python3-xlwt on the same cells.
    const QString python = pythonWithXlwt();
    if (python.isEmpty()) {
        out << "  (b) python3-xlwt is not installed (apt-get install python3-xlwt): no baseline" << Qt::endl;
        return 0;
    }
    const QString source = dir.filePath(QStringLiteral("cells.txt"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly)) {
            err() << "xls_bench: " << f.errorString() << Qt::endl;
            return 2;
        }
        QTextStream cellsOut(&f);
        cellsOut.setEncoding(QStringConverter::Utf8);
        for (const QVariantList &row : std::as_const(table))
            cellsOut << encodeRow(row) << '\n';
    }
    const QString theirs = dir.filePath(QStringLiteral("xlwt.xls"));
    QProcess p;
    // The script comes in through -c, so its sys.argv[1:5] are the source file, the target file
    // and the two formats. It runs once, and its timing leaves out reading cells.txt.
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kXlwtScript), source, theirs, kIntegerFormat, kRealFormat});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        err() << "xls_bench: xlwt failed: " << QString::fromUtf8(p.readAllStandardError()) << Qt::endl;
        return 2;
    }
    // If stdout holds no JSON object, the object is empty and seconds reads 0. The ratio then
    // reads 0 and the result line says MISSED.
    const QJsonObject report = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const double xlwtSeconds = report[QStringLiteral("seconds")].toDouble();
    out << "  (b) xlwt " << report[QStringLiteral("version")].toString() << ", python "
        << report[QStringLiteral("python")].toString() << " " << seconds(xlwtSeconds)
        << "   one round, building and saving only, file " << megabytes(theirs) << Qt::endl;
    // For example, if xlwt takes 6.0 s and XlsWriter 1.0 s, the ratio is 6.0, which meets the
    // target of 5.
    const double ratio = oursSeconds > 0 ? xlwtSeconds / oursSeconds : 0;
    out << "  b/a                        " << QString::number(ratio, 'f', 1).rightJustified(9)
        << " x   target >= " << kTargetRatio << " x: " << (ratio >= kTargetRatio ? "met" : "MISSED") << Qt::endl;
    return 0;
}
