// The whole system's figures over ten years of a large office, each next to
// its naive baseline, in one run:
//
//   system_bench [--scale 1] [--file decade.db] [--small-scale 0.1] [--rounds 5]
//
// The office (100,000 contracts, 1,000,000 lines, 5,000 companies,
// 1,000,000 messages at scale 1) is generated into an SQLite file, or an
// existing file filled by decade_fill is reused with --file. The screens
// whose figure must not grow with the table are also timed on a second
// file of --small-scale. With DEPOSIT_BENCH_PG set to a PostgreSQL
// connection string, 50 polling workstations are run against a database
// made on that server for the run (and dropped after it).
#include "systembench.h"

#include "database.h"
#include "decadedata.h"
#include "localzone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double timed3(const std::function<void()> &work)
{
    return median({timed(work), timed(work), timed(work)});
}

QString fixed(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

QList<Figure> &figures()
{
    static QList<Figure> list;
    return list;
}

void record(const QString &name, double ours, double baseline, double targetMs, const QString &baselineName)
{
    figures().append({name, ours, baseline, targetMs, baselineName});
    out() << "  " << name.leftJustified(44) << fixed(ours, 10, 2) << " ms   baseline " << fixed(baseline, 10, 2)
          << " ms (" << baselineName << ")" << Qt::endl;
}

[[noreturn]] void fail(const QString &what, const Status &st)
{
    err() << "system_bench: " << what << ": " << st.message() << Qt::endl;
    std::exit(2);
}

void must(const QString &what, const Status &st)
{
    if (!st.ok())
        fail(what, st);
}

Office::Office(const QString &file, double scale, bool reuse) : m_file(file)
{
    m_cs = QStringLiteral("Provider=SQLite;Data Source=") + file;
    const bool filled = reuse && QFileInfo(file).size() > 0;
    if (!filled) {
        QFile::remove(file);
        Database db{ConnectionString(m_cs)};
        must(QStringLiteral("open"), db.open(Database::OpenMode::CreateFile));
        must(QStringLiteral("schema"), db.createSchema());
        DecadeData::Progress progress;
        progress.tableDone = [](const QString &table, double s) {
            out() << "    " << table.leftJustified(12) << fixed(s, 7) << " s" << Qt::endl;
        };
        out() << "  generating " << file << " at scale " << scale << Qt::endl;
        must(QStringLiteral("fill"), DecadeData::fill(db, DecadeData::Sizes::scaled(scale), 1403, progress));
        // No ANALYZE: the program never runs it on its SQLite file, and
        // the statistics change the plans (see pollFigures).
    }
    if (m_site.isValid())
        m_bench = std::make_unique<BenchSite>(m_site.path(), m_cs, m_clock, QStringLiteral("bench"));
    if (!m_bench || !m_bench->files().ok())
        fail(QStringLiteral("site files"), Status::failure(m_site.path()));
}

int bareRead(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return -1;
    int n = 0;
    while (q.next()) {
        const int columns = q.record().count();
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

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
        const QList<QByteArray> first = mem.readLine().simplified().split(' ');
        if (first.size() >= 2)
            memKb = first[1].toLongLong();
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    const QString loadavg = load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(u' ', 0, 2)
                                                           : QStringLiteral("?");
    return QStringLiteral("%1 cores (%2), %3 GB memory, load average %4 at the start")
        .arg(QThread::idealThreadCount())
        .arg(model.isEmpty() ? QStringLiteral("unknown CPU") : model)
        .arg(double(memKb) / 1024 / 1024, 0, 'f', 1)
        .arg(loadavg);
}

// ---------------------------------------------------------------- table

void printTable()
{
    out() << Qt::endl
          << QStringLiteral("figure").leftJustified(46) << " | " << QStringLiteral("ours ms").rightJustified(10) << " | "
          << QStringLiteral("baseline ms").rightJustified(11) << " | " << QStringLiteral("ratio").rightJustified(8)
          << " | " << QStringLiteral("target").rightJustified(10) << " | met?" << Qt::endl;
    out() << QString(46, u'-') << "-+-" << QString(10, u'-') << "-+-" << QString(11, u'-') << "-+-" << QString(8, u'-')
          << "-+-" << QString(10, u'-') << "-+-----" << Qt::endl;
    for (const Figure &f : std::as_const(figures())) {
        const QString ratio = f.baseline > 0 ? QString::number(f.ours / f.baseline, 'f', 3) : QStringLiteral("-");
        out() << f.name.leftJustified(46) << " | " << fixed(f.ours, 10, 2) << " | "
              << (f.baseline > 0 ? fixed(f.baseline, 11, 2) : QStringLiteral("-").rightJustified(11)) << " | "
              << ratio.rightJustified(8) << " | " << QString(QStringLiteral("< ") + QString::number(f.targetMs)).rightJustified(10)
              << " | " << (f.ours < f.targetMs ? "yes" : "NO") << Qt::endl;
    }
    out() << Qt::endl << "baselines (and notes):" << Qt::endl;
    QStringList seen;
    for (const Figure &f : std::as_const(figures())) {
        if (!seen.contains(f.baselineName)) {
            seen << f.baselineName;
            out() << "  " << f.baselineName << Qt::endl;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    const QCommandLineOption pgFullOpt(QStringLiteral("pg-full-office"),
                                       QStringLiteral("Fill the whole office on PostgreSQL, not only the messages."));
    parser.addOptions({scaleOpt, smallOpt, fileOpt, smallFileOpt, roundsOpt, pgFullOpt});
    parser.process(app);
    bool a = false, b = false, c = false;
    const double scale = parser.value(scaleOpt).toDouble(&a);
    const double smallScale = parser.value(smallOpt).toDouble(&b);
    const int rounds = parser.value(roundsOpt).toInt(&c);
    if (!a || !b || !c || scale <= 0 || smallScale <= 0 || rounds < 2) {
        err() << "system_bench: --scale and --small-scale take positive numbers, --rounds at least 2" << Qt::endl;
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

    QTemporaryDir work;
    QElapsedTimer filling;
    filling.start();
    const Office large(parser.isSet(fileOpt) ? parser.value(fileOpt) : work.filePath(QStringLiteral("decade.db")), scale,
                       parser.isSet(fileOpt));
    const Office small(parser.isSet(smallFileOpt) ? parser.value(smallFileOpt)
                                                  : work.filePath(QStringLiteral("decade-small.db")),
                       smallScale, parser.isSet(smallFileOpt));
    out() << "  files ready in " << fixed(filling.nsecsElapsed() / 1e9, 0, 1) << " s: " << large.file() << " ("
          << QFileInfo(large.file()).size() / (1024 * 1024) << " MB), " << small.file() << Qt::endl;

    startFigure(large, rounds);
    auto wsLarge = large.connect();
    auto wsSmall = small.connect();
    openingFigures(*wsLarge, rounds);
    keystrokeFigures(*wsLarge, std::max(1, rounds / 2));
    const LineScreens lineLarge = lineScreens(large, *wsLarge, rounds * 2);
    const LineScreens lineSmall = lineScreens(small, *wsSmall, rounds * 2);
    lineFigures(lineLarge, lineSmall);
    letterFigures(large, *wsLarge, rounds);
    pollFigures(large, *wsLarge, small, *wsSmall);
    postgresLoad(scale, parser.isSet(pgFullOpt));

    printTable();
    return 0;
}
