#pragma once

#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "fileopener.h"
#include "recordset.h"
#include "status.h"
#include "workstation.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <functional>
#include <memory>

// What the parts of system_bench share: the output, the timing, the table
// of figures, the office it measures, and one function per group of
// figures.
namespace SystemBench {

QTextStream &out();
QTextStream &err();

double median(QList<double> v);
double timed(const std::function<void()> &work);
// The median of three runs, for the pieces measured once per figure.
double timed3(const std::function<void()> &work);
QString fixed(double value, int width, int decimals = 1);

class NoOpener final : public FileOpener
{
public:
    void open(const QString &) override {}
};

// A figure of the final table.
struct Figure
{
    QString name;
    double ours = 0;     // ms
    double baseline = 0; // ms
    double targetMs = 0;
    QString baselineName;
    // Above 0: ours must also be at most this share of the baseline.
    double maxRatio = 0;

    bool met() const { return ours < targetMs && (maxRatio <= 0 || (baseline > 0 && ours <= maxRatio * baseline)); }
};

QList<Figure> &figures();
// Appends a figure to the table and prints its line. While a FiguresOn of
// a server lives, the figure is named after the server and asked to take at
// most half its baseline as well.
void record(const QString &name, double ours, double baseline, double targetMs, const QString &baselineName);

// The engine of the figures recorded while it lives (nested ones are not
// meant): nothing changes for SQLite.
class FiguresOn
{
public:
    explicit FiguresOn(const Database &db);
    ~FiguresOn();
    FiguresOn(const FiguresOn &) = delete;
    FiguresOn &operator=(const FiguresOn &) = delete;
};

// Failing a step stops the run: the figures after it would mean nothing.
[[noreturn]] void fail(const QString &what, const Status &st);
void must(const QString &what, const Status &st);

// A filled office database and the site files of a workstation over it.
class Office
{
public:
    // An SQLite file: filled at `scale` unless `reuse` and it has rows.
    static std::unique_ptr<Office> sqlite(const QString &file, double scale, bool reuse);
    // A database that exists on a server: filled at `scale` when its tables
    // are missing or empty, used as it is when filled.
    static std::unique_ptr<Office> server(const QString &connection, double scale);

    // The SQLite file; empty on a server.
    QString file() const;
    const ConnectionString &connection() const { return m_cs; }
    QString siteDir() const { return m_site.path(); }

    // From nothing to a connected workstation, as the program starts.
    std::unique_ptr<Workstation> connect() const
    {
        std::unique_ptr<Workstation> ws;
        must(QStringLiteral("connect"), m_bench->another(&ws));
        return ws;
    }

    int count(Database &db, const QString &sql, const QVariantList &binds = {}) const
    {
        int n = -1;
        (void)db.exec(sql, binds, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        return n;
    }

    ScriptedMessages &messages() const { return m_bench->messages(); }

private:
    explicit Office(const ConnectionString &connection);
    void fill(Database &db, double scale) const;

    ConnectionString m_cs;
    QTemporaryDir m_site;
    FixedClock m_clock{QDateTime(QDate(2024, 8, 22), QTime(9, 0))};
    std::unique_ptr<BenchSite> m_bench; // the site files, the settings and the messages
};

// A bare query reading every column of every row it finds; returns the rows.
int bareRead(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds = {});
// The same query with the rows only stepped through, no value read: what
// SQLite itself costs; on a server, what the driver's fetch of the rows
// costs (the server's work, the transfer and libpq's reading of it).
double steppedOnly(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds = {});

// The screens (systembench_screens.cpp).

struct Arrival
{
    double first = 0;   // ms from the command to the first rows, as the screen shows them
    double all = 0;     // ms from the command to every row
    double longest = 0; // ms of the longest turn of the event loop meanwhile: keys wait at most this
};
// The first rows by `open`, then the rest as the screen's grid reads them: a
// part at each turn of the event loop.
Arrival arriving(const std::function<RecordSet &()> &rows, const std::function<void()> &open);

void startFigure(const Office &office, int rounds);
void openingFigures(Workstation &ws, int rounds);
void keystrokeFigures(Workstation &ws, int rounds);

struct LineScreens
{
    int lines = 0;
    double linesScreen = 0, refundSheet = 0, contractStatus = 0, companyStatus = 0, receiptLetter = 0;
    double wholeTable = 0; // the whole of riz_seporde read into a record set and filtered to one contract
    int receiptRows = 0;
    QString companyPlan;
    double companyUnindexed = 0; // the company status without the index on onvan_sherkat
};

LineScreens lineScreens(const Office &office, Workstation &ws, int rounds);
// `small`, when there is one, is the same office at a smaller scale: its
// figures are recorded too and the growth between the two shown.
void lineFigures(const LineScreens &large, const LineScreens *small);

// The refund request and the receipt export (systembench_letters.cpp).
void letterFigures(const Office &office, Workstation &ws, int rounds);

// The message poll, on SQLite and on PostgreSQL (systembench_poll.cpp).
void pollFigures(const Office &large, Workstation &wsLarge, const Office &small, Workstation &wsSmall);
// 50 workstations polling the server's office.
void postgresLoad(const Office &server);

} // namespace SystemBench
