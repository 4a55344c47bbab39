// The refund request and the receipt export, each next to its naive
// baseline, and where the time of the two goes piece by piece.
#include "systembench.h"

#include "database.h"
#include "dialect.h"
#include "decadedata.h"
#include "messages.h"
#include "pgrows.h"
#include "receiptannouncement.h"
#include "recordset.h"
#include "refundrequest.h"
#include "rowarrival.h"
#include "xlswriter.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

namespace SystemBench {

// ---------------------------------------------------------------- the two letters

namespace {

// The marks the last refund request left: a few thousand lines ticked or
// unticked, spread over the table.
void tickAgain(Database &db)
{
    // Only lines whose ID is a multiple of 500 are marked, alternating by the quotient: ID 500
    // gives 500 / 500 = 1, odd, so 'no'; ID 1000 gives 2, even, so 'ok'. Every other line keeps
    // whatever tik it already has.
    must(QStringLiteral("tick"),
         db.exec(QStringLiteral("UPDATE riz_seporde SET tik = CASE WHEN (\"ID\" / 500) % 2 = 0 THEN 'ok' ELSE 'no' END "
                                "WHERE \"ID\" % 500 = 0")));
}

void forgetExport(Database &db)
{
    // Undoes what an export wrote, so each export starts from the same table. The WHERE limits the
    // UPDATE to the lines an earlier export marked in a.
    must(QStringLiteral("forget"), db.exec(QStringLiteral("UPDATE riz_seporde SET a = NULL, b = NULL, c = NULL, "
                                                          "d = NULL, e = NULL, f = NULL, mablagh_sep_kol = NULL "
                                                          "WHERE a IS NOT NULL")));
}

} // namespace

// Runs max(1, rounds / 2) rounds: 5 rounds give 2, and 0 or 1 give 1. Each round measures the
// refund request against its naive baseline and the receipt export. The naive export is measured
// in round 0 only. A breakdown of both letters by piece follows, and four figures are recorded at
// the end.
void letterFigures(const Office &office, Workstation &ws, int rounds)
{
    out() << Qt::endl << "the refund request and the receipt export" << Qt::endl;
    Database &db = ws.db();
    NoOpener opener;
    QList<double> open, openAll, openLongest, openBase, exportOurs, openViaDriver;
    double exportBase = 0;
    int exported = 0;
    // budgetKinds() must not be empty, since first() is taken from it.
    const QString kind = DecadeData::budgetKinds().first();
    // The period bounds are compared as text against tarikh in the SQL below. This keeps date
    // order only because both have the same zero-padded width.
    const QString from = QStringLiteral("1401/01/01");
    const QString to = QStringLiteral("1402/08/15");
    // Holds every .xls file written here. The directory and its files are removed when the
    // function returns.
    QTemporaryDir files;
    for (int r = 0; r < std::max(1, rounds / 2); ++r) {
        // Every measured pass of the refund request starts after tickAgain, so each one meets the
        // same marks.
        tickAgain(db);
        {
            RefundRequest request(ws, opener);
            request.setFirstRows(RowArrival::kFirstRows);
            // The request lives only in this block, so it is gone before the next step touches the
            // table.
            const Arrival a = arriving([&]() -> RecordSet & { return request.rows(); },
                                       [&] { must(QStringLiteral("refund request"), request.open()); });
            open << a.first;
            openAll << a.all;
            openLongest << a.longest;
        }
        // Only on PostgreSQL, so openViaDriver stays empty on SQLite and the line at the end is
        // skipped.
        if (db.dialect().kind() == Dialect::Kind::PostgreSql) {
            // The same with every value taken through the Qt driver.
            tickAgain(db);
            // Turned off for this pass and back on after it. If the open fails, fail() ends the
            // run, so the switch is never left off for a later figure.
            PgRows::setEnabled(false);
            RefundRequest request(ws, opener);
            request.setFirstRows(RowArrival::kFirstRows);
            const Arrival a = arriving([&]() -> RecordSet & { return request.rows(); },
                                       [&] { must(QStringLiteral("refund request"), request.open()); });
            PgRows::setEnabled(true);
            openViaDriver << a.all;
        }
        // Naive: the whole table read, then one UPDATE per marked line, one commit.
        tickAgain(db);
        // The baseline runs once per round and is not a median of three. All three refund figures
        // are compared against its median.
        openBase << timed([&] {
            RecordSet whole(db, QStringLiteral("riz_seporde"));
            must(QStringLiteral("whole"), whole.open());
            const int tik = whole.fieldIndex(QStringLiteral("tik"));
            const int id = whole.fieldIndex(QStringLiteral("ID"));
            Transaction tx(db);
            QSqlQuery q(db.handle());
            q.prepare(QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE \"ID\" = ?"));
            for (int row = 0; row < whole.count(); ++row) {
                // A NULL tik reads as an empty string, so NULL and '' both count as unmarked. Both
                // 'ok' and 'no' lines get an UPDATE.
                if (whole.valueAt(row, tik).toString().isEmpty())
                    continue;
                q.addBindValue(whole.valueAt(row, id));
                (void)q.exec();
            }
            must(QStringLiteral("commit"), tx.commit());
        });

        // Clears what the earlier rounds wrote, so each round's export writes the same lines.
        forgetExport(db);
        {
            ReceiptAnnouncement receipt(ws, opener);
            must(QStringLiteral("receipt"), receipt.open());
            ReceiptAnnouncement::Request req;
            req.kind = ReceiptAnnouncement::Kind::Spreadsheet;
            // One file per round (receipt0, receipt1, …), so no round overwrites an earlier
            // round's file.
            req.path = files.filePath(QStringLiteral("receipt%1").arg(r));
            req.budgetKind = kind;
            req.start = from;
            req.end = to;
            // The outcome check sits inside the timing. On any outcome other than Exported, the
            // office's scripted messages are printed and the run stops.
            exportOurs << timed([&] {
                if (receipt.accept(req) != ReceiptAnnouncement::Outcome::Exported) {
                    for (const ScriptedMessages::Shown &m : std::as_const(office.messages().shown))
                        err() << m.text << Qt::endl;
                    fail(QStringLiteral("receipt export"), Status::failure(QStringLiteral("not exported")));
                }
            });
            // Overwritten each round, so the count printed below is that of the last round.
            exported = receipt.rows().count();
        }
        if (r == 0) {
            // Naive: the whole table, the period in memory, one UPDATE per line, the file.
            forgetExport(db);
            // A single timing, not a median, used as the baseline of the export figure. The filter
            // is applied in memory after the whole table is read.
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
    // exported is the count of accept's rows, which the breakdown below reads again through the
    // same filter.
    out() << "  receipt export period " << from << " to " << to << ": " << exported << " lines" << Qt::endl;

    // Where the time of the two goes, piece by piece through the same public calls.
    {
        // The marks are restored so that the clear below has the same lines to clear as a real
        // request.
        tickAgain(db);
        const double clear = timed([&] {
            Transaction tx(db);
            // tik > '' is false for NULL and for '', so only lines with a non-empty mark are
            // rewritten.
            must(QStringLiteral("clear"), db.exec(QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE tik > ''")));
            must(QStringLiteral("clear"), tx.commit());
        });
        RecordSet grid(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("grid"), grid.setColumns({QStringLiteral("onvan_sherkat"), QStringLiteral("mablagh_sep"),
                                                      QStringLiteral("sh_bestankari"), QStringLiteral("sep_est"),
                                                      QStringLiteral("tik")}));
        // The grid reads only sep_est = 1 lines. The in-memory filter below uses the same
        // condition, so every row already passes it, and the time is that of one pass over the
        // rows.
        must(QStringLiteral("grid"), grid.setReadCondition(QStringLiteral("sep_est = 1")));
        const double read = timed3([&] {
            grid.close();
            must(QStringLiteral("grid"), grid.open());
        });
        const double filter = timed3([&] { must(QStringLiteral("grid"), grid.setFilter(QStringLiteral("sep_est = 1"))); });
        // The same read with every value taken through the Qt driver.
        PgRows::setEnabled(false);
        const double viaDriver = timed3([&] {
            grid.close();
            must(QStringLiteral("grid"), grid.open());
        });
        PgRows::setEnabled(true);
        const bool server = db.dialect().kind() == Dialect::Kind::PostgreSql;
        const QString sql = QStringLiteral("SELECT \"ID\", onvan_sherkat, mablagh_sep, sh_bestankari, sep_est, tik "
                                           "FROM riz_seporde WHERE sep_est = 1");
        // The query adds ID to the grid's columns. It is timed the same three ways as the grid,
        // for comparison.
        const double bare = timed3([&] { (void)bareRead(db.handle(), sql); });
        const double stepped = median({steppedOnly(db.handle(), sql), steppedOnly(db.handle(), sql),
                                       steppedOnly(db.handle(), sql)});
        out() << "  refund request, piece by piece: clearing the marks " << fixed(clear, 0, 0) << " ms; reading "
              << grid.count() << " deposit lines into the grid " << fixed(read, 0, 0)
              << " ms (the same SELECT through the Qt driver: rows stepped only " << fixed(stepped, 0, 0)
              << " ms, every value read " << fixed(bare, 0, 0) << " ms"
              << (server ? QStringLiteral("; through the driver instead of straight from libpq's result ")
                               + fixed(viaDriver, 0, 0) + QStringLiteral(" ms")
                         : QString())
              << "); the grid filter in memory "
              << fixed(filter, 0, 0) << " ms" << Qt::endl;
    }
    {
        // The write-back below sets a..f again, so they are cleared first; they are cleared once
        // more after the file is written.
        forgetExport(db);
        const QString filter = ReceiptAnnouncement::filterFor(from, to, kind);
        // The period as accept() reads it: its fields only, the filter's
        // range (on SQLite, for a period this wide, by stepping every line
        // rather than through the index on tarikh), then the exact filter in memory.
        const bool sqlite = db.dialect().kind() == Dialect::Kind::Sqlite;
        RecordSet period(db, QStringLiteral("riz_seporde"));
        must(QStringLiteral("period"), period.setColumns(ReceiptAnnouncement::readFields()));
        must(QStringLiteral("period"), period.setReadCondition(filter));
        // On SQLite the period is read by stepping every line, not through the index on tarikh. On
        // a server the read condition is used as it is.
        period.setReadByScan(sqlite);
        const double read = timed3([&] {
            period.close();
            must(QStringLiteral("period"), period.open());
            must(QStringLiteral("period"), period.setFilter(filter));
        });
        QStringList columns{QStringLiteral("\"ID\"")};
        for (const QString &field : ReceiptAnnouncement::readFields())
            columns << field;
        // The filter written out with binds: tarikh range, deposit lines only, the budget kind, in
        // ID order. It is the same rows accept() reads.
        const QString where = QStringLiteral(" FROM riz_seporde WHERE tarikh >= ? AND tarikh <= ? AND sep_est = 1 "
                                             "AND noe_seporde = ? ORDER BY \"ID\"");
        const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + where;
        const QVariantList binds{from, to, kind};
        const double bare = timed3([&] { (void)bareRead(db.handle(), sql, binds); });
        const double stepped = median({steppedOnly(db.handle(), sql, binds), steppedOnly(db.handle(), sql, binds),
                                       steppedOnly(db.handle(), sql, binds)});
        // The same rows without the index: every line of the table stepped in
        // key order.
        const QString scanned = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM riz_seporde NOT INDEXED") + where.mid(QStringLiteral(" FROM riz_seporde").size());
        // NOT INDEXED is SQLite syntax, so this scan runs only on SQLite and is 0 on a server. The
        // query keeps the WHERE from `where`, put after the table name with NOT INDEXED.
        const double scan = sqlite ? median({steppedOnly(db.handle(), scanned, binds),
                                             steppedOnly(db.handle(), scanned, binds),
                                             steppedOnly(db.handle(), scanned, binds)})
                                   : 0;

        // The write-back's statements as SpreadsheetExport runs them, then
        // its commit: on SQLite the pages written to the log; the connection's
        // own thread copies them into the file afterwards.
        const int id = period.fieldIndex(QStringLiteral("ID"));
        // One transaction spans all the batches, so the statements and the commit are timed apart.
        Transaction tx(db);
        const double statements = timed([&] {
            // Batches of up to 500 IDs: 1234 period lines give batches starting at 0, 500 and
            // 1000, holding 500, 500 and 234 IDs. Each statement binds the six ',' values for a..f
            // first, then its IDs, so at most 506 values.
            for (int at = 0; at < period.count(); at += 500) {
                QStringList marks;
                QVariantList keys{QStringLiteral(","), QStringLiteral(","), QStringLiteral(","),
                                  QStringLiteral(","), QStringLiteral(","), QStringLiteral(",")};
                for (int r = at; r < std::min(period.count(), at + 500); ++r) {
                    marks << QStringLiteral("?");
                    keys << period.valueAt(r, id);
                }
                must(QStringLiteral("write-back"),
                     db.exec(QStringLiteral("UPDATE riz_seporde SET a = ?, b = ?, c = ?, d = ?, e = ?, f = ? "
                                            "WHERE \"ID\" IN (")
                                 + marks.join(u',') + u')',
                             keys));
            }
        });
        const double commit = timed([&] { must(QStringLiteral("write-back"), tx.commit()); });
        // Timed after the commit, on the rows already read; the report line treats this as work
        // done while the statements run.
        const double file = timed([&] {
            XlsWriter writer;
            QList<int> cells;
            for (const QString &name : ReceiptAnnouncement::exportFields())
                cells << period.fieldIndex(name);
            const QVariant comma(QStringLiteral(","));
            // A column the period did not read is written as ",", the value the write-back gave
            // a..f.
            for (int r = 0; r < period.count(); ++r) {
                QVariantList values;
                for (int c : std::as_const(cells))
                    values << (period.isRead(c) ? period.valueAt(r, c) : comma);
                writer.addRow(values);
            }
            must(QStringLiteral("xls"), writer.save(files.filePath(QStringLiteral("pieces.xls"))));
        });
        // Leaves the table without export marks, as it was before the breakdown.
        forgetExport(db);
        out() << "  receipt export, piece by piece: reading the " << period.count() << " period lines ("
              << ReceiptAnnouncement::readFields().size() << " of the "
              << period.fields().size() << " fields, with ID) into a record set "
              << (sqlite ? "by stepping every line of the table " : "") << fixed(read, 0, 0)
              << " ms (the same SELECT through the Qt driver, through the index on tarikh: rows stepped only "
              << fixed(stepped, 0, 0) << " ms, every value read " << fixed(bare, 0, 0) << " ms"
              << (sqlite ? QStringLiteral("; stepped without the index, every line of the table in key order, ")
                               + fixed(scan, 0, 0) + QStringLiteral(" ms")
                         : QString())
              << "); the write-back, a..f set to \",\" by ID in batches of 500: its statements "
              << fixed(statements, 0, 0) << " ms, its commit " << fixed(commit, 0, 0) << " ms"
              << (sqlite ? QStringLiteral(" (the log copied into the file afterwards, on a thread of its own)") : QString())
              << "; the .xls file " << fixed(file, 0, 0)
              << " ms, made while the statements run. The export reads the period once: accept's rows are the ones "
                 "exported."
              << Qt::endl;
    }
    // Printed only on PostgreSQL, where the refund request was also run with the driver taking the
    // values.
    if (!openViaDriver.isEmpty())
        out() << "  refund request, every line arrived with the values taken through the Qt driver instead of straight "
                 "from libpq's result: "
              << fixed(median(openViaDriver), 0, 0) << " ms" << Qt::endl;
    // The three refund figures share one baseline, the median of the naive request's timings.
    const QString base = QStringLiteral("whole table + UPDATE per line");
    record(QStringLiteral("refund request: first lines on screen"), median(open), median(openBase), 100, base);
    record(QStringLiteral("refund request: every line arrived"), median(openAll), median(openBase), 1000, base);
    // The 16 ms target bounds the longest turn of the event loop while rows arrive, which is how
    // long a key can wait.
    record(QStringLiteral("refund request: longest wait for a key"), median(openLongest), median(openBase), 16, base);
    record(QStringLiteral("receipt export to .xls"), median(exportOurs), exportBase, 600,
           QStringLiteral("whole table + UPDATE per line + file"));
}

} // namespace SystemBench
