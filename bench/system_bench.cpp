// The whole system's figures over ten years of a large office, each next to
// its naive baseline, in one run:
//
//   system_bench [--scale 1] [--file decade.db] [--small-scale 0.1] [--rounds 5]
//                [--pg-database NAME] [--only GROUPS]
//
// The office (100,000 contracts, 1,000,000 lines, 5,000 companies,
// 1,000,000 messages at scale 1) is generated into an SQLite file, or an
// existing file filled by decade_fill is reused with --file. The screens
// whose figure must not grow with the table are also timed on a second
// file of --small-scale. With DEPOSIT_BENCH_PG set to a PostgreSQL
// connection string, the same screens (all but the start) are timed on the
// whole office in a database on that server, and 50 polling workstations
// run against it: a database made for the run and dropped after it, or the
// one --pg-database names, filled once and kept.
#include "systembench.h"
#include "freedmemory.h"

#include "database.h"
#include "decadedata.h"
#include "localzone.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace SystemBench {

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

// Empty gives 0; otherwise the sorted copy's middle element, the upper middle one for an even
// count.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of one call of work, in milliseconds.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double timed3(const std::function<void()> &work)
{
    // Runs work three times in a row and keeps the middle time, so work must leave things as it
    // found them to be repeatable.
    return median({timed(work), timed(work), timed(work)});
}

// For example, fixed(3.14159, 10, 2) gives "3.14" padded on the left to 10 characters. A width of
// 0 adds no padding.
QString fixed(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

QList<Figure> &figures()
{
    // The list is shared for the whole run: record appends to it and printTable reads it at the
    // end.
    static QList<Figure> list;
    return list;
}

namespace {

// The server the figures being recorded run on; empty for SQLite.
QString &serverName()
{
    // Set and cleared only by FiguresOn; record reads it to mark figures.
    static QString name;
    return name;
}

} // namespace

// While a server name is set, the figure gets the server name as a suffix and a ratio limit of
// 0.5; on SQLite maxRatio is left unchanged. Each figure is printed as soon as it is recorded.
void record(const QString &name, double ours, double baseline, double targetMs, const QString &baselineName)
{
    Figure f{name, ours, baseline, targetMs, baselineName};
    if (!serverName().isEmpty()) {
        f.name += QStringLiteral(" (%1)").arg(serverName());
        f.maxRatio = 0.5;
    }
    figures().append(f);
    out() << "  " << f.name.leftJustified(54) << fixed(ours, 10, 2) << " ms   baseline " << fixed(baseline, 10, 2)
          << " ms (" << baselineName << ")" << Qt::endl;
}

// Marks the figures recorded while this object lives with the kind of its database; SQLite clears
// the mark.
FiguresOn::FiguresOn(const Database &db)
{
    switch (db.dialect().kind()) {
    case Dialect::Kind::Sqlite: serverName().clear(); break;
    case Dialect::Kind::PostgreSql: serverName() = QStringLiteral("PostgreSQL"); break;
    case Dialect::Kind::SqlServer: serverName() = QStringLiteral("SQL Server"); break;
    }
}

FiguresOn::~FiguresOn()
{
    // Clearing the mark here keeps figures recorded after this scope from being marked as the
    // server's.
    serverName().clear();
}

[[noreturn]] void fail(const QString &what, const Status &st)
{
    err() << "system_bench: " << what << ": " << st.message() << Qt::endl;
    // Ends the process at once with exit code 2.
    std::exit(2);
}

void must(const QString &what, const Status &st)
{
    if (!st.ok())
        fail(what, st);
}

Office::Office(const ConnectionString &connection) : m_cs(connection)
{
    // The BenchSite is made only when m_site is valid; either failure ends the run, reporting
    // m_site's path.
    if (m_site.isValid())
        m_bench = std::make_unique<BenchSite>(m_site.path(), m_cs.text(), m_clock, QStringLiteral("bench"));
    if (!m_bench || !m_bench->files().ok())
        fail(QStringLiteral("site files"), Status::failure(m_site.path()));
}

std::unique_ptr<Office> Office::sqlite(const QString &file, double scale, bool reuse)
{
    std::unique_ptr<Office> office(new Office(ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file)));
    // A missing file has size 0, so a missing file is filled even with reuse set; without reuse,
    // any old file is removed and rebuilt.
    if (!reuse || QFileInfo(file).size() == 0) {
        QFile::remove(file);
        Database db{office->m_cs};
        must(QStringLiteral("open"), db.open(Database::OpenMode::CreateFile));
        office->fill(db, scale);
        // No ANALYZE: the program never runs it on its SQLite file, and
        // the statistics change the plans (see pollFigures).
    }
    return office;
}

std::unique_ptr<Office> Office::server(const QString &connection, double scale)
{
    std::unique_ptr<Office> office(new Office(ConnectionString(connection)));
    Database db{office->m_cs};
    must(QStringLiteral("server"), db.open());
    QStringList missing;
    must(QStringLiteral("server"), db.missingTables(&missing));
    // The messages are filled last: with them the office is whole.
    const auto rows = [&](const QString &table) {
        // A table that does not exist yet counts as 0 rows, so count is never run against it.
        return missing.contains(table)
            ? 0
            : office->count(db, QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quote(table));
    };
    // Any message rows mean an earlier fill finished, so the database is reused as it stands.
    if (rows(QStringLiteral("Message")) > 0)
        return office;
    // Before filling, every table must be empty; any rows without messages mean an unfinished
    // fill, and the run stops instead of adding to it.
    for (const TableDef &t : Schema::tables()) {
        if (rows(t.name) != 0)
            fail(QStringLiteral("server"), Status::failure(QStringLiteral("%1 is partly filled (%2 has rows): drop it "
                                                                          "or name another")
                                                               .arg(db.describe(), t.name)));
    }
    office->fill(db, scale);
    // A server keeps statistics of its own; they are made at once here
    // rather than whenever the server gets to it.
    must(QStringLiteral("analyze"), db.exec(QStringLiteral("ANALYZE")));
    return office;
}

void Office::fill(Database &db, double scale) const
{
    // Creates the schema, then fills the tables at the scaled sizes, printing each table's seconds
    // as it is done.
    must(QStringLiteral("schema"), db.createSchema());
    DecadeData::Progress progress;
    progress.tableDone = [](const QString &table, double s) {
        out() << "    " << table.leftJustified(12) << fixed(s, 7) << " s" << Qt::endl;
    };
    out() << "  generating " << db.describe() << " at scale " << scale << Qt::endl;
    must(QStringLiteral("fill"), DecadeData::fill(db, DecadeData::Sizes::scaled(scale), 1403, progress));
}

QString Office::file() const
{
    // The provider is compared without regard to case; any other provider has no file and gives an
    // empty string.
    return m_cs.provider().compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0
        ? m_cs.value(QStringLiteral("Data Source"))
        : QString();
}

// Returns the number of rows, after reading every value of each, or -1 when exec fails, which also
// covers a failed prepare.
int bareRead(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return -1;
    // The count of columns once: asking the result for its record at every
    // row costs more than reading the row (five times on PostgreSQL).
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

// Times prepare, exec and the stepping through every row with no value read. A failed exec still
// returns the time it took.
double steppedOnly(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds)
{
    return timed([&] {
        QSqlQuery q(handle);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (q.exec()) {
            while (q.next()) {
            }
        }
    });
}

} // namespace SystemBench

using namespace SystemBench;

namespace {

QString machine()
{
    // Each /proc file that cannot be read leaves its part as "unknown CPU", 0.0 GB or "?".
    QString model;
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpu.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                model = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
        }
    }
    qint64 memKb = 0;
    QFile mem(QStringLiteral("/proc/meminfo"));
    if (mem.open(QIODevice::ReadOnly)) {
        // The first line of /proc/meminfo is simplified so that split gives the label, the number
        // in kB and the unit. For example, 16384000 kB / 1024 / 1024 prints as 15.6 GB.
        const QList<QByteArray> first = mem.readLine().simplified().split(' ');
        if (first.size() >= 2)
            memKb = first[1].toLongLong();
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    // The first three fields of /proc/loadavg are the 1-, 5- and 15-minute averages.
    const QString loadavg = load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(u' ', 0, 2)
                                                           : QStringLiteral("?");
    return QStringLiteral("%1 cores (%2), %3 GB memory, load average %4 at the start")
        .arg(QThread::idealThreadCount())
        .arg(model.isEmpty() ? QStringLiteral("unknown CPU") : model)
        .arg(double(memKb) / 1024 / 1024, 0, 'f', 1)
        .arg(loadavg);
}

// ---------------------------------------------------------------- the server's database

// A database of the run's own on the server of DEPOSIT_BENCH_PG: one named
// by the caller is made when missing and kept after the run; otherwise
// bench_sys_<pid> is made and dropped at the end (after every connection
// to it has gone).
class ServerDatabase
{
public:
    ServerDatabase(const QString &server, const QString &name)
        : m_server(server),
          m_name(name.isEmpty() ? QStringLiteral("bench_sys_%1").arg(QCoreApplication::applicationPid()) : name),
          m_keep(!name.isEmpty())
    {
        Database admin{ConnectionString(server)};
        must(QStringLiteral("server"), admin.open());
        // Looks the name up in pg_database so an existing database is reused; it is created only
        // when the count is 0.
        int found = 0;
        must(QStringLiteral("server"), admin.exec(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                                                  {m_name}, [&](const QSqlQuery &q) { found = q.value(0).toInt(); }));
        // The name goes into the statement unquoted; main accepts only lower-case letters, digits
        // and _, and the default is built from the pid.
        if (found == 0)
            must(QStringLiteral("server"), admin.exec(QStringLiteral("CREATE DATABASE ") + m_name));
        out() << "  server database " << m_name << (found ? " (reused)" : " (made)")
              << (m_keep ? ", kept after the run" : ", dropped after the run") << Qt::endl;
    }

    ~ServerDatabase()
    {
        // A kept database is never dropped. The drop uses its own admin connection, and any
        // failure is ignored.
        if (m_keep)
            return;
        Database admin{ConnectionString(m_server)};
        if (admin.open().ok())
            (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    }

    // Copying is deleted so that only one destructor can drop the database.
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // Swaps the catalog in the server text: "Initial Catalog=postgres" becomes "Initial
    // Catalog=bench_sys_4242". Text with no "Initial Catalog=" comes back unchanged.
    QString connection() const
    {
        const ConnectionString base(m_server);
        QString text = m_server;
        text.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                     QStringLiteral("Initial Catalog=") + m_name);
        return text;
    }

private:
    QString m_server;
    QString m_name;
    bool m_keep;
};

// ---------------------------------------------------------------- table

void printTable()
{
    // The header uses the same column widths as the rows below it: 54, 10, 11, 8 and 20.
    out() << Qt::endl
          << QStringLiteral("figure").leftJustified(54) << " | " << QStringLiteral("ours ms").rightJustified(10) << " | "
          << QStringLiteral("baseline ms").rightJustified(11) << " | " << QStringLiteral("ratio").rightJustified(8)
          << " | " << QStringLiteral("required").rightJustified(20) << " | met?" << Qt::endl;
    out() << QString(54, u'-') << "-+-" << QString(10, u'-') << "-+-" << QString(11, u'-') << "-+-" << QString(8, u'-')
          << "-+-" << QString(20, u'-') << "-+-----" << Qt::endl;
    int met = 0;
    for (const Figure &f : std::as_const(figures())) {
        // A baseline of 0 or less prints "-" as the ratio, which avoids dividing by zero.
        const QString ratio = f.baseline > 0 ? QString::number(f.ours / f.baseline, 'f', 3) : QStringLiteral("-");
        QString required = QStringLiteral("< ") + QString::number(f.targetMs);
        // A server figure reads, for example, "< 16, ratio <= 0.5".
        if (f.maxRatio > 0)
            required += QStringLiteral(", ratio <= ") + QString::number(f.maxRatio);
        met += f.met() ? 1 : 0;
        out() << f.name.leftJustified(54) << " | " << fixed(f.ours, 10, 2) << " | "
              << (f.baseline > 0 ? fixed(f.baseline, 11, 2) : QStringLiteral("-").rightJustified(11)) << " | "
              << ratio.rightJustified(8) << " | " << required.rightJustified(20) << " | " << (f.met() ? "yes" : "NO")
              << Qt::endl;
    }
    out() << Qt::endl
          << met << " of " << figures().size() << " figures met. A figure is met when it is under its target (ms); "
          << "a server's figure must also take at most half its baseline (ratio <= 0.5)." << Qt::endl;
    out() << Qt::endl << "baselines (and notes):" << Qt::endl;
    // Each baseline name is printed once, in the order it first appears.
    QStringList seen;
    for (const Figure &f : std::as_const(figures())) {
        if (!seen.contains(f.baselineName)) {
            seen << f.baselineName;
            out() << "  " << f.baselineName << Qt::endl;
        }
    }
}

// The groups of figures --only chooses from: what is measured, and where.
const QStringList kKinds = {QStringLiteral("start"),     QStringLiteral("opening"), QStringLiteral("keystroke"),
                            QStringLiteral("lines"),     QStringLiteral("letters"), QStringLiteral("poll")};
const QStringList kEngines = {QStringLiteral("sqlite"), QStringLiteral("server")};

// Built from --only, whose names are sorted into two independent sets: the kinds (what is
// measured) and the engines (where).
class Groups
{
public:
    explicit Groups(const QStringList &only) : m_only(only) {}

    QStringList unknown() const
    {
        // Any name that is neither a kind nor an engine is returned, so main can reject it.
        QStringList bad;
        for (const QString &g : m_only) {
            if (!kKinds.contains(g) && !kEngines.contains(g))
                bad << g;
        }
        return bad;
    }
    // Naming no kind means every kind, naming no engine every engine.
    bool wanted(const QString &kind, const QString &engine) const
    {
        // For example, --only poll means poll on both engines, and --only lines,server means lines
        // on the server only.
        return named(kKinds, kind) && named(kEngines, engine);
    }
    // Whether any figure runs on the engine (the start is timed on SQLite only).
    bool anyOn(const QString &engine) const
    {
        // With --only start,server, no kind is left for the server, so no server database is made.
        return std::any_of(kKinds.begin(), kKinds.end(), [&](const QString &k) {
            return wanted(k, engine) && (engine == u"sqlite" || k != u"start");
        });
    }

private:
    bool named(const QStringList &all, const QString &one) const
    {
        // True when one is named, or when m_only names none of all.
        return m_only.contains(one)
            || std::none_of(all.begin(), all.end(), [&](const QString &g) { return m_only.contains(g); });
    }

    QStringList m_only;
};

// The screens measured on either engine; `small` (SQLite only) is the
// office at the comparison scale for the screens over the lines.
void screenFigures(const Groups &groups, const QString &engine, const Office &office, Workstation &ws,
                   const Office *small, Workstation *wsSmall, int rounds)
{
    // Keystrokes take half the rounds but at least one (5 → 2). The line screens take twice the
    // rounds (5 → 10), and on both offices when small is given.
    if (groups.wanted(QStringLiteral("opening"), engine))
        openingFigures(ws, rounds);
    if (groups.wanted(QStringLiteral("keystroke"), engine))
        keystrokeFigures(ws, std::max(1, rounds / 2));
    if (groups.wanted(QStringLiteral("lines"), engine)) {
        const LineScreens large = lineScreens(office, ws, rounds * 2);
        if (small) {
            const LineScreens other = lineScreens(*small, *wsSmall, rounds * 2);
            lineFigures(large, &other);
        } else {
            lineFigures(large, nullptr);
        }
    }
    if (groups.wanted(QStringLiteral("letters"), engine))
        letterFigures(office, ws, rounds);
}

} // namespace

int main(int argc, char **argv)
{
    FreedMemory::mergeAtOnce(); // as the program does
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_QPA_PLATFORM is set before QApplication, which chooses its platform when it is
    // constructed.
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The whole system's figures over ten years of a large office."));
    parser.addHelpOption();
    const QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("Share of the full office (1)."),
                                      QStringLiteral("X"), QStringLiteral("1"));
    const QCommandLineOption smallOpt(QStringLiteral("small-scale"),
                                      QStringLiteral("Scale of the comparison file for size independence (0.1)."),
                                      QStringLiteral("X"), QStringLiteral("0.1"));
    const QCommandLineOption fileOpt(QStringLiteral("file"),
                                     QStringLiteral("SQLite file to reuse (filled here when missing or empty)."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption smallFileOpt(QStringLiteral("small-file"),
                                          QStringLiteral("SQLite file of the comparison scale to reuse."),
                                          QStringLiteral("PATH"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Rounds per figure (5)."),
                                       QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption pgDatabaseOpt(QStringLiteral("pg-database"),
                                           QStringLiteral("Database on the DEPOSIT_BENCH_PG server to reuse (made and "
                                                          "filled when missing or empty, kept after the run)."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Only these groups of figures, comma-separated: what (start, opening, "
                                                    "keystroke, lines, letters, poll) and where (sqlite, server); "
                                                    "naming none of either means all of it."),
                                     QStringLiteral("GROUPS"));
    parser.addOptions({scaleOpt, smallOpt, fileOpt, smallFileOpt, roundsOpt, pgDatabaseOpt, onlyOpt});
    parser.process(app);
    // The ok flags catch text that is not a number, which would otherwise read as 0.
    bool a = false, b = false, c = false;
    const double scale = parser.value(scaleOpt).toDouble(&a);
    const double smallScale = parser.value(smallOpt).toDouble(&b);
    const int rounds = parser.value(roundsOpt).toInt(&c);
    if (!a || !b || !c || scale <= 0 || smallScale <= 0 || rounds < 2) {
        err() << "system_bench: --scale and --small-scale take positive numbers, --rounds at least 2" << Qt::endl;
        return 2;
    }
    // Empty parts are skipped, so "lines,,server" gives lines and server.
    const Groups groups(parser.value(onlyOpt).split(u',', Qt::SkipEmptyParts));
    if (!groups.unknown().isEmpty()) {
        err() << "system_bench: unknown groups: " << groups.unknown().join(u',') << Qt::endl;
        return 2;
    }
    const QString pgDatabase = parser.value(pgDatabaseOpt);
    // The name is spliced unquoted into CREATE DATABASE and DROP DATABASE, so it is limited to
    // this pattern.
    if (!pgDatabase.isEmpty() && !QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(pgDatabase).hasMatch()) {
        err() << "system_bench: --pg-database takes a name of lower-case letters, digits and _" << Qt::endl;
        return 2;
    }

    out() << "system_bench, " << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ", " << machine() << ", Qt "
          << qVersion()
#ifdef NDEBUG
          << ", optimised build"
#else
          << ", DEBUG build"
#endif
          << Qt::endl;

    const QString sqlite = QStringLiteral("sqlite");
    // Holds the default SQLite files, which are removed when main returns.
    QTemporaryDir work;
    if (groups.anyOn(sqlite)) {
        QElapsedTimer filling;
        filling.start();
        // A file is reused only when it is named on the command line; the default files in the
        // temporary folder are always filled.
        const auto large = Office::sqlite(
            parser.isSet(fileOpt) ? parser.value(fileOpt) : work.filePath(QStringLiteral("decade.db")), scale,
            parser.isSet(fileOpt));
        const auto small = Office::sqlite(parser.isSet(smallFileOpt) ? parser.value(smallFileOpt)
                                                                     : work.filePath(QStringLiteral("decade-small.db")),
                                          smallScale, parser.isSet(smallFileOpt));
        // A width of 0 adds no padding, and the size is whole megabytes by integer division.
        out() << "  files ready in " << fixed(filling.nsecsElapsed() / 1e9, 0, 1) << " s: " << large->file() << " ("
              << QFileInfo(large->file()).size() / (1024 * 1024) << " MB), " << small->file() << Qt::endl;

        // The start figure is timed on SQLite only, which matches Groups::anyOn.
        if (groups.wanted(QStringLiteral("start"), sqlite))
            startFigure(*large, rounds);
        auto wsLarge = large->connect();
        auto wsSmall = small->connect();
        screenFigures(groups, sqlite, *large, *wsLarge, small.get(), wsSmall.get(), rounds);
        if (groups.wanted(QStringLiteral("poll"), sqlite))
            pollFigures(*large, *wsLarge, *small, *wsSmall);
    }

    const QString serverGroup = QStringLiteral("server");
    const QString server = qEnvironmentVariable("DEPOSIT_BENCH_PG");
    // The server figures are skipped with a message when they are wanted but DEPOSIT_BENCH_PG is
    // empty.
    if (groups.anyOn(serverGroup) && server.isEmpty()) {
        out() << Qt::endl << "the figures on PostgreSQL: not run (DEPOSIT_BENCH_PG is not set)" << Qt::endl;
    } else if (groups.anyOn(serverGroup)) {
        out() << Qt::endl << "on PostgreSQL: the same screens over the whole office at scale " << scale
              << "; \"rows stepped only\" is there the driver's fetch of every row (the server's work, the transfer "
                 "and libpq's reading), no value read"
              << Qt::endl;
        QElapsedTimer filling;
        filling.start();
        // Declared before office, so it is destroyed after it, and the drop comes last.
        const ServerDatabase database(server, pgDatabase);
        const auto office = Office::server(database.connection(), scale);
        out() << "  server database ready in " << fixed(filling.nsecsElapsed() / 1e9, 0, 1) << " s" << Qt::endl;
        {
            // The block ends the workstation and the server mark before postgresLoad runs.
            auto ws = office->connect();
            const FiguresOn on(ws->db());
            screenFigures(groups, serverGroup, *office, *ws, nullptr, nullptr, rounds);
        }
        if (groups.wanted(QStringLiteral("poll"), serverGroup))
            postgresLoad(*office);
    }

    // Prints every figure recorded on both engines, then the distinct baseline names.
    printTable();
    return 0;
}
