#include "connectionstring.h"
#include "database.h"
#include "localzone.h"
#include "offthreadcalls.h"
#include "recordset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <random>

// What a save pays for asking that the fields it changes still hold what
// its snapshot read (the "AND field = ?" of every record-set update).
//
// The same single-row edits of riz_seporde through one RecordSet (set one
// field, post; each its own statement and commit, no history kept) on two
// pairs of columns of the same type and width in the same table: one column
// of each pair is written unchecked, as the record set writes columns that
// statements over many rows write as well (a..f, mablagh_sep_kol), the other
// checked (g, mablagh_sep). The pairs therefore differ only by the condition
// and its bound value. Two more variants make the checked saves with the
// desktop program's wait handling set (Database::setWaiting; for a call that
// answers at once nothing else happens), against the same saves without it:
// what the wait handling costs a save. The variants take turns in short rounds, in a
// changing order, so that a disk or server shared with other work slows them
// alike; the medians of the rounds are printed with the ratio of each
// checked save to its unchecked twin (target: under 5 % slower) and of each
// save off the thread to the same on it (target: under 50 µs a save more).
//
// On SQLite (a file in --dir; /dev/shm leaves out the wait for the disk) and,
// when DEPOSIT_BENCH_PG names a PostgreSQL server, on a database made there
// for the run and dropped after it.

namespace {

constexpr double kTarget = 1.05;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

constexpr double kOffThreadTargetUs = 50;

struct Variant
{
    const char *name;
    QString field;
    bool amount;
    int baseline; // the variant it is compared with, -1 for none
    bool offThread = false;
};

const std::array<Variant, 6> kVariants{{
    {"text, unchecked (a)", QStringLiteral("a"), false, -1},
    {"text, checked (g)", QStringLiteral("g"), false, 0},
    {"amount, unchecked (mablagh_sep_kol)", QStringLiteral("mablagh_sep_kol"), true, -1},
    {"amount, checked (mablagh_sep)", QStringLiteral("mablagh_sep"), true, 2},
    {"text, checked, off the thread", QStringLiteral("g"), false, 1, true},
    {"amount, checked, off the thread", QStringLiteral("mablagh_sep"), true, 3, true},
}};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

bool fill(Database &db, int lines)
{
    Transaction tx(db);
    if (!tx.started().ok())
        return false;
    const QString sql = db.dialect().insertReturningKey(
        QStringLiteral("riz_seporde"),
        {QStringLiteral("gharardad"), QStringLiteral("onvan_sherkat"), QStringLiteral("sep_est"),
         QStringLiteral("mablagh_sep"), QStringLiteral("mablagh_sep_kol"), QStringLiteral("a"), QStringLiteral("g")});
    for (int i = 0; i < lines; ++i) {
        const qlonglong amount = 900000000000000000LL + i;
        if (!db.exec(sql, {QString::number(i / 10), QStringLiteral("شركت نمونه"), 1, amount, amount,
                           QStringLiteral("0"), QStringLiteral("0")},
                     [](const QSqlQuery &) {})
                 .ok())
            return false;
    }
    return tx.commit().ok();
}

// Seconds per save of `edits` posts of one variant over scattered rows.
std::optional<double> runEdits(Database &db, RecordSet &rows, const Variant &v, int edits, std::mt19937 &random,
                               int *counter)
{
    db.setWaiting(v.offThread ? Database::Waiting{[](std::chrono::milliseconds) {}, [] {}} : Database::Waiting{});
    std::uniform_int_distribution<int> pick(0, rows.count() - 1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < edits; ++i) {
        rows.setPosition(pick(random));
        const int n = ++*counter;
        const QVariant value = v.amount ? QVariant(qlonglong(900000000000000000LL + n)) : QVariant(QString::number(n % 10000));
        Status st = rows.setValue(v.field, value);
        if (st.ok())
            st = rows.post();
        if (!st.ok()) {
            out() << v.name << ": " << st.message() << Qt::endl;
            return std::nullopt;
        }
    }
    return timer.nsecsElapsed() / 1e9 / edits;
}

bool measure(Database &db, const QString &engine, int lines, int edits, int round)
{
    if (!fill(db, lines)) {
        out() << engine << ": the lines could not be written" << Qt::endl;
        return false;
    }
    RecordSet rows(db, QStringLiteral("riz_seporde"));
    if (Status st = rows.open(); !st.ok()) {
        out() << engine << ": " << st.message() << Qt::endl;
        return false;
    }
    std::mt19937 random(1403);
    int counter = 0;
    QList<QList<double>> perRound(kVariants.size());
    std::array<int, kVariants.size()> order{0, 1, 2, 3, 4, 5};
    // One round of each first, not counted: statements prepared, caches warm.
    for (int v : order) {
        if (!runEdits(db, rows, kVariants[v], round, random, &counter))
            return false;
    }
    for (int done = 0; done < edits; done += round) {
        std::shuffle(order.begin(), order.end(), random);
        for (int v : order) {
            const std::optional<double> s = runEdits(db, rows, kVariants[v], round, random, &counter);
            if (!s)
                return false;
            perRound[v] << *s;
        }
    }
    out() << "\n" << engine << ", " << lines << " lines, " << edits << " saves a variant in rounds of " << round << ":\n";
    out() << QStringLiteral("%1 | %2 | %3 | %4\n").arg(QStringLiteral("variant"), -36).arg(QStringLiteral("µs a save"), 10)
                 .arg(QStringLiteral("ratio"), 8).arg(QStringLiteral("met?"));
    for (int v = 0; v < int(kVariants.size()); ++v) {
        const Variant &variant = kVariants[v];
        const double us = median(perRound[v]) * 1e6;
        const double base = variant.baseline < 0 ? us : median(perRound[variant.baseline]) * 1e6;
        const double ratio = us / base;
        const bool met = variant.offThread ? us - base < kOffThreadTargetUs : ratio < kTarget;
        out() << QStringLiteral("%1 | %2 | %3 | %4\n")
                     .arg(QString::fromUtf8(variant.name), -36)
                     .arg(us, 10, 'f', 1)
                     .arg(ratio, 8, 'f', 3)
                     .arg(variant.baseline < 0 ? QStringLiteral("-") : met ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    db.setWaiting({});
    out().flush();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LocalZone::pin();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption editsOption(QStringLiteral("edits"), QStringLiteral("saves a variant"), QStringLiteral("N"),
                                         QStringLiteral("4000"));
    const QCommandLineOption roundOption(QStringLiteral("round"), QStringLiteral("saves a round"), QStringLiteral("N"),
                                         QStringLiteral("100"));
    const QCommandLineOption linesOption(QStringLiteral("lines"), QStringLiteral("lines in the table"), QStringLiteral("N"),
                                         QStringLiteral("10000"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("folder of the SQLite file"),
                                       QStringLiteral("FOLDER"));
    parser.addOptions({editsOption, roundOption, linesOption, dirOption});
    parser.process(app);
    const int edits = std::max(1, parser.value(editsOption).toInt());
    const int round = std::max(1, parser.value(roundOption).toInt());
    const int lines = std::max(1, parser.value(linesOption).toInt());

    bool ok = true;
    {
        QTemporaryDir dir(parser.isSet(dirOption) ? parser.value(dirOption) + QStringLiteral("/savecheck-XXXXXX")
                                                  : QString());
        Database db(ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.db"))));
        if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok() || !db.createSchema().ok()) {
            out() << "SQLite: " << st.message() << Qt::endl;
            return 1;
        }
        ok = measure(db, QStringLiteral("SQLite in ") + dir.path(), lines, edits, round) && ok;
    }
    const QString server = qEnvironmentVariable("DEPOSIT_BENCH_PG");
    if (!server.isEmpty()) {
        const QString name = QStringLiteral("bench_check_%1").arg(QCoreApplication::applicationPid());
        Database admin{ConnectionString(server)};
        if (!admin.open().ok() || !admin.exec(QStringLiteral("CREATE DATABASE ") + name).ok()) {
            out() << "PostgreSQL: the database could not be made" << Qt::endl;
            return 1;
        }
        {
            const ConnectionString base(server);
            QString text = server;
            text.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                         QStringLiteral("Initial Catalog=") + name);
            Database db{ConnectionString(text)};
            if (db.open().ok() && db.createSchema().ok())
                ok = measure(db, QStringLiteral("PostgreSQL"), lines, edits, round) && ok;
            else
                ok = false;
            db.close();
        }
        (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
    }
    return ok ? 0 : 1;
}
