#include "audit.h"
#include "clock.h"
#include "login.h"
#include "messages.h"
#include "passwordhash.h"
#include "sessionlog.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QtTest>

// What the change history keeps of sessions: log-ins and log-outs beside
// the registry of who is logged in now, refused log-ins with the name
// typed, log-in's own writes to the accounts, each under its user; and the
// notice an administrator gets at log-in when the history does not hold.
class TestSessionLog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(8, 15))};
    ScriptedMessages m_messages;
    std::unique_ptr<TestWorkstation> m_station;

    void addAccount(const QString &name, const QString &password, const QString &all)
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password, \"all\") VALUES (?, ?, ?)"),
                          {name, password, all})
                    .ok());
    }

    // "user action table", oldest first.
    QStringList history()
    {
        QStringList out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"user\", action, table_name, changes FROM audit_log ORDER BY \"ID\""),
                             {}, [&](const QSqlQuery &q) {
                                 out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}
                                            .join(u' ');
                             });
        return out;
    }

private Q_SLOTS:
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
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        addAccount(QStringLiteral("ali"), PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum()),
                   QStringLiteral("True"));
        addAccount(QStringLiteral("reza"), QStringLiteral("1234"), QStringLiteral("False")); // plain text
        addAccount(QString(), QStringLiteral("x"), QStringLiteral("False")); // nameless
        m_station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(m_station, qPrintable(why));
    }

    void cleanup()
    {
        m_station.reset();
        m_t.reset();
    }

    // Every event of a working day, each under its own user.
    void sessionsAreKept()
    {
        Workstation &ws = m_station->ws();
        Login login(ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(QStringLiteral("حسن"), QStringLiteral("secret")).outcome), int(Login::Outcome::Refused));
        QCOMPARE(int(login.logIn(QStringLiteral("ali"), QStringLiteral("secret")).outcome), int(Login::Outcome::Accepted));
        // Another user on the same workstation: ali leaves, reza's plain password is hashed.
        QCOMPARE(int(login.logIn(QStringLiteral("reza"), QStringLiteral("1234")).outcome), int(Login::Outcome::Accepted));
        QVERIFY(SessionLog::loggedOut(ws).ok());
        QCOMPARE(history(),
                 (QStringList{Workstation::kSystemUser + QStringLiteral(" delete user_pas"),
                              QStringLiteral("حسن ") + Auditor::kLogInRefused + QStringLiteral(" user_pas"),
                              QStringLiteral("ali ") + Auditor::kLogIn + QStringLiteral(" user2"),
                              QStringLiteral("ali ") + Auditor::kLogOut + QStringLiteral(" user2"),
                              QStringLiteral("reza update user_pas"),
                              QStringLiteral("reza ") + Auditor::kLogIn + QStringLiteral(" user2"),
                              QStringLiteral("reza ") + Auditor::kLogOut + QStringLiteral(" user2")}));
        // The refused row holds the name as typed; the registry still holds only who is logged in.
        QString typed;
        (void)m_t->db().exec(QStringLiteral("SELECT changes FROM audit_log WHERE action = ?"), {Auditor::kLogInRefused},
                             [&](const QSqlQuery &q) { typed = Auditor::decode(q.value(0).toString()).value(0).newValue; });
        QCOMPARE(typed, QStringLiteral("حسن"));
        int sessions = 0;
        (void)m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM user2"), {},
                             [&](const QSqlQuery &q) { sessions = q.value(0).toInt(); });
        QCOMPARE(sessions, 2);
    }

    // Once the history has begun its chain, a history table renamed away
    // stops the program rather than letting saves through unrecorded.
    void renamedHistoryStopsTheProgram()
    {
        Login login(m_station->ws());
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(QStringLiteral("ali"), QStringLiteral("secret")).outcome), int(Login::Outcome::Accepted));
        m_station.reset();
        QVERIFY(m_t->db().exec(QStringLiteral("ALTER TABLE audit_log RENAME TO audit_old")).ok());
        QString why;
        QVERIFY(!TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why));
        QVERIFY2(why.contains(QStringLiteral("زنجيره")), qPrintable(why));
    }

    void administratorIsToldWhenTheChainBreaks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("forged");
        QTest::addColumn<bool>("told");
        QTest::newRow("administrator, history forged") << "ali" << "secret" << true << true;
        QTest::newRow("administrator, history whole") << "ali" << "secret" << false << false;
        QTest::newRow("clerk, history forged") << "reza" << "1234" << true << false;
    }

    void administratorIsToldWhenTheChainBreaks()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, forged);
        QFETCH(bool, told);
        Workstation &ws = m_station->ws();
        Login login(ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(user, password).outcome), int(Login::Outcome::Accepted));
        if (forged)
            QVERIFY(m_t->db().exec(QStringLiteral("UPDATE audit_log SET \"user\" = 'x' WHERE action = ?"),
                                   {Auditor::kLogIn}).ok());
        const QString notice = SessionLog::chainNotice(ws);
        QCOMPARE(!notice.isEmpty(), told);
        if (told)
            QVERIFY2(notice.contains(QStringLiteral("deposit-admin history --verify")), qPrintable(notice));
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
