// The ageing report over a million deposit and refund lines: our read and
// computation next to one GROUP BY query asked of SQLite, in one run.
#include "ageing.h"
#include "benchsite.h"
#include "clock.h"
#include "database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Six kinds; fill draws one of them for each line with bounded(6).
const QStringList kKinds = {
    QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بيمه"),
    QStringLiteral("سپرده ماليات"), QStringLiteral("سپرده خالص"),      QStringLiteral("سپرده مجدد"),
};

// `lines` lines over `contracts` contracts, dated over the ten years 1394 to
// 1403; one line in a thousand has a date that cannot be read.
Status fill(Database &db, int contracts, int lines)
{
    // A fixed seed, so runs with the same counts fill the same lines.
    QRandomGenerator random(1403);
    // All inserts share one transaction, and any failure rolls it back so no partial fill is
    // committed.
    if (Status st = db.begin(); !st.ok())
        return st;
    QSqlQuery q(db.handle());
    if (!q.prepare(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, sep_est, tarikh, tozihat, "
                                  "mablagh_sep, mablagh_est, noe_seporde) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
        db.rollback();
        return Status::failure(q.lastError().text());
    }
    const QString capital = QStringLiteral("تملک");
    const QString expense = QStringLiteral("هزينه ای");
    for (int i = 0; i < lines; ++i) {
        const int c = i % contracts; // lines of a contract are spread over the table
        // Roughly seven lines in ten are deposits (sep_est 1), the rest refunds (sep_est 2).
        const bool deposit = random.bounded(10) < 7;
        QString date;
        // Half of these lines get month 13, the other half an empty date.
        if (random.bounded(1000) == 0)
            date = random.bounded(2) ? QStringLiteral("1399/13/05") : QString();
        else
            date = QStringLiteral("%1/%2/%3")
                       .arg(1394 + random.bounded(10))
                       .arg(1 + random.bounded(12), 2, 10, QChar(u'0'))
                       .arg(1 + random.bounded(29), 2, 10, QChar(u'0'));
        // Ranges from 1,000 to 1,000,000,000 in steps of 1,000.
        const qint64 amount = 1000 + qint64(random.bounded(1000000)) * 1000;
        q.bindValue(0, QString::number(100000 + c));
        // Company names repeat every 5000 contracts, so several contracts share a name.
        q.bindValue(1, QStringLiteral("شرکت نمونه %1").arg(c % 5000));
        q.bindValue(2, deposit ? 1 : 2);
        q.bindValue(3, date);
        // A quarter of the refunds get an empty kind. The bounded(4) draw happens only for
        // refunds.
        q.bindValue(4, !deposit && random.bounded(4) == 0 ? QString() : kKinds[random.bounded(6)]);
        // A deposit carries its amount in mablagh_sep; a refund carries half of it in mablagh_est.
        q.bindValue(5, deposit ? QVariant(qlonglong(amount)) : QVariant(qlonglong(0)));
        q.bindValue(6, deposit ? QVariant(qlonglong(0)) : QVariant(qlonglong(amount / 2)));
        // Contracts whose number c is divisible by 3 are expense, the rest capital.
        q.bindValue(7, c % 3 == 0 ? expense : capital);
        if (!q.exec()) {
            db.rollback();
            return Status::failure(q.lastError().text());
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int lines = 1000000;
    int contracts = 100000;
    const QStringList args = app.arguments();
    // A value that is not a number reads as 0.
    if (const int at = int(args.indexOf(QStringLiteral("--lines"))); at >= 0 && at + 1 < args.size())
        lines = args[at + 1].toInt();
    if (const int at = int(args.indexOf(QStringLiteral("--contracts"))); at >= 0 && at + 1 < args.size())
        contracts = args[at + 1].toInt();

    // --file PATH keeps the filled database there and reuses it on the next run.
    QString file;
    if (const int at = int(args.indexOf(QStringLiteral("--file"))); at >= 0 && at + 1 < args.size())
        file = args[at + 1];
    QTemporaryDir dir;
    // A given file is reused only if it already exists. Otherwise the database goes into the
    // temporary folder, removed when dir is destroyed.
    const bool reuse = !file.isEmpty() && QFile::exists(file);
    if (file.isEmpty())
        file = dir.filePath(QStringLiteral("bench.db"));
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + file;
    QElapsedTimer filling;
    filling.start();
    if (!reuse) {
        Database db{ConnectionString(cs)};
        if (!db.open(Database::OpenMode::CreateFile).ok() || !db.createSchema().ok())
            return 2;
        if (!db.exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('03', '1403/06/01')")).ok())
            return 2;
        if (Status st = fill(db, contracts, lines); !st.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(st.message()));
            return 2;
        }
    }
    // Near zero when the file is reused; it is printed only after a fresh fill.
    const double fillMs = filling.nsecsElapsed() / 1e6;
    // A fixed clock keeps the report's as-of day the same on every run.
    const FixedClock clock(QDateTime(QDate(2024, 8, 22), QTime(9, 0)));
    BenchSite site(dir.path(), cs, clock);
    if (!site.connect().ok())
        return 2;
    Workstation &ws = site.ws();

    // Warm the file cache the same way for both.
    (void)ws.db().exec(QStringLiteral("SELECT COUNT(*), SUM(length(tarikh)) FROM riz_seporde"));

    AgeingReport report(ws);
    QElapsedTimer ours;
    ours.start();
    if (Status st = report.run(); !st.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 2;
    }
    // Covers run() alone; conversion to the grid's record set is timed separately below.
    const double oursMs = ours.nsecsElapsed() / 1e6;
    QElapsedTimer tabling;
    tabling.start();
    RecordSet *table = nullptr;
    if (Status st = report.table(&table); !st.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 2;
    }
    const double tableMs = tabling.nsecsElapsed() / 1e6;

    // The same buckets as one query: dates compared as text against the
    // as-of date less 1, 2 and 5 years; refunds only netted against the
    // deposits of their own kind in total, not allocated to ages, no
    // matching across kinds, no check of the dates, dormancy per kind.
    const QString sql = QStringLiteral(
        "SELECT gharardad, onvan_sherkat, tozihat,"
        " SUM(CASE WHEN sep_est = 1 AND tarikh > ? THEN mablagh_sep ELSE 0 END),"
        " SUM(CASE WHEN sep_est = 1 AND tarikh <= ? AND tarikh > ? THEN mablagh_sep ELSE 0 END),"
        " SUM(CASE WHEN sep_est = 1 AND tarikh <= ? AND tarikh > ? THEN mablagh_sep ELSE 0 END),"
        " SUM(CASE WHEN sep_est = 1 AND tarikh <= ? THEN mablagh_sep ELSE 0 END),"
        " SUM(CASE WHEN sep_est = 2 THEN mablagh_est ELSE 0 END),"
        " MAX(tarikh) > ?"
        " FROM riz_seporde WHERE sep_est IN (1, 2) GROUP BY gharardad, onvan_sherkat, tozihat"
        " HAVING SUM(CASE WHEN sep_est = 1 THEN mablagh_sep ELSE 0 END) > SUM(CASE WHEN sep_est = 2 THEN mablagh_est ELSE 0 END)");
    // One, two and five years before 1403/06/01, and three years for dormancy. They are bound in
    // placeholder order: y1, y1, y2, y2, y5, y5, then dormant. For example, tarikh 1401/09/10 is
    // at most y1 and above y2, so it lands in the second sum.
    const QString y1 = QStringLiteral("1402/06/01");
    const QString y2 = QStringLiteral("1401/06/01");
    const QString y5 = QStringLiteral("1398/06/01");
    const QString dormant = QStringLiteral("1400/06/01");
    QElapsedTimer theirs;
    theirs.start();
    qint64 rowsRead = 0;
    // Only groups whose deposits exceed their refunds are returned. Each row's nine columns are
    // read so the values are actually fetched.
    const Status st = ws.db().exec(sql, {y1, y1, y2, y2, y5, y5, dormant}, [&](const QSqlQuery &q) {
        for (int c = 0; c < 9; ++c)
            (void)q.value(c);
        ++rowsRead;
    });
    const double theirsMs = theirs.nsecsElapsed() / 1e6;
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 2;
    }

    std::printf("ageing report over %d lines of %d contracts (as of 1403/06/01)\n", lines, contracts);
    if (reuse)
        std::printf("  (reusing %s)\n", qPrintable(file));
    else
        std::printf("  filling the SQLite file (one prepared insert)  %9.1f ms\n", fillMs);
    // The target is 2000 ms for the read and computation together.
    std::printf("  ours: read + allocate + buckets                %9.1f ms   target < 2000 ms: %s\n", oursMs,
                oursMs < 2000 ? "met" : "MISSED");
    std::printf("       %d contracts held, %lld rows, %d dormant\n", report.contractCount(),
                qlonglong(report.rows().size()), report.dormantCount());
    std::printf("  ours: rows into the grid's record set          %9.1f ms\n", tableMs);
    std::printf("  one SQLite GROUP BY query (simplified)         %9.1f ms   %lld rows\n", theirsMs, rowsRead);
    // The ratio is given only when the query took measurable time; otherwise it prints 0.
    std::printf("  ratio ours / query                             %9.3f\n", theirsMs > 0 ? oursMs / theirsMs : 0.0);
    return 0;
}
