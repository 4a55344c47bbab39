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
#include "benchsite.h"
#include "clock.h"
#include "companylist.h"
#include "database.h"
#include "decadedata.h"
#include "depositlines.h"
#include "depositsearch.h"
#include "deposittypelist.h"
#include "fileopener.h"
#include "localzone.h"
#include "loginscreen.h"
#include "messagepoll.h"
#include "messages.h"
#include "picklist.h"
#include "receiptannouncement.h"
#include "recordset.h"
#include "refundrequest.h"
#include "refundsheet.h"
#include "register.h"
#include "reportbook.h"
#include "reportpages.h"
#include "statusreport.h"
#include "workstation.h"
#include "xlswriter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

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

// The median of three runs, for the pieces measured once per figure.
double timed3(const std::function<void()> &work)
{
    return median({timed(work), timed(work), timed(work)});
}

QString fixed(double value, int width, int decimals = 1)
{
    return QString::number(value, 'f', decimals).rightJustified(width);
}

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
};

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

// Failing a step stops the run: the figures after it would mean nothing.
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

// A filled SQLite file and the site files of a workstation over it.
class Office
{
public:
    Office(const QString &file, double scale, bool reuse) : m_file(file)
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
            // the statistics change the plans (see the poll below).
        }
        if (m_site.isValid())
            m_bench = std::make_unique<BenchSite>(m_site.path(), m_cs, m_clock, QStringLiteral("bench"));
        if (!m_bench || !m_bench->files().ok())
            fail(QStringLiteral("site files"), Status::failure(m_site.path()));
    }

    const QString &file() const { return m_file; }
    QString siteDir() const { return m_site.path(); }

    // From nothing to a connected workstation, as the program starts.
    std::unique_ptr<Workstation> connect() const
    {
        auto ws = m_bench->another();
        must(QStringLiteral("site"), ws->readSite());
        must(QStringLiteral("connect"), ws->connect());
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
    QString m_file;
    QString m_cs;
    QTemporaryDir m_site;
    FixedClock m_clock{QDateTime(QDate(2024, 8, 22), QTime(9, 0))};
    std::unique_ptr<BenchSite> m_bench; // the site files, the settings and the messages
};

// A bare query reading every column of every row it finds; returns the rows.
int bareRead(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds = {})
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

// The same query with the rows only stepped through, no value read: what
// SQLite itself costs.
double steppedOnly(const QSqlDatabase &handle, const QString &sql, const QVariantList &binds = {})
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

// ---------------------------------------------------------------- start

void startFigure(const Office &office, int rounds)
{
    out() << Qt::endl << "start to the log-in screen" << Qt::endl;
    QList<double> ours;
    for (int r = 0; r < rounds; ++r) {
        ours << timed([&] {
            auto ws = office.connect();
            LoginScreen screen(*ws);
            screen.show();
            QCoreApplication::processEvents();
        });
    }
    QList<double> bare;
    for (int r = 0; r < rounds; ++r) {
        const QString name = QStringLiteral("bare-%1").arg(r);
        bare << timed([&] {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(office.file());
            if (db.open())
                (void)bareRead(db, QStringLiteral("SELECT * FROM masolin"));
            db.close();
        });
        QSqlDatabase::removeDatabase(name);
    }
    out() << "  first start (widgets, fonts and the driver loaded once): " << fixed(ours.first(), 0, 1)
          << " ms; later starts, median: " << fixed(median(ours.mid(1)), 0, 1) << " ms" << Qt::endl;
    record(QStringLiteral("start to log-in screen (first)"), ours.first(), bare.first(), 1000,
           QStringLiteral("bare open + masolin"));
}

// ---------------------------------------------------------------- opening the contracts

void openingFigures(Workstation &ws, int rounds)
{
    out() << Qt::endl << "opening the register and the deposit search" << Qt::endl;
    QList<double> reg, search, bare;
    Register r(ws);
    DepositSearch s(ws);
    for (int i = 0; i < rounds; ++i) {
        r.close();
        reg << timed([&] { must(QStringLiteral("register"), r.open()); });
        search << timed([&] { must(QStringLiteral("search"), s.open()); });
        bare << timed([&] { (void)bareRead(ws.db().handle(), QStringLiteral("SELECT * FROM seporde")); });
    }
    QList<double> stepped;
    for (int i = 0; i < rounds; ++i)
        stepped << steppedOnly(ws.db().handle(), QStringLiteral("SELECT * FROM seporde"));
    out() << "  " << r.rows().count() << " contracts; the register " << fixed(median(reg), 0, 1)
          << " ms; for comparison, SELECT * through the Qt driver: rows stepped only " << fixed(median(stepped), 0, 1)
          << " ms, every value read " << fixed(median(bare), 0, 1) << " ms" << Qt::endl;
    record(QStringLiteral("open the register"), median(reg), median(bare), 300, QStringLiteral("bare SELECT * seporde"));
    record(QStringLiteral("open the deposit search"), median(search), median(bare), 300,
           QStringLiteral("bare SELECT * seporde"));
}

// ---------------------------------------------------------------- keystrokes

QStringList typing(const QStringList &words)
{
    QStringList typed;
    for (const QString &w : words) {
        for (int i = 1; i <= w.size(); ++i)
            typed << w.left(i);
    }
    return typed;
}

void keystroke(Workstation &ws, const QString &name, const QString &table, const QString &column,
               const QStringList &typed, int rounds, const std::function<void(const QString &)> &type)
{
    QList<double> ours, bare;
    type(typed.first()); // the first keystroke may build what later ones reuse
    const QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column
        + QStringLiteral(" LIKE ?");
    for (int r = 0; r < rounds; ++r) {
        for (const QString &t : typed) {
            ours << timed([&] { type(t); });
            bare << timed([&] { (void)bareRead(ws.db().handle(), sql, {QString(u'%' + t + u'%')}); });
        }
    }
    record(name, median(ours), median(bare), 16, QStringLiteral("SQLite LIKE"));
}

void keystrokeFigures(Workstation &ws, int rounds)
{
    out() << Qt::endl << "a filter keystroke (median over every prefix of the typed words)" << Qt::endl;
    const QStringList names = typing({QStringLiteral("ساختمان"), QStringLiteral("tech"), QStringLiteral("کیان")});
    const QStringList kinds = typing({QStringLiteral("وجه"), QStringLiteral("ماليات")});
    {
        CompanyList list(ws);
        must(QStringLiteral("companies"), list.open());
        must(QStringLiteral("companies"), list.beginSearch());
        out() << "  " << list.rows().totalCount() << " companies" << Qt::endl;
        keystroke(ws, QStringLiteral("keystroke: companies list"), QStringLiteral("sherkat"),
                  QStringLiteral("onvan_sherkat"), names, rounds,
                  [&](const QString &t) { must(QStringLiteral("companies"), list.setCriteria(QString(), t)); });
    }
    {
        DepositTypeList list(ws);
        must(QStringLiteral("deposit types"), list.open());
        must(QStringLiteral("deposit types"), list.beginSearch());
        keystroke(ws, QStringLiteral("keystroke: deposit types list"), QStringLiteral("noe_seporde"),
                  QStringLiteral("onvan"), kinds, rounds,
                  [&](const QString &t) { must(QStringLiteral("deposit types"), list.setCriteria(QString(), t)); });
    }
    {
        PickList pick(ws.db(), PickList::contracts());
        must(QStringLiteral("contract pick"), pick.open());
        keystroke(ws, QStringLiteral("keystroke: contract pick"), QStringLiteral("seporde"),
                  QStringLiteral("onvan_sherkat"), names, rounds,
                  [&](const QString &t) { must(QStringLiteral("contract pick"), pick.setCriteria(QString(), t)); });
    }
    {
        PickList pick(ws.db(), PickList::companies());
        must(QStringLiteral("company pick"), pick.open());
        keystroke(ws, QStringLiteral("keystroke: company pick"), QStringLiteral("sherkat"),
                  QStringLiteral("onvan_sherkat"), names, rounds,
                  [&](const QString &t) { must(QStringLiteral("company pick"), pick.setCriteria(QString(), t)); });
    }
    {
        PickList pick(ws.db(), PickList::depositTypes());
        must(QStringLiteral("deposit type pick"), pick.open());
        keystroke(ws, QStringLiteral("keystroke: deposit type pick"), QStringLiteral("noe_seporde"),
                  QStringLiteral("onvan"), kinds, rounds,
                  [&](const QString &t) { must(QStringLiteral("deposit type pick"), pick.setCriteria(QString(), t)); });
    }
    {
        DepositSearch search(ws);
        must(QStringLiteral("search"), search.open());
        must(QStringLiteral("search"), search.setCompanyTicked(true));
        keystroke(ws, QStringLiteral("keystroke: deposit search"), QStringLiteral("seporde"),
                  QStringLiteral("onvan_sherkat"), names, rounds,
                  [&](const QString &t) { must(QStringLiteral("search"), search.setCompany(t)); });
    }
}

// ---------------------------------------------------------------- screens over the lines

struct LineScreens
{
    int lines = 0;
    double linesScreen = 0, refundSheet = 0, contractStatus = 0, companyStatus = 0, receiptLetter = 0;
    double wholeTable = 0; // the whole of riz_seporde read into a record set and filtered to one contract
    int receiptRows = 0;
    QString companyPlan;
    double companyUnindexed = 0; // the company status without the index on onvan_sherkat
};

LineScreens lineScreens(const Office &office, Workstation &ws, int rounds)
{
    LineScreens r;
    Database &db = ws.db();
    r.lines = office.count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde"));
    const int contracts = office.count(db, QStringLiteral("SELECT COUNT(*) FROM seporde"));
    QRandomGenerator rng(1403);
    QList<ContractKey> keys;
    for (int i = 0; i < rounds; ++i) {
        const int id = 1 + int(rng.bounded(quint32(contracts)));
        ContractKey k;
        (void)db.exec(QStringLiteral("SELECT gharardad, onvan_sherkat, t_gharardad, noe_seporde FROM seporde "
                                     "WHERE \"ID\" = ?"),
                      {id}, [&](const QSqlQuery &q) {
                          k = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString()};
                      });
        keys << k;
    }
    // A file filled by an earlier build may lack the company index.
    must(QStringLiteral("index"), db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_riz_seporde_company "
                                                         "ON riz_seporde (onvan_sherkat)")));
    (void)db.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM riz_seporde WHERE onvan_sherkat = ?"),
                  {keys.first().company}, [&](const QSqlQuery &q) { r.companyPlan += q.value(3).toString(); });

    ReportBook book;
    NoOpener opener;
    QList<double> lines, sheet, contractStatus, companyStatus, receipt;
    for (const ContractKey &key : std::as_const(keys)) {
        {
            DepositLines view(ws);
            lines << timed([&] { must(QStringLiteral("lines"), view.open(LineKind::Deposit, key)); });
            view.close();
            must(QStringLiteral("refund lines"), view.open(LineKind::Refund, key));
            view.rows().first();
            RefundSheetData data;
            sheet << timed([&] {
                must(QStringLiteral("refund sheet"), view.refundSheet(QStringLiteral("0105889977001"),
                                                                      QStringLiteral("ملي ايران"), &data));
            });
        }
        for (auto [kind, text, list] : {std::tuple{StatusReport::Kind::Contract, key.contract, &contractStatus},
                                        std::tuple{StatusReport::Kind::Company, key.company, &companyStatus}}) {
            StatusReport report(ws, kind);
            report.setText(text);
            ReportPages pages;
            *list << timed([&] {
                must(QStringLiteral("status"), report.open());
                must(QStringLiteral("status"), report.layout(book, &pages));
            });
        }
        {
            ReceiptAnnouncement letter(ws, opener);
            ReceiptAnnouncement::Request request;
            request.kind = ReceiptAnnouncement::Kind::Paper;
            request.budgetKind = DecadeData::budgetKinds().first();
            request.start = QStringLiteral("1399/07/01");
            request.end = QStringLiteral("1399/07/30");
            receipt << timed([&] {
                must(QStringLiteral("receipt"), letter.open());
                if (letter.accept(request) != ReceiptAnnouncement::Outcome::ShowLetter)
                    fail(QStringLiteral("receipt letter"), Status::failure(QStringLiteral("no letter")));
            });
            r.receiptRows = letter.rows().count();
        }
    }
    // The company status again without its index, which then scans the table.
    must(QStringLiteral("index"), db.exec(QStringLiteral("DROP INDEX ix_riz_seporde_company")));
    QList<double> unindexed;
    for (const ContractKey &key : std::as_const(keys)) {
        StatusReport report(ws, StatusReport::Kind::Company);
        report.setText(key.company);
        ReportPages pages;
        unindexed << timed([&] {
            must(QStringLiteral("status"), report.open());
            must(QStringLiteral("status"), report.layout(book, &pages));
        });
    }
    must(QStringLiteral("index"), db.exec(QStringLiteral("CREATE INDEX ix_riz_seporde_company ON riz_seporde (onvan_sherkat)")));
    r.companyUnindexed = median(unindexed);
    r.linesScreen = median(lines);
    r.refundSheet = median(sheet);
    r.contractStatus = median(contractStatus);
    r.companyStatus = median(companyStatus);
    r.receiptLetter = median(receipt);
    r.wholeTable = timed([&] {
        RecordSet whole(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("whole table"), whole.open());
        must(QStringLiteral("whole table"), whole.setFilter(keys.first().linesFilter(LineKind::Deposit)));
    });
    return r;
}

void lineFigures(const LineScreens &large, const LineScreens &small)
{
    out() << Qt::endl
          << "screens over the lines: " << large.lines << " lines, and " << small.lines << " lines for comparison"
          << Qt::endl
          << "  plan of the company status read: " << large.companyPlan << Qt::endl
          << "  company status report without the index on riz_seporde (onvan_sherkat): "
          << fixed(large.companyUnindexed, 0, 2) << " ms and " << fixed(small.companyUnindexed, 0, 2) << " ms" << Qt::endl
          << "  receipt letter period (one month, one budget kind): " << large.receiptRows << " and "
          << small.receiptRows << " lines" << Qt::endl
          << "                                   " << QString::number(large.lines).rightJustified(9)
          << QString::number(small.lines).rightJustified(9) << "   growth" << Qt::endl;
    const QString base = QStringLiteral("whole riz_seporde read + filter");
    const struct
    {
        const char *name;
        double a, b;
    } rows[] = {{"lines screen", large.linesScreen, small.linesScreen},
                {"refund sheet", large.refundSheet, small.refundSheet},
                {"contract status report", large.contractStatus, small.contractStatus},
                {"company status report", large.companyStatus, small.companyStatus},
                {"receipt letter", large.receiptLetter, small.receiptLetter}};
    for (const auto &row : rows) {
        out() << "  " << QString::fromLatin1(row.name).leftJustified(32) << fixed(row.a, 9, 2) << fixed(row.b, 9, 2)
              << fixed(row.b > 0 ? row.a / row.b : 0, 8, 2) << "x" << Qt::endl;
    }
    for (const auto &row : rows)
        record(QString::fromLatin1(row.name) + QStringLiteral(" (%1 lines)").arg(large.lines), row.a, large.wholeTable,
               100, base);
    for (const auto &row : rows)
        record(QString::fromLatin1(row.name) + QStringLiteral(" (%1 lines)").arg(small.lines), row.b, small.wholeTable,
               100, base);
}

// ---------------------------------------------------------------- the two letters

// The marks the last refund request left: a few thousand lines ticked or
// unticked, spread over the table.
void tickAgain(Database &db)
{
    must(QStringLiteral("tick"),
         db.exec(QStringLiteral("UPDATE riz_seporde SET tik = CASE WHEN (\"ID\" / 500) % 2 = 0 THEN 'ok' ELSE 'no' END "
                                "WHERE \"ID\" % 500 = 0")));
}

void forgetExport(Database &db)
{
    must(QStringLiteral("forget"), db.exec(QStringLiteral("UPDATE riz_seporde SET a = NULL, b = NULL, c = NULL, "
                                                          "d = NULL, e = NULL, f = NULL, mablagh_sep_kol = NULL "
                                                          "WHERE a IS NOT NULL")));
}

void letterFigures(const Office &office, Workstation &ws, int rounds)
{
    out() << Qt::endl << "the refund request and the receipt export" << Qt::endl;
    Database &db = ws.db();
    NoOpener opener;
    QList<double> open, openBase, exportOurs;
    double exportBase = 0;
    int exported = 0;
    const QString kind = DecadeData::budgetKinds().first();
    const QString from = QStringLiteral("1401/01/01");
    const QString to = QStringLiteral("1402/08/15");
    QTemporaryDir files;
    for (int r = 0; r < std::max(1, rounds / 2); ++r) {
        tickAgain(db);
        {
            RefundRequest request(ws, opener);
            open << timed([&] { must(QStringLiteral("refund request"), request.open()); });
        }
        // Naive: the whole table read, then one UPDATE per marked line, one commit.
        tickAgain(db);
        openBase << timed([&] {
            RecordSet whole(db, QStringLiteral("riz_seporde"));
            must(QStringLiteral("whole"), whole.open());
            const int tik = whole.fieldIndex(QStringLiteral("tik"));
            const int id = whole.fieldIndex(QStringLiteral("ID"));
            Transaction tx(db);
            QSqlQuery q(db.handle());
            q.prepare(QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE \"ID\" = ?"));
            for (int row = 0; row < whole.count(); ++row) {
                if (whole.valueAt(row, tik).toString().isEmpty())
                    continue;
                q.addBindValue(whole.valueAt(row, id));
                (void)q.exec();
            }
            must(QStringLiteral("commit"), tx.commit());
        });

        forgetExport(db);
        {
            ReceiptAnnouncement receipt(ws, opener);
            must(QStringLiteral("receipt"), receipt.open());
            ReceiptAnnouncement::Request req;
            req.kind = ReceiptAnnouncement::Kind::Spreadsheet;
            req.path = files.filePath(QStringLiteral("receipt%1").arg(r));
            req.budgetKind = kind;
            req.start = from;
            req.end = to;
            exportOurs << timed([&] {
                if (receipt.accept(req) != ReceiptAnnouncement::Outcome::Exported) {
                    for (const ScriptedMessages::Shown &m : std::as_const(office.messages().shown))
                        err() << m.text << Qt::endl;
                    fail(QStringLiteral("receipt export"), Status::failure(QStringLiteral("not exported")));
                }
            });
            exported = receipt.rows().count();
        }
        if (r == 0) {
            // Naive: the whole table, the period in memory, one UPDATE per line, the file.
            forgetExport(db);
            exportBase = timed([&] {
                RecordSet whole(db, QStringLiteral("riz_seporde"));
                must(QStringLiteral("whole"), whole.open());
                must(QStringLiteral("whole"), whole.setFilter(ReceiptAnnouncement::filterFor(from, to, kind)));
                const int id = whole.fieldIndex(QStringLiteral("ID"));
                Transaction tx(db);
                QSqlQuery q(db.handle());
                q.prepare(QStringLiteral("UPDATE riz_seporde SET a = ',', b = ',', c = ',', d = ',', e = ',', "
                                         "f = ',' WHERE \"ID\" = ?"));
                XlsWriter writer;
                QList<int> columns;
                for (const QString &name : ReceiptAnnouncement::exportFields())
                    columns << whole.fieldIndex(name);
                for (int row = 0; row < whole.count(); ++row) {
                    q.addBindValue(whole.valueAt(row, id));
                    (void)q.exec();
                    QVariantList cells;
                    for (int c : std::as_const(columns))
                        cells << whole.valueAt(row, c);
                    writer.addRow(cells);
                }
                must(QStringLiteral("commit"), tx.commit());
                must(QStringLiteral("xls"), writer.save(files.filePath(QStringLiteral("naive.xls"))));
            });
        }
    }
    out() << "  receipt export period " << from << " to " << to << ": " << exported << " lines" << Qt::endl;

    // Where the time of the two goes, piece by piece through the same public calls.
    {
        tickAgain(db);
        const double clear = timed([&] {
            Transaction tx(db);
            must(QStringLiteral("clear"), db.exec(QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE tik > ''")));
            must(QStringLiteral("clear"), tx.commit());
        });
        RecordSet grid(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("grid"), grid.setColumns({QStringLiteral("onvan_sherkat"), QStringLiteral("mablagh_sep"),
                                                      QStringLiteral("sh_bestankari"), QStringLiteral("sep_est"),
                                                      QStringLiteral("tik")}));
        must(QStringLiteral("grid"), grid.setReadCondition(QStringLiteral("sep_est = 1")));
        const double read = timed3([&] {
            grid.close();
            must(QStringLiteral("grid"), grid.open());
        });
        const double filter = timed3([&] { must(QStringLiteral("grid"), grid.setFilter(QStringLiteral("sep_est = 1"))); });
        const QString sql = QStringLiteral("SELECT \"ID\", onvan_sherkat, mablagh_sep, sh_bestankari, sep_est, tik "
                                           "FROM riz_seporde WHERE sep_est = 1");
        const double bare = timed3([&] { (void)bareRead(db.handle(), sql); });
        const double stepped = median({steppedOnly(db.handle(), sql), steppedOnly(db.handle(), sql),
                                       steppedOnly(db.handle(), sql)});
        out() << "  refund request, piece by piece: clearing the marks " << fixed(clear, 0, 0) << " ms; reading "
              << grid.count() << " deposit lines into the grid " << fixed(read, 0, 0)
              << " ms (the same SELECT through the Qt driver: rows stepped only " << fixed(stepped, 0, 0)
              << " ms, every value read " << fixed(bare, 0, 0) << " ms); the grid filter in memory "
              << fixed(filter, 0, 0) << " ms" << Qt::endl;
    }
    {
        forgetExport(db);
        const QString filter = ReceiptAnnouncement::filterFor(from, to, kind);
        RecordSet period(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("period"), period.setReadCondition(filter));
        const double read = timed3([&] {
            period.close();
            must(QStringLiteral("period"), period.open());
            must(QStringLiteral("period"), period.setFilter(filter));
        });
        const QString sql = QStringLiteral("SELECT * FROM riz_seporde WHERE tarikh >= ? AND tarikh <= ? AND sep_est = 1 "
                                           "AND noe_seporde = ?");
        const double bare = timed3([&] { (void)bareRead(db.handle(), sql, {from, to, kind}); });
        const double stepped = median({steppedOnly(db.handle(), sql, {from, to, kind}),
                                       steppedOnly(db.handle(), sql, {from, to, kind}),
                                       steppedOnly(db.handle(), sql, {from, to, kind})});
        const int id = period.fieldIndex(QStringLiteral("ID"));
        const double writeBack = timed([&] {
            Transaction tx(db);
            for (int at = 0; at < period.count(); at += 500) {
                QStringList marks;
                QVariantList binds;
                for (int r = at; r < std::min(period.count(), at + 500); ++r) {
                    marks << QStringLiteral("?");
                    binds << period.valueAt(r, id);
                }
                must(QStringLiteral("write-back"),
                     db.exec(QStringLiteral("UPDATE riz_seporde SET a = ',', b = ',', c = ',', d = ',', e = ',', f = ',', "
                                            "mablagh_sep_kol = mablagh_sep WHERE \"ID\" IN (")
                                 + marks.join(u',') + u')',
                             binds));
            }
            must(QStringLiteral("write-back"), tx.commit());
        });
        const double file = timed([&] {
            XlsWriter writer;
            QList<int> columns;
            for (const QString &name : ReceiptAnnouncement::exportFields())
                columns << period.fieldIndex(name);
            for (int r = 0; r < period.count(); ++r) {
                QVariantList cells;
                for (int c : std::as_const(columns))
                    cells << period.valueAt(r, c);
                writer.addRow(cells);
            }
            must(QStringLiteral("xls"), writer.save(files.filePath(QStringLiteral("pieces.xls"))));
        });
        forgetExport(db);
        out() << "  receipt export, piece by piece: reading the " << period.count() << " period lines into a record set "
              << fixed(read, 0, 0) << " ms (the same SELECT through the Qt driver: rows stepped only "
              << fixed(stepped, 0, 0) << " ms, every value read " << fixed(bare, 0, 0)
              << " ms); the set-based write-back " << fixed(writeBack, 0, 0) << " ms; the .xls file "
              << fixed(file, 0, 0) << " ms. The export reads the period once: accept's rows are the ones exported."
              << Qt::endl;
    }
    record(QStringLiteral("open the refund request"), median(open), median(openBase), 1000,
           QStringLiteral("whole table + UPDATE per line"));
    record(QStringLiteral("receipt export to .xls"), median(exportOurs), exportBase, 3000,
           QStringLiteral("whole table + UPDATE per line + file"));
}

// ---------------------------------------------------------------- message poll

double pollIdle(Database &db, int rounds)
{
    MessagePoll poll(db);
    QList<double> ticks;
    for (int i = 0; i < rounds + 10; ++i) {
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        const double ms = timed([&] { must(QStringLiteral("poll"), poll.poll(QStringLiteral("sara"), &outcome, &message)); });
        if (i >= 10)
            ticks << ms;
    }
    return median(ticks);
}

double pollDelivery(Database &db, int rounds)
{
    MessagePoll poll(db);
    QList<double> ticks;
    for (int i = 0; i < rounds; ++i) {
        must(QStringLiteral("pending"),
             db.exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"data\", \"text\", \"sendto_user\", \"alarm\") "
                                    "VALUES ('ali', '1403/06/01', 'bench', 'reza', 'y')")));
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        ticks << timed([&] { must(QStringLiteral("poll"), poll.poll(QStringLiteral("reza"), &outcome, &message)); });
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
        ticks << timed([&] {
            (void)bareRead(db.handle(),
                           QStringLiteral("SELECT \"ID\", \"user\", \"data\", \"time\", \"text\", \"alarm\" FROM \"Message\" "
                                          "WHERE +\"alarm\" IN ('y', 'msg') AND \"sendto_user\" = ?"),
                           {QStringLiteral("sara")});
        });
    }
    return median(ticks);
}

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
    must(QStringLiteral("analyze"), wsLarge.db().exec(QStringLiteral("ANALYZE \"Message\"")));
    double analysed = 0;
    {
        Database fresh{wsLarge.db().connection()};
        must(QStringLiteral("analyzed"), fresh.open());
        (void)fresh.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"ID\" FROM \"Message\" WHERE \"alarm\" IN ('y', 'msg') "
                                        "AND \"sendto_user\" = 'sara'"),
                         {}, [&](const QSqlQuery &q) { plan += q.value(3).toString(); });
        analysed = pollIdle(fresh, 100);
    }
    must(QStringLiteral("analyze"), wsLarge.db().exec(QStringLiteral("DELETE FROM sqlite_stat1")));
    out() << "  idle tick after ANALYZE of the Message table: " << fixed(analysed, 0, 3) << " ms (plan: " << plan << ")"
          << Qt::endl;
    out() << "  delivery tick (takes one row and commits it), " << nLarge << " messages: " << fixed(delivL, 0, 3)
          << " ms" << Qt::endl;
    record(QStringLiteral("message poll, idle tick (%1 messages)").arg(nLarge), idleL, scanL, 2,
           QStringLiteral("same query, table scanned"));
    record(QStringLiteral("message poll, idle tick (%1 messages)").arg(nSmall), idleS, scanS, 2,
           QStringLiteral("same query, table scanned"));
}

// ---------------------------------------------------------------- 50 workstations on PostgreSQL

struct CpuTicks
{
    qint64 server = 0;
    int processes = 0;
};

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

void postgresLoad(double scale, bool fullOffice)
{
    const QString server = qEnvironmentVariable("DEPOSIT_BENCH_PG");
    if (server.isEmpty()) {
        out() << Qt::endl << "50 polling workstations on PostgreSQL: not run (DEPOSIT_BENCH_PG is not set)" << Qt::endl;
        return;
    }
    out() << Qt::endl << "50 polling workstations on PostgreSQL" << Qt::endl;
    const QString name = QStringLiteral("bench_sys_%1").arg(QCoreApplication::applicationPid());
    {
        Database admin{ConnectionString(server)};
        must(QStringLiteral("PostgreSQL"), admin.open());
        must(QStringLiteral("PostgreSQL"), admin.exec(QStringLiteral("CREATE DATABASE ") + name));
    }
    const ConnectionString base(server);
    QString text = server;
    text.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                 QStringLiteral("Initial Catalog=") + name);
    double pollsPerSecond = 0, serverShare = 0, oneCore = 0, medianPoll = 0;
    int processes = 0;
    {
        Database db{ConnectionString(text)};
        must(QStringLiteral("PostgreSQL"), db.open(Database::OpenMode::CreateFile));
        must(QStringLiteral("PostgreSQL"), db.createSchema());
        // The poll reads only the Message table; the rest of the office is
        // filled small unless asked for, to keep the run in minutes.
        DecadeData::Sizes sizes = DecadeData::Sizes::scaled(scale);
        if (!fullOffice) {
            const DecadeData::Sizes few = DecadeData::Sizes::scaled(0.01);
            sizes.contracts = few.contracts;
            sizes.lines = few.lines;
        }
        DecadeData::Progress progress;
        progress.tableDone = [](const QString &table, double s) {
            out() << "    " << table.leftJustified(12) << fixed(s, 7) << " s" << Qt::endl;
        };
        must(QStringLiteral("PostgreSQL fill"), DecadeData::fill(db, sizes, 1403, progress));
        must(QStringLiteral("PostgreSQL"), db.exec(QStringLiteral("ANALYZE")));

        constexpr int kStations = 50;
        constexpr int kIntervalMs = 500; // the main window's poll interval
        constexpr int kSeconds = 20;
        std::vector<std::unique_ptr<Database>> stations;
        for (int i = 0; i < kStations; ++i) {
            stations.push_back(std::make_unique<Database>(ConnectionString(text)));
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
        timers.clear();
        const double seconds = wall.nsecsElapsed() / 1e9;
        const CpuTicks after = postgresTicks();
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
    Database admin{ConnectionString(server)};
    if (admin.open().ok())
        (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    figures().append({QStringLiteral("50 stations on PostgreSQL: median poll"), medianPoll, 0, 2,
                      QStringLiteral("%1 polls/s, server %2% of the machine")
                          .arg(pollsPerSecond, 0, 'f', 1)
                          .arg(serverShare, 0, 'f', 1)});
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
