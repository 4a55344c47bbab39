/*
 * Measures how long MessagePoll::poll takes on two databases of the same engine, one holding
 * Options::small delivered rows and one holding Options::large, with the same kPending pending
 * rows in each. For each engine, runEngine creates both databases through BenchDatabase, fills
 * them with fill, and prints the row counts and the engine's plan for the poll's query. It then
 * runs untimed warm-up rounds and timed rounds, calling round on the small and the large database
 * in turn. Each round puts the delivered message back to MessagePoll::kWaiting, so every round
 * polls the same rows. The exit code is the worst over all engines: 0 when both idle medians are
 * under kTargetMs, 1 when the target is missed, 2 on a setup or poll failure.
 */
#include "database.h"
#include "messagepoll.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

// The message poll that every running copy makes twice a second, against a
// Message table of 1,000 and of 1,000,000 delivered rows, each with the
// same 10 pending ones, side by side in one run. The poll must not grow
// with the table: it reads the pending rows of one user only.
//
//   idle tick      nothing is waiting for the polling user (9 pending rows
//                  are addressed to absent users): the usual tick
//   delivery tick  one message is waiting for the user and is taken; it is
//                  put back to pending, untimed, before the next round

namespace {

// Limit for the median idle tick on both tables; a miss on either one makes runEngine return 1.
constexpr double kTargetMs = 2.0;
// fill writes this many pending rows; index kPending / 2 (5 of 0..9) goes to kReader and the other
// nine go to names absentN.
constexpr int kPending = 10;
const QString kReader = QStringLiteral("reza");  // has one message waiting
const QString kIdle = QStringLiteral("sara");    // has none

// small has no command-line option; readOptions replaces rounds, large and engines.
struct Options
{
    int small = 1000;
    int large = 1000000;
    int rounds = 300;
    QStringList engines;
};

// Each list gets one entry per timed round, in nanoseconds; percentileMs sorts a copy, so the
// order of entry is kept.
struct Sample
{
    QList<qint64> idleNs;
    QList<qint64> deliveryNs;
    QList<qint64> commitNs; // the put-back: one UPDATE of one row, committed
};

// A function-local static, so every call writes through the same stream and buffer; Qt::endl
// flushes it after each line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Takes the list by value, so sorting leaves the caller's samples unchanged. It picks the nearest
// rank, rounded: with 300 samples, p = 0.5 gives index 150 (149.5 + 0.5), p = 0.95 gives 284
// (284.05 + 0.5, truncated) and p = 1.0 gives 299, the maximum. An empty list yields 0.
double percentileMs(QList<qint64> samples, double p)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // std::min keeps the index inside the list if p exceeds 1.
    const qsizetype at = std::min<qsizetype>(samples.size() - 1, qsizetype(p * double(samples.size() - 1) + 0.5));
    return ms(samples[at]);
}

QString fixed(double value, int width, int decimals = 3)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

// A fresh database of its own on one engine: an SQLite file, or a new
// database on the PostgreSQL server named by DEPOSIT_TEST_PG (dropped again).
class BenchDatabase
{
public:
    // Returns null with the reason in *why on any failure. On PostgreSQL, m_name is set before
    // CREATE DATABASE, so when a later step fails and b is destroyed, the destructor still issues
    // DROP DATABASE IF EXISTS.
    static std::unique_ptr<BenchDatabase> create(const QString &engine, const QString &label, QString *why)
    {
        std::unique_ptr<BenchDatabase> b(new BenchDatabase);
        QString text;
        if (engine == u"sqlite") {
            if (!b->m_dir.isValid()) {
                *why = QStringLiteral("no temporary folder");
                return nullptr;
            }
            text = QStringLiteral("Provider=SQLite;Data Source=") + b->m_dir.filePath(label + QStringLiteral(".db"));
        } else {
            const QString server = qEnvironmentVariable("DEPOSIT_TEST_PG");
            b->m_server = server;
            // The label and the process id keep the small and large databases apart, and those of
            // runs started at the same time.
            b->m_name = QStringLiteral("poll_bench_%1_%2").arg(label).arg(QCoreApplication::applicationPid());
            Database admin{ConnectionString(server)};
            if (Status st = admin.open(); !st.ok()) {
                *why = st.message();
                return nullptr;
            }
            if (Status st = admin.exec(QStringLiteral("CREATE DATABASE ") + b->m_name); !st.ok()) {
                *why = st.message();
                return nullptr;
            }
            const ConnectionString base(server);
            text = server;
            // Points a copy of the server's connection string at the new database by replacing the
            // text of its Initial Catalog entry.
            text.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                         QStringLiteral("Initial Catalog=") + b->m_name);
        }
        b->m_db = std::make_unique<Database>(ConnectionString(text));
        if (Status st = b->m_db->open(Database::OpenMode::CreateFile); !st.ok()) {
            *why = st.message();
            return nullptr;
        }
        if (Status st = b->m_db->createSchema(); !st.ok()) {
            *why = st.message();
            return nullptr;
        }
        return b;
    }

    ~BenchDatabase()
    {
        // Closes the bench database's connection before the drop, because PostgreSQL refuses to
        // drop a database that still has open connections.
        m_db.reset();
        // SQLite databases leave m_name empty and have nothing to drop; their file lives in m_dir.
        if (m_name.isEmpty())
            return;
        Database admin{ConnectionString(m_server)};
        if (admin.open().ok())
            (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    }

    Database &db() { return *m_db; }

private:
    BenchDatabase() = default;
    // Holds the SQLite file; the destructor resets m_db before m_dir goes away.
    QTemporaryDir m_dir;
    QString m_server;
    QString m_name;
    std::unique_ptr<Database> m_db;
};

// `delivered` shown rows (alarm "n", every tenth "no") addressed to twenty
// names including both polling users, then the pending rows: one for the
// reader and nine for absent users.
Status fill(Database &db, int delivered)
{
    const bool sqlite = db.dialect().kind() == Dialect::Kind::Sqlite;
    const QString columns =
        QStringLiteral("(\"user\", \"data\", \"time\", \"text\", \"sendto_user\", \"sendto_comp\", \"alarm\")");
    // Each generated row takes its time from the bound value, its text "message n", its recipient
    // from n % 20 (0: the name in kReader, 1: the name in kIdle, otherwise userK), its computer
    // from n % 7, and alarm 'no' when n % 10 is 0, else 'n'. With 1,000 rows each polling user
    // gets 50 delivered rows. On PostgreSQL the CAST gives the parameter its timestamp type.
    const QString values = QStringLiteral("SELECT 'ali', '1395/02/05', ")
        + (sqlite ? QStringLiteral("?") : QStringLiteral("CAST(? AS timestamp)"))
        + QStringLiteral(", 'message ' || n, "
                         "CASE n % 20 WHEN 0 THEN 'reza' WHEN 1 THEN 'sara' ELSE 'user' || (n % 20) END, "
                         "'PC' || (n % 7), CASE n % 10 WHEN 0 THEN 'no' ELSE 'n' END");
    // SQLite numbers the rows with a recursive CTE and PostgreSQL with generate_series; both count
    // n from 1 to delivered.
    const QString sql = sqlite
        ? QString(QStringLiteral("INSERT INTO \"Message\" ") + columns
                  + QStringLiteral(" WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < ?) ")
                  + values + QStringLiteral(" FROM seq"))
        : QString(QStringLiteral("INSERT INTO \"Message\" ") + columns + u' ' + values
                  + QStringLiteral(" FROM generate_series(1, ?) AS n"));
    const QDateTime at(QDate(2016, 4, 24), QTime(8, 0));
    // The bulk insert and the pending rows are committed together.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    // Parameters bind by position. In the SQLite text the row count's ? (inside the CTE) comes
    // first; in the PostgreSQL text the time's ? comes first. Hence the two orders.
    if (Status st = db.exec(sql, sqlite ? QVariantList{delivered, at} : QVariantList{at, delivered}); !st.ok())
        return st;
    const QString pending = QStringLiteral("INSERT INTO \"Message\" ") + columns
        + QStringLiteral(" VALUES ('ali', '1395/02/05', ?, ?, ?, 'PC1', 'y')");
    for (int i = 0; i < kPending; ++i) {
        const QString to = i == kPending / 2 ? kReader : QStringLiteral("absent%1").arg(i);
        if (Status st = db.exec(pending, {at, QStringLiteral("pending %1").arg(i), to}); !st.ok())
            return st;
    }
    if (Status st = tx.commit(); !st.ok())
        return st;
    // What the server's own maintenance does for a table that has grown.
    if (!sqlite)
        return db.exec(QStringLiteral("ANALYZE \"Message\""));
    return Status::success();
}

int count(Database &db)
{
    // Stays -1 when the query fails or returns no row.
    int n = -1;
    (void)db.exec(QStringLiteral("SELECT COUNT(*) FROM \"Message\""), {},
                  [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
    return n;
}

QStringList plan(Database &db)
{
    const bool sqlite = db.dialect().kind() == Dialect::Kind::Sqlite;
    // The poll's query with its values written in: PostgreSQL cannot prepare an EXPLAIN.
    const QString query = QStringLiteral("SELECT \"ID\", \"user\", \"data\", \"time\", \"text\", \"alarm\" "
                                         "FROM \"Message\" "
                                         "WHERE \"alarm\" IN ('y', 'msg') AND \"sendto_user\" = 'reza'");
    QStringList lines;
    (void)db.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + query, {},
                  [&](const QSqlQuery &q) { lines << q.value(sqlite ? 3 : 0).toString(); });
    return lines;
}

// One idle and one delivery tick, timed; the taken message is put back untimed.
Status round(Database &db, Sample *sample)
{
    // A new MessagePoll is built each round, outside every timer.
    MessagePoll poll(db);
    MessagePoll::Outcome outcome;
    MessagePoll::Message message;
    QElapsedTimer timer;

    timer.start();
    Status st = poll.poll(kIdle, &outcome, &message);
    sample->idleNs << timer.nsecsElapsed();
    if (!st.ok())
        return st;
    // kIdle has delivered rows but no pending ones, so any outcome other than Nothing means the
    // poll picked up the wrong rows.
    if (outcome != MessagePoll::Outcome::Nothing)
        return Status::failure(QStringLiteral("the idle user was given a message"));

    timer.restart();
    st = poll.poll(kReader, &outcome, &message);
    sample->deliveryNs << timer.nsecsElapsed();
    if (!st.ok())
        return st;
    if (outcome != MessagePoll::Outcome::Delivered)
        return Status::failure(QStringLiteral("the waiting message was not delivered"));
    timer.restart();
    // Sets the taken row back to MessagePoll::kWaiting so the next round finds the reader's
    // message pending again. Timed on its own as commitNs, this stands for the one-row write that
    // a delivery also makes.
    st = db.exec(QStringLiteral("UPDATE \"Message\" SET \"alarm\" = ? WHERE \"ID\" = ?"),
                 {MessagePoll::kWaiting, message.id});
    sample->commitNs << timer.nsecsElapsed();
    return st;
}

int runEngine(const QString &engine, const Options &o)
{
    out() << Qt::endl << "== " << engine << " ==" << Qt::endl;
    QString why;
    // Both databases exist before either one is filled; on an early return their unique_ptrs
    // destroy them, dropping any PostgreSQL database.
    auto small = BenchDatabase::create(engine, QStringLiteral("small"), &why);
    if (!small) {
        err() << "poll_bench: " << engine << ": " << why << Qt::endl;
        return 2;
    }
    auto large = BenchDatabase::create(engine, QStringLiteral("large"), &why);
    if (!large) {
        err() << "poll_bench: " << engine << ": " << why << Qt::endl;
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    if (Status st = fill(small->db(), o.small); !st.ok()) {
        err() << "poll_bench: fill: " << st.message() << Qt::endl;
        return 2;
    }
    if (Status st = fill(large->db(), o.large); !st.ok()) {
        err() << "poll_bench: fill: " << st.message() << Qt::endl;
        return 2;
    }
    // The fill time covers both tables together.
    out() << "  filling both tables: " << fixed(ms(timer.nsecsElapsed()), 10, 0) << " ms" << Qt::endl
          << "  rows: small " << count(small->db()) << ", large " << count(large->db()) << " (each with " << kPending
          << " pending)" << Qt::endl
          << "  plan of the poll's query on the large table:" << Qt::endl;
    for (const QString &line : plan(large->db()))
        out() << "    " << line << Qt::endl;

    Sample a;
    Sample b;
    // Warm-up, then rounds that alternate the two tables so both see the same load.
    for (int i = 0; i < 10; ++i) {
        Sample ignored;
        if (!round(small->db(), &ignored).ok() || !round(large->db(), &ignored).ok())
            break;
    }
    for (int i = 0; i < o.rounds; ++i) {
        // Within each round the small table is polled first, then the large.
        for (auto [db, sample] : {std::pair{&small->db(), &a}, std::pair{&large->db(), &b}}) {
            if (Status st = round(*db, sample); !st.ok()) {
                err() << "poll_bench: poll: " << st.message() << Qt::endl;
                return 2;
            }
        }
    }

    out() << Qt::endl
          << "  per poll, " << o.rounds << " rounds       median ms    p95 ms    max ms" << Qt::endl;
    // Holds references to the six lists; a and b live until the function returns.
    const struct
    {
        const char *what;
        const QList<qint64> &ns;
    } lines[] = {{"idle tick,      1,000 rows    ", a.idleNs},     {"idle tick,      1,000,000 rows", b.idleNs},
                 {"delivery tick,  1,000 rows    ", a.deliveryNs}, {"delivery tick,  1,000,000 rows", b.deliveryNs},
                 {"one-row commit, 1,000 rows    ", a.commitNs},   {"one-row commit, 1,000,000 rows", b.commitNs}};
    for (const auto &l : lines) {
        out() << "  " << l.what << fixed(percentileMs(l.ns, 0.5), 10) << fixed(percentileMs(l.ns, 0.95), 10)
              << fixed(percentileMs(l.ns, 1.0), 10) << Qt::endl;
    }
    // Ratio of the large table's median to the small table's; for example, 0.30 ms against 0.25 ms
    // gives 1.20. std::max with 1e-9 keeps a zero small median from dividing by zero.
    const double idleRatio = percentileMs(b.idleNs, 0.5) / std::max(1e-9, percentileMs(a.idleNs, 0.5));
    const double deliveryRatio = percentileMs(b.deliveryNs, 0.5) / std::max(1e-9, percentileMs(a.deliveryNs, 0.5));
    // Estimates the read part of a delivery on the large table by subtracting the median put-back
    // time from the median delivery time.
    const double readMs = percentileMs(b.deliveryNs, 0.5) - percentileMs(b.commitNs, 0.5);
    // Only the idle tick decides the target; the delivery tick includes a write whose cost depends
    // on the engine.
    const bool met = percentileMs(a.idleNs, 0.5) < kTargetMs && percentileMs(b.idleNs, 0.5) < kTargetMs;
    out() << "  large/small median: idle " << fixed(idleRatio, 5, 2) << ", delivery " << fixed(deliveryRatio, 5, 2)
          << Qt::endl
          << "  delivery tick less a one-row commit, 1,000,000 rows: " << fixed(readMs, 8) << " ms" << Qt::endl
          << "  target: a tick's poll under " << kTargetMs << " ms (median, both sizes): " << (met ? "met" : "MISSED")
          << Qt::endl
          << "  (a delivery also commits one row; that commit costs what the engine's durable write costs," << Qt::endl
          << "   shown by the one-row commit line, whatever the size of the table)" << Qt::endl;
    return met ? 0 : 1;
}

bool readOptions(const QCoreApplication &app, Options *o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The message poll against a small and a large Message table."));
    parser.addHelpOption();
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Timed rounds (300)."),
                                    QStringLiteral("N"), QString::number(o->rounds));
    const QCommandLineOption large(QStringLiteral("large"),
                                   QStringLiteral("Delivered rows of the large table (1000000)."), QStringLiteral("N"),
                                   QString::number(o->large));
    const QCommandLineOption engine(QStringLiteral("engine"),
                                    QStringLiteral("sqlite or postgresql; both when DEPOSIT_TEST_PG is set."),
                                    QStringLiteral("NAME"));
    parser.addOptions({rounds, large, engine});
    // QCommandLineParser::process ends the program itself on --help or on an unknown option.
    parser.process(app);
    bool roundsOk = false;
    bool largeOk = false;
    o->rounds = parser.value(rounds).toInt(&roundsOk);
    o->large = parser.value(large).toInt(&largeOk);
    // --engine picks exactly one engine. Without it, sqlite always runs, and postgresql runs too
    // when DEPOSIT_TEST_PG is set.
    if (parser.isSet(engine))
        o->engines = {parser.value(engine)};
    else if (!qEnvironmentVariableIsEmpty("DEPOSIT_TEST_PG"))
        o->engines = {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    else
        o->engines = {QStringLiteral("sqlite")};
    for (const QString &e : std::as_const(o->engines)) {
        // Any name other than sqlite, or postgresql without DEPOSIT_TEST_PG, makes the whole parse
        // fail.
        if (e != u"sqlite" && !(e == u"postgresql" && !qEnvironmentVariableIsEmpty("DEPOSIT_TEST_PG")))
            return false;
    }
    // toInt fails on text that is not a number, so "abc" or "0" for --rounds both give false.
    return roundsOk && o->rounds > 0 && largeOk && o->large > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!readOptions(app, &o)) {
        err() << "poll_bench: --rounds and --large take a positive number; --engine postgresql needs DEPOSIT_TEST_PG"
              << Qt::endl;
        return 2;
    }
    out() << "poll_bench: one message poll (MessagePoll::poll) against " << o.small << " and " << o.large
          << " delivered rows, Qt " << qVersion()
#ifdef NDEBUG
          << ", optimised build"
#else
          << ", DEBUG build"
#endif
          << Qt::endl;
    int worst = 0;
    // Engines run one after another; the largest code wins, so a failure (2) outranks a missed
    // target (1).
    for (const QString &engine : std::as_const(o.engines))
        worst = std::max(worst, runEngine(engine, o));
    return worst;
}
