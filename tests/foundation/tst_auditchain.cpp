/*
 * Tests the verification of the change history's digest chain on each engine that
 * TestDatabase::engines() lists. Each test function gets a fresh database in init(), with the
 * auditor m_ali attached to its connection. The tests write a history through RecordSet saves and
 * may then change audit_log or audit_chain with raw SQL. They judge only the AuditChain::Report
 * that verified() returns: holds, the chained and unchained counts, firstBadId and the problem
 * text. ids() lists the history's IDs oldest first, so data rows can point at a row by its index.
 */
#include "audit.h"
#include "auditchain.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

// The change history's chain of digests: honest saves from several
// workstations verify; a forged value, a removed row, a row put in and a
// dropped or emptied table each break it at the place they were made.
class TestAuditChain : public QObject
{
    Q_OBJECT

private:
    // The database of the running test function. init() creates it and cleanup() resets it, so no
    // history is carried from one function, or one engine, to the next.
    std::unique_ptr<TestDatabase> m_t;
    // A time with milliseconds: stored and read back to the second on every engine.
    static AuditContext who(const QString &user)
    {
        // Every call gives the same workstation, date text and time, so rows saved under two
        // auditors differ only in the user name passed in.
        return AuditContext{user, QStringLiteral("PC-1"), QStringLiteral("1405/09/22"),
                            QDateTime(QDate(2026, 12, 13), QTime(9, 0, 5, 789))};
    }
    // init() attaches this auditor to every fresh database. historyBeforeTheChainIsItsStart
    // detaches it and later attaches it again, and it outlives each database because it is a
    // member.
    Auditor m_ali{[] { return who(QStringLiteral("علي")); }};

    // Stops at the first step whose Status is not ok and returns that Status, so setValue never
    // runs after a failed append. The saved title is "شركت" followed by the code.
    static Status saveCompany(RecordSet &companies, int code)
    {
        if (Status st = companies.append(); !st.ok())
            return st;
        if (Status st = companies.setValue(QStringLiteral("cod_sherkat"), code); !st.ok())
            return st;
        if (Status st = companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("شركت %1").arg(code)); !st.ok())
            return st;
        return companies.post();
    }

    // Five saves (insert, update, delete, a user's password) on the test's connection.
    void writeHistory()
    {
        // The history's indices follow from the order of these saves: 0, 1 and 2 are the inserts
        // of codes 1 to 3, 3 is the update and 4 is the delete. The tampering rows below rely on
        // these indices.
        RecordSet companies(m_t->db(), QStringLiteral("sherkat"));
        // A QVERIFY here returns only from this helper. The test is still marked failed, and its
        // caller's own checks then see a short history.
        QVERIFY(companies.open().ok());
        for (int code = 1; code <= 3; ++code)
            QVERIFY(saveCompany(companies, code).ok());
        // This changes the current record, and its new title holds 1000, so the "forged amount"
        // row can rewrite that number in the changes of history index 3.
        QVERIFY(companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("مبلغ 1000")).ok());
        QVERIFY(companies.post().ok());
        // The delete is the newest row, index 4, which "deleted newest row" and "row put in with a
        // copied place" work on.
        QVERIFY(companies.remove().ok());
    }

    QList<qint64> ids()
    {
        // The Status of exec is thrown away, so on failure the list is empty or short;
        // tamperingIsNamed's size check is what reports it.
        QList<qint64> out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"ID\" FROM audit_log ORDER BY \"ID\""), {},
                             [&](const QSqlQuery &q) { out << q.value(0).toLongLong(); });
        return out;
    }

    AuditChain::Report verified(Database &db)
    {
        // If verify fails, its message is only logged and the report is returned as verify left
        // it. Callers judge by the report's fields alone.
        AuditChain::Report report;
        const Status st = AuditChain::verify(db, &report);
        if (!st.ok())
            qWarning() << st.message();
        return report;
    }

private Q_SLOTS:
    // Global data: every test function below runs once for each engine name, and init() and
    // concurrentWorkstationsKeepOneChain read it with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        // On failure `why` holds the reason. A failing QVERIFY2 in init() keeps the test function
        // from running for that engine.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        // The auditor is attached to the test's connection only; other connections get their own
        // auditor inside the tests.
        m_t->db().setAuditor(&m_ali);
    }

    // Destroys the database after each function while m_ali, a member, stays alive.
    void cleanup() { m_t.reset(); }

    void honestHistoryHolds()
    {
        writeHistory();
        const AuditChain::Report report = verified(m_t->db());
        QVERIFY2(report.holds, qPrintable(report.problem));
        // Five chained rows, one for each save of writeHistory. No row was kept before the chain
        // began, so none is unchained.
        QCOMPARE(report.chained, 5);
        QCOMPARE(report.unchained, 0);
        QCOMPARE(report.head.size(), 64);
    }

    // `place` is the index (into the history's rows, oldest first) of the
    // row the report must name; -1: none, the problem's words are enough.
    void tamperingIsNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("target"); // the row the statement is about (%1), by index
        QTest::addColumn<int>("named");  // the row the report names, by index; -1: none
        QTest::addColumn<QString>("words");
        // Each row gives the statement, the index it works on and the index the report must name.
        // A forged field is named at the row itself, for example index 1 for the user.
        QTest::newRow("forged user") << "UPDATE audit_log SET \"user\" = 'رضا' WHERE \"ID\" = %1" << 1 << 1 << "چكيده";
        QTest::newRow("forged amount") << "UPDATE audit_log SET changes = replace(changes, '1000', '9000') WHERE \"ID\" = %1"
                                       << 3 << 3 << "چكيده";
        QTest::newRow("forged time") << "UPDATE audit_log SET \"time\" = NULL WHERE \"ID\" = %1" << 0 << 0 << "چكيده";
        // Deleting index 2 leaves a gap that is seen at the next row, so index 3 is named, not the
        // deleted one.
        QTest::newRow("deleted row") << "DELETE FROM audit_log WHERE \"ID\" = %1" << 2 << 3 << "جاي 3 زنجيره";
        // The newest row has no row after it, so no ID is named and only the words tell the
        // problem.
        QTest::newRow("deleted newest row") << "DELETE FROM audit_log WHERE \"ID\" = %1" << 4 << -1 << "آخرين";
        QTest::newRow("digest emptied") << "UPDATE audit_log SET digest = NULL WHERE \"ID\" = %1" << 2 << 2 << "چكيده ندارد";
        // The copy of index 4's place gets a new ID. Named index 5 is past the five listed rows,
        // so tamperingIsNamed expects rows.last() + 1.
        QTest::newRow("row put in with a copied place")
            << "INSERT INTO audit_log (\"user\", table_name, row_id, action, chain_seq, digest) "
               "SELECT 'رضا', table_name, row_id, action, chain_seq, digest FROM audit_log WHERE \"ID\" = %1"
            << 4 << 5 << "دوباره";
        // These statements have no %1, so target 0 is never used.
        QTest::newRow("emptied table") << "DELETE FROM audit_log" << 0 << -1 << "خالي";
        QTest::newRow("dropped table") << "DROP TABLE audit_log" << 0 << -1 << "audit_log";
        QTest::newRow("head removed") << "DELETE FROM audit_chain" << 0 << -1 << "audit_chain";
        // The head is set one step back, and the report names the newest row, index 4.
        QTest::newRow("head moved back") << "UPDATE audit_chain SET seq = seq - 1" << 0 << 4 << "سر زنجيره";
    }

    void tamperingIsNamed()
    {
        QFETCH(QString, sql);
        QFETCH(int, target);
        QFETCH(int, named);
        QFETCH(QString, words);
        writeHistory();
        const QList<qint64> rows = ids();
        QCOMPARE(rows.size(), 5);
        // Only statements with %1 get an ID. For example, with IDs {10, 11, 12, 13, 14} and target
        // 3, the user forgery updates row 13.
        const Status st = m_t->db().exec(sql.contains(u'%') ? sql.arg(rows[target]) : sql);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // Index to expected ID: -1 stays -1, an index inside the list gives that row's ID, and a
        // larger one gives the next ID. With IDs {10 … 14}, named 5 gives 15.
        const qint64 id = named < 0 ? -1 : named < rows.size() ? rows[named] : rows.last() + 1;
        const AuditChain::Report report = verified(m_t->db());
        QVERIFY(!report.holds);
        QVERIFY2(report.problem.contains(words), qPrintable(report.problem));
        QCOMPARE(report.firstBadId, id);
        // The problem text must contain the ID only when a row is named.
        if (id >= 0)
            QVERIFY2(report.problem.contains(QString::number(id)), qPrintable(report.problem));
    }

    // Two workstations saving in turn, each its own connection: one chain.
    void interleavedConnectionsKeepOneChain()
    {
        // A second connection to the same database, standing for a second workstation.
        auto other = m_t->connectAgain();
        QVERIFY(other);
        Auditor reza{[] { return who(QStringLiteral("رضا")); }};
        other->setAuditor(&reza);
        RecordSet mine(m_t->db(), QStringLiteral("sherkat"));
        RecordSet theirs(*other, QStringLiteral("sherkat"));
        QVERIFY(mine.open().ok());
        QVERIFY(theirs.open().ok());
        // Even i saves through this test's connection and odd i through the other, so codes 0 to 5
        // alternate between the users علي and رضا.
        for (int i = 0; i < 6; ++i)
            QVERIFY(saveCompany(i % 2 ? theirs : mine, i).ok());
        // Both connections must see the same six-row chain, not a chain of their own each.
        for (Database *db : {&m_t->db(), other.get()}) {
            const AuditChain::Report report = verified(*db);
            QVERIFY2(report.holds, qPrintable(report.problem));
            QCOMPARE(report.chained, 6);
        }
    }

    // Workstations saving at the same moment, each on its own thread and
    // connection: the head's row lock puts their rows one after the other.
    void concurrentWorkstationsKeepOneChain()
    {
        QFETCH_GLOBAL(QString, engine);
        // Only PostgreSQL runs the threads; every other engine skips this function.
        if (engine != u"postgresql")
            QSKIP("several workstations at once: on the server");
        constexpr int kStations = 4;
        constexpr int kSaves = 15;
        // `failures` is atomic, but the message list is only written under `lock`.
        std::atomic<int> failures{0};
        QStringList messages;
        std::mutex lock;
        std::vector<std::thread> stations;
        const ConnectionString connection = m_t->connection();
        for (int s = 0; s < kStations; ++s) {
            // Captures by reference are valid because every thread is joined before the function
            // returns.
            stations.emplace_back([&, s] {
                // Each thread opens its own Database, because a Qt SQL connection is used only
                // from the thread that created it.
                Database db{connection};
                Auditor auditor{[s] { return who(QStringLiteral("كاربر %1").arg(s)); }};
                Status st = db.open();
                db.setAuditor(&auditor);
                RecordSet companies(db, QStringLiteral("sherkat"));
                // Each step runs only while the previous one succeeded, so the first failure's
                // Status is the one kept.
                if (st.ok())
                    st = companies.open();
                for (int i = 0; st.ok() && i < kSaves; ++i)
                    st = saveCompany(companies, s * 100 + i);
                if (!st.ok()) {
                    ++failures;
                    std::lock_guard<std::mutex> g(lock);
                    messages << st.message();
                }
                // Closed inside the thread, while `auditor`, declared after `db`, is still alive.
                db.close();
            });
        }
        for (std::thread &t : stations)
            t.join();
        QVERIFY2(failures == 0, qPrintable(messages.join(u'\n')));
        const AuditChain::Report report = verified(m_t->db());
        QVERIFY2(report.holds, qPrintable(report.problem));
        // 4 stations × 15 saves = 60 chained rows.
        QCOMPARE(report.chained, kStations * kSaves);
    }

    // A history kept before the chain began is its start: brought up to
    // date, it verifies with the rows after it, and a change to it is seen.
    void historyBeforeTheChainIsItsStart()
    {
        Database &db = m_t->db();
        // The auditor is detached while the store is taken back to a history without chain columns
        // or head table.
        db.setAuditor(nullptr);
        // Dropping chain_seq, digest and audit_chain and then writing two rows yields a history
        // that was kept before the chain.
        for (const char *sql : {"ALTER TABLE audit_log DROP COLUMN chain_seq", "ALTER TABLE audit_log DROP COLUMN digest",
                                "DROP TABLE audit_chain",
                                "INSERT INTO audit_log (\"user\", table_name, row_id, action, changes) "
                                "VALUES ('قديم', 'sherkat', 7, 'insert', '[]')",
                                "INSERT INTO audit_log (\"user\", table_name, row_id, action, changes) "
                                "VALUES ('قديم', 'sherkat', 7, 'delete', '[]')"})
            QVERIFY2(db.exec(QString::fromUtf8(sql)).ok(), sql);
        // Without the chain's parts the store does not count as kept until createSchema and
        // upgradeStore bring it up to date.
        QVERIFY(!Auditor::isKept(db));
        QVERIFY(db.createSchema().ok());
        bool upgraded = false;
        QVERIFY(Auditor::upgradeStore(db, &upgraded).ok());
        QVERIFY(upgraded);
        QVERIFY(Auditor::isKept(db));
        db.setAuditor(&m_ali);
        RecordSet companies(db, QStringLiteral("sherkat"));
        QVERIFY(companies.open().ok());
        QVERIFY(saveCompany(companies, 1).ok());
        AuditChain::Report report = verified(db);
        QVERIFY2(report.holds, qPrintable(report.problem));
        // The two old rows count as unchained and the one save after the upgrade is chained.
        QCOMPARE(report.unchained, 2);
        QCOMPARE(report.chained, 1);

        // The oldest row is one of the two old rows, so the change falls before the chain's start
        // and must still be found.
        QVERIFY(db.exec(QStringLiteral("UPDATE audit_log SET \"user\" = 'جعلي' WHERE \"ID\" = ?"), {ids().first()}).ok());
        report = verified(db);
        QVERIFY(!report.holds);
        QVERIFY2(report.problem.contains(QStringLiteral("پيش از آغاز زنجيره")), qPrintable(report.problem));
    }

    // Once the chain has begun, a history table renamed away stops the
    // saves instead of letting them through unrecorded.
    void renamedHistoryIsNoted()
    {
        writeHistory();
        // The chain has started after writeHistory. It still counts as started once audit_log is
        // renamed, though the history is then no longer kept.
        QVERIFY(AuditChain::hasStarted(m_t->db()));
        QVERIFY(m_t->db().exec(QStringLiteral("ALTER TABLE audit_log RENAME TO audit_old")).ok());
        QVERIFY(!Auditor::isKept(m_t->db()));
        QVERIFY(AuditChain::hasStarted(m_t->db()));
        const AuditChain::Report report = verified(m_t->db());
        QVERIFY(!report.holds);
        QVERIFY(report.problem.contains(QStringLiteral("audit_log")));
    }
};

// No GUI application is needed, since only database calls are made.
QTEST_GUILESS_MAIN(TestAuditChain)
#include "tst_auditchain.moc"
