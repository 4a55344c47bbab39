/*
 * For each requested size, fills a fresh SQLite file with lines and connects a workstation through
 * BenchSite. It then times opening one contract's deposit lines in two ways: DepositLines::open on
 * randomly drawn contracts (a) and a whole-table RecordSet read with the same filter (b). measure
 * fills one SizeResult per size, with the query plan SQLite reports and whether (b)'s row count
 * matched (a)'s. main prints a table and judges (a) against a 50 ms target and a growth of at most
 * 2 from the first size to the last. Exit code 2 means a failure and 1 a row mismatch.
 */
#include "benchdata.h"
#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "depositlines.h"
#include "linesdata.h"
#include "recordset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// Opening the lines screen on one contract: DepositLines::open, which reads
// only the contract's lines through its read condition (the contract's
// index) and sums them (a), against the way without a read condition:
// RecordSet::open on the whole riz_seporde table, then the same filter in
// memory (b). Both in one run, for each table size.

namespace {

// Each size's median of (a) must stay below this.
constexpr double kTargetMs = 50.0;
// Taken between the first and last sizes in the order given on the command line, not sorted.
constexpr double kMaxGrowth = 2.0; // (a) at the largest size over (a) at the smallest

struct Options
{
    // Replaced in full by the parsed --sizes value, whose default text lists the same two sizes.
    QList<int> sizes{10000, 1000000};
    int rounds = 25;
    int baselineRounds = 3;
    quint32 seed = 1403;
};

// agrees starts true and is AND-ed over every baseline round; plan collects the detail of each
// plan row, separated by "; ".
struct SizeResult
{
    int size = 0;
    double fillMs = 0;
    QList<qint64> openNs;
    QList<qint64> wholeNs;
    int contractLines = 0;
    bool agrees = true;
    QString plan;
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
    // An even count averages the two middle samples; no samples give 0.
    return samples.size() % 2 ? ms(samples[mid]) : (ms(samples[mid - 1]) + ms(samples[mid])) / 2;
}

double maxMs(const QList<qint64> &samples)
{
    return samples.isEmpty() ? 0 : ms(*std::max_element(samples.begin(), samples.end()));
}

QString fixed(double value, int width, int decimals = 2)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool readOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opening one contract's lines with a read condition against reading the whole table."));
    parser.addHelpOption();
    const QCommandLineOption sizes(QStringLiteral("sizes"), QStringLiteral("Table sizes, comma-separated (10000,1000000)."),
                                   QStringLiteral("N,N"), QStringLiteral("10000,1000000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Contracts opened per size (25)."),
                                    QStringLiteral("N"), QString::number(o->rounds));
    const QCommandLineOption baseline(QStringLiteral("baseline-rounds"),
                                      QStringLiteral("Whole-table reads per size (3)."), QStringLiteral("N"),
                                      QString::number(o->baselineRounds));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated data (1403)."),
                                  QStringLiteral("N"), QString::number(o->seed));
    parser.addOptions({sizes, rounds, baseline, seed});
    parser.process(app);
    o->sizes.clear();
    // Any entry that is not a number or is below BenchLines::kLinesPerContract rejects the whole
    // option. A list left empty, such as ",", fails the final check.
    for (const QString &s : parser.value(sizes).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = s.toInt(&ok);
        if (!ok || n < BenchLines::kLinesPerContract)
            return false;
        o->sizes << n;
    }
    bool a = false, b = false, c = false;
    o->rounds = parser.value(rounds).toInt(&a);
    o->baselineRounds = parser.value(baseline).toInt(&b);
    o->seed = parser.value(seed).toUInt(&c);
    return a && b && c && o->rounds > 0 && o->baselineRounds > 0 && !o->sizes.isEmpty();
}

// One size: a fresh database file, a workstation connected to it as the
// program connects, and the two ways of opening.
Status measure(int size, const Options &o, SizeResult *r)
{
    // The folder lives until measure returns, so each size's file is gone before the next size is
    // filled.
    QTemporaryDir dir;
    if (!dir.isValid())
        return Status::failure(dir.errorString());
    const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.sqlite"));
    QList<BenchLines::Contract> contracts;
    {
        Database db{ConnectionString(connection)};
        if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok())
            return st;
        if (Status st = db.createSchema(); !st.ok())
            return st;
        QElapsedTimer timer;
        timer.start();
        if (Status st = BenchLines::fillLines(db, size, o.seed, &contracts); !st.ok())
            return st;
        (void)db.exec(QStringLiteral("ANALYZE"));
        r->fillMs = ms(timer.nsecsElapsed());
    }

    const SystemClock clock;
    BenchSite site(dir.path(), connection, clock, QStringLiteral("bench"), QStringLiteral("image.txt"));
    if (!site.files().ok())
        return Status::failure(QStringLiteral("site files"));
    if (Status st = site.connect(); !st.ok())
        return st;
    Workstation &ws = site.ws();

    (void)ws.db().exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM riz_seporde WHERE (\"gharardad\" = ? AND "
                                      "\"onvan_sherkat\" = ? AND \"sep_est\" = ?) ORDER BY \"ID\""),
                       {contracts[0].contract, contracts[0].company, 1},
                       [&](const QSqlQuery &q) { r->plan += q.value(3).toString() + QStringLiteral("; "); });

    // Seeded with the data seed, so every run with that seed draws the same contracts; bounded(n)
    // gives 0 to n - 1.
    QRandomGenerator rng(o.seed);
    DepositLines lines(ws);
    QElapsedTimer timer;
    for (int round = 0; round < o.rounds; ++round) {
        const BenchLines::Contract &c = contracts[int(rng.bounded(quint32(contracts.size())))];
        // Only the contract number and company are set; the other two key fields are left empty.
        const ContractKey key{c.contract, c.company, QString(), QString()};
        timer.restart();
        const Status st = lines.open(LineKind::Deposit, key);
        // The sample is stored before the status check, and close after each round makes every
        // open start afresh.
        r->openNs << timer.nsecsElapsed();
        if (!st.ok())
            return st;
        // Only the last drawn contract's row count is kept for the report.
        r->contractLines = lines.rows().count();
        lines.close();
    }

    // Without a read condition: every line read, then the same filter in memory.
    const ContractKey first{contracts[0].contract, contracts[0].company, QString(), QString()};
    // The first contract is opened once more through (a) so its count can be compared with what
    // (b) finds.
    int viaRead = -1;
    if (Status st = lines.open(LineKind::Deposit, first); !st.ok())
        return st;
    viaRead = lines.rows().count();
    lines.close();
    for (int round = 0; round < o.baselineRounds; ++round) {
        RecordSet whole(ws.db(), QStringLiteral("riz_seporde"));
        timer.restart();
        // Each sample covers both the whole-table read and the filter, since the filter runs only
        // after a successful read.
        Status st = whole.open();
        if (st.ok())
            st = whole.setFilter(first.linesFilter(LineKind::Deposit));
        r->wholeNs << timer.nsecsElapsed();
        if (!st.ok())
            return st;
        r->agrees = r->agrees && whole.count() == viaRead;
    }
    return Status::success();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Options o;
    if (!readOptions(app, &o)) {
        err() << "lines_bench: --sizes takes numbers of at least " << BenchLines::kLinesPerContract
              << ", --rounds and --baseline-rounds positive numbers" << Qt::endl;
        return 2;
    }
    out << "lines_bench: " << BenchLines::kLinesPerContract << " lines per contract (12 deposit lines), "
        << o.rounds << " contracts opened and " << o.baselineRounds << " whole-table reads per size, seed " << o.seed
        << ", Qt " << qVersion()
#ifdef NDEBUG
        << ", optimised build"
#else
        << ", DEBUG build"
#endif
        << Qt::endl
        << "(a) DepositLines::open(deposit mode, one contract): read condition on the contract, filter, sum"
        << Qt::endl
        << "(b) RecordSet::open of the whole riz_seporde table, then the same filter in memory" << Qt::endl;

    QList<SizeResult> results;
    // Sizes are measured one after another, and a failure at any size ends the whole run.
    for (int size : std::as_const(o.sizes)) {
        SizeResult r;
        r.size = size;
        if (Status st = measure(size, o, &r); !st.ok()) {
            err() << "lines_bench: " << size << " lines: " << st.message() << Qt::endl;
            return 2;
        }
        results << r;
        out << "  " << size << " lines generated in " << fixed(r.fillMs / 1000, 1, 1) << " s; plan: " << r.plan
            << Qt::endl;
    }

    out << Qt::endl
        << "      lines   rows  (a) median ms  (a) max ms  (b) median ms      b/a  same rows" << Qt::endl;
    // fast holds only if every size meets the target.
    bool fast = true;
    bool agree = true;
    for (const SizeResult &r : std::as_const(results)) {
        const double a = medianMs(r.openNs);
        const double b = medianMs(r.wholeNs);
        fast = fast && a < kTargetMs;
        agree = agree && r.agrees;
        out << QString::number(r.size).rightJustified(11) << QString::number(r.contractLines).rightJustified(7)
            << fixed(a, 15, 3) << fixed(maxMs(r.openNs), 12, 3) << fixed(b, 15, 1) << fixed(a > 0 ? b / a : 0, 9, 0)
            << "  " << (r.agrees ? "yes" : "NO") << Qt::endl;
    }
    const double smallest = medianMs(results.first().openNs);
    const double largest = medianMs(results.last().openNs);
    // Example: a 2 ms median at 10,000 lines and 3 ms at 1,000,000 give 1.5, which is met; a zero
    // smallest median gives 0.
    const double growth = smallest > 0 ? largest / smallest : 0;
    out << Qt::endl
        << "(a) under " << kTargetMs << " ms at every size:                " << verdict(fast) << Qt::endl
        << "(a) independent of the table size: " << results.last().size << " / " << results.first().size
        << " lines = " << fixed(growth, 0, 2) << " (target <= " << kMaxGrowth << "): " << verdict(growth <= kMaxGrowth)
        << Qt::endl;
    // Exit code 1 is reported after the table, so the NO rows are visible.
    if (!agree) {
        err() << "lines_bench: the two ways found different rows" << Qt::endl;
        return 1;
    }
    return 0;
}
