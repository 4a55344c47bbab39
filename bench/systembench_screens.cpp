// The screens' figures: the start to the log-in screen, opening the
// register and the deposit search, a filter keystroke, and the screens over
// the lines on the large file and on the small one.
#include "systembench.h"

#include "companylist.h"
#include "contractkey.h"
#include "database.h"
#include "decadedata.h"
#include "depositlines.h"
#include "depositsearch.h"
#include "deposittypelist.h"
#include "loginscreen.h"
#include "picklist.h"
#include "pgrows.h"
#include "receiptannouncement.h"
#include "recordset.h"
#include "refundsheet.h"
#include "register.h"
#include "reportbook.h"
#include "reportpages.h"
#include "rowarrival.h"
#include "statusreport.h"
#include "workstation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

namespace SystemBench {

// ---------------------------------------------------------------- start

void startFigure(const Office &office, int rounds)
{
    // Times `rounds` starts, each connecting a workstation, showing the log-in screen and handling
    // pending events once. The baseline opens the file straight through QSQLITE and reads masolin.
    // Both first runs carry one-time loading, so the record compares first against first.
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
        // Each round gets its own connection name, since adding a name already in use replaces
        // that connection.
        const QString name = QStringLiteral("bare-%1").arg(r);
        bare << timed([&] {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(office.file());
            if (db.open())
                (void)bareRead(db, QStringLiteral("SELECT * FROM masolin"));
            db.close();
        });
        // The connection is removed outside the timed lambda, after its QSqlDatabase copy has gone
        // out of scope, as removeDatabase requires.
        QSqlDatabase::removeDatabase(name);
    }
    out() << "  first start (widgets, fonts and the driver loaded once): " << fixed(ours.first(), 0, 1)
          << " ms; later starts, median: " << fixed(median(ours.mid(1)), 0, 1) << " ms" << Qt::endl;
    record(QStringLiteral("start to log-in screen (first)"), ours.first(), bare.first(), 1000,
           QStringLiteral("bare open + masolin"));
}

// ---------------------------------------------------------------- opening the contracts

Arrival arriving(const std::function<RecordSet &()> &rows, const std::function<void()> &open)
{
    // first is the time until open() returns. RowArrival then follows the record set, asked for
    // after open(), and events are handled until it stops reading. Each processEvents call is
    // timed, and the longest call stands for how long a key press would wait. all is the total
    // time in ms.
    Arrival a;
    QElapsedTimer t;
    t.start();
    open();
    a.first = t.nsecsElapsed() / 1e6;
    RowArrival arrival;
    arrival.follow(rows());
    while (arrival.isReading()) {
        const double before = t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        a.longest = std::max(a.longest, t.nsecsElapsed() / 1e6 - before);
    }
    a.all = t.nsecsElapsed() / 1e6;
    return a;
}

// In each round, the register and the deposit search are closed and timed as their rows arrive in
// parts. The register is also read whole at open(). On PostgreSQL the reads are repeated through
// the Qt driver. A bare SELECT through the driver follows. Stepping without reading values is
// timed afterwards.
void openingFigures(Workstation &ws, int rounds)
{
    out() << Qt::endl << "opening the register and the deposit search" << Qt::endl;
    QList<double> regFirst, regAll, searchFirst, searchAll, longest, whole, bare, viaDriverWhole, viaDriverAll;
    const bool server = ws.db().dialect().kind() == Dialect::Kind::PostgreSql;
    Register r(ws);
    // With a first-rows count set, open() returns once the first part is in, and the rest arrives
    // while events run.
    r.rows().setFirstRows(RowArrival::kFirstRows);
    DepositSearch s(ws);
    s.setFirstRows(RowArrival::kFirstRows);
    Register once(ws); // every row at open(), as before the rows arrived in parts
    for (int i = 0; i < rounds; ++i) {
        r.close(); // as the windows close them when they are left
        s.close();
        const Arrival reg = arriving([&]() -> RecordSet & { return r.rows(); }, [&] { must(QStringLiteral("register"), r.open()); });
        const Arrival search = arriving([&]() -> RecordSet & { return s.rows(); }, [&] { must(QStringLiteral("search"), s.open()); });
        regFirst << reg.first;
        regAll << reg.all;
        searchFirst << search.first;
        searchAll << search.all;
        // The slower of the two screens' longest waits is kept for each round.
        longest << std::max(reg.longest, search.longest);
        once.close();
        whole << timed([&] { must(QStringLiteral("register"), once.open()); });
        if (server) {
            // The same two reads with every value taken through the Qt driver.
            PgRows::setEnabled(false);
            once.close();
            r.close();
            viaDriverWhole << timed([&] { must(QStringLiteral("register"), once.open()); });
            viaDriverAll << arriving([&]() -> RecordSet & { return r.rows(); },
                                     [&] { must(QStringLiteral("register"), r.open()); })
                                .all;
            PgRows::setEnabled(true);
        }
        bare << timed([&] { (void)bareRead(ws.db().handle(), QStringLiteral("SELECT * FROM seporde")); });
    }
    QList<double> stepped;
    for (int i = 0; i < rounds; ++i)
        stepped << steppedOnly(ws.db().handle(), QStringLiteral("SELECT * FROM seporde"));
    // The contract count is taken from the register's last open.
    out() << "  " << r.rows().count() << " contracts; the register read whole at open " << fixed(median(whole), 0, 1)
          << " ms; for comparison, SELECT * through the Qt driver: rows stepped only " << fixed(median(stepped), 0, 1)
          << " ms, every value read " << fixed(median(bare), 0, 1) << " ms" << Qt::endl;
    if (server)
        out() << "  the values taken straight from libpq's result (PgRows); through the Qt driver instead: the register "
                 "read whole "
              << fixed(median(viaDriverWhole), 0, 1) << " ms, every row arrived " << fixed(median(viaDriverAll), 0, 1)
              << " ms" << Qt::endl;
    const QString base = QStringLiteral("bare SELECT * seporde");
    record(QStringLiteral("register: first rows on screen"), median(regFirst), median(bare), 16, base);
    record(QStringLiteral("register: every row arrived"), median(regAll), median(bare), 50, base);
    record(QStringLiteral("deposit search: first rows on screen"), median(searchFirst), median(bare), 16, base);
    record(QStringLiteral("deposit search: every row arrived"), median(searchAll), median(bare), 50, base);
    record(QStringLiteral("longest wait for a key while rows arrive"), median(longest), median(bare), 16, base);
}

// ---------------------------------------------------------------- keystrokes

namespace {

// Builds every prefix of each word, word after word. For example, "tech" gives t, te, tec and
// tech.
QStringList typing(const QStringList &words)
{
    QStringList typed;
    for (const QString &w : words) {
        for (int i = 1; i <= w.size(); ++i)
            typed << w.left(i);
    }
    return typed;
}

// The first prefix is typed once, untimed, before the rounds begin. Each prefix is then timed
// through the screen, followed by a bare read with LIKE or ILIKE on '%prefix%' against the same
// table and column. One median is taken over every prefix in every round. typed must not be empty.
void keystroke(Workstation &ws, const QString &name, const QString &table, const QString &column,
               const QStringList &typed, int rounds, const std::function<void(const QString &)> &type)
{
    QList<double> ours, bare;
    // first() on an empty list is not allowed, so at least one prefix is needed.
    type(typed.first()); // the first keystroke may build what later ones reuse
    // SQLite's LIKE ignores the case of Latin letters; PostgreSQL's ILIKE
    // narrows the same way.
    const bool sqlite = ws.db().dialect().kind() == Dialect::Kind::Sqlite;
    const QString like = sqlite ? QStringLiteral(" LIKE ?") : QStringLiteral(" ILIKE ?");
    const QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column + like;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &t : typed) {
            ours << timed([&] { type(t); });
            bare << timed([&] { (void)bareRead(ws.db().handle(), sql, {QString(u'%' + t + u'%')}); });
        }
    }
    record(name, median(ours), median(bare), 16,
           sqlite ? QStringLiteral("SQLite LIKE") : QStringLiteral("PostgreSQL ILIKE"));
}

} // namespace

// Each screen lives in its own block, so it is destroyed before the next one opens. The lists
// begin searching before any keystroke. The deposit search has its company box ticked once,
// untimed, so each keystroke times only setCompany.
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

namespace {

// How the engine means to run a query for one company, its lines joined.
// Qt's PostgreSQL driver prepares a statement with bound values through
// PREPARE, which takes no EXPLAIN: there the name is written into it.
QString companyPlan(Database &db, const QString &company)
{
    // On SQLite the name is bound to '?'. On PostgreSQL it is written in as a literal, with each
    // quote doubled, so ab'c becomes 'ab''c'. Each row of PostgreSQL's EXPLAIN is one plan line in
    // column 0, trimmed of its indenting. The lines are joined with "; ".
    const QString select = QStringLiteral("SELECT * FROM riz_seporde WHERE onvan_sherkat = ");
    const bool sqlite = db.dialect().kind() == Dialect::Kind::Sqlite;
    QString quoted = company;
    quoted.replace(u'\'', QStringLiteral("''"));
    QStringList plan;
    must(QStringLiteral("plan"),
         sqlite ? db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + select + u'?', {company},
                          [&](const QSqlQuery &q) { plan << q.value(3).toString(); })
                : db.exec(QStringLiteral("EXPLAIN ") + select + u'\'' + quoted + u'\'', {},
                          [&](const QSqlQuery &q) { plan << q.value(0).toString().trimmed(); }));
    return plan.join(QStringLiteral("; "));
}

// Looks the index up by name in Schema::indexes() once, on first call, and keeps it in a static.
// If no index has that name, a default IndexDef is returned. The returned reference stays valid
// until the program ends.
const IndexDef &companyIndex()
{
    static const IndexDef index = [] {
        for (const IndexDef &i : Schema::indexes()) {
            if (i.name == u"ix_riz_seporde_company")
                return i;
        }
        return IndexDef{};
    }();
    return index;
}

} // namespace

// Picks `rounds` contracts with a fixed seed, so every run uses the same ones, and reads their
// keys. For each key it times the lines screen, the refund sheet, both status reports and the
// receipt letter. It then times the company status with the index dropped and recreates the index.
// The baseline is one timed read of the whole table followed by a filter. rounds must be at least
// 1, because keys.first() is used.
LineScreens lineScreens(const Office &office, Workstation &ws, int rounds)
{
    LineScreens r;
    Database &db = ws.db();
    r.lines = office.count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde"));
    const int contracts = office.count(db, QStringLiteral("SELECT COUNT(*) FROM seporde"));
    QRandomGenerator rng(1403);
    QList<ContractKey> keys;
    for (int i = 0; i < rounds; ++i) {
        // bounded(contracts) gives 0 to contracts - 1, so the ids run from 1 to contracts.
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
    // A database filled by an earlier build may lack the company index.
    const IndexDef &index = companyIndex();
    // The index is made sure of before the plan is read, so the plan shows the indexed read.
    must(QStringLiteral("index"), db.exec(db.dialect().createIndexIfMissing(index)));
    r.companyPlan = companyPlan(db, keys.first().company);

    ReportBook book;
    NoOpener opener;
    QList<double> lines, sheet, contractStatus, companyStatus, receipt;
    for (const ContractKey &key : std::as_const(keys)) {
        {
            DepositLines view(ws);
            // Only opening the deposit lines is timed. The view is then reopened on refund lines
            // and its first row selected, so the timed refundSheet call works on that row.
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
        // Each tuple binds a kind, the text to search and the median list, so the contract and
        // company reports are timed the same way: open, then lay out into pages.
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
            // The request does not depend on the key, so every round reads the same one-month
            // period. receiptRows therefore holds the same count whichever round wrote it last.
            // Any outcome other than ShowLetter is reported as a failure.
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
    must(QStringLiteral("index"), db.exec(db.dialect().dropIndexIfExists(index.name, index.table)));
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
    // createIndex is used rather than the if-missing form, since the index was dropped just above.
    must(QStringLiteral("index"), db.exec(db.dialect().createIndex(index)));
    r.companyUnindexed = median(unindexed);
    r.linesScreen = median(lines);
    r.refundSheet = median(sheet);
    r.contractStatus = median(contractStatus);
    r.companyStatus = median(companyStatus);
    r.receiptLetter = median(receipt);
    // A single timing, not a median: the whole table is opened as a record set and then filtered
    // to the first key's deposit lines.
    r.wholeTable = timed([&] {
        RecordSet whole(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("whole table"), whole.open());
        must(QStringLiteral("whole table"), whole.setFilter(keys.first().linesFilter(LineKind::Deposit)));
    });
    return r;
}

// Prints the plan, the time without the index and the receipt rows for the large file, and for the
// small one when it is given. With both, it prints a table whose growth column is large ÷ small,
// shown as 0 when the small time is 0. Every screen figure of each size is recorded against that
// size's whole-table time.
void lineFigures(const LineScreens &large, const LineScreens *small)
{
    out() << Qt::endl << "screens over the lines: " << large.lines << " lines";
    if (small)
        out() << ", and " << small->lines << " lines for comparison";
    out() << Qt::endl
          << "  plan of the company status read: " << large.companyPlan << Qt::endl
          << "  company status report without the index on riz_seporde (onvan_sherkat): "
          << fixed(large.companyUnindexed, 0, 2) << " ms";
    if (small)
        out() << " and " << fixed(small->companyUnindexed, 0, 2) << " ms";
    out() << Qt::endl << "  receipt letter period (one month, one budget kind): " << large.receiptRows;
    if (small)
        out() << " and " << small->receiptRows;
    out() << " lines" << Qt::endl;
    // The five figures always come in the same order, so a[i] and b[i] below are the same screen.
    const auto rows = [](const LineScreens &s) {
        return QList<std::pair<const char *, double>>{{"lines screen", s.linesScreen},
                                                      {"refund sheet", s.refundSheet},
                                                      {"contract status report", s.contractStatus},
                                                      {"company status report", s.companyStatus},
                                                      {"receipt letter", s.receiptLetter}};
    };
    if (small) {
        out() << "                                   " << QString::number(large.lines).rightJustified(9)
              << QString::number(small->lines).rightJustified(9) << "   growth" << Qt::endl;
        const auto a = rows(large), b = rows(*small);
        for (int i = 0; i < a.size(); ++i) {
            out() << "  " << QString::fromLatin1(a[i].first).leftJustified(32) << fixed(a[i].second, 9, 2)
                  << fixed(b[i].second, 9, 2) << fixed(b[i].second > 0 ? a[i].second / b[i].second : 0, 8, 2) << "x"
                  << Qt::endl;
        }
    }
    const QString base = QStringLiteral("whole riz_seporde read + filter");
    // small may be null, and the loop skips it then.
    for (const LineScreens *size : {&large, small}) {
        if (!size)
            continue;
        for (const auto &[name, ms] : rows(*size))
            record(QString::fromLatin1(name) + QStringLiteral(" (%1 lines)").arg(size->lines), ms, size->wholeTable, 100,
                   base);
    }
}

} // namespace SystemBench
