#include "amount.h"
#include "audit.h"
#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "depositlines.h"
#include "history.h"
#include "localzone.h"
#include "recordset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>

// What the change history costs a save: the same single-row edits of
// riz_seporde (set one amount, post; each its own transaction) on an SQLite
// file, without an Auditor on the database (the baseline), with one (every
// post also writes an audit_log row in its transaction),
// and, to tell the parts apart, without one but inside an explicit
// Transaction as the audited post opens. Each variant makes the same number
// of edits in short rounds, the variants taking turns in every round in a
// changing order, so that a disk shared with other work slows them alike;
// the medians of the rounds are printed with the ratio to the baseline.
// Target: under 10 % slower.
//
// Then what the history's lack of indexes costs its readers: one row's
// history and one month's among --history-rows recorded changes, next to
// the same readings with an index made for the measurement.
//
// And the floor: the same edit as bare SQL on the driver, with and without
// one appended audit_log row in its transaction, which any history kept in
// the save's transaction pays whatever the program around it does.
//
// The same comparison for what a user calls a save: the deposit lines
// screen storing a changed amount of one line of a ten-line contract
// (checks, the post, reading the contract's lines again, the total), with
// the workstation's own history on and off.
//
// On a disk every commit waits for its fsync and that wait dominates; with
// --dir /dev/shm (memory) what remains is the program's own work per save.

namespace {

constexpr double kTarget = 1.10;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

enum class Variant {
    Plain,
    Audited,
    PlainInTransaction,
    HistoryRowsAlone,
    ScreenPlain,
    ScreenAudited,
    BareUpdate,       // the same edit as plain SQL of its own, no program code
    BareUpdateAndRow, // and with one appended audit_log row in its transaction (the history before its chain)
};

bool isBare(Variant v)
{
    return v == Variant::BareUpdate || v == Variant::BareUpdateAndRow;
}

bool isScreen(Variant v)
{
    return v == Variant::ScreenPlain || v == Variant::ScreenAudited;
}

// The deposit lines screen of one contract on its own workstation.
struct Screen
{
    Workstation *ws = nullptr;
    DepositLines *lines = nullptr;
    const Auditor *history = nullptr; // the workstation's own
};

const QString kScreenContract = QStringLiteral("2000/1");
const QString kScreenCompany = QStringLiteral("شركت ساختماني 1");

const char *nameOf(Variant v)
{
    switch (v) {
    case Variant::Plain: return "no history (baseline)";
    case Variant::Audited: return "with history";
    case Variant::PlainInTransaction: return "no history, own transaction";
    case Variant::HistoryRowsAlone: return "history rows alone";
    case Variant::ScreenPlain: return "lines screen save, no history";
    case Variant::ScreenAudited: return "lines screen save, history";
    case Variant::BareUpdate: return "bare SQL: update";
    case Variant::BareUpdateAndRow: return "bare SQL: update + row";
    }
    return "";
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The floor any history kept in the save's transaction pays: the edit as
// prepared statements straight on the driver, BEGIN, UPDATE[, INSERT], COMMIT.
std::optional<double> runBare(Database &db, bool withRow, int edits, qlonglong *value)
{
    db.setAuditor(nullptr);
    QSqlDatabase handle = db.handle();
    QSqlQuery update(handle);
    QSqlQuery insert(handle);
    if (!update.prepare(QStringLiteral("UPDATE riz_seporde SET mablagh_sep = ? WHERE \"ID\" = ?"))
        || !insert.prepare(QStringLiteral("INSERT INTO audit_log (\"user\", date, table_name, row_id, action, changes) "
                                          "VALUES ('bench', '1405/09/22', 'riz_seporde', ?, 'update', ?)"))) {
        out() << "cannot prepare the bare statements" << Qt::endl;
        return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < edits; ++i) {
        const int id = 1 + i % 500;
        ++*value;
        bool ok = handle.transaction();
        update.bindValue(0, *value);
        update.bindValue(1, id);
        ok = ok && update.exec();
        if (ok && withRow) {
            insert.bindValue(0, id);
            insert.bindValue(1, QStringLiteral("[{\"field\":\"mablagh_sep\",\"new\":\"%1\",\"old\":\"%2\"}]")
                                    .arg(*value).arg(*value - 1));
            ok = insert.exec();
        }
        ok = ok && handle.commit();
        if (!ok) {
            out() << "bare edit failed: " << db.errorText(handle.lastError()) << Qt::endl;
            return std::nullopt;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Saves a new amount into the screen's lines in turn, `edits` times.
std::optional<double> runScreenSaves(Screen &screen, bool audited, int edits, qlonglong *value)
{
    screen.ws->db().setAuditor(audited ? screen.history : nullptr);
    DepositLines &lines = *screen.lines;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < edits; ++i) {
        lines.rows().setPosition(i % lines.rows().count());
        LineEntry entry = lines.currentEntry();
        entry.amount = Amount::format(++*value);
        const DepositLines::SaveResult r = lines.save(entry);
        if (!r.saved) {
            out() << "screen save failed: " << r.error << r.notice << Qt::endl;
            return std::nullopt;
        }
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    screen.ws->db().setAuditor(screen.history);
    return elapsed;
}

// Runs `edits` edits and posts over the lines, cycling; returns the milliseconds taken.
std::optional<double> runEdits(Database &db, const Auditor &auditor, Variant variant, int edits, qlonglong *value)
{
    db.setAuditor(variant == Variant::Audited ? &auditor : nullptr);
    RecordSet lines(db, QStringLiteral("riz_seporde"));
    if (Status st = lines.open(); !st.ok()) {
        out() << "cannot open: " << st.message() << Qt::endl;
        return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<Auditor::FieldChange> change{{QStringLiteral("mablagh_sep"), QStringLiteral("1000000"),
                                              QStringLiteral("1000001")}};
    for (int i = 0; i < edits; ++i) {
        lines.setPosition(i % lines.count());
        if (variant == Variant::HistoryRowsAlone) {
            // What the audited post adds, without the update it records.
            Transaction tx(db);
            Status st = auditor.record(db, QStringLiteral("riz_seporde"), lines.value(QStringLiteral("ID")).toInt(),
                                       Auditor::Action::Update, lines.value(QStringLiteral("gharardad")).toString(),
                                       change);
            if (st.ok())
                st = tx.commit();
            if (!st.ok()) {
                out() << "history failed: " << st.message() << Qt::endl;
                return std::nullopt;
            }
            continue;
        }
        std::optional<Transaction> tx;
        if (variant == Variant::PlainInTransaction)
            tx.emplace(db);
        Status st = lines.edit();
        if (st.ok())
            st = lines.setValue(QStringLiteral("mablagh_sep"), ++*value);
        if (st.ok())
            st = lines.post();
        if (st.ok() && tx)
            st = tx->commit();
        if (!st.ok()) {
            out() << "edit failed: " << st.message() << Qt::endl;
            return std::nullopt;
        }
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    db.setAuditor(nullptr);
    return elapsed;
}

// Fills audit_log up to `total` changes and times the history screen's two
// usual readings, without and with an index for each.
bool readHistory(Database &db, Workstation &ws, int total)
{
    int present = 0;
    (void)db.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log"), {}, [&](const QSqlQuery &q) { present = q.value(0).toInt(); });
    // Ten years of dates, 500,000 lines, 100,000 contracts, one field each.
    const Status filled = db.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO audit_log (\"user\", computer, date, time, table_name, row_id, action, contract, changes) "
                       "SELECT ?, 'PC-BENCH', printf('%04d/%02d/%02d', 1395 + i % 10, 1 + i / 10 % 12, 1 + i / 120 % 28), "
                       "'2026-12-13T10:00:00.000', 'riz_seporde', i % 500000, 'update', printf('%d/%d', 1000 + i % 100000, i % 4), "
                       "printf('[{\"field\":\"mablagh_sep\",\"new\":\"%d\",\"old\":\"%d\"}]', i + 1, i) FROM n"),
        {std::max(0, total - present), QStringLiteral("مدير سيستم")});
    if (!filled.ok()) {
        out() << "cannot fill audit_log: " << filled.message() << Qt::endl;
        return false;
    }
    (void)db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, [](const QSqlQuery &) {});

    ChangeHistory history(ws);
    int rows = 0;
    auto timed = [&](const ChangeHistory::Criteria &c) -> std::optional<double> {
        QList<double> runs;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (Status st = history.open(c); !st.ok()) {
                out() << "history: " << st.message() << Qt::endl;
                return std::nullopt;
            }
            runs << double(timer.nsecsElapsed()) / 1e6;
            rows = history.rows().count();
        }
        return median(runs);
    };
    ChangeHistory::Criteria oneRow;
    oneRow.rowTable = QStringLiteral("riz_seporde");
    oneRow.rowId = 12345;
    ChangeHistory::Criteria oneMonth;
    oneMonth.fromDate = QStringLiteral("1400/05/01");
    oneMonth.toDate = QStringLiteral("1400/05/31");

    out() << Qt::endl << "reading the history among " << total << " recorded changes (median of 3):" << Qt::endl;
    for (const auto &[name, criteria, index] :
         {std::tuple{"one row's history", oneRow, QStringLiteral("(table_name, row_id)")},
          std::tuple{"one month's history", oneMonth, QStringLiteral("(date)")}}) {
        const std::optional<double> scanned = timed(criteria);
        const int found = rows;
        if (!scanned || !db.exec(QStringLiteral("CREATE INDEX bench_history ON audit_log ") + index).ok())
            return false;
        const std::optional<double> indexed = timed(criteria);
        if (!indexed || !db.exec(QStringLiteral("DROP INDEX bench_history")).ok())
            return false;
        out() << "  " << name << ", " << found << " grid rows: " << QString::number(*scanned, 'f', 1)
              << " ms; with an index on " << index << " made for the measurement: " << QString::number(*indexed, 'f', 1)
              << " ms" << Qt::endl;
    }
    return true;
}

// A database of its own on the server DEPOSIT_BENCH_PG names, dropped at the end.
struct ServerDatabase
{
    explicit ServerDatabase(const QString &server)
    {
        if (server.isEmpty())
            return;
        admin = std::make_unique<Database>(ConnectionString(server));
        name = QStringLiteral("bench_audit_%1").arg(QCoreApplication::applicationPid());
        if (!admin->open().ok() || !admin->exec(QStringLiteral("CREATE DATABASE ") + name).ok()) {
            out() << "PostgreSQL: the database could not be made" << Qt::endl;
            return;
        }
        connection = server;
        connection.replace(QStringLiteral("Initial Catalog=") + ConnectionString(server).value(QStringLiteral("Initial Catalog")),
                           QStringLiteral("Initial Catalog=") + name);
    }
    ~ServerDatabase()
    {
        if (!connection.isEmpty())
            (void)admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
    }
    std::unique_ptr<Database> admin;
    QString name;
    QString connection;
};

} // namespace

int main(int argc, char **argv)
{
    LocalZone::pin();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cost of the change history on a save"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("edits"), QStringLiteral("Edits per variant (2000)."),
                      QStringLiteral("n"), QStringLiteral("2000")});
    parser.addOption({QStringLiteral("round"), QStringLiteral("Edits per variant in one round (100)."),
                      QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Lines in riz_seporde (500)."), QStringLiteral("n"),
                      QStringLiteral("500")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder for the database file (a temporary one)."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("history-rows"),
                      QStringLiteral("Changes recorded before the history is read (1000000; 0: not measured)."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("with-row-index"),
                      QStringLiteral("Index the history by table and row first (to see what such an index costs).")});
    parser.process(app);
    const int perRound = std::max(1, parser.value(QStringLiteral("round")).toInt());
    const int rounds = std::max(1, parser.value(QStringLiteral("edits")).toInt() / perRound);
    const int edits = rounds * perRound;
    const int lineCount = std::max(1, parser.value(QStringLiteral("lines")).toInt());

    auto temp = parser.isSet(QStringLiteral("dir"))
                    ? std::make_unique<QTemporaryDir>(parser.value(QStringLiteral("dir")) + QStringLiteral("/audit_bench-XXXXXX"))
                    : std::make_unique<QTemporaryDir>();
    if (!temp->isValid()) {
        out() << "cannot make a temporary folder" << Qt::endl;
        return 1;
    }
    // DEPOSIT_BENCH_PG names a PostgreSQL server: the same on a database made there.
    const ServerDatabase server(qEnvironmentVariable("DEPOSIT_BENCH_PG"));
    const bool onServer = !server.connection.isEmpty();
    const QString connection =
        onServer ? server.connection : QStringLiteral("Provider=SQLite;Data Source=") + temp->filePath("bench.db");
    Database db{ConnectionString(connection)};
    if (Status st = db.open(Database::OpenMode::CreateFile); !st.ok()) {
        out() << st.message() << Qt::endl;
        return 1;
    }
    if (Status st = db.createSchema(); !st.ok()) {
        out() << st.message() << Qt::endl;
        return 1;
    }
    if (parser.isSet(QStringLiteral("with-row-index"))) {
        const IndexDef index{QStringLiteral("ix_audit_log_row"), QStringLiteral("audit_log"),
                             {QStringLiteral("table_name"), QStringLiteral("row_id")}};
        if (Status st = db.exec(db.dialect().createIndex(index)); !st.ok()) {
            out() << st.message() << Qt::endl;
            return 1;
        }
    }
    {
        Transaction tx(db);
        for (int i = 0; i < lineCount; ++i) {
            Status st = db.exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, mablagh_sep, tozihat) "
                                               "VALUES (?, ?, ?, ?)"),
                                {QStringLiteral("%1/%2").arg(1000 + i / 4).arg(i % 4),
                                 QStringLiteral("شركت ساختماني %1").arg(i % 50), qlonglong(1000000 + i),
                                 QStringLiteral("سپرده حسن انجام كار")});
            if (!st.ok()) {
                out() << st.message() << Qt::endl;
                return 1;
            }
        }
        // The screen's contract: ten deposit lines.
        for (int i = 0; i < 10; ++i) {
            Status st = db.exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, tarikh, tozihat, "
                                               "mablagh_sep, sep_est, sh_bestankari, sal_bestankari) "
                                               "VALUES (?, ?, '1404/01/15', ?, ?, 1, 500, 1404)"),
                                {kScreenContract, kScreenCompany, QStringLiteral("سپرده حسن انجام كار"),
                                 qlonglong(2000000 + i)});
            if (!st.ok()) {
                out() << st.message() << Qt::endl;
                return 1;
            }
        }
        if (Status st = tx.commit(); !st.ok()) {
            out() << st.message() << Qt::endl;
            return 1;
        }
    }
    const Auditor auditor([] {
        return AuditContext{QStringLiteral("مدير سيستم"), QStringLiteral("PC-BENCH"), QStringLiteral("1405/09/22"),
                            QDateTime::currentDateTime()};
    });

    // A workstation over the same file, as the program makes it, with the
    // lines screen open on the ten-line contract.
    const SystemClock clock;
    BenchSite site(temp->path(), connection, clock,
                   QStringLiteral("bench"), QStringLiteral("image.txt"));
    if (!site.files().ok()) {
        out() << "cannot write the site files" << Qt::endl;
        return 1;
    }
    // The workstation exists once connected.
    if (Status st = site.connect(); !st.ok()) {
        out() << "cannot connect the workstation: " << st.message() << Qt::endl;
        return 1;
    }
    Workstation &ws = site.ws();
    std::optional<DepositLines> screenLines;
    Screen screen{&ws, nullptr, nullptr};
    {
        Status st;
        {
            screen.lines = &screenLines.emplace(ws);
            st = screen.lines->open(LineKind::Deposit, {kScreenContract, kScreenCompany, QString(), QString()});
        }
        if (!st.ok() || !ws.keepsHistory() || screen.lines->rows().count() != 10) {
            out() << "cannot open the lines screen: " << st.message() << Qt::endl;
            return 1;
        }
        screen.history = ws.db().auditor();
    }

    qlonglong value = 0;
    out() << "audit_bench: " << edits << " single-row edits of riz_seporde per variant, in " << rounds
          << " rounds of " << perRound << ", " << lineCount << " lines, "
          << (onServer ? QStringLiteral("PostgreSQL ") + db.describe()
                       : QStringLiteral("SQLite file (WAL, synchronous=FULL) in ") + temp->path())
          << Qt::endl;

    const QList<Variant> variants{Variant::Plain,       Variant::Audited,       Variant::PlainInTransaction,
                                  Variant::HistoryRowsAlone, Variant::ScreenPlain, Variant::ScreenAudited,
                                  Variant::BareUpdate,  Variant::BareUpdateAndRow};
    auto run = [&](Variant v, int count) {
        if (isBare(v))
            return runBare(db, v == Variant::BareUpdateAndRow, count, &value);
        return isScreen(v) ? runScreenSaves(screen, v == Variant::ScreenAudited, count, &value)
                           : runEdits(db, auditor, v, count, &value);
    };
    QHash<int, QList<double>> times;
    // A warm-up round, not counted.
    for (Variant v : variants) {
        if (!run(v, std::min(edits, 200)))
            return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        QList<Variant> order = variants;
        std::rotate(order.begin(), order.begin() + (r % order.size()), order.end());
        if (r % 2)
            std::reverse(order.begin(), order.end());
        QStringList line;
        for (Variant v : std::as_const(order)) {
            const std::optional<double> ms = run(v, perRound);
            if (!ms)
                return 1;
            times[int(v)] << *ms;
            line << QStringLiteral("%1 %2 ms").arg(QString::fromLatin1(nameOf(v))).arg(*ms, 0, 'f', 1);
        }
        if (rounds <= 10)
            out() << "round " << (r + 1) << ": " << line.join(QStringLiteral(", ")) << Qt::endl;
    }

    const double base = median(times[int(Variant::Plain)]);
    out() << Qt::endl << QStringLiteral("%1 %2 %3 %4 %5").arg(QStringLiteral("variant"), -30)
                              .arg(QStringLiteral("round ms"), 10).arg(QStringLiteral("us/save"), 9)
                              .arg(QStringLiteral("ratio"), 7).arg(QStringLiteral("total ms"), 10)
          << Qt::endl;
    for (Variant v : variants) {
        const double m = median(times[int(v)]);
        double total = 0;
        for (double t : std::as_const(times[int(v)]))
            total += t;
        out() << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QString::fromLatin1(nameOf(v)), -30)
                     .arg(m, 10, 'f', 2)
                     .arg(m * 1000.0 / perRound, 9, 'f', 1)
                     .arg(base > 0 ? m / base : 0, 7, 'f', 3)
                     .arg(total, 10, 'f', 1)
              << Qt::endl;
    }
    // What each save writes: the WAL frames (pages) of one untimed round per
    // variant, the WAL emptied first.
    const int pageSize = [&] {
        int size = 0;
        (void)db.exec(QStringLiteral("PRAGMA page_size"), {}, [&](const QSqlQuery &q) { size = q.value(0).toInt(); });
        return size;
    }();
    const QString walPath = temp->filePath("bench.db-wal");
    if (!onServer)
        out() << Qt::endl << "WAL frames of " << pageSize << " bytes written per save:";
    for (Variant v : onServer ? QList<Variant>() : variants) {
        (void)db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, [](const QSqlQuery &) {});
        if (!run(v, perRound))
            return 1;
        const double frames = double(QFileInfo(walPath).size()) / (pageSize + 24) / perRound;
        out() << " " << nameOf(v) << " " << QString::number(frames, 'f', 1) << (v == variants.last() ? "" : ",");
    }
    if (!onServer)
        out() << Qt::endl;

    // What the last screen save recorded: the fields it changed.
    (void)db.exec(QStringLiteral("SELECT changes FROM audit_log ORDER BY \"ID\" DESC LIMIT 1"), {},
                  [](const QSqlQuery &q) { out() << "the last screen save recorded: " << q.value(0).toString() << Qt::endl; });

    const int historyRows = parser.value(QStringLiteral("history-rows")).toInt();
    if (historyRows > 0 && !readHistory(db, ws, historyRows))
        return 1;

    const double ratio = base > 0 ? median(times[int(Variant::Audited)]) / base : 0;
    const double screenBase = median(times[int(Variant::ScreenPlain)]);
    const double screenRatio = screenBase > 0 ? median(times[int(Variant::ScreenAudited)]) / screenBase : 0;
    const double bareBase = median(times[int(Variant::BareUpdate)]);
    const double bareRatio = bareBase > 0 ? median(times[int(Variant::BareUpdateAndRow)]) / bareBase : 0;
    out() << Qt::endl
          << "record set post, with history / baseline: " << QString::number(ratio, 'f', 3) << " (target under "
          << QString::number(kTarget, 'f', 2) << "): " << (ratio < kTarget ? "met" : "NOT met") << Qt::endl
          << "lines screen save, with history / without: " << QString::number(screenRatio, 'f', 3)
          << " (target under " << QString::number(kTarget, 'f', 2) << "): " << (screenRatio < kTarget ? "met" : "NOT met")
          << Qt::endl
          << "the floor on this disk, bare SQL with one appended row / without: " << QString::number(bareRatio, 'f', 3)
          << Qt::endl;
    return 0;
}
