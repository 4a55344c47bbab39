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
#include "receiptannouncement.h"
#include "recordset.h"
#include "refundsheet.h"
#include "register.h"
#include "reportbook.h"
#include "reportpages.h"
#include "statusreport.h"
#include "workstation.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <tuple>

namespace SystemBench {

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

namespace {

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

} // namespace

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

} // namespace SystemBench
