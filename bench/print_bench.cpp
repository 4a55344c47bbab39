#include "benchdata.h"
#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "freedmemory.h"
#include "history.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

// A long print as the program makes it, and what it costs in memory: the
// change history of --rows changes (the history screen's reading, its
// printed list laid out, and the preview writing and loading the PDF),
// against the list report of as many contracts made the same way. For each:
// the time of each step, the process's peak size above its size before
// (idle), its size once the preview has closed (the rows still held, as the
// screen holds them), and once the rows are let go too. The program's idle size
// is taken after the database is filled and the workstation connected.
// Target: the peak at most 300 MB above idle, and the memory given back
// when the preview closes.

namespace {

constexpr double kMaxPeakMb = 300;
constexpr double kMaxLeftMb = 50; // what may stay once the preview has closed

using BenchData::out;

int fail(const QString &what, const Status &st)
{
    return BenchData::fail("print_bench", what, st);
}

// A field of /proc/self/status in MB (VmRSS: resident now; VmHWM: its peak).
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak again from the present size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Figures
{
    double readMs = 0;
    double layoutMs = 0;
    double previewMs = 0;
    int pages = 0;
    double idleMb = 0;
    double peakMb = 0;
    double previewClosedMb = 0; // the rows still held, as by the screen
    double afterMb = 0;         // the rows let go as well
};

// Runs one print: `read` gives the rows (kept until the preview closes, as
// a screen keeps them), `layout` lays them out.
Status measure(const std::function<Status(const RecordSet **)> &read,
               const std::function<Status(ReportPages *)> &layout, Messages &messages, Figures *f)
{
    f->idleMb = statusMb("VmRSS:");
    resetPeak();
    {
        QElapsedTimer timer;
        timer.start();
        const RecordSet *rows = nullptr;
        if (Status st = read(&rows); !st.ok())
            return st;
        f->readMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        ReportPages pages;
        if (Status st = layout(&pages); !st.ok())
            return st;
        f->layoutMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        ReportPreview preview(messages);
        if (Status st = preview.showPages(pages, ReportFonts::load()); !st.ok())
            return st;
        f->previewMs = double(timer.nsecsElapsed()) / 1e6;
        f->pages = preview.pageCount();
    }
    f->peakMb = statusMb("VmHWM:");
    f->previewClosedMb = statusMb("VmRSS:");
    return Status::success();
}

QString mb(double v)
{
    return QString::number(v, 'f', 0).rightJustified(6);
}

QString msText(double v)
{
    return QString::number(v, 'f', 0).rightJustified(7);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The history of many changes printed to the preview, against the list report of as many rows."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Changes, and contracts (100000)."), QStringLiteral("n"),
                      QStringLiteral("100000")});
    parser.process(app);
    const int rows = std::max(1, parser.value(QStringLiteral("rows")).toInt());

    QTemporaryDir dir;
    const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.db"));
    {
        Database db{ConnectionString(connection)};
        if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok())
            return fail(QStringLiteral("open"), st);
        if (Status st = db.createSchema(); !st.ok())
            return fail(QStringLiteral("schema"), st);
        if (Status st = BenchData::fillContracts(db, rows, 1403); !st.ok())
            return fail(QStringLiteral("contracts"), st);
        // One changed field a change, over ten years of dates and 100,000 contracts.
        if (Status st = db.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO audit_log (\"user\", computer, date, time, table_name, row_id, action, contract, changes) "
                    "SELECT ?, 'PC-BENCH', printf('%04d/%02d/%02d', 1395 + i % 10, 1 + i / 10 % 12, 1 + i / 120 % 28), "
                    "'2026-12-13T10:00:00.000', 'riz_seporde', i % 500000, 'update', "
                    "printf('%d/%d', 1000 + i % 100000, i % 4), "
                    "printf('[{\"field\":\"mablagh_sep\",\"new\":\"%d\",\"old\":\"%d\"}]', i + 1, i) FROM n"),
                {rows, QStringLiteral("مدير سيستم")});
            !st.ok())
            return fail(QStringLiteral("history"), st);
    }

    const SystemClock clock;
    BenchSite site(dir.path(), connection, clock);
    if (Status st = site.connect(); !st.ok())
        return fail(QStringLiteral("workstation"), st);
    Workstation &ws = site.ws();
    ReportBook book;
    const FieldLookup organisation = [](const QString &) { return QVariant(); };

    out() << "print_bench: " << rows << " changes and " << rows << " contracts, Qt " << qVersion() << ", face "
          << ReportFonts::load().description()
#ifdef NDEBUG
          << ", optimised build"
#else
          << ", DEBUG build (figures not meaningful)"
#endif
          << Qt::endl;

    // The list report first: its figures are the yardstick.
    Figures list;
    std::unique_ptr<RecordSet> contracts;
    Status st = measure(
        [&](const RecordSet **r) {
            contracts = std::make_unique<RecordSet>(ws.db(), QStringLiteral("seporde"));
            *r = contracts.get();
            return contracts->open();
        },
        [&](ReportPages *pages) { return book.layout(QStringLiteral("sample_list"), *contracts, organisation, pages); },
        site.messages(), &list);
    contracts.reset();
    FreedMemory::release();
    list.afterMb = statusMb("VmRSS:");
    if (!st.ok())
        return fail(QStringLiteral("list report"), st);

    Figures history;
    auto changes = std::make_unique<ChangeHistory>(ws);
    st = measure(
        [&](const RecordSet **r) {
            *r = &changes->shownRows();
            return changes->open(ChangeHistory::Criteria{});
        },
        [&](ReportPages *pages) { return changes->layout(book, pages); }, site.messages(), &history);
    changes.reset();
    FreedMemory::release();
    history.afterMb = statusMb("VmRSS:");
    if (!st.ok())
        return fail(QStringLiteral("history"), st);

    out() << "                          read ms  layout ms  preview ms  pages   idle MB  peak +MB  closed +MB  after +MB"
          << Qt::endl;
    const auto row = [](const QString &name, const Figures &f) {
        out() << name.leftJustified(24) << msText(f.readMs) << "   " << msText(f.layoutMs) << "    "
              << msText(f.previewMs) << "  " << QString::number(f.pages).rightJustified(5) << "   " << mb(f.idleMb)
              << "    " << mb(f.peakMb - f.idleMb) << "      " << mb(f.previewClosedMb - f.idleMb) << "     "
              << mb(f.afterMb - f.idleMb) << Qt::endl;
    };
    row(QStringLiteral("list report (baseline)"), list);
    row(QStringLiteral("change history"), history);
    const bool peakOk = history.peakMb - history.idleMb <= kMaxPeakMb;
    const bool releasedOk = history.afterMb - history.idleMb <= kMaxLeftMb;
    out() << "history: peak " << (peakOk ? "within" : "OVER") << " " << kMaxPeakMb << " MB above idle; "
          << (releasedOk ? "released" : "NOT released") << " after the preview closed (at most " << kMaxLeftMb
          << " MB kept)" << Qt::endl;
    return peakOk && releasedOk ? 0 : 1;
}
