#include "depositlines.h"
#include "fileopener.h"
#include "frozenserver.h"
#include "linestexts.h"
#include "receiptannouncement.h"
#include "receiptoffice.h"
#include "receipttexts.h"
#include "refundrequest.h"
#include "refundtexts.h"
#include "register.h"
#include "workstation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// How the workstation loses its server.
enum class Cut {
    Idle,    // its backend is ended from another connection before the save
    Restart, // the server is stopped and started again before the save
    Row,     // a trigger ends the backend while it writes the n-th row of the table
    History, // the same while it writes the first history row of the change
    Commit,  // a deferred trigger ends it while the transaction commits
};

// Work that writes several rows (see multiRowWork).
enum class Work { RefundLines, RefundLetter, ReceiptExport, RefundExport };

QString faultServer()
{
    return qEnvironmentVariable("DEPOSIT_TEST_PG_FAULTS");
}

// Runs the server's control command with "stop" or "start"; true when it worked.
bool controlServer(const QString &action)
{
    const QString ctl = qEnvironmentVariable("DEPOSIT_TEST_PG_FAULTS_CTL");
    if (ctl.isEmpty())
        return false;
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), ctl + u' ' + action});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Keeps the server running for whatever comes next, also when a check fails
// while it is stopped.
class ServerStopped
{
public:
    bool stop()
    {
        m_stopped = controlServer(QStringLiteral("stop"));
        return m_stopped;
    }
    bool start()
    {
        if (m_stopped && controlServer(QStringLiteral("start")))
            m_stopped = false;
        return !m_stopped;
    }
    ~ServerStopped() { (void)start(); }

private:
    bool m_stopped = false;
};

// Skips a case that stops the server when there is no command for it.
#define REQUIRE_CONTROL(cut)                                                                                   \
    if ((cut) == Cut::Restart && qEnvironmentVariableIsEmpty("DEPOSIT_TEST_PG_FAULTS_CTL"))                   \
    QSKIP("DEPOSIT_TEST_PG_FAULTS_CTL is not set")

bool isLost(const QString &message)
{
    return message.contains(Database::connectionLostMessage());
}

bool isTimeout(const QString &message)
{
    return message.contains(Database::timeoutMessage());
}

// What waits on the server while it is frozen.
enum class Wait { Read, Save, WriteInTransaction };

} // namespace

// A workstation whose database server goes away while it saves: the user
// reads that the connection was lost, the typed row stays in edit, nothing
// of a multi-row write is kept, and once the server answers again the same
// save goes through and the screens read again without a new workstation.
class TestFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReceiptOffice> m_office;

    bool setUp()
    {
        QString why;
        m_office = ReceiptOffice::create(QStringLiteral("postgresql"), &why);
        if (!m_office)
            qWarning("%s", qPrintable(why));
        return m_office != nullptr;
    }

    // Statements on the test database from a connection of its own.
    Status admin(const QStringList &statements)
    {
        auto db = m_office->data().connectAgain();
        if (!db)
            return Status::failure(QStringLiteral("no second connection"));
        for (const QString &sql : statements) {
            if (Status st = db->exec(sql); !st.ok())
                return st;
        }
        return Status::success();
    }

    // Every stored row of the tables a save can touch, read on a fresh connection.
    QStringList snapshot()
    {
        auto db = m_office->data().connectAgain();
        if (!db)
            return {QStringLiteral("<no connection>")};
        QStringList out;
        for (const char *table : {"seporde", "riz_seporde", "audit_log"}) {
            out << QString::fromLatin1(table);
            const Status st = db->exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)), {},
                                       [&](const QSqlQuery &q) {
                                           QStringList cells;
                                           const QSqlRecord rec = q.record();
                                           for (int i = 0; i < rec.count(); ++i)
                                               cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                                           out << cells.join(u'|');
                                       });
            if (!st.ok())
                out << st.message();
        }
        return out;
    }

    // Lines of riz_seporde matching `where`, counted on a fresh connection
    // (the fixture's own one may still hold a connection the restart cut).
    int countLines(const QString &where, const QVariantList &binds = {})
    {
        auto db = m_office->data().connectAgain();
        int n = -1;
        if (db)
            (void)db->exec(QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE ") + where, binds,
                           [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        return n;
    }

    int backendPid()
    {
        int pid = 0;
        (void)m_office->ws().db().exec(QStringLiteral("SELECT pg_backend_pid()"), {},
                                       [&](const QSqlQuery &q) { pid = q.value(0).toInt(); });
        return pid;
    }

    // Sets the cut up; the row and commit cuts fire once, on the `nth` row
    // written into `table` (history cuts on the first history row).
    Status prepareCut(Cut cut, const QString &table, int nth, ServerStopped &server)
    {
        switch (cut) {
        case Cut::Idle: {
            const int pid = backendPid();
            if (pid <= 0)
                return Status::failure(QStringLiteral("no backend id"));
            // Waits until the backend has gone.
            bool gone = false;
            auto db = m_office->data().connectAgain();
            if (!db)
                return Status::failure(QStringLiteral("no second connection"));
            if (Status st = db->exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid},
                                     [&](const QSqlQuery &q) { gone = q.value(0).toBool(); });
                !st.ok())
                return st;
            return gone ? Status::success() : Status::failure(QStringLiteral("backend still there"));
        }
        case Cut::Restart:
            if (!server.stop() || !server.start())
                return Status::failure(QStringLiteral("the server could not be restarted"));
            return Status::success();
        case Cut::Row:
        case Cut::History:
        case Cut::Commit:
            break;
        }
        const QString target = cut == Cut::History ? QStringLiteral("audit_log") : table;
        const QString when = cut == Cut::Commit
            ? QStringLiteral("CREATE CONSTRAINT TRIGGER fault_cut AFTER INSERT OR UPDATE ON %1 "
                             "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION fault_cut(%2)")
            : QStringLiteral("CREATE TRIGGER fault_cut AFTER INSERT OR UPDATE ON %1 FOR EACH ROW "
                             "EXECUTE FUNCTION fault_cut(%2)");
        // The sequence counts outside the transaction, so the cut fires once
        // even though its transaction is rolled back.
        return admin({QStringLiteral("CREATE SEQUENCE fault_count"),
                      QStringLiteral("CREATE FUNCTION fault_cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF nextval('fault_count') = TG_ARGV[0]::int THEN "
                                     "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(10); "
                                     "END IF; RETURN NULL; END $$"),
                      when.arg(target).arg(cut == Cut::History ? 1 : nth)});
    }

    Status removeCut(Cut cut, const QString &table)
    {
        if (cut != Cut::Row && cut != Cut::History && cut != Cut::Commit)
            return Status::success();
        const QString target = cut == Cut::History ? QStringLiteral("audit_log") : table;
        return admin({QStringLiteral("DROP TRIGGER fault_cut ON ") + target, QStringLiteral("DROP FUNCTION fault_cut()"),
                      QStringLiteral("DROP SEQUENCE fault_count")});
    }

    static void cutRows(const QList<std::pair<const char *, Cut>> &rows)
    {
        QTest::addColumn<int>("cut");
        for (const auto &[name, cut] : rows)
            QTest::newRow(name) << int(cut);
    }

    static void singleRowCuts()
    {
        cutRows({{"ended writing the row", Cut::Row},
                 {"ended writing its history", Cut::History},
                 {"ended at commit", Cut::Commit}});
    }

    static void idleCuts()
    {
        cutRows({{"ended while idle", Cut::Idle}, {"server restarted", Cut::Restart}});
    }

    static QHash<QString, QString> registerTexts()
    {
        return {{QStringLiteral("noe_seporde"), QStringLiteral("تملک")},
                {QStringLiteral("gharardad"), QStringLiteral("1402/15")},
                {QStringLiteral("t_gharardad"), QStringLiteral("1393/02/05")},
                {QStringLiteral("onvan_sherkat"), QStringLiteral("شركت ساختماني نمونه")},
                {QStringLiteral("mozo_gharardad"), QStringLiteral("آسفالت")}};
    }

    // Opens the register and types a new contract into it, unsaved.
    static bool typeNewContract(Register &reg)
    {
        if (!reg.open().ok() || !reg.beginNew().ok())
            return false;
        const QHash<QString, QString> typed = registerTexts();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            if (!reg.setText(it.key(), it.value()).ok())
                return false;
        }
        return true;
    }

    static void checkTyped(const Register &reg, const QHash<QString, QString> &typed)
    {
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(reg.text(it.key()), it.value());
    }

    // Three deposits of one budget kind, none with a refund line yet.
    QList<int> addDeposits()
    {
        QList<int> ids;
        for (int n = 1; n <= 3; ++n) {
            ids << m_office->addLine({{"gharardad", QString::number(100 * n)},
                                      {"t_gharardad", "1393/01/15"},
                                      {"onvan_sherkat", QStringLiteral("شركت %1").arg(n)},
                                      {"sep_est", 1},
                                      {"noe_seporde", RefundTexts::kCapital},
                                      {"tarikh", QStringLiteral("1394/01/%1").arg(n, 2, 10, QLatin1Char('0'))},
                                      {"mablagh_sep", 1000 * n},
                                      {"sal_bestankari", 94}});
        }
        return ids;
    }

    bool tickAll(RefundRequest &request)
    {
        for (int r = 0; r < request.rows().count(); ++r) {
            if (!request.setTicked(r, true).ok())
                return false;
        }
        return request.rows().count() > 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (faultServer().isEmpty())
            QSKIP("DEPOSIT_TEST_PG_FAULTS is not set");
        // The fixtures make their databases on this server, which no other test uses.
        qputenv("DEPOSIT_TEST_PG", faultServer().toUtf8());
    }

    void cleanup() { m_office.reset(); }

    void registerRow_data() { singleRowCuts(); }
    void registerRow()
    {
        QFETCH(int, cut);
        REQUIRE_CONTROL(Cut(cut));
        QVERIFY(setUp());
        ServerStopped server;
        Register reg(m_office->ws());
        QVERIFY(typeNewContract(reg));
        const QHash<QString, QString> typed = registerTexts();
        const QStringList before = snapshot();
        const Status armed = prepareCut(Cut(cut), QStringLiteral("seporde"), 1, server);
        QVERIFY2(armed.ok(), qPrintable(armed.message()));

        Register::SaveResult r = reg.save();
        QVERIFY(!r.saved);
        QVERIFY2(isLost(r.error), qPrintable(r.error + r.notice));
        QCOMPARE(reg.mode(), Register::Mode::Edit);
        checkTyped(reg, typed);
        QCOMPARE(snapshot(), before);

        QVERIFY(removeCut(Cut(cut), QStringLiteral("seporde")).ok());
        r = reg.save();
        QVERIFY2(r.saved, qPrintable(r.error + r.notice));
        QCOMPARE(reg.mode(), Register::Mode::Browse);
        QCOMPARE(reg.text(QStringLiteral("gharardad")), typed.value(QStringLiteral("gharardad")));
        const int id = reg.rows().value(QStringLiteral("ID")).toInt();

        // The next opening of the screen reads the saved row.
        Register again(m_office->ws());
        QVERIFY(again.open().ok());
        QVERIFY(again.locate(id));
        QCOMPARE(again.text(QStringLiteral("mozo_gharardad")), typed.value(QStringLiteral("mozo_gharardad")));
        QCOMPARE(again.rows().count(), 1);
    }

    void depositLine_data() { singleRowCuts(); }
    void depositLine()
    {
        QFETCH(int, cut);
        REQUIRE_CONTROL(Cut(cut));
        QVERIFY(setUp());
        ServerStopped server;
        const ContractKey key{QStringLiteral("1402/77"), QStringLiteral("شركت پيمانكاري البرز"),
                              QStringLiteral("1393/01/15"), QStringLiteral("تملک")};
        QList<qint64> written;
        const auto writer = [&written](LineKind, qint64 total) {
            written << total;
            return Status::success();
        };
        DepositLines lines(m_office->ws());
        QVERIFY(lines.open(LineKind::Deposit, key, writer).ok());
        QVERIFY(lines.beginNew().ok());
        LineEntry typed;
        typed.date = QStringLiteral("1393/02/05");
        typed.kind = LinesTexts::kDepositKinds[0];
        typed.amount = QStringLiteral("1,250,000");
        typed.creditNumber = QStringLiteral("501");
        const QStringList before = snapshot();
        const Status armed = prepareCut(Cut(cut), QStringLiteral("riz_seporde"), 1, server);
        QVERIFY2(armed.ok(), qPrintable(armed.message()));

        DepositLines::SaveResult r = lines.save(typed);
        QVERIFY(!r.saved);
        QVERIFY2(isLost(r.error), qPrintable(r.error + r.notice));
        QCOMPARE(lines.mode(), DepositLines::Mode::Edit);
        const LineEntry shown = lines.currentEntry();
        QCOMPARE(shown.date, typed.date);
        QCOMPARE(shown.kind, typed.kind);
        QCOMPARE(shown.amount, typed.amount);
        QCOMPARE(shown.creditNumber, typed.creditNumber);
        QCOMPARE(snapshot(), before);

        QVERIFY(removeCut(Cut(cut), QStringLiteral("riz_seporde")).ok());
        r = lines.save(typed);
        QVERIFY2(r.saved, qPrintable(r.error + r.notice));
        QCOMPARE(lines.mode(), DepositLines::Mode::Browse);
        QCOMPARE(lines.total(), 1250000);
        QCOMPARE(written.last(), 1250000);

        DepositLines again(m_office->ws());
        QVERIFY(again.open(LineKind::Deposit, key).ok());
        QCOMPARE(again.rows().count(), 1);
        QCOMPARE(again.currentEntry().amount, typed.amount);
    }

    // Work that writes several rows: all of it is stored or none, the user
    // reads that the connection was lost, a file goes with its rows, and the
    // same work succeeds once the server answers again.
    //  - the add button: one refund line per ticked deposit;
    //  - the refund letter: its number into every ticked line;
    //  - the receipt export: the .xls file and the values stored back;
    //  - the refund export: letter number, stored values and file together.

    void multiRowWork_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("cut");
        const std::pair<const char *, Work> works[] = {{"refund lines", Work::RefundLines},
                                                       {"refund letter", Work::RefundLetter},
                                                       {"receipt export", Work::ReceiptExport},
                                                       {"refund export", Work::RefundExport}};
        const std::pair<const char *, Cut> cuts[] = {{"ended at the second row", Cut::Row},
                                                     {"ended at commit", Cut::Commit}};
        for (const auto &[workName, work] : works) {
            for (const auto &[cutName, cut] : cuts)
                QTest::addRow("%s, %s", workName, cutName) << int(work) << int(cut);
        }
    }

    void multiRowWork()
    {
        QFETCH(int, work);
        QFETCH(int, cut);
        REQUIRE_CONTROL(Cut(cut));
        QVERIFY(setUp());
        ServerStopped server;
        QCOMPARE(addDeposits().count(-1), 0);
        RecordingFileOpener opener;
        RefundRequest request(m_office->ws(), opener);
        ReceiptAnnouncement receipt(m_office->ws(), opener);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter"));
        const RefundRequest::Request letter{Work(work) == Work::RefundExport ? RefundRequest::Kind::Spreadsheet
                                                                             : RefundRequest::Kind::Paper,
                                            path, RefundTexts::kCapital, QStringLiteral("ن-7"),
                                            QStringLiteral("1395/02/05")};
        const ReceiptAnnouncement::Request receiptExport{ReceiptAnnouncement::Kind::Spreadsheet, path,
                                                         ReceiptTexts::kCapital, QStringLiteral("1394/01/01"),
                                                         QStringLiteral("1394/01/31")};
        if (Work(work) == Work::ReceiptExport) {
            QVERIFY(receipt.open().ok());
        } else {
            QVERIFY(request.open().ok());
            QVERIFY(tickAll(request));
        }
        // Runs the work once; true when it was stored, else the user's message in *failure.
        QStringList chosen;
        auto attempt = [&](QString *failure) {
            m_office->messages.shown.clear();
            bool done = false;
            switch (Work(work)) {
            case Work::RefundLines: {
                const Status st = request.addChosen(&chosen);
                *failure = st.message();
                return st.ok();
            }
            case Work::RefundLetter: done = request.accept(letter) == RefundRequest::Outcome::ShowLetter; break;
            case Work::RefundExport: done = request.accept(letter) == RefundRequest::Outcome::Exported; break;
            case Work::ReceiptExport: done = receipt.accept(receiptExport) == ReceiptAnnouncement::Outcome::Exported; break;
            }
            // Exactly one message, or none when the work was done.
            const QStringList shown = m_office->messages.texts();
            *failure = shown.size() == 1 ? shown.first() : QStringLiteral("%1 messages").arg(shown.size());
            return done && shown.isEmpty();
        };
        const QStringList before = snapshot();
        const Status armed = prepareCut(Cut(cut), QStringLiteral("riz_seporde"), 2, server);
        QVERIFY2(armed.ok(), qPrintable(armed.message()));

        QString failure;
        QVERIFY(!attempt(&failure));
        QVERIFY2(isLost(failure), qPrintable(failure));
        QCOMPARE(snapshot(), before);
        // A file is kept (and opened) only once its rows are stored.
        QVERIFY(!QFile::exists(SpreadsheetExport::fileNameFor(path)));
        QVERIFY(opener.opened.isEmpty());

        QVERIFY(removeCut(Cut(cut), QStringLiteral("riz_seporde")).ok());
        QVERIFY2(attempt(&failure), qPrintable(failure));
        switch (Work(work)) {
        case Work::RefundLines: {
            QCOMPARE(chosen.size(), 3);
            QCOMPARE(countLines(QStringLiteral("sep_est = 2")), 3);
            RefundRequest again(m_office->ws(), opener);
            QVERIFY(again.open().ok());
            QCOMPARE(again.rows().count(), 3);
            break;
        }
        case Work::RefundLetter:
            QCOMPARE(request.rows().count(), 3);
            QCOMPARE(countLines(QStringLiteral("sh_name = ?"), {letter.letterNumber}), 3);
            request.finishLetter();
            break;
        case Work::ReceiptExport:
            QVERIFY(QFile::exists(SpreadsheetExport::fileNameFor(path)));
            QCOMPARE(receipt.rows().count(), 3);
            // Every line got its century and its commas.
            QCOMPARE(countLines(QStringLiteral("sal_bestankari = 1394 AND a = ','")), 3);
            break;
        case Work::RefundExport:
            QVERIFY(QFile::exists(SpreadsheetExport::fileNameFor(path)));
            QCOMPARE(countLines(QStringLiteral("sh_name = ? AND mablagh_sep_kol = mablagh_sep"), {letter.letterNumber}), 3);
            break;
        }
    }

    // A cut while nobody worked costs nothing: the first read, or the
    // BEGIN of the next save, reconnects and everything is stored once.
    void idleCutCostsNothing_data() { idleCuts(); }
    void idleCutCostsNothing()
    {
        QFETCH(int, cut);
        REQUIRE_CONTROL(Cut(cut));
        QVERIFY(setUp());
        ServerStopped server;
        QCOMPARE(addDeposits().count(-1), 0);
        RecordingFileOpener opener;
        RefundRequest request(m_office->ws(), opener);
        QVERIFY(request.open().ok());
        QVERIFY(tickAll(request));
        const Status armed = prepareCut(Cut(cut), QStringLiteral("riz_seporde"), 2, server);
        QVERIFY2(armed.ok(), qPrintable(armed.message()));

        QStringList chosen;
        const Status added = request.addChosen(&chosen);
        QVERIFY2(added.ok(), qPrintable(added.message()));
        QCOMPARE(countLines(QStringLiteral("sep_est = 2")), 3);
        QVERIFY(removeCut(Cut(cut), QStringLiteral("riz_seporde")).ok());

        // And the same for an export after another cut.
        QVERIFY(prepareCut(Cut(cut), QStringLiteral("riz_seporde"), 2, server).ok());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receipt"));
        ReceiptAnnouncement receipt(m_office->ws(), opener);
        QVERIFY(receipt.open().ok());
        const ReceiptAnnouncement::Request export_{ReceiptAnnouncement::Kind::Spreadsheet, path,
                                                   ReceiptTexts::kCapital, QStringLiteral("1394/01/01"),
                                                   QStringLiteral("1394/01/31")};
        QCOMPARE(receipt.accept(export_), ReceiptAnnouncement::Outcome::Exported);
        QVERIFY(QFile::exists(SpreadsheetExport::fileNameFor(path)));
        QCOMPARE(countLines(QStringLiteral("a = ','")), 3);

        // And a save that starts with its BEGIN, the screen's reading done before the cut.
        Register reg(m_office->ws());
        QVERIFY(typeNewContract(reg));
        QVERIFY(prepareCut(Cut(cut), QString(), 0, server).ok());
        const Register::SaveResult saved = reg.save();
        QVERIFY2(saved.saved, qPrintable(saved.error + saved.notice));
        QCOMPARE(reg.mode(), Register::Mode::Browse);
        Register again(m_office->ws());
        QVERIFY(again.open().ok());
        QCOMPARE(again.rows().count(), 1);
        QVERIFY(m_office->messages.texts().isEmpty());
    }

    // A connection lost inside nested transactions: what is still written
    // under the open guards must neither run nor reconnect (it would be
    // stored outside the transaction), the guards end without sending
    // anything, and the first statement after them connects again.
    void lostInsideTransaction_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::newRow("inner guard committed") << true;
        QTest::newRow("inner guard rolled back") << false;
    }
    void lostInsideTransaction()
    {
        QFETCH(bool, innerCommits);
        QVERIFY(setUp());
        Database &db = m_office->ws().db();
        const QString insert = QStringLiteral("INSERT INTO seporde (gharardad) VALUES (?)");
        {
            Transaction outer(db);
            QVERIFY(outer.started().ok());
            {
                Transaction inner(db);
                QVERIFY(inner.started().ok());
                QVERIFY(db.exec(insert, {QStringLiteral("first")}).ok());
                ServerStopped server;
                QVERIFY(prepareCut(Cut::Idle, QString(), 0, server).ok());
                const Status cut = db.exec(insert, {QStringLiteral("second")});
                QVERIFY2(isLost(cut.message()), qPrintable(cut.message()));
                QVERIFY(!db.inTransaction());
                if (innerCommits) {
                    const Status committed = inner.commit();
                    QVERIFY2(isLost(committed.message()), qPrintable(committed.message()));
                }
            }
            const Status late = db.exec(insert, {QStringLiteral("third")});
            QVERIFY2(isLost(late.message()), qPrintable(late.message()));
            QVERIFY(isLost(Transaction(db).started().message()));
            QVERIFY(db.isLost());
            const Status committed = outer.commit();
            QVERIFY2(isLost(committed.message()), qPrintable(committed.message()));
        }
        QVERIFY(db.isLost());
        QVERIFY(db.exec(insert, {QStringLiteral("after")}).ok());
        QVERIFY(!db.isLost());
        QStringList stored;
        for (const QString &line : snapshot()) {
            if (line.contains(u'|'))
                stored << line;
        }
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.first().contains(QStringLiteral("|after|")), qPrintable(stored.first()));
    }

    // While the server is down every save and every opening fails with the
    // same message and changes nothing; the first one after it is back works.
    void serverDown()
    {
        REQUIRE_CONTROL(Cut::Restart);
        QVERIFY(setUp());
        Register reg(m_office->ws());
        QVERIFY(typeNewContract(reg));
        const QHash<QString, QString> typed = registerTexts();
        ServerStopped server;
        QVERIFY(server.stop());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Register::SaveResult r = reg.save();
            QVERIFY(!r.saved);
            QVERIFY2(isLost(r.error), qPrintable(r.error + r.notice));
            QCOMPARE(reg.mode(), Register::Mode::Edit);
            checkTyped(reg, typed);
            QVERIFY(m_office->ws().db().isLost());
        }
        Register other(m_office->ws());
        const Status opened = other.open();
        QVERIFY(!opened.ok());
        QVERIFY2(isLost(opened.message()), qPrintable(opened.message()));
        QVERIFY(m_office->ws().isConnected());

        QVERIFY(server.start());
        const Register::SaveResult r = reg.save();
        QVERIFY2(r.saved, qPrintable(r.error + r.notice));
        QVERIFY(!m_office->ws().db().isLost());
        QVERIFY(other.open().ok());
        QCOMPARE(other.rows().count(), 1);
    }

    // A server that stops answering in the middle of the work (frozen, not
    // gone: the connection stays up and nothing is refused) ends the wait
    // once the time limit is over: the user reads that the database did not
    // answer, the typed row stays in edit, nothing is stored, and once the
    // server answers again the next call works on a new connection.
    void frozenServerEndsTheWait_data()
    {
        QTest::addColumn<int>("wait");
        QTest::newRow("reading a table") << int(Wait::Read);
        QTest::newRow("saving a contract") << int(Wait::Save);
        QTest::newRow("second write of a transaction") << int(Wait::WriteInTransaction);
    }

    void frozenServerEndsTheWait()
    {
        QFETCH(int, wait);
        QVERIFY(setUp());
        Database &db = m_office->ws().db();
        db.setStatementTimeout(2);
        QString dataDir;
        QVERIFY(db.exec(QStringLiteral("SHOW data_directory"), {}, [&](const QSqlQuery &q) {
                      dataDir = q.value(0).toString();
                  }).ok());
        Register reg(m_office->ws());
        QVERIFY(typeNewContract(reg));
        const QHash<QString, QString> typed = registerTexts();
        const QStringList before = snapshot();
        const QString insert = QStringLiteral("INSERT INTO seporde (gharardad) VALUES (?)");
        Frozen server(dataDir);
        Status failed;
        switch (Wait(wait)) {
        case Wait::Read: {
            Register other(m_office->ws());
            QVERIFY(server.freeze());
            failed = other.open();
            break;
        }
        case Wait::Save: {
            QVERIFY(server.freeze());
            const Register::SaveResult r = reg.save();
            QVERIFY(!r.saved);
            failed = Status::failure(r.error + r.notice);
            QCOMPARE(reg.mode(), Register::Mode::Edit);
            checkTyped(reg, typed);
            break;
        }
        case Wait::WriteInTransaction: {
            Transaction tx(db);
            QVERIFY(tx.started().ok());
            QVERIFY(db.exec(insert, {QStringLiteral("first")}).ok());
            QVERIFY(server.freeze());
            failed = db.exec(insert, {QStringLiteral("second")});
            QVERIFY(!db.inTransaction());
            const Status committed = tx.commit();
            QVERIFY(!committed.ok());
            break;
        }
        }
        QVERIFY(!failed.ok());
        QVERIFY2(isTimeout(failed.message()), qPrintable(failed.message()));
        server.thaw();
        QCOMPARE(snapshot(), before);

        // The next call, on the same workstation, works.
        const Register::SaveResult saved = reg.save();
        QVERIFY2(saved.saved, qPrintable(saved.error + saved.notice));
        Register again(m_office->ws());
        QVERIFY(again.open().ok());
        QCOMPARE(again.rows().count(), 1);
        QCOMPARE(again.text(QStringLiteral("gharardad")), typed.value(QStringLiteral("gharardad")));
    }

    // A lock another workstation holds is waited for only up to the limit;
    // the server ends the wait, the connection stays, and once the other
    // lets go the same work goes through.
    void lockWaitEnds_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("save");
        QTest::newRow("saving a row another holds")
            << QStringLiteral("SELECT 1 FROM seporde FOR UPDATE") << true;
        QTest::newRow("reading a table another locked")
            << QStringLiteral("LOCK TABLE seporde IN ACCESS EXCLUSIVE MODE") << false;
    }

    void lockWaitEnds()
    {
        QFETCH(QString, lock);
        QFETCH(bool, save);
        QVERIFY(setUp());
        m_office->ws().db().setStatementTimeout(2);
        Register reg(m_office->ws());
        QVERIFY(typeNewContract(reg));
        QVERIFY(reg.save().saved);
        QVERIFY(reg.beginEdit().ok());
        QVERIFY(reg.setText(QStringLiteral("mozo_gharardad"), QStringLiteral("ديوار")).ok());
        const QStringList before = snapshot();

        auto other = m_office->data().connectAgain();
        QVERIFY(other);
        QVERIFY(other->begin().ok());
        const Status locked = other->exec(lock);
        QVERIFY2(locked.ok(), qPrintable(locked.message()));
        Status failed;
        if (save) {
            const Register::SaveResult r = reg.save();
            QVERIFY(!r.saved);
            failed = Status::failure(r.error + r.notice);
            QCOMPARE(reg.mode(), Register::Mode::Edit);
        } else {
            Register reader(m_office->ws());
            failed = reader.open();
        }
        QVERIFY2(isTimeout(failed.message()), qPrintable(failed.message()));
        QVERIFY(!m_office->ws().db().isLost());
        other->rollback();
        QCOMPARE(snapshot(), before);

        if (save) {
            const Register::SaveResult r = reg.save();
            QVERIFY2(r.saved, qPrintable(r.error + r.notice));
        }
        Register again(m_office->ws());
        QVERIFY(again.open().ok());
        QCOMPARE(again.text(QStringLiteral("mozo_gharardad")),
                 save ? QStringLiteral("ديوار") : registerTexts().value(QStringLiteral("mozo_gharardad")));
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
