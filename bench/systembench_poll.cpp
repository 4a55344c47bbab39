// The message poll: an idle tick and a delivery on the two SQLite files,
// and 50 polling workstations on the office on PostgreSQL when a server is given.
#include "systembench.h"

#include "database.h"
#include "messagepoll.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <memory>
#include <vector>

namespace SystemBench {

// ---------------------------------------------------------------- message poll

namespace {

// Runs rounds + 10 polls and drops the first 10, so that start-up work is left out of the median.
// For example, 300 rounds make 310 polls, and ticks 10 to 309 are kept. The outcome is never
// checked, so each tick times whatever the poll finds for that user.
double pollIdle(Database &db, int rounds)
{
    // A single MessagePoll serves every round, so anything it keeps between calls carries over
    // from one tick to the next.
    MessagePoll poll(db);
    QList<double> ticks;
    for (int i = 0; i < rounds + 10; ++i) {
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        // Only the poll call is inside the timed lambda. The outcome and message objects are built
        // outside it.
        const double ms = timed([&] { must(QStringLiteral("poll"), poll.poll(QStringLiteral("sara"), &outcome, &message)); });
        if (i >= 10)
            ticks << ms;
    }
    return median(ticks);
}

// Each round inserts one pending message for the recipient, outside the timer. It then times the
// poll that should hand that message over. The median is taken over the rounds.
double pollDelivery(Database &db, int rounds)
{
    MessagePoll poll(db);
    QList<double> ticks;
    for (int i = 0; i < rounds; ++i) {
        // The alarm value 'y' is one of the values the poll's condition accepts, as the scan query
        // below shows. Without it the poll would find nothing and the check below would fail.
        must(QStringLiteral("pending"),
             db.exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"data\", \"text\", \"sendto_user\", \"alarm\") "
                                    "VALUES ('ali', '1403/06/01', 'bench', 'reza', 'y')")));
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        ticks << timed([&] { must(QStringLiteral("poll"), poll.poll(QStringLiteral("reza"), &outcome, &message)); });
        // A poll that returns any outcome other than Delivered is reported as a failure, so it
        // cannot pass for a fast delivery.
        if (outcome != MessagePoll::Outcome::Delivered)
            fail(QStringLiteral("poll"), Status::failure(QStringLiteral("not delivered")));
    }
    return median(ticks);
}

// The same question without the alarm index: every row of the table looked at.
double pollScan(Database &db, int rounds)
{
    QList<double> ticks;
    for (int i = 0; i < rounds; ++i) {
        // The unary + turns "alarm" into an expression, and SQLite uses no index for such a term.
        // The planner therefore checks rows instead of seeking by alarm value. The rows are read
        // and thrown away, because only the time matters.
        ticks << timed([&] {
            (void)bareRead(db.handle(),
                           QStringLiteral("SELECT \"ID\", \"user\", \"data\", \"time\", \"text\", \"alarm\" FROM \"Message\" "
                                          "WHERE +\"alarm\" IN ('y', 'msg') AND \"sendto_user\" = ?"),
                           {QStringLiteral("sara")});
        });
    }
    return median(ticks);
}

} // namespace

// Takes every poll figure in a fixed order: message counts first, then 300 idle ticks on each
// file, then 50 deliveries and 5 scans. The ANALYZE experiment comes next, and the records last.
// Because the deliveries come after the counts, nLarge excludes the 50 rows they add. Because they
// come after the idle ticks, those rows cannot affect the idle medians.
void pollFigures(const Office &large, Workstation &wsLarge, const Office &small, Workstation &wsSmall)
{
    out() << Qt::endl << "the message poll" << Qt::endl;
    const int nLarge = large.count(wsLarge.db(), QStringLiteral("SELECT COUNT(*) FROM \"Message\""));
    const int nSmall = small.count(wsSmall.db(), QStringLiteral("SELECT COUNT(*) FROM \"Message\""));
    const double idleL = pollIdle(wsLarge.db(), 300);
    const double idleS = pollIdle(wsSmall.db(), 300);
    const double delivL = pollDelivery(wsLarge.db(), 50);
    const double scanL = pollScan(wsLarge.db(), 5);
    const double scanS = pollScan(wsSmall.db(), 5);
    // What statistics do to the poll: SQLite's sqlite_stat1 keeps only the
    // average rows per alarm value, so with them the planner scans the table.
    QString plan;
    // ANALYZE fills sqlite_stat1 for the table. The connection opened below comes after it, so its
    // planner starts with those statistics.
    must(QStringLiteral("analyze"), wsLarge.db().exec(QStringLiteral("ANALYZE \"Message\"")));
    double analysed = 0;
    {
        Database fresh{wsLarge.db().connection()};
        must(QStringLiteral("analyzed"), fresh.open());
        (void)fresh.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"ID\" FROM \"Message\" WHERE \"alarm\" IN ('y', 'msg') "
                                        "AND \"sendto_user\" = 'sara'"),
                         {}, [&](const QSqlQuery &q) { plan += q.value(3).toString(); });
        // Only 100 rounds run here. The block then closes the fresh connection before the
        // statistics are deleted.
        analysed = pollIdle(fresh, 100);
    }
    // Emptying sqlite_stat1 leaves the large file without statistics, as it was before, for any
    // figures taken later.
    must(QStringLiteral("analyze"), wsLarge.db().exec(QStringLiteral("DELETE FROM sqlite_stat1")));
    out() << "  idle tick after ANALYZE of the Message table: " << fixed(analysed, 0, 3) << " ms (plan: " << plan << ")"
          << Qt::endl;
    out() << "  delivery tick (takes one row and commits it), " << nLarge << " messages: " << fixed(delivL, 0, 3)
          << " ms" << Qt::endl;
    // The scan time of the same query is passed as the baseline that the idle tick is set against.
    record(QStringLiteral("message poll, idle tick (%1 messages)").arg(nLarge), idleL, scanL, 2,
           QStringLiteral("same query, table scanned"));
    record(QStringLiteral("message poll, idle tick (%1 messages)").arg(nSmall), idleS, scanS, 2,
           QStringLiteral("same query, table scanned"));
}

// ---------------------------------------------------------------- 50 workstations on PostgreSQL

namespace {

// Holds CPU time as clock ticks (utime plus stime), summed over every postgres process found,
// together with how many processes were summed.
struct CpuTicks
{
    qint64 server = 0;
    int processes = 0;
};

// Reads Linux /proc. Every entry with a numeric name is a process id. A process counts only if its
// comm starts with "postgres". A process that ends between the listing and the reads fails to open
// and is skipped. A process that ends between two snapshots takes its ticks with it.
CpuTicks postgresTicks()
{
    CpuTicks t;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("postgres"))
            continue;
        QFile stat(proc.filePath(pid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // Fields after the command name (which may hold blanks): state is field 3, utime 14, stime 15.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12) {
            t.server += f[11].toLongLong() + f[12].toLongLong();
            ++t.processes;
        }
    }
    return t;
}

} // namespace

// Opens 50 connections and polls each every 500 ms for 20 s from timers in one event loop on this
// thread. It counts polls, keeps each poll's time, and compares the postgres CPU ticks before and
// after. The expected rate is 50 × 1000 / 500 = 100 polls a second.
void postgresLoad(const Office &server)
{
    out() << Qt::endl << "50 polling workstations on PostgreSQL" << Qt::endl;
    const ConnectionString &text = server.connection();
    double pollsPerSecond = 0, serverShare = 0, oneCore = 0, medianPoll = 0;
    int processes = 0;
    {
        constexpr int kStations = 50;
        constexpr int kIntervalMs = 500; // the main window's poll interval
        constexpr int kSeconds = 20;
        // Each Database is held by a unique_ptr, so the raw pointer taken below stays valid while
        // the vector grows.
        std::vector<std::unique_ptr<Database>> stations;
        for (int i = 0; i < kStations; ++i) {
            stations.push_back(std::make_unique<Database>(text));
            must(QStringLiteral("station"), stations.back()->open());
        }
        QList<double> ticks;
        int polls = 0;
        std::vector<std::unique_ptr<QTimer>> timers;
        QEventLoop loop;
        const CpuTicks before = postgresTicks();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < kStations; ++i) {
            auto timer = std::make_unique<QTimer>();
            timer->setInterval(kIntervalMs);
            Database *station = stations[size_t(i)].get();
            const QString user = QStringLiteral("user%1").arg(i);
            // The slot runs on this thread inside loop.exec(), so ticks and polls are captured by
            // reference with no locking. The poll's result is ignored, so a failed poll is still
            // timed and counted.
            QObject::connect(timer.get(), &QTimer::timeout, [&, station, user] {
                MessagePoll poll(*station);
                MessagePoll::Outcome outcome;
                MessagePoll::Message message;
                ticks << timed([&] { (void)poll.poll(user, &outcome, &message); });
                ++polls;
            });
            // Spread over the interval, as workstations started at different times.
            QTimer::singleShot(i * kIntervalMs / kStations, timer.get(), qOverload<>(&QTimer::start));
            timers.push_back(std::move(timer));
        }
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // Destroying the timers stops every station before the CPU snapshot is taken.
        timers.clear();
        const double seconds = wall.nsecsElapsed() / 1e9;
        const CpuTicks after = postgresTicks();
        // Dividing the tick difference by ticks a second gives CPU seconds. For example, 400 ticks
        // at 100 a second is 4 s. Over 20 s that is 20% of one core, and on 8 hardware threads it
        // is 2.5% of the machine.
        const double cpuSeconds = double(after.server - before.server) / double(sysconf(_SC_CLK_TCK));
        processes = after.processes;
        pollsPerSecond = polls / seconds;
        oneCore = 100.0 * cpuSeconds / seconds;
        serverShare = oneCore / QThread::idealThreadCount();
        medianPoll = median(ticks);
        out() << "  " << kStations << " connections polling every " << kIntervalMs << " ms for " << fixed(seconds, 0, 1)
              << " s: " << polls << " polls (" << fixed(pollsPerSecond, 0, 1) << " a second, expected "
              << kStations * 1000 / kIntervalMs << "), median poll " << fixed(medianPoll, 0, 3) << " ms" << Qt::endl
              << "  server CPU (" << processes << " postgres processes, /proc): " << fixed(oneCore, 0, 1)
              << "% of one core, " << fixed(serverShare, 0, 1) << "% of the machine" << Qt::endl;
    }
    figures().append({QStringLiteral("50 stations on PostgreSQL: median poll"), medianPoll, 0, 2,
                      QStringLiteral("%1 polls/s, server %2% of the machine")
                          .arg(pollsPerSecond, 0, 'f', 1)
                          .arg(serverShare, 0, 'f', 1)});
}

} // namespace SystemBench
