/*
 * Checks the database role made by the admin tool's workstation-role command. Under that role the
 * program can log in and save with its history written, but it is refused every change to the
 * history and every change to the tables. It also checks that the tool's history --verify command
 * and the history screen both report a forged history row by its number. The PostgreSQL tests
 * build their office through makeOffice, which skips unless a server is configured, and cleanup
 * then drops the role. The check of the chain runs on SQLite.
 */
#include "admincommands.h"
#include "audit.h"
#include "auditchain.h"
#include "clock.h"
#include "demodata.h"
#include "history.h"
#include "login.h"
#include "messages.h"
#include "recordset.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QCoreApplication>
#include <QtTest>

// A workstation's own role on the server (deposit-admin workstation-role):
// the program's work goes through under it, history and all; the history
// cannot be changed, removed or emptied under it, nor a table altered.
// And the tool's check of the chain, on every engine.
class TestAdminRole : public QObject
{
    Q_OBJECT

private:
    // A fixed time, so the demo data and the history rows get the same timestamps on every run.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ScriptedMessages m_messages;
    // Recreated by each test, either in makeOffice or directly; cleanup releases it.
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<Workstation> m_ws;
    // Empty while no role has been made; cleanup uses this to decide whether there is a role to
    // drop.
    QString m_role;

    // The office's connection string with the role's name in place of the owner's.
    QString asRole() const
    {
        // Only the User ID pair is rewritten, matched case-insensitively, and the other pairs keep
        // their order: "Host=h;User ID=owner" becomes "Host=h;User ID=deposit_ws_42". A string
        // with no User ID pair comes back unchanged.
        QStringList pairs;
        for (const auto &[key, value] : m_t->connection().pairs())
            pairs << key + u'=' + (key.compare(u"User ID", Qt::CaseInsensitive) == 0 ? m_role : value);
        return pairs.join(u';');
    }

    // Gives one "user action table" string per audit_log row, in ID order. The exec status is not
    // checked, so a failed query gives an empty list.
    static QStringList actions(Database &db)
    {
        QStringList out;
        (void)db.exec(QStringLiteral("SELECT \"user\", action, table_name FROM audit_log ORDER BY \"ID\""), {},
                      [&](const QSqlQuery &q) {
                          out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(u' ');
                      });
        return out;
    }

    // The whole office: tables, the history's head, the demo users; then the role.
    void makeOffice()
    {
        // QSKIP and QVERIFY here only leave this helper, so each caller checks the outcome itself
        // afterwards.
        if (TestDatabase::postgresServer().isEmpty())
            QSKIP("a workstation role is the server's: DEPOSIT_TEST_PG is not set");
        QString why;
        m_t = TestDatabase::create(QStringLiteral("postgresql"), &why);
        QVERIFY2(m_t, qPrintable(why));
        QString output;
        // init creates the tables and the history's head, which must exist before the demo data is
        // loaded.
        QCOMPARE(runAdminCommand({QStringLiteral("init"), QStringLiteral("--connection"), m_t->connection().text()},
                                 &output),
                 0);
        // The demo users get the password "1234" and the minimum hash cost, so log-ins in the
        // tests stay quick.
        QVERIFY(DemoData::load(m_t->db(), m_clock, {QStringLiteral("1234"), PasswordHash::minimum()}).ok());
        // Roles belong to the whole server, not one database, so the process ID keeps two runs on
        // the same server from sharing a role.
        m_role = QStringLiteral("deposit_ws_%1").arg(QCoreApplication::applicationPid());
        // The variable is set only around the command and unset straight after, so it does not
        // reach later tests.
        qputenv("DEPOSIT_ROLE_PASSWORD", "not-used-under-trust");
        const int code = runAdminCommand({QStringLiteral("workstation-role"), QStringLiteral("--role"), m_role,
                                          QStringLiteral("--connection"), m_t->connection().text()},
                                         &output);
        qunsetenv("DEPOSIT_ROLE_PASSWORD");
        QVERIFY2(code == 0, qPrintable(output));
    }

private Q_SLOTS:
    void cleanup()
    {
        // The workstation's connection under the role is closed first, then the test database, and
        // only then is the role dropped.
        m_ws.reset();
        m_t.reset();
        if (!m_role.isEmpty()) {
            // A fresh owner connection to the server itself, because m_t is already gone. If it
            // fails to open, the role is left in place but m_role is still cleared.
            Database admin{ConnectionString(TestDatabase::postgresServer())};
            if (admin.open().ok())
                (void)admin.exec(QStringLiteral("DROP ROLE IF EXISTS ") + m_role);
            m_role.clear();
        }
    }

    // Log-in and a save with its history, as the program does them, under the role.
    void programWorksUnderTheRole()
    {
        makeOffice();
        // Stops here if makeOffice skipped or failed, since that helper cannot end the test
        // itself.
        if (QTest::currentTestFailed() || !m_t)
            return;
        SiteSettings settings;
        settings.setValue(SiteSettings::kPasswordHashCost, QStringLiteral("minimum"));
        WorkstationSetup setup{m_clock, m_messages, settings, QDir::temp()};
        // Uses the role's connection string, so everything the workstation does runs under the
        // role.
        setup.site = SiteConnection{QStringLiteral("t"), asRole(), QString(), QString()};
        Status st = Workstation::connect(setup, &m_ws);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(m_ws->keepsHistory());
        Login login(*m_ws);
        QVERIFY2((st = login.open()).ok(), qPrintable(st.message()));
        const QString user = DemoData::userNames().first();
        // The wrong password goes first, so the refusal must also reach the history under the
        // role.
        QCOMPARE(int(login.logIn(user, QStringLiteral("wrong")).outcome), int(Login::Outcome::Refused));
        const Login::Result in = login.logIn(user, QStringLiteral("1234"));
        QVERIFY2(in.outcome == Login::Outcome::Accepted, qPrintable(in.message));
        RecordSet companies(m_ws->db(), QStringLiteral("sherkat"));
        QVERIFY(companies.open().ok());
        QVERIFY(companies.append().ok());
        QVERIFY(companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("شركت نقش")).ok());
        QVERIFY2((st = companies.post()).ok(), qPrintable(st.message()));

        // The history is read through the owner's connection, so it shows what the role actually
        // wrote.
        const QStringList recorded = actions(m_t->db());
        QCOMPARE(recorded.mid(recorded.size() - 3),
                 (QStringList{user + u' ' + Auditor::kLogInRefused + QStringLiteral(" user_pas"),
                              user + u' ' + Auditor::kLogIn + QStringLiteral(" user2"),
                              user + QStringLiteral(" insert sherkat")}));
        AuditChain::Report report;
        // The chain must still hold over the rows the role appended.
        QVERIFY(AuditChain::verify(m_t->db(), &report).ok());
        QVERIFY2(report.holds, qPrintable(report.problem));
    }

    void historyIsOnlyAddedTo_data()
    {
        // Each row is a statement the role must be refused.
        QTest::addColumn<QString>("sql");
        QTest::newRow("change a history row") << "UPDATE audit_log SET \"user\" = 'x'";
        QTest::newRow("remove a history row") << "DELETE FROM audit_log";
        QTest::newRow("empty the history") << "TRUNCATE audit_log";
        QTest::newRow("remove the chain's head") << "DELETE FROM audit_chain";
        QTest::newRow("rename the history") << "ALTER TABLE audit_log RENAME TO old_log";
        QTest::newRow("drop the history") << "DROP TABLE audit_log";
        QTest::newRow("alter a working table") << "ALTER TABLE seporde ADD COLUMN extra integer";
        QTest::newRow("drop a working table") << "DROP TABLE riz_seporde";
        QTest::newRow("make a table") << "CREATE TABLE mine (x integer)";
    }

    void historyIsOnlyAddedTo()
    {
        QFETCH(QString, sql);
        makeOffice();
        if (QTest::currentTestFailed() || !m_t)
            return;
        // A separate connection under the role, apart from any workstation.
        Database role{ConnectionString(asRole())};
        QVERIFY(role.open().ok());
        // What the role may do on the same tables.
        QVERIFY(role.exec(QStringLiteral("SELECT COUNT(*) FROM audit_log")).ok());
        QVERIFY(role.exec(QStringLiteral("UPDATE seporde SET tozihat = tozihat")).ok());
        const Status refused = role.exec(sql);
        QVERIFY2(!refused.ok(), qPrintable(sql));
        // Refused privileges give "permission denied". ALTER and DROP of a table not owned by the
        // role give "must be owner".
        QVERIFY2(refused.message().contains(QStringLiteral("permission denied"))
                     || refused.message().contains(QStringLiteral("must be owner")),
                 qPrintable(refused.message()));
    }

    // The tool's check: an honest history holds and gives the head's
    // digest to note; a forged row makes it fail naming the row.
    void verifyCommandNamesTheRow()
    {
        QString why;
        // SQLite needs no server, so this test never skips.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        // A fixed context, so every history row is written for the same user and workstation.
        Auditor auditor{[] {
            return AuditContext{QStringLiteral("علي"), QStringLiteral("PC"), QStringLiteral("1405/09/22"), QDateTime()};
        }};
        m_t->db().setAuditor(&auditor);
        RecordSet types(m_t->db(), QStringLiteral("noe_seporde"));
        QVERIFY(types.open().ok());
        // Three inserts make three history rows, which is the "holds: 3 row(s)" expected below.
        for (int cod = 1; cod <= 3; ++cod) {
            QVERIFY(types.append().ok());
            QVERIFY(types.setValue(QStringLiteral("cod"), cod).ok());
            QVERIFY(types.post().ok());
        }
        const QStringList verify{QStringLiteral("history"), QStringLiteral("--verify"), QStringLiteral("--connection"),
                                 m_t->connection().text()};
        QString output;
        QCOMPARE(runAdminCommand(verify, &output), 0);
        QVERIFY2(output.contains(QStringLiteral("holds: 3 row(s)")), qPrintable(output));
        AuditChain::Report report;
        QVERIFY(AuditChain::verify(m_t->db(), &report).ok());
        // The head's digest printed by the tool must match the one AuditChain reports for the same
        // rows.
        QVERIFY2(output.contains(report.head), qPrintable(output));
        QVERIFY(ChangeHistory::chainState(m_t->db()).contains(QStringLiteral("سالم")));

        // Changes the second history row directly, without a RecordSet, so its digest no longer
        // matches.
        QVERIFY(m_t->db().exec(QStringLiteral("UPDATE audit_log SET changes = '[]' WHERE \"ID\" = 2")).ok());
        // A broken chain makes the command exit with 1.
        QCOMPARE(runAdminCommand(verify, &output), 1);
        // The space after 2 keeps a row such as 20 from matching.
        QVERIFY2(output.contains(QStringLiteral("does not hold")) && output.contains(QStringLiteral("رديف 2 ")),
                 qPrintable(output));
        // The history screen says the same.
        const QString state = ChangeHistory::chainState(m_t->db());
        QVERIFY2(state.contains(QStringLiteral("دست خورده")) && state.contains(QStringLiteral("رديف 2 ")), qPrintable(state));
    }
};

QTEST_GUILESS_MAIN(TestAdminRole)
#include "tst_adminrole.moc"
