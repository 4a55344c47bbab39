/*
 * Builds a SQLite file in a temporary folder, fills it with generated contracts, opens one
 * RecordSet snapshot of seporde and one prepared SqlSearch, then times both against each keystroke
 * of three typed words. main times the first filter on its own, then runs a warm-up pass that
 * records the row counts of (a), (b) and a folded reference. After that come timed rounds in which
 * (a) and (b) alternate. A per-text table and a summary judge the medians against a 16 ms frame
 * and an a/b ratio of at most 0.5. The exit code is 1 when any text's row counts are inconsistent
 * and 2 when setup or a run fails.
 */
#include "benchdata.h"
#include "database.h"
#include "filterbuilder.h"
#include "recordset.h"
#include "sqlsearch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// Compares the two ways a search screen can narrow the contracts on each
// keystroke: RecordSet::setFilter over the rows already held in memory (a),
// and the same condition run by SQLite with every row fetched (b).

namespace {

// The date bounds are fixed for the whole run, so only the name part of the condition changes from
// one keystroke to the next; SqlSearch is given the same two bounds.
const QString kFrom = QStringLiteral("1396/01/01");
const QString kTo = QStringLiteral("1399/12/29");
// One frame's budget: the pooled median of (a) and the slowest text's median of (a) must each stay
// below it.
constexpr double kFrameMs = 16.0;
// (a) must take at most half of (b)'s time, compared by pooled medians.
constexpr double kMaxRatio = 0.5;

// What the name box holds after each keystroke while a user types three words.
QStringList typedTexts()
{
    // Each prefix of each word in turn, so "tech" yields t, te, tec, tech; the list never restarts
    // the box between words.
    QStringList out;
    for (const QString &word : {QStringLiteral("ساختمان"), QStringLiteral("tech"), QStringLiteral("کیان")}) {
        for (int n = 1; n <= word.size(); ++n)
            out << word.left(n);
    }
    return out;
}

// The filter text a search screen builds from its name box and date range.
QString filterFor(const QString &typed)
{
    // The timed (a) runs use this text, and the table header prints it with <typed> in place of
    // the name.
    return FilterBuilder::build({
        {QStringLiteral("onvan_sherkat  Like  "), FilterBuilder::Form::Contains, typed},
        {QStringLiteral("t_gharardad >="), FilterBuilder::Form::QuotedEquality, kFrom},
        {QStringLiteral("t_gharardad <="), FilterBuilder::Form::QuotedEquality, kTo},
    });
}

// One typed text's outcome; the row counts stay -1 until the warm-up pass fills them.
struct TextResult
{
    QString typed;
    // Set from SqlSearch::agreesWithFold before any timing, so that cost is not inside a sample.
    bool agrees = false; // (a) and (b) must find the same rows
    int memoryRows = -1;
    int sqlRows = -1;
    int referenceRows = -1;
    // One sample per timed round, in nanoseconds; the warm-up pass adds none.
    QList<qint64> memoryNs;
    QList<qint64> sqlNs;

    bool consistent() const
    {
        // (a) must always equal the folded reference and never find fewer rows than (b), since
        // folding only widens matches; equality with (b) is required only when agrees. Example:
        // memory 40, reference 40, SQL 35 is consistent when agrees is false and a MISMATCH when
        // it is true.
        return memoryRows == referenceRows && memoryRows >= sqlRows && (!agrees || memoryRows == sqlRows);
    }
};

struct Options
{
    // These defaults also serve as the default values shown by --help.
    int rows = 100000;
    int rounds = 15;
    quint32 seed = 1403;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double medianMs(QList<qint64> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype mid = samples.size() / 2;
    return samples.size() % 2 ? ms(samples[mid]) : (ms(samples[mid - 1]) + ms(samples[mid])) / 2;
}

// Numbers wider than the width are not cut, only left unpadded.
QString fixed(double value, int width, int decimals = 2)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

QString number(int value, int width)
{
    return QString::number(value).rightJustified(width);
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

// QCommandLineParser::process ends the program itself on --help or an unknown option. The fields
// of o are overwritten even when this returns false. Rows and rounds must parse and be positive,
// and the seed must parse as unsigned, so a negative seed is rejected.
bool readOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("In-memory filter against SQLite LIKE, per keystroke."));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Contracts to generate (100000)."),
                                  QStringLiteral("N"), QString::number(o->rows));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Timed rounds over all texts (15)."),
                                    QStringLiteral("N"), QString::number(o->rounds));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated data (1403)."),
                                  QStringLiteral("N"), QString::number(o->seed));
    parser.addOptions({rows, rounds, seed});
    parser.process(app);
    bool rowsOk = false;
    bool roundsOk = false;
    bool seedOk = false;
    o->rows = parser.value(rows).toInt(&rowsOk);
    o->rounds = parser.value(rounds).toInt(&roundsOk);
    o->seed = parser.value(seed).toUInt(&seedOk);
    return rowsOk && o->rows > 0 && roundsOk && o->rounds > 0 && seedOk;
}

QTextStream &err()
{
    // One stream over stderr shared by fail and main; Qt::endl flushes it after each message.
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString &what, const Status &st)
{
    err() << "filter_bench: " << what << ": " << st.message() << Qt::endl;
    // Exit code 2 marks any setup or run failure, kept apart from the 1 for mismatched counts.
    return 2;
}

void printTable(QTextStream &out, const QList<TextResult> &results, int rounds)
{
    out << Qt::endl
        << "Per keystroke, median of " << rounds << " rounds." << Qt::endl
        << "(a) RecordSet::setFilter(\"" << filterFor(QStringLiteral("<typed>")) << "\")" << Qt::endl
        << "(b) SELECT <all 14 columns> FROM seporde WHERE onvan_sherkat LIKE '%<typed>%'" << Qt::endl
        << "    AND t_gharardad >= '" << kFrom << "' AND t_gharardad <= '" << kTo
        << "'  (prepared once, every row fetched)" << Qt::endl
        << Qt::endl
        << "   #  rows (a)  rows (b)  rows ref  check     (a) ms    (b) ms    a/b  typed" << Qt::endl;
    for (int i = 0; i < results.size(); ++i) {
        const TextResult &r = results[i];
        // A MISMATCH outranks the equal/folds label, so an inconsistent text is always visible.
        const QString check = !r.consistent() ? QStringLiteral("MISMATCH")
                                              : (r.agrees ? QStringLiteral("equal") : QStringLiteral("folds"));
        const double a = medianMs(r.memoryNs);
        const double b = medianMs(r.sqlNs);
        // A zero (b) median prints an a/b of 0 rather than dividing.
        out << number(i + 1, 4) << number(r.memoryRows, 10) << number(r.sqlRows, 10) << number(r.referenceRows, 10)
            << "  " << check.leftJustified(8) << fixed(a, 10) << fixed(b, 10) << fixed(b > 0 ? a / b : 0, 7)
            << QStringLiteral("  «") << r.typed << QStringLiteral("»") << Qt::endl;
    }
    out << Qt::endl
        << "rows (a) in memory, (b) SQLite LIKE, ref SQLite with yeh and kaf folded by replace()." << Qt::endl
        << "check 'equal': (a) and (b) compared and equal, for texts of ASCII and of Arabic-script letters" << Qt::endl
        << "  other than yeh/kaf. 'folds': (a) and (b) not compared, since SQLite LIKE ignores case for" << Qt::endl
        << "  ASCII only and treats Arabic and Persian yeh/kaf (ي/ی, ك/ک) as different letters while the" << Qt::endl
        << "  in-memory like folds them; (a) must then equal the reference and be at least (b)." << Qt::endl;
}

void printSummary(QTextStream &out, const QList<TextResult> &results, double firstMs)
{
    // The pooled lists hold every sample of every text, so the median is taken over texts × rounds
    // keystrokes.
    QList<qint64> allMemory;
    QList<qint64> allSql;
    double slowest = 0;
    for (const TextResult &r : results) {
        allMemory << r.memoryNs;
        allSql << r.sqlNs;
        // slowest is the largest of the per-text medians of (a), not the largest single sample.
        slowest = std::max(slowest, medianMs(r.memoryNs));
    }
    const double a = medianMs(allMemory);
    const double b = medianMs(allSql);
    const double ratio = b > 0 ? a / b : 0;
    out << Qt::endl
        << "First keystroke on a fresh snapshot (also folds the name column): " << fixed(firstMs, 8) << " ms"
        << Qt::endl
        << "Median per keystroke over " << allMemory.size() << " keystrokes:" << Qt::endl
        << "  (a) in memory, RecordSet::setFilter " << fixed(a, 8) << " ms   target < " << kFrameMs
        << " ms:  " << verdict(a < kFrameMs) << Qt::endl
        << "  (b) SQLite, prepared query         " << fixed(b, 8) << " ms" << Qt::endl
        << "  a/b                                " << fixed(ratio, 8, 3) << "      target <= " << kMaxRatio
        << ":   " << verdict(ratio <= kMaxRatio) << Qt::endl
        << "  slowest text, median of (a)        " << fixed(slowest, 8) << " ms   target < " << kFrameMs
        << " ms:  " << verdict(slowest < kFrameMs) << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Options o;
    if (!readOptions(app, &o)) {
        err() << "filter_bench: --rows and --rounds take a positive number, --seed a non-negative one" << Qt::endl;
        return 2;
    }

    // The folder and the database file in it are removed when main returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("temporary folder"), Status::failure(dir.errorString()));
    Database db(ConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                 + dir.filePath(QStringLiteral("bench.sqlite"))));
    if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok())
        return fail(QStringLiteral("open"), st);
    if (Status st = db.createSchema(); !st.ok())
        return fail(QStringLiteral("schema"), st);

    // The status is ignored; if the query fails the version prints as an empty string.
    QString sqliteVersion;
    (void)db.exec(QStringLiteral("SELECT sqlite_version()"), {},
                  [&](const QSqlQuery &q) { sqliteVersion = q.value(0).toString(); });
    out << "filter_bench: " << o.rows << " contracts, " << o.rounds << " rounds, seed " << o.seed << ", Qt "
        << qVersion() << ", SQLite " << sqliteVersion
#ifdef NDEBUG
        << ", optimised build"
#else
        << ", DEBUG build (figures not meaningful)"
#endif
        << Qt::endl;

    QElapsedTimer timer;
    timer.start();
    // The timer covers only the fill; schema creation comes before it.
    if (Status st = BenchData::fillContracts(db, o.rows, o.seed); !st.ok())
        return fail(QStringLiteral("fill"), st);
    out << "  generating the rows:        " << fixed(ms(timer.nsecsElapsed()), 9) << " ms" << Qt::endl;

    RecordSet rs(db, QStringLiteral("seporde"));
    timer.restart();
    // open reads the snapshot that every later setFilter works on, and is timed on its own.
    if (Status st = rs.open(); !st.ok())
        return fail(QStringLiteral("record set"), st);
    out << "  RecordSet::open (snapshot): " << fixed(ms(timer.nsecsElapsed()), 9) << " ms" << Qt::endl;

    // Prepared once with the date bounds; each later run binds only the typed text.
    SqlSearch sql(db, kFrom, kTo);
    if (Status st = sql.prepare(); !st.ok())
        return fail(QStringLiteral("prepare"), st);

    // The result list is built before any timing, in typedTexts order, which is also the row order
    // of the printed table.
    QList<TextResult> results;
    for (const QString &typed : typedTexts()) {
        TextResult r;
        r.typed = typed;
        r.agrees = SqlSearch::agreesWithFold(typed);
        results << r;
    }

    // The first filter on a fresh snapshot also folds the whole name column.
    timer.restart();
    // results[0] is the first letter of the first word; this sample is printed apart and kept out
    // of the medians.
    if (Status st = rs.setFilter(filterFor(results[0].typed)); !st.ok())
        return fail(QStringLiteral("filter"), st);
    const double firstMs = ms(timer.nsecsElapsed());

    // Warm-up pass, which also collects the row counts of both ways.
    for (TextResult &r : results) {
        if (Status st = rs.setFilter(filterFor(r.typed)); !st.ok())
            return fail(QStringLiteral("filter"), st);
        r.memoryRows = rs.count();
        // run reports how many rows (b) fetched; foldedCount gives the reference with yeh and kaf
        // folded.
        if (Status st = sql.run(r.typed, &r.sqlRows); !st.ok())
            return fail(QStringLiteral("query"), st);
        if (Status st = sql.foldedCount(r.typed, &r.referenceRows); !st.ok())
            return fail(QStringLiteral("reference count"), st);
    }

    // Rounds interleave (a) and (b) so that both see the same machine load.
    for (int round = 0; round < o.rounds; ++round) {
        for (TextResult &r : results) {
            // The filter text is built before the timer restarts, so string building is outside
            // (a)'s sample.
            const QString text = filterFor(r.typed);
            timer.restart();
            const Status memory = rs.setFilter(text);
            // The sample is stored before the status check, but a failure ends the program anyway.
            r.memoryNs << timer.nsecsElapsed();
            if (!memory.ok())
                return fail(QStringLiteral("filter"), memory);
            // The row count of a timed run is discarded; the warm-up pass already holds it.
            int rows = 0;
            timer.restart();
            const Status query = sql.run(r.typed, &rows);
            r.sqlNs << timer.nsecsElapsed();
            if (!query.ok())
                return fail(QStringLiteral("query"), query);
        }
    }

    printTable(out, results, o.rounds);
    printSummary(out, results, firstMs);
    if (sql.valuesRead() == 0)
        out << "  (the query read no values)" << Qt::endl;

    // Checked after printing, so the table shows which texts were marked before the exit code
    // reports it.
    const bool mismatch = std::any_of(results.cbegin(), results.cend(),
                                      [](const TextResult &r) { return !r.consistent(); });
    if (mismatch) {
        err() << Qt::endl
              << "filter_bench: ROW COUNTS DIFFER between the in-memory filter and SQLite (rows marked MISMATCH)"
              << Qt::endl;
        return 1;
    }
    return 0;
}
