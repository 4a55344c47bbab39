// An office under load: N workstations, each a process of its own with its
// own connection, work on one database at once for a while, with deliberate
// conflicts (every register save goes to one of a few contracts). Then the
// run checks what must hold whatever the timing:
//   - every contract's totals equal the sums of its lines;
//   - no line lost or doubled: the lines the workstations added less those
//     they deleted are as many as the table holds;
//   - every save a workstation was told is stored has its history row, and
//     none it was told was refused (no save is lost or stored unannounced);
//   - no workstation left in a transaction (PostgreSQL: no session "idle in
//     transaction"; SQLite: another connection takes the write lock at once);
//   - each refund letter number stands only on lines of that letter, and a
//     letter a workstation was told was refused stands on none. One
//     workstation at a time holds the refund request; a workstation finding
//     it held plays, now and then, the one whose holder crashed: it ends the
//     holder's lease and takes it over, and the holder's next action must be
//     refused.
// It prints each action's median and 99th percentile and the refusals.
//
//   office_load --engine sqlite|postgresql [--server "<PostgreSQL connection string>"]
//               [--workstations 20] [--seconds 120]
#include "audit.h"
#include "benchsite.h"
#include "changedelsewhere.h"
#include "clock.h"
#include "database.h"
#include "demodata.h"
#include "depositlines.h"
#include "fileopener.h"
#include "linestexts.h"
#include "login.h"
#include "messagedraft.h"
#include "receiptannouncement.h"
#include "refundlock.h"
#include "refundrequest.h"
#include "refundtexts.h"
#include "register.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <random>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

const QString kPassword = QStringLiteral("load-test");
constexpr int kHotContracts = 4;

QList<int> contractIds(Database &db)
{
    QList<int> ids;
    (void)db.exec(QStringLiteral("SELECT \"ID\" FROM seporde ORDER BY \"ID\""), {},
                  [&](const QSqlQuery &q) { ids << q.value(0).toInt(); });
    return ids;
}

// One refund request: opens it (taking it over now and then when it is
// held), ticks a few deposit lines, records their refunds and makes the
// letter. Prints "L number id…" for a letter stored on those lines, "R
// refund-letter number" for one refused, "R refund-held" when it was held.
void refundRequest(Workstation &ws, BenchSite &site, std::mt19937 &random, const QString &budgetKind, int index, int n)
{
    RecordingFileOpener opener;
    RefundRequest request(ws, opener);
    Status st = request.open();
    if (!st.ok() && st.message().startsWith(RefundTexts::kHeldElsewhere.section(u'«', 0, 0)) && random() % 3 == 0) {
        // As if the holder's program had ended without letting go.
        if (RefundLock::expireForTest(ws.db(), 1).ok())
            st = request.open();
    }
    if (!st.ok()) {
        out() << "R refund-held " << st.message().left(120).replace(u'\n', u' ') << '\n';
        return;
    }
    RecordSet &rows = request.rows();
    const int count = int(rows.count());
    for (int i = 0, ticks = 1 + int(random() % 3); count > 0 && i < ticks; ++i) {
        if (!request.setTicked(int(random() % count), true).ok())
            break;
    }
    const QString number = QStringLiteral("L%1-%2").arg(index).arg(n);
    if (Status added = request.addChosen(nullptr, true); !added.ok()) {
        out() << "R refund-letter " << number << ' ' << added.message().left(120).replace(u'\n', u' ') << '\n';
        request.close();
        return;
    }
    RefundRequest::Request letter;
    letter.budgetKind = budgetKind;
    letter.letterNumber = number;
    letter.letterDate = QStringLiteral("1405/09/21");
    site.messages().shown.clear();
    if (request.accept(letter) == RefundRequest::Outcome::ShowLetter) {
        QStringList ids;
        RecordSet &lettered = request.rows();
        for (int r = 0; r < lettered.count(); ++r)
            ids << lettered.valueAt(r, lettered.fieldIndex(QStringLiteral("ID"))).toString();
        out() << "L " << number << ' ' << ids.join(u' ') << '\n';
        request.finishLetter();
    } else {
        out() << "R refund-letter " << number << ' '
              << QString(site.messages().texts().join(u' ')).left(120).replace(u'\n', u' ') << '\n';
    }
    site.messages().shown.clear();
    request.close();
}

// One workstation's run: prints "T action ms", "R action" (refused), "A id"
// (a line added), "D id" (a line deleted), "S" (a register save stored), the
// refund letters (see refundRequest), then "READY" and waits for a line on
// standard input before it disconnects.
int worker(const QString &connection, const QString &folder, int index, int seconds)
{
    SystemClock clock;
    BenchSite site(folder, connection, clock);
    if (Status st = site.connect(); !st.ok()) {
        out() << "E " << st.message() << Qt::endl;
        return 1;
    }
    Workstation &ws = site.ws();
    Login login(ws);
    if (Status st = login.open(); !st.ok()) {
        out() << "E " << st.message() << Qt::endl;
        return 1;
    }
    const QString user = DemoData::userNames().first();
    if (const Login::Result r = login.logIn(user, kPassword); r.outcome != Login::Outcome::Accepted) {
        out() << "E log-in refused: " << r.message << Qt::endl;
        return 1;
    }
    const QList<int> contracts = contractIds(ws.db());
    QString budgetKind;
    (void)ws.db().exec(QStringLiteral("SELECT noe_seporde FROM seporde ORDER BY \"ID\""), {},
                       [&](const QSqlQuery &q) { budgetKind = budgetKind.isEmpty() ? q.value(0).toString() : budgetKind; });
    std::mt19937 random(unsigned(index * 7919 + 17));
    std::uniform_int_distribution<int> action(0, 99);
    QElapsedTimer run;
    run.start();
    int n = 0;
    auto timed = [&](const char *name, const std::function<void()> &work) {
        QElapsedTimer t;
        t.start();
        work();
        out() << "T " << name << ' ' << QString::number(t.nsecsElapsed() / 1e6, 'f', 3) << '\n';
    };
    while (run.elapsed() < qint64(seconds) * 1000) {
        const int a = action(random);
        ++n;
        if (a < 40) {
            // A register save on one of the few contracts every workstation edits.
            timed("register-save", [&] {
                Register reg(ws);
                if (!reg.open().ok() || !reg.locate(contracts[int(random() % kHotContracts)]) || !reg.beginEdit().ok())
                    return;
                (void)reg.setText(QStringLiteral("tozihat"), QStringLiteral("w%1-%2").arg(index).arg(n));
                const Register::SaveResult r = reg.save();
                if (r.saved)
                    out() << "S\n";
                else if (QString(r.error + r.notice).startsWith(ChangedElsewhere::kMessage))
                    out() << "R register-save\n";
                else
                    out() << "E " << QString(r.error + r.notice).left(200).replace(u'\n', u' ') << '\n';
            });
        } else if (a < 80) {
            // A deposit line added to, or the last one deleted from, one of the contracts.
            Register reg(ws);
            if (!reg.open().ok() || !reg.locate(contracts[int(random() % contracts.size())]))
                continue;
            DepositLines lines(ws);
            if (!lines.open(LineKind::Deposit, reg.currentKey()).ok())
                continue;
            if (a < 65) {
                timed("line-add", [&] {
                    if (!lines.beginNew().ok())
                        return;
                    LineEntry e;
                    e.date = QStringLiteral("1405/09/20");
                    e.kind = LinesTexts::kDepositKinds[0];
                    e.amount = QString::number(1000 + n);
                    const DepositLines::SaveResult r = lines.save(e);
                    if (r.saved)
                        out() << "A " << lines.rows().value(QStringLiteral("ID")).toInt() << '\n';
                    else
                        out() << "R line-add " << QString(r.error + r.notice).left(120).replace(u'\n', u' ') << '\n';
                });
            } else {
                timed("line-delete", [&] {
                    if (!lines.rows().last())
                        return;
                    const int id = lines.rows().value(QStringLiteral("ID")).toInt();
                    if (Status st = lines.removeCurrent(); st.ok())
                        out() << "D " << id << '\n';
                    else
                        out() << "R line-delete " << st.message().left(120).replace(u'\n', u' ') << '\n';
                });
            }
        } else if (a < 85) {
            timed("refund-request", [&] { refundRequest(ws, site, random, budgetKind, index, n); });
        } else if (a < 88) {
            // The receipt letter as an .xls file over the month the lines are added in,
            // which writes its separators back into those lines.
            timed("receipt-export", [&] {
                RecordingFileOpener opener;
                ReceiptAnnouncement letter(ws, opener);
                if (!letter.open().ok())
                    return;
                ReceiptAnnouncement::Request request;
                request.kind = ReceiptAnnouncement::Kind::Spreadsheet;
                request.path = QDir(folder).filePath(QStringLiteral("receipt"));
                request.budgetKind = budgetKind;
                request.start = QStringLiteral("1405/09/01");
                request.end = QStringLiteral("1405/09/30");
                if (letter.accept(request) != ReceiptAnnouncement::Outcome::Exported)
                    out() << "R receipt-export " << QString(site.messages().texts().join(u' ')).left(120).replace(u'\n', u' ')
                          << '\n';
                site.messages().shown.clear();
            });
        } else {
            timed("message", [&] {
                MessageDraft draft(ws);
                if (!draft.open().ok() || !draft.setText(QStringLiteral("پيام %1").arg(n)).ok())
                    return;
                if (!draft.send().ok())
                    out() << "R message\n";
            });
        }
        out().flush();
    }
    out() << "READY" << Qt::endl;
    QTextStream in(stdin);
    (void)in.readLine();
    return 0;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(qsizetype(values.size() - 1), qsizetype(p * double(values.size())))];
}

int lead(const QString &engine, const QString &server, int workstations, int seconds)
{
    QTemporaryDir dir;
    QString connection;
    QString dropName;
    if (engine == u"sqlite") {
        connection = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("load.db"));
        Database make{ConnectionString(connection)};
        if (Status st = make.open(Database::OpenMode::CreateFile); !st.ok()) {
            out() << st.message() << Qt::endl;
            return 1;
        }
    } else {
        dropName = QStringLiteral("office_load_%1").arg(QCoreApplication::applicationPid());
        Database admin{ConnectionString(server)};
        if (Status st = admin.open(); !st.ok() || !admin.exec(QStringLiteral("CREATE DATABASE ") + dropName).ok()) {
            out() << "the server cannot be used: " << st.message() << Qt::endl;
            return 1;
        }
        const ConnectionString base(server);
        connection = server;
        connection.replace(QStringLiteral("Initial Catalog=") + base.value(QStringLiteral("Initial Catalog")),
                           QStringLiteral("Initial Catalog=") + dropName);
    }
    Database db{ConnectionString(connection)};
    SystemClock clock;
    if (Status st = db.open(); !st.ok() || !(st = db.createSchema()).ok()
        || !(st = DemoData::load(db, clock, {kPassword, PasswordHash::minimum()})).ok()) {
        out() << "set-up: " << st.message() << Qt::endl;
        return 1;
    }

    // The lines there are before the run: what a workstation deletes of
    // these is not one of the run's own.
    QSet<int> before;
    (void)db.exec(QStringLiteral("SELECT \"ID\" FROM riz_seporde"), {}, [&](const QSqlQuery &q) { before << q.value(0).toInt(); });

    QList<QProcess *> workers;
    for (int i = 0; i < workstations; ++i) {
        const QString folder = dir.filePath(QStringLiteral("ws%1").arg(i));
        QDir().mkpath(folder);
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), QString::number(i), QStringLiteral("--connection"), connection,
                  QStringLiteral("--folder"), folder, QStringLiteral("--seconds"), QString::number(seconds)});
        workers << p;
    }
    QHash<QString, QList<double>> times;
    QHash<QString, int> refused;
    QSet<int> added;
    int addedCount = 0;
    QSet<int> deleted;
    int stored = 0;
    QStringList errors;
    QStringList reasons; // the first two of each refusal, as told
    QHash<QString, QSet<int>> letters; // each refund letter told stored, and its lines
    QStringList refusedLetters;
    int ready = 0;
    QHash<QProcess *, QByteArray> pending;
    while (ready < workstations) {
        for (QProcess *p : std::as_const(workers)) {
            p->waitForReadyRead(20);
            pending[p] += p->readAllStandardOutput();
            QByteArray &buffer = pending[p];
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(buffer.left(end));
                buffer.remove(0, end + 1);
                const QStringList parts = line.split(u' ');
                if (parts[0] == u"T" && parts.size() >= 3)
                    times[parts[1]] << parts[2].toDouble();
                else if (parts[0] == u"R" && parts.size() >= 2) {
                    if (++refused[parts[1]] <= 2 && parts.size() > 2)
                        reasons << line.mid(2);
                    if (parts[1] == u"refund-letter")
                        refusedLetters << parts.value(2);
                }
                else if (parts[0] == u"L" && parts.size() >= 2) {
                    QSet<int> &ids = letters[parts[1]];
                    for (const QString &id : parts.mid(2))
                        ids << id.toInt();
                }
                else if (parts[0] == u"A") {
                    added << parts.value(1).toInt();
                    ++addedCount;
                }
                else if (parts[0] == u"D")
                    deleted << parts.value(1).toInt();
                else if (parts[0] == u"S")
                    ++stored;
                else if (parts[0] == u"READY")
                    ++ready;
                else if (parts[0] == u"E")
                    errors << line;
            }
            if (p->state() == QProcess::NotRunning && !pending[p].contains("READY")) {
                // A worker that stopped without saying so counts as ready, with its error.
            }
        }
        int gone = 0;
        for (QProcess *p : std::as_const(workers))
            gone += p->state() == QProcess::NotRunning ? 1 : 0;
        if (gone == workstations)
            break;
    }

    // Checked while every workstation is still connected.
    QStringList broken;
    if (engine == u"postgresql") {
        int open = -1;
        (void)db.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND state LIKE 'idle in transaction%'"),
                      {}, [&](const QSqlQuery &q) { open = q.value(0).toInt(); });
        if (open != 0)
            broken << QStringLiteral("sessions left in a transaction: %1").arg(open);
    } else {
        db.setStatementTimeout(1);
        if (Status st = db.exec(QStringLiteral("UPDATE masolin SET t = t")); !st.ok())
            broken << QStringLiteral("the write lock is held: ") + st.message();
    }
    for (QProcess *p : std::as_const(workers)) {
        p->write("\n");
        p->closeWriteChannel();
        p->waitForFinished(30000);
        delete p;
    }

    int mismatched = -1;
    (void)db.exec(QStringLiteral(
                      "SELECT COUNT(*) FROM seporde s WHERE COALESCE(s.mablagh_seporde, 0) <> COALESCE((SELECT SUM(r.mablagh_sep) "
                      "FROM riz_seporde r WHERE r.gharardad = s.gharardad AND r.onvan_sherkat = s.onvan_sherkat "
                      "AND r.sep_est = 1), 0)"),
                  {}, [&](const QSqlQuery &q) { mismatched = q.value(0).toInt(); });
    if (mismatched != 0)
        broken << QStringLiteral("contracts whose deposit total is not the sum of its lines: %1").arg(mismatched);
    int refundMismatched = -1;
    (void)db.exec(QStringLiteral(
                      "SELECT COUNT(*) FROM seporde s WHERE COALESCE(s.mablagh_esterdad, 0) <> COALESCE((SELECT SUM(r.mablagh_est) "
                      "FROM riz_seporde r WHERE r.gharardad = s.gharardad AND r.onvan_sherkat = s.onvan_sherkat "
                      "AND r.sep_est = 2), 0)"),
                  {}, [&](const QSqlQuery &q) { refundMismatched = q.value(0).toInt(); });
    if (refundMismatched != 0)
        broken << QStringLiteral("contracts whose refund total is not the sum of its lines: %1").arg(refundMismatched);
    // A line holds the number of the last letter made on it: that letter
    // must be one told stored, and the line one of its lines.
    int strayLetterLines = 0;
    int letteredLines = 0;
    (void)db.exec(QStringLiteral("SELECT \"ID\", sh_name FROM riz_seporde WHERE sh_name LIKE 'L%'"), {},
                  [&](const QSqlQuery &q) {
                      ++letteredLines;
                      const auto it = letters.constFind(q.value(1).toString());
                      if (it == letters.cend() || !it->contains(q.value(0).toInt()))
                          ++strayLetterLines;
                  });
    if (strayLetterLines != 0)
        broken << QStringLiteral("lines holding a letter number that is not theirs: %1").arg(strayLetterLines);
    QSet<int> present;
    (void)db.exec(QStringLiteral("SELECT \"ID\" FROM riz_seporde WHERE tarikh = '1405/09/20' AND mablagh_sep > 1000"), {},
                  [&](const QSqlQuery &q) { present << q.value(0).toInt(); });
    // Each line told added is one line more, each of the run's own lines
    // told deleted (by one workstation or two at once) one less. The ID a
    // workstation is told may be another line's, when another workstation
    // deleted the new one before the lines screen read its rows again, so
    // the lines are counted rather than matched.
    const int ownDeleted = int(QSet<int>(deleted).subtract(before).size());
    const QSet<int> expected = QSet<int>(added).subtract(deleted);
    if (present.size() != addedCount - ownDeleted) {
        broken << QStringLiteral("lines added and not deleted: %1, in the table: %2").arg(addedCount - ownDeleted).arg(present.size());
        QStringList odd;
        for (int id : QSet<int>(expected).subtract(present))
            odd << QStringLiteral("%1 (told added, not in the table)").arg(id);
        for (int id : QSet<int>(present).subtract(expected))
            odd << QStringLiteral("%1 (in the table, not told)").arg(id);
        out() << "lines: " << odd.mid(0, 10).join(QStringLiteral(", ")) << '\n';
    }
    int histories = -1;
    (void)db.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE table_name = 'seporde' AND \"action\" = ?"),
                  {Auditor::actionName(Auditor::Action::Update)}, [&](const QSqlQuery &q) { histories = q.value(0).toInt(); });
    int described = -1;
    (void)db.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE table_name = 'seporde' AND changes LIKE '%tozihat%'"),
                  {}, [&](const QSqlQuery &q) { described = q.value(0).toInt(); });
    if (described != stored)
        broken << QStringLiteral("register saves told stored: %1, with a history row: %2").arg(stored).arg(described);

    out() << engine << ", " << workstations << " workstations, " << seconds << " s\n";
    out() << "action           count   median ms   p99 ms   refused\n";
    for (const QString &name : {QStringLiteral("register-save"), QStringLiteral("line-add"),
                                QStringLiteral("line-delete"), QStringLiteral("receipt-export"),
                                QStringLiteral("refund-request"), QStringLiteral("message")}) {
        const QList<double> &t = times[name];
        out() << name.leftJustified(16) << QString::number(t.size()).rightJustified(6)
              << QString::number(percentile(t, 0.5), 'f', 1).rightJustified(12)
              << QString::number(percentile(t, 0.99), 'f', 1).rightJustified(9)
              << QString::number(refused.value(name)).rightJustified(10) << '\n';
    }
    out() << "register saves stored: " << stored << ", lines added: " << addedCount << ", deleted: " << ownDeleted
          << '\n';
    out() << "refund letters stored: " << letters.size() << ", refused: " << refusedLetters.size()
          << ", request found held: " << refused.value(QStringLiteral("refund-held")) << ", lines holding a letter: "
          << letteredLines << '\n';
    for (const QString &r : std::as_const(reasons))
        out() << "refused: " << r << '\n';
    for (const QString &e : std::as_const(errors).mid(0, 10))
        out() << "worker: " << e << '\n';
    out() << (broken.isEmpty() ? QStringLiteral("every invariant holds") : QStringLiteral("BROKEN: ") + broken.join(QStringLiteral("; ")))
          << Qt::endl;
    db.close();
    if (!dropName.isEmpty()) {
        Database admin{ConnectionString(server)};
        if (admin.open().ok())
            (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + dropName + QStringLiteral(" WITH (FORCE)"));
    }
    return broken.isEmpty() ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("engine"), QStringLiteral("sqlite or postgresql"), QStringLiteral("engine"),
                        QStringLiteral("sqlite")},
                       {QStringLiteral("server"), QStringLiteral("PostgreSQL connection string"), QStringLiteral("server")},
                       {QStringLiteral("workstations"), QStringLiteral("how many"), QStringLiteral("n"), QStringLiteral("20")},
                       {QStringLiteral("seconds"), QStringLiteral("how long"), QStringLiteral("s"), QStringLiteral("120")},
                       {QStringLiteral("worker"), QStringLiteral("(internal)"), QStringLiteral("i")},
                       {QStringLiteral("connection"), QStringLiteral("(internal)"), QStringLiteral("c")},
                       {QStringLiteral("folder"), QStringLiteral("(internal)"), QStringLiteral("f")}});
    parser.process(app);
    if (parser.isSet(QStringLiteral("worker")))
        return worker(parser.value(QStringLiteral("connection")), parser.value(QStringLiteral("folder")),
                      parser.value(QStringLiteral("worker")).toInt(), parser.value(QStringLiteral("seconds")).toInt());
    QString server = parser.value(QStringLiteral("server"));
    if (server.isEmpty())
        server = qEnvironmentVariable("DEPOSIT_TEST_PG");
    return lead(parser.value(QStringLiteral("engine")), server, parser.value(QStringLiteral("workstations")).toInt(),
                parser.value(QStringLiteral("seconds")).toInt());
}
