// A keystroke in the company criterion of the deposit search over many
// contracts: the search rebuilds its filter text and the grid's model is
// reset, next to the same narrowing asked of SQLite as a query, in one run.
#include "benchdata.h"
#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "depositsearch.h"
#include "localzone.h"
#include "recordsetmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    LocalZone::pin();
    // Must be set before QApplication is constructed, because the platform plugin is chosen then;
    // with offscreen, the widget-based classes run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000;
    const QStringList args = app.arguments();
    // Takes --rows only when a value follows it; a value that is not a number makes toInt return
    // 0.
    if (const int at = int(args.indexOf(QStringLiteral("--rows"))); at >= 0 && at + 1 < args.size())
        rows = args[at + 1].toInt();

    QTemporaryDir dir;
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.db"));
    {
        // This connection is closed when the block ends, before BenchSite opens its own
        // connections to the same file.
        Database db{ConnectionString(cs)};
        if (!db.open(Database::OpenMode::CreateFile).ok() || !db.createSchema().ok())
            return 2;
        if (!db.exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('03', '1403/06/01')")).ok())
            return 2;
        if (Status st = BenchData::fillContracts(db, rows, 1403); !st.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(st.message()));
            return 2;
        }
    }
    // A fixed clock gives every run the same current time.
    const FixedClock clock(QDateTime(QDate(2024, 8, 22), QTime(9, 0)));
    BenchSite site(dir.path(), cs, clock);
    if (!site.connect().ok())
        return 2;
    Workstation &ws = site.ws();

    DepositSearch search(ws);
    QElapsedTimer opening;
    opening.start();
    // The opening time includes reading the table into the search.
    if (Status st = search.open(); !st.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 2;
    }
    const double openMs = opening.nsecsElapsed() / 1e6;
    RecordSetModel model(search.rows(), {{QStringLiteral("onvan_sherkat"), QStringLiteral("company")},
                                         {QStringLiteral("mablagh_seporde"), QStringLiteral("amount"),
                                          Qt::AlignCenter, RecordSetModel::Display::Amount}});
    (void)search.setCompanyTicked(true);

    // Every prefix of each word is a keystroke: "tech" gives t, te, tec, tech. The three words
    // give 15 texts in all.
    const QStringList words{QStringLiteral("ساختمان"), QStringLiteral("tech"), QStringLiteral("کیان")};
    QStringList typed;
    for (const QString &w : words) {
        for (int i = 1; i <= w.size(); ++i)
            typed << w.left(i);
    }
    // The first keystroke is timed on its own and left out of the medians, as its printed label
    // says it also builds the folded column.
    QElapsedTimer first;
    first.start();
    (void)search.setCompany(typed.first());
    model.reset();
    const double firstMs = first.nsecsElapsed() / 1e6;

    // The SQL comparison runs on the workstation's own connection. Forward-only keeps the driver
    // from caching the rows it has passed.
    QSqlQuery sql(ws.db().handle());
    sql.setForwardOnly(true);
    sql.prepare(QStringLiteral("SELECT * FROM seporde WHERE onvan_sherkat LIKE ?"));

    QList<double> ours;
    QList<double> theirs;
    // Ten passes over the 15 prefixes give 150 samples on each side.
    for (int round = 0; round < 10; ++round) {
        for (const QString &t : std::as_const(typed)) {
            QElapsedTimer a;
            a.start();
            (void)search.setCompany(t);
            model.reset();
            (void)model.rowCount();
            ours << a.nsecsElapsed() / 1e6;
            QElapsedTimer b;
            b.start();
            // "%t%" makes LIKE match the text anywhere in the company name.
            sql.addBindValue(QString(u'%' + t + u'%'));
            sql.exec();
            int n = 0;
            while (sql.next()) {
                // Reads 14 values of each row, so the query pays for reading values and not only
                // for stepping.
                for (int c = 0; c < 14; ++c)
                    (void)sql.value(c);
                ++n;
            }
            theirs << b.nsecsElapsed() / 1e6;
        }
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("deposit search over %d contracts\n", rows);
    std::printf("  opening the search (reads the table)      %8.1f ms\n", openMs);
    std::printf("  first keystroke (builds the folded column) %8.1f ms\n", firstMs);
    std::printf("  keystroke: rebuild + grid model reset     %8.2f ms   target < 16 ms: %s\n", a, a < 16 ? "met" : "MISSED");
    std::printf("  same narrowing as an SQLite query         %8.2f ms\n", b);
    // The ratio is printed as 0 when the SQL median is 0, which avoids dividing by zero.
    std::printf("  ratio                                     %8.3f\n", b > 0 ? a / b : 0.0);
    return 0;
}
