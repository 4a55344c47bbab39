// The two treasury letters over a decade of lines: opening the refund
// request (which clears every tick in the table) and exporting the receipt
// announcement's lines to .xls with their write-back, each next to the
// row-by-row form (the whole table read, one statement and one commit per
// line) in the same run.
#include "benchsite.h"
#include "clock.h"
#include "database.h"
#include "fileopener.h"
#include "linesdata.h"
#include "localzone.h"
#include "receiptannouncement.h"
#include "recordset.h"
#include "refundrequest.h"
#include "xlswriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Handed to both letters, so the files they write are never opened during timing.
class NoOpener final : public FileOpener
{
public:
    void open(const QString &) override {}
};

double median(QList<double> v)
{
    // For an even count this takes the upper middle value without averaging, e.g. 1, 2, 3, 4 give
    // 3; an empty list gives 0.
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

int count(Database &db, const QString &sql, const QVariantList &binds = {})
{
    // Stays -1 when the query fails or returns no row, since the status of exec is ignored.
    int n = -1;
    (void)db.exec(sql, binds, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
    return n;
}

// The marks the last refund request left: 1,000 lines ticked and 1,000
// unticked, spread over the table.
bool tickAgain(Database &db, int lines)
{
    // Marks every step-th ID, alternating 'ok' and 'no' by the integer ID / step. With 1,000,000
    // lines step is 500: ID 500 gets 'no' and ID 1000 gets 'ok', which gives 2,000 marks. Below
    // 2,000 lines step is 1 and every line is marked.
    const int step = std::max(1, lines / 2000);
    return db.exec(QStringLiteral("UPDATE riz_seporde SET tik = CASE WHEN (\"ID\" / ?) % 2 = 0 THEN 'ok' ELSE 'no' END "
                                  "WHERE \"ID\" % ? = 0"),
                   {step, step})
        .ok();
}

bool forgetExport(Database &db)
{
    // Clears the write-back columns on every line, so each export starts from lines that were
    // never exported.
    return db.exec(QStringLiteral("UPDATE riz_seporde SET a = NULL, b = NULL, c = NULL, d = NULL, e = NULL, f = NULL, "
                                  "mablagh_sep_kol = NULL"))
        .ok();
}

// The row-by-row form: the whole table in memory, then one UPDATE and one
// commit per line, over the first `sample` lines; returns ms per line.
double rowByRow(Database &db, const QList<int> &ids, int sample, const QString &update, const QVariantList &values)
{
    // The timer starts before the loop and covers only the updates, not the reading of ids.
    QElapsedTimer t;
    t.start();
    const int n = std::min(sample, int(ids.size()));
    for (int i = 0; i < n; ++i) {
        // The fixed values are copied for each line, and the ID goes last to fill the trailing
        // placeholder. Returns -1 on a failed statement and 0 when there are no ids.
        QVariantList binds = values;
        binds << ids[i];
        if (!db.exec(update, binds).ok())
            return -1;
    }
    return n > 0 ? t.nsecsElapsed() / 1e6 / n : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    LocalZone::pin();
    QCoreApplication app(argc, argv);
    int lines = 1000000;
    int rounds = 3;
    const QStringList args = app.arguments();
    // Options are read by hand; a value that is not a number becomes 0 through toInt.
    if (const int at = int(args.indexOf(QStringLiteral("--lines"))); at >= 0 && at + 1 < args.size())
        lines = args[at + 1].toInt();
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at >= 0 && at + 1 < args.size())
        rounds = args[at + 1].toInt();

    QTemporaryDir dir;
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("bench.db"));
    QElapsedTimer filling;
    filling.start();
    {
        // This connection is destroyed at the end of the block, before BenchSite makes the
        // workstation's own.
        Database db{ConnectionString(cs)};
        if (!db.open(Database::OpenMode::CreateFile).ok() || !db.createSchema().ok())
            return 2;
        if (!db.exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('03', '1403/06/01')")).ok())
            return 2;
        QList<BenchLines::Contract> contracts;
        if (Status st = BenchLines::fillLines(db, lines, 1403, &contracts); !st.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(st.message()));
            return 2;
        }
    }
    // The fill time includes schema creation and the masolin insert as well as the lines.
    const double fillS = filling.nsecsElapsed() / 1e9;
    // A fixed clock gives every round the same current time.
    const FixedClock clock(QDateTime(QDate(2024, 8, 22), QTime(9, 0)));
    BenchSite site(dir.path(), cs, clock);
    if (!site.connect().ok())
        return 2;
    Workstation &ws = site.ws();
    Database &db = ws.db();
    NoOpener opener;

    // The period of about 50,000 received deposit lines of one budget kind.
    const QString kind = QStringLiteral("تملک");
    const QString from = QStringLiteral("1401/01/01");
    const QString to = QStringLiteral("1402/08/15");
    const QString period = ReceiptAnnouncement::filterFor(from, to, kind);
    // The number of deposit lines in the period, counted once before any export; the row-by-row
    // estimate multiplies its per-line cost by it.
    const int exported = count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE tarikh >= ? AND tarikh <= ? "
                                                  "AND sep_est = 1 AND noe_seporde = ?"),
                               {from, to, kind});
    // Worst case first: every line marked, as the generated table comes.
    const int everyMark = count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE tik > ''"));
    double worstMs = 0;
    {
        RefundRequest request(ws, opener);
        QElapsedTimer t;
        t.start();
        if (Status st = request.open(); !st.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(st.message()));
            return 2;
        }
        worstMs = t.nsecsElapsed() / 1e6;
    }
    if (!tickAgain(db, lines))
        return 2;
    // The marks every later opening clears; the estimate of the per-commit opening is scaled by
    // this.
    const int ticked = count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE tik > ''"));

    QList<double> openOurs, openWholeTx, exportOurs;
    double openNaivePerLine = 0, exportNaivePerLine = 0, wholeReadMs = 0, exportWholeReadMs = 0, fileMs = 0;
    int gridRows = 0;
    for (int round = 0; round < rounds; ++round) {
        // Ours.
        if (!tickAgain(db, lines))
            return 2;
        {
            RefundRequest request(ws, opener);
            QElapsedTimer t;
            t.start();
            if (Status st = request.open(); !st.ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(st.message()));
                return 2;
            }
            openOurs << t.nsecsElapsed() / 1e6;
            // Only the last round's count survives into the report.
            gridRows = request.rows().count();
        }
        // Exit code 3, distinct from the setup failures' 2, when our opening left any mark in
        // place.
        if (count(db, QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE tik > ''")) != 0)
            return 3;
        // The same clearing as one UPDATE per line inside one transaction (the
        // whole table read first).
        if (!tickAgain(db, lines))
            return 2;
        {
            QElapsedTimer t;
            t.start();
            // The timer covers the snapshot read, the ID collection and the transaction; read
            // keeps the snapshot part alone for the estimate.
            RecordSet whole(db, QStringLiteral("riz_seporde"));
            if (!whole.open().ok())
                return 2;
            const double read = t.nsecsElapsed() / 1e6;
            const int tik = whole.fieldIndex(QStringLiteral("tik"));
            const int id = whole.fieldIndex(QStringLiteral("ID"));
            QList<int> ids;
            for (int r = 0; r < whole.count(); ++r) {
                // isEmpty is true both for NULL and for an empty mark, matching tik > '' above.
                if (!whole.valueAt(r, tik).toString().isEmpty())
                    ids << whole.valueAt(r, id).toInt();
            }
            // Every update in this form shares one commit, unlike rowByRow.
            Transaction tx(db);
            QSqlQuery q(db.handle());
            q.prepare(QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE \"ID\" = ?"));
            for (int i : std::as_const(ids)) {
                q.addBindValue(i);
                if (!q.exec())
                    return 2;
            }
            if (!tx.commit().ok())
                return 2;
            openWholeTx << t.nsecsElapsed() / 1e6;
            // The per-commit form is timed only in round 0. tickAgain first restores the marks, so
            // the ids taken from the snapshot point at marked lines again.
            if (round == 0) {
                wholeReadMs = read;
                // One statement and one commit per line: timed over 2,000 lines.
                if (!tickAgain(db, lines))
                    return 2;
                openNaivePerLine = rowByRow(db, ids, 2000, QStringLiteral("UPDATE riz_seporde SET tik = NULL WHERE \"ID\" = ?"), {});
            }
        }

        // Export: ours.
        if (!forgetExport(db))
            return 2;
        {
            ReceiptAnnouncement receipt(ws, opener);
            if (!receipt.open().ok())
                return 2;
            ReceiptAnnouncement::Request r;
            r.kind = ReceiptAnnouncement::Kind::Spreadsheet;
            r.path = dir.filePath(QStringLiteral("out/receipt"));
            r.budgetKind = kind;
            r.start = from;
            r.end = to;
            QElapsedTimer t;
            t.start();
            // Any outcome but Exported prints the messages the letter showed and stops the run.
            if (receipt.accept(r) != ReceiptAnnouncement::Outcome::Exported) {
                for (const ScriptedMessages::Shown &m : std::as_const(site.messages().shown))
                    std::fprintf(stderr, "%s\n", qPrintable(m.text));
                return 2;
            }
            exportOurs << t.nsecsElapsed() / 1e6;
        }
        // The row-by-row export is timed once, in round 0, after the write-back columns are
        // cleared again.
        if (round == 0) {
            // The row-by-row export: whole table, filter in memory, one UPDATE
            // and commit per line (timed over 2,000 lines), then the file.
            if (!forgetExport(db))
                return 2;
            QElapsedTimer t;
            t.start();
            RecordSet whole(db, QStringLiteral("riz_seporde"));
            // period was built by ReceiptAnnouncement::filterFor from the same from, to and kind
            // as the request above.
            if (!whole.open().ok() || !whole.setFilter(period).ok())
                return 2;
            exportWholeReadMs = t.nsecsElapsed() / 1e6;
            QList<int> ids;
            const int id = whole.fieldIndex(QStringLiteral("ID"));
            for (int r = 0; r < whole.count(); ++r)
                ids << whole.valueAt(r, id).toInt();
            // Each of a–f gets the same written value, bound before the ID.
            exportNaivePerLine = rowByRow(
                db, ids, 2000,
                QStringLiteral("UPDATE riz_seporde SET a = ?, b = ?, c = ?, d = ?, e = ?, f = ? WHERE \"ID\" = ?"),
                {QStringLiteral(","), QStringLiteral(","), QStringLiteral(","), QStringLiteral(","),
                 QStringLiteral(","), QStringLiteral(",")});
            // File writing is timed apart, from the filtered snapshot, with the columns in
            // exportFields order.
            QElapsedTimer f;
            f.start();
            XlsWriter writer;
            QList<int> columns;
            for (const QString &name : ReceiptAnnouncement::exportFields())
                columns << whole.fieldIndex(name);
            for (int r = 0; r < whole.count(); ++r) {
                QVariantList cells;
                for (int c : std::as_const(columns))
                    cells << whole.valueAt(r, c);
                writer.addRow(cells);
            }
            if (!writer.save(dir.filePath(QStringLiteral("naive.xls"))).ok())
                return 2;
            fileMs = f.nsecsElapsed() / 1e6;
        }
    }

    const double openA = median(openOurs);
    const double openB = median(openWholeTx);
    // Estimated per-commit opening: the snapshot read plus the per-line cost times the marks. For
    // example, 800 ms of reading and 0.5 ms a line over 2,000 marks give 1,800 ms.
    const double openC = wholeReadMs + openNaivePerLine * ticked;
    const double exportA = median(exportOurs);
    // The export estimate adds the time to write the file to the read and the scaled per-line
    // updates.
    const double exportC = exportWholeReadMs + exportNaivePerLine * exported + fileMs;
    std::printf("treasury letters over %d lines (filled in %.0f s), medians of %d rounds\n", lines, fillS, rounds);
    std::printf("  refund request opening: %d deposit lines listed, %d marks cleared\n", gridRows, ticked);
    std::printf("    ours (one UPDATE, deposit lines' grid columns)   %9.0f ms   target < 1000 ms: %s\n", openA,
                openA < 1000 ? "met" : "MISSED");
    std::printf("    whole table + one UPDATE per line, one commit     %9.0f ms   (%.1fx ours)\n", openB, openB / openA);
    std::printf("    whole table + one UPDATE and commit per line      %9.0f ms   (%.1fx ours; %.3f ms a line over 2,000 lines)\n",
                openC, openC / openA, openNaivePerLine);
    std::printf("    ours, every one of the %d lines marked (once)     %9.0f ms\n", everyMark, worstMs);
    std::printf("  receipt export to .xls with write-back: %d lines\n", exported);
    std::printf("    ours (period read, one transaction)              %9.0f ms   target < 3000 ms: %s\n", exportA,
                exportA < 3000 ? "met" : "MISSED");
    std::printf("    whole table + one UPDATE and commit per line      %9.0f ms   (%.1fx ours; %.3f ms a line over 2,000 lines)\n",
                exportC, exportC / exportA, exportNaivePerLine);
    return 0;
}
