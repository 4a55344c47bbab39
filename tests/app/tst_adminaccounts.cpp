/*
 * Drives the admin tool's account command in-process through runAdminCommand, against a fresh
 * database for each engine. It then checks the results the way the program sees them: it logs in
 * through a TestWorkstation and Login, and it reads user_pas and audit_log directly. The account()
 * helper sets or clears the password environment variable, appends the connection and a minimum
 * cost, and clears the variable again after the run, so each call starts from a known environment.
 * initTestCase_data makes every test run once per engine. init creates the database and cleanup
 * drops it, so no account carries over from one test to the next.
 */
#include "admincommands.h"
#include "clock.h"
#include "login.h"
#include "messages.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "useraccounts.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

// The accounts of the log-in made and changed by the tool, on each engine:
// the program then lets the account in with the rights given, and the
// history holds each change without the password.
class TestAdminAccounts : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Exit status of the tool, -1 until runAdminCommand sets it. The tests expect 0 for
        // success, 1 for a refused action such as a duplicate name, and 2 when the arguments
        // themselves are rejected.
        int code = -1;
        // Everything the tool wrote, so a failed check can print it and the tests can check that a
        // password is never repeated in it.
        QString out;
    };

    // Recreated in init for each test, so every test starts with an empty account table.
    std::unique_ptr<TestDatabase> m_t;
    // One fixed moment, handed to every workstation that logIn creates, so log-ins do not depend
    // on the real clock.
    FixedClock m_clock{QDateTime(QDate(2025, 5, 10), QTime(9, 0))};
    // Shared by every workstation that logIn creates.
    ScriptedMessages m_messages;

    // The tool in this process; the password, where given, from the environment.
    Run account(QStringList arguments, const QString &password = QString())
    {
        // A null password means the variable must be absent rather than empty, so a value left
        // from an earlier call cannot be picked up. An empty but non-null string is still put.
        if (password.isNull())
            qunsetenv("DEPOSIT_ACCOUNT_PASSWORD");
        else
            qputenv("DEPOSIT_ACCOUNT_PASSWORD", password.toUtf8());
        // The subcommand goes in front, so callers pass only the action and its options: {"add",
        // "--name", "reza"} becomes account add --name reza --connection … --cost minimum.
        arguments.prepend(QStringLiteral("account"));
        // Every call targets this test's database, and every account in these tests is stored at
        // the same --cost setting.
        arguments << QStringLiteral("--connection") << m_t->connection().text() << QStringLiteral("--cost")
                  << QStringLiteral("minimum");
        Run r;
        r.code = runAdminCommand(arguments, &r.out);
        // Cleared after the run so the password does not stay in the environment for later tests
        // or for child processes.
        qunsetenv("DEPOSIT_ACCOUNT_PASSWORD");
        return r;
    }

    // Logs in as a fresh workstation would. When rights is given, it lists each right field the
    // workstation's user holds, in UserAccounts::rights() order. A setup failure comes back as
    // Failed with its reason, so a caller that compares outcomes sees a mismatch instead of a
    // crash.
    Login::Result logIn(const QString &name, const QString &password, QStringList *rights = nullptr)
    {
        QString why;
        // A new workstation for each call, so the user of one log-in never carries into the next.
        auto station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        if (!station)
            return {Login::Outcome::Failed, why};
        Login login(station->ws());
        // The Login must be opened before logIn; a failed open becomes the Failed reason.
        if (Status st = login.open(); !st.ok())
            return {Login::Outcome::Failed, st.message()};
        const Login::Result result = login.logIn(name, password);
        // Rights are read from whatever user the workstation holds after the attempt, whether or
        // not it was accepted.
        if (rights) {
            for (const UserAccounts::Right &r : UserAccounts::rights()) {
                if (station->ws().user().hasRight(r.field))
                    *rights << r.field;
            }
        }
        return result;
    }

    // Returns the first column of each row as a string. A failed query returns a single item
    // starting with "unreadable: ", which never equals an expected value, so a comparison fails
    // and shows the reason.
    QStringList column(const QString &sql)
    {
        QStringList out;
        const Status st = m_t->db().exec(sql, {}, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return st.ok() ? out : QStringList{QStringLiteral("unreadable: ") + st.message()};
    }

    // Reads the flags straight from user_pas, one query per right, and keeps those whose single
    // value equals UserAccounts::kGranted. A missing account gives no rows, so the result is an
    // empty list, in UserAccounts::rights() order.
    QStringList storedRights(const QString &name)
    {
        QStringList granted;
        for (const UserAccounts::Right &r : UserAccounts::rights()) {
            if (column(QStringLiteral("SELECT %1 FROM user_pas WHERE \"user name\" = '%2'").arg(r.field, name))
                == QStringList{UserAccounts::kGranted})
                granted << r.field;
        }
        return granted;
    }

private Q_SLOTS:
    // One row per engine that TestDatabase offers; every test below runs once for each.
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
        // A new database for this engine; if it cannot be made, the reason is shown.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    void addedAccountLogsInWithItsRights()
    {
        // Several grants are given as one comma-separated option value.
        const Run added = account({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("reza"),
                                   QStringLiteral("--grant"), QStringLiteral("v_anbar,a_list_kalaha")},
                                  QStringLiteral("gol-1403"));
        QVERIFY2(added.code == 0, qPrintable(added.out));

        QStringList rights;
        // Outcomes are compared as ints so that QCOMPARE can print them.
        QCOMPARE(int(logIn(QStringLiteral("reza"), QStringLiteral("gol-1403"), &rights).outcome),
                 int(Login::Outcome::Accepted));
        // a_list_kalaha comes before v_anbar: this is the order of UserAccounts::rights(), not the
        // order given to --grant.
        QCOMPARE(rights, (QStringList{QStringLiteral("a_list_kalaha"), QStringLiteral("v_anbar")}));
        QCOMPARE(int(logIn(QStringLiteral("reza"), QStringLiteral("wrong")).outcome), int(Login::Outcome::Refused));
        // Kept as the program keeps it: a hash, and only "changed" in the history.
        QVERIFY(column(QStringLiteral("SELECT password FROM user_pas")).value(0).startsWith(u"$argon2id$"));
        // The add writes exactly one insert-or-update entry. It names the account but holds
        // neither the password nor any part of its hash.
        const QStringList history = column(QStringLiteral("SELECT changes FROM audit_log WHERE table_name = 'user_pas' AND action IN ('insert', 'update')"));
        QCOMPARE(history.size(), 1);
        QVERIFY(history.first().contains(u"reza"));
        QVERIFY(!history.first().contains(u"gol-1403"));
        QVERIFY(!history.first().contains(u"argon2"));
        // The recorded user starts with deposit-admin and may have more after it.
        QVERIFY(column(QStringLiteral("SELECT \"user\" FROM audit_log WHERE table_name = 'user_pas' AND action IN ('insert', 'update')"))
                    .value(0)
                    .startsWith(u"deposit-admin"));

        // The same name again: refused, nothing added.
        const Run again = account({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("reza")},
                                  QStringLiteral("x"));
        // Exit 1 and a count still at 1 show that the duplicate add changed nothing.
        QCOMPARE(again.code, 1);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM user_pas")), QStringList{QStringLiteral("1")});
    }

    // A scheduled job runs without USER or USERNAME: the history still names
    // the system account the tool ran under.
    void recordedUnderTheSystemAccountWithoutUser()
    {
        // The originals are kept so they can be restored. isNull tells an unset variable from an
        // empty one, so a variable that was unset stays unset.
        const QByteArray user = qgetenv("USER");
        const QByteArray userName = qgetenv("USERNAME");
        qunsetenv("USER");
        qunsetenv("USERNAME");
        const Run added = account({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("reza")},
                                  QStringLiteral("gol-1403"));
        // Restored before any check, because a failing QVERIFY returns at once and would leave the
        // process without these variables.
        if (!user.isNull())
            qputenv("USER", user);
        if (!userName.isNull())
            qputenv("USERNAME", userName);
        QVERIFY2(added.code == 0, qPrintable(added.out));
        const QString by = column(QStringLiteral("SELECT \"user\" FROM audit_log WHERE table_name = 'user_pas'")).value(0);
        // The recorded user must carry a non-empty name in parentheses after deposit-admin, found
        // without either variable.
        QVERIFY2(by.startsWith(u"deposit-admin (") && by != u"deposit-admin ()", qPrintable(by));
    }

    // Every row starts from one account holding only v_anbar. The options are appended to the
    // rights command, and expected is the stored result in UserAccounts::rights() order.
    void rightsChanged_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");
        // Every right, in the order that storedRights and logIn report them.
        const QString all = QStringLiteral("a_shomaresh_ajnas,a_list_kalaha,a_list_girandgan,v_anbar,v_havale,v_taid_sanad");
        QTest::newRow("grant one") << QStringList{QStringLiteral("--grant"), QStringLiteral("v_havale")}
                                   << QStringList{QStringLiteral("v_anbar"), QStringLiteral("v_havale")};
        QTest::newRow("revoke the one held") << QStringList{QStringLiteral("--revoke"), QStringLiteral("v_anbar")}
                                             << QStringList();
        QTest::newRow("all") << QStringList{QStringLiteral("--grant"), QStringLiteral("all")} << all.split(u',');
        // Granting all and revoking one in the same command leaves every right but that one.
        QTest::newRow("all but one")
            << QStringList{QStringLiteral("--grant"), QStringLiteral("all"), QStringLiteral("--revoke"),
                           QStringLiteral("a_list_kalaha")}
            << QStringList{QStringLiteral("a_shomaresh_ajnas"), QStringLiteral("a_list_girandgan"),
                           QStringLiteral("v_anbar"), QStringLiteral("v_havale"), QStringLiteral("v_taid_sanad")};
    }

    void rightsChanged()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        // The account is stored under the spelling with ي; the rights command below names it with
        // ی.
        QCOMPARE(account({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("علي"), QStringLiteral("--grant"),
                          QStringLiteral("v_anbar")},
                         QStringLiteral("1234"))
                     .code,
                 0);
        // Named with the Persian-form yeh: found as log-in finds it.
        const Run changed = account(QStringList{QStringLiteral("rights"), QStringLiteral("--name"), QStringLiteral("علی")} + options);
        QVERIFY2(changed.code == 0, qPrintable(changed.out));
        // Read back under the stored spelling, so the change landed on the existing row and not on
        // a new one.
        QCOMPARE(storedRights(QStringLiteral("علي")), expected);
        QStringList rights;
        QCOMPARE(int(logIn(QStringLiteral("علی"), QStringLiteral("1234"), &rights).outcome), int(Login::Outcome::Accepted));
        QCOMPARE(rights, expected);
        // Two history entries: the add and the single rights change.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE table_name = 'user_pas' AND action IN ('insert', 'update')")),
                 QStringList{QStringLiteral("2")});
    }

    void passwordReset()
    {
        QCOMPARE(account({QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("sara")}, QStringLiteral("old")).code, 0);
        const Run reset = account({QStringLiteral("password"), QStringLiteral("--name"), QStringLiteral("sara")},
                                  QStringLiteral("new-one"));
        QVERIFY2(reset.code == 0, qPrintable(reset.out));
        // Ordered by ID, so the last entry is the reset.
        const QStringList history =
            column(QStringLiteral("SELECT changes FROM audit_log WHERE table_name = 'user_pas' ORDER BY \"ID\""));
        QCOMPARE(history.size(), 2);
        // The reset's entry mentions the password field but not the new value.
        QVERIFY(history.last().contains(u"password"));
        QVERIFY(!history.last().contains(u"new-one"));
        QCOMPARE(int(logIn(QStringLiteral("sara"), QStringLiteral("new-one")).outcome), int(Login::Outcome::Accepted));
        // The old password no longer works.
        QCOMPARE(int(logIn(QStringLiteral("sara"), QStringLiteral("old")).outcome), int(Login::Outcome::Refused));

        // No account of that name: nothing made.
        QCOMPARE(account({QStringLiteral("password"), QStringLiteral("--name"), QStringLiteral("nobody")},
                         QStringLiteral("x"))
                     .code,
                 1);
        // Still only sara: resetting a password never creates an account.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM user_pas")), QStringList{QStringLiteral("1")});
    }

    // Whatever else is right, a password on the command line is refused
    // before anything is read or written, and not repeated.
    void passwordNeverFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("add --password") << QStringList{QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("ali"),
                                                       QStringLiteral("--password"), QStringLiteral("s3cret")};
        QTest::newRow("password --password")
            << QStringList{QStringLiteral("password"), QStringLiteral("--name"), QStringLiteral("ali"),
                           QStringLiteral("--password"), QStringLiteral("s3cret")};
        QTest::newRow("add --password=") << QStringList{QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("ali"),
                                                        QStringLiteral("--password=s3cret")};
        // account() is called without a password here, so the variable is unset as well. With no
        // source at all, this is still exit 2.
        QTest::newRow("no password at all") << QStringList{QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("ali")};
    }

    // Every row exits with 2 and adds no account. The output may name the option but never the
    // value s3cret.
    void passwordNeverFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        const Run r = account(arguments);
        QCOMPARE(r.code, 2);
        QVERIFY(!r.out.contains(u"s3cret"));
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM user_pas")), QStringList{QStringLiteral("0")});
    }

    // The tool as a process, the password on its standard input after the connection string.
    void passwordFromStandardInput()
    {
        // Runs the built tool as a child process. DEPOSIT_ADMIN_PROGRAM is a string macro that
        // gives its path.
        QProcess tool;
        tool.start(QStringLiteral(DEPOSIT_ADMIN_PROGRAM),
                   {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("mina"),
                    QStringLiteral("--grant"), QStringLiteral("all"), QStringLiteral("--cost"), QStringLiteral("minimum"),
                    QStringLiteral("--connection-stdin"), QStringLiteral("--password-stdin")});
        QVERIFY(tool.waitForStarted());
        // The connection string comes first and the password second, each ending in a newline. The
        // password contains a space, and log-in with the full phrase is checked below.
        tool.write(m_t->connection().text().toUtf8() + "\nshab-e yalda\n");
        // Closing the write channel ends the input, so the tool does not wait for more.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(30000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        QCOMPARE(int(logIn(QStringLiteral("mina"), QStringLiteral("shab-e yalda")).outcome), int(Login::Outcome::Accepted));
        // --grant all stored one granted flag for each right.
        QCOMPARE(storedRights(QStringLiteral("mina")).size(), UserAccounts::rights().size());
    }
};

QTEST_GUILESS_MAIN(TestAdminAccounts)
#include "tst_adminaccounts.moc"
