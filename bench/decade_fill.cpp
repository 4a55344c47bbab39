// Fills a database with ten years of a large office for runs by hand:
//
//   decade_fill --connection "Provider=SQLite;Data Source=/tmp/decade.db" [--scale 0.1] [--seed 1403]
//   decade_fill --connection "Provider=PostgreSQL;Host=...;Port=...;User ID=...;Password=...;Initial Catalog=..."
//
// The schema is created where it is missing; the tables must be empty.
#include "database.h"
#include "decadedata.h"
#include "localzone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    LocalZone::pin();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a database with ten years of a large office."));
    parser.addHelpOption();
    const QCommandLineOption connection(QStringLiteral("connection"), QStringLiteral("Connection string."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Share of the full office (1)."),
                                   QStringLiteral("X"), QStringLiteral("1"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed (1403)."), QStringLiteral("N"),
                                  QStringLiteral("1403"));
    parser.addOptions({connection, scale, seed});
    parser.process(app);
    bool scaleOk = false;
    bool seedOk = false;
    const double x = parser.value(scale).toDouble(&scaleOk);
    const quint32 s = parser.value(seed).toUInt(&seedOk);
    if (!parser.isSet(connection) || !scaleOk || x <= 0 || !seedOk) {
        err << "decade_fill: --connection is required; --scale takes a positive number" << Qt::endl;
        return 2;
    }

    Database db{ConnectionString(parser.value(connection))};
    if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok()) {
        err << "decade_fill: " << st.message() << Qt::endl;
        return 2;
    }
    if (Status st = db.createSchema(); !st.ok()) {
        err << "decade_fill: " << st.message() << Qt::endl;
        return 2;
    }
    const DecadeData::Sizes sizes = DecadeData::Sizes::scaled(x);
    out << "decade_fill: " << db.describe() << ": " << sizes.companies << " companies, " << sizes.contracts
        << " contracts, " << sizes.lines << " lines, " << sizes.messages << " messages" << Qt::endl;
    DecadeData::Progress progress;
    progress.tableDone = [&](const QString &table, double seconds) {
        out << "  " << table.leftJustified(12) << QString::number(seconds, 'f', 1).rightJustified(8) << " s" << Qt::endl;
    };
    QElapsedTimer timer;
    timer.start();
    if (Status st = DecadeData::fill(db, sizes, s, progress); !st.ok()) {
        err << "decade_fill: " << st.message() << Qt::endl;
        return 1;
    }
    // PostgreSQL's own maintenance would gather statistics for tables that
    // grew this much; SQLite's file is left as the program leaves it (the
    // program never runs ANALYZE there).
    if (db.dialect().kind() == Dialect::Kind::PostgreSql) {
        if (Status st = db.exec(QStringLiteral("ANALYZE")); !st.ok())
            err << "decade_fill: ANALYZE: " << st.message() << Qt::endl;
    }
    out << "  done in " << QString::number(timer.nsecsElapsed() / 1e9, 'f', 1) << " s" << Qt::endl;
    return 0;
}
