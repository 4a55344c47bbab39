/*
 * Tests Login against a fresh test database for each engine the run offers. init builds the
 * database with one fiscal-year row. workstation() adds stations that share that database, the
 * fixed clock and the scripted messages, and sets the installation's maintenance values on each.
 * Each test writes accounts into user_pas, opens a Login on a station and logs in. It then checks
 * the outcome, the user2 session rows (read through sessions()), audit_log, the stored passwords
 * and the station's current user. cleanup releases the stations before the database they were
 * built on.
 */
#include "clock.h"
#include "login.h"
#include "messages.h"
#include "passwordhash.h"
#include "recordset.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QtTest>

namespace {

// The installation's maintenance name, override password and blocking pass phrase, set on every
// station workstation() makes; the outcome rows type them back as name or password.
const QString kMaintenance = QStringLiteral("نگهدار");
const QString kOverride = QStringLiteral("ن123456");
const QString kBlocking = QStringLiteral("Block.phrase_1abc");

} // namespace

// Checking accounts and writing the session registry, on every engine the run offers.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test and each engine row, so a test sees only the fiscal-year row
    // and what it writes itself.
    std::unique_ptr<TestDatabase> m_t;
    // init does not reset it, so a test's set() carries into later tests; every move the tests
    // make still lands on 2016-04-24, which is why later rows still expect the session date
    // 1395/02/05.
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(8, 15))};
    // Replaced by a fresh one in init, so every test starts with nothing shown.
    ScriptedMessages m_messages;

    // Owns every station a test makes, so the Workstation pointers handed out stay valid until
    // cleanup; moving a unique_ptr into the vector leaves the station itself where it is.
    std::vector<std::unique_ptr<TestWorkstation>> m_stations;

    // Another workstation of the office, with the installation's fixed values set.
    Workstation *workstation()
    {
        // Only the maintenance name, the override password and the blocking phrase are set;
        // maintenanceNeedsItsSettings and maintenanceNameInEitherForm build their stations without
        // this helper to vary them.
        SiteSettings settings;
        settings.setValue(SiteSettings::kMaintenanceName, kMaintenance);
        settings.setValue(SiteSettings::kOverridePassword, kOverride);
        settings.setValue(SiteSettings::kBlockingPassPhrase, kBlocking);
        QString why;
        // The reason for a failure is dropped; callers get nullptr and catch it with QVERIFY.
        auto station = TestWorkstation::create(*m_t, m_clock, m_messages, settings, &why);
        if (!station)
            return nullptr;
        m_stations.push_back(std::move(station));
        // Points into the station just moved into m_stations, not into the local, which is now
        // empty.
        return &m_stations.back()->ws();
    }

    // Every account gets "all" as lower-case "true"; rightsAreExactlyTrue depends on that not
    // counting as a right. A failed QVERIFY here returns only from this helper, so the calling
    // test records the failure and goes on.
    void addAccount(const QString &name, const QString &storedPassword, const QString &unit = QString(),
                    const QString &anbar = QStringLiteral("False"))
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password, shahrstan, v_anbar, \"all\") "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {name, storedPassword, unit, anbar, QStringLiteral("true")})
                    .ok());
    }

    // Each user2 row in ID order as user|password|date_sabt. The computer name is selected but
    // left out, so a row with an empty password reads like "ali||1395/02/05".
    QStringList sessions()
    {
        QStringList out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"user\", \"computer-name\", password, date_sabt FROM user2 ORDER BY \"ID\""), {},
                             [&](const QSqlQuery &q) {
                                 // Columns 0, 2 and 3 only; column 1 is skipped.
                                 out << q.value(0).toString() + u'|' + q.value(2).toString() + u'|'
                                         + q.value(3).toString();
                             });
        return out;
    }

    // Empty when no account has that exact name; when several do, the last row read wins.
    QString storedPassword(const QString &name)
    {
        QString out;
        (void)m_t->db().exec(QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {name},
                             [&](const QSqlQuery &q) { out = q.value(0).toString(); });
        return out;
    }

private Q_SLOTS:
    // Each engine becomes a global data row, so every test below runs once per engine.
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
        // The fiscal year is 94, while the expected session dates follow the clock's calendar year
        // 1395; the rows below check that the session date does not come from this row.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('94', '1394/02/05')")).ok());
        m_messages = ScriptedMessages();
    }

    void cleanup()
    {
        // Stations go first so that none outlives the database it was created on.
        m_stations.clear();
        m_t.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("rows");
        // Starts with a separator because the password column between name and date stays empty,
        // giving "ali|" + "|1395/02/05".
        const QString stamp = QStringLiteral("|1395/02/05"); // the clock's date, though the fiscal year is 94
        // The session row carries a fixed name rather than the typed maintenance name.
        QTest::newRow("maintenance account with no accounts")
            << kMaintenance << kOverride << int(Login::Outcome::Accepted)
            << QStringList{QStringLiteral("مدير سيستم|") + stamp};
        QTest::newRow("maintenance name with another password")
            << kMaintenance << QStringLiteral("1234") << int(Login::Outcome::Refused) << QStringList{};
        // The blocking phrase gives Blocked and writes no session, whether the typed name is the
        // maintenance name or an account.
        QTest::newRow("blocking pass phrase does nothing") << kMaintenance << kBlocking << int(Login::Outcome::Blocked)
                                                           << QStringList{};
        QTest::newRow("blocking pass phrase for an account")
            << QStringLiteral("ali") << kBlocking << int(Login::Outcome::Blocked) << QStringList{};
        QTest::newRow("right password") << QStringLiteral("ali") << QStringLiteral("secret")
                                        << int(Login::Outcome::Accepted) << QStringList{QStringLiteral("ali|") + stamp};
        QTest::newRow("wrong password") << QStringLiteral("ali") << QStringLiteral("Secret")
                                        << int(Login::Outcome::Refused) << QStringList{};
        QTest::newRow("unknown name") << QStringLiteral("alireza") << QStringLiteral("secret")
                                      << int(Login::Outcome::Refused) << QStringList{};
        // A stored password that is not a hash is compared as plain text and accepted.
        QTest::newRow("old plain-text password") << QStringLiteral("reza") << QStringLiteral("1234")
                                                 << int(Login::Outcome::Accepted)
                                                 << QStringList{QStringLiteral("reza|") + stamp};
        // A stored value that starts like a hash but cannot be read gives Refused.
        QTest::newRow("unreadable hash refused") << QStringLiteral("broken") << QStringLiteral("x")
                                                 << int(Login::Outcome::Refused) << QStringList{};
    }

    void outcomes()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QStringList, rows);
        // The same three accounts back every row: one hashed, one plain text, one with an
        // unreadable hash.
        addAccount(QStringLiteral("ali"), PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum()));
        addAccount(QStringLiteral("reza"), QStringLiteral("1234"));
        addAccount(QStringLiteral("broken"), QStringLiteral("$argon2id$v=19$garbage"));
        auto ws = workstation();
        QVERIFY(ws);
        Login login(*ws);
        QVERIFY(login.open().ok());
        const Login::Result r = login.logIn(name, password);
        QCOMPARE(int(r.outcome), outcome);
        // Every Refused row, a wrong password included, carries kNoSuchUser; every other outcome
        // carries an empty message.
        QCOMPARE(r.message, outcome == int(Login::Outcome::Refused) ? Login::kNoSuchUser : QString());
        QCOMPARE(sessions(), rows);
        // The station's user is logged in exactly when the outcome is Accepted.
        QCOMPARE(ws->user().isLoggedIn(), outcome == int(Login::Outcome::Accepted));
        // The typed password is never stored; a plain-text one is replaced by a hash.
        QVERIFY(!PasswordHash::isHash(storedPassword(QStringLiteral("reza")))
                || (name == u"reza" && PasswordHash::verify(storedPassword(QStringLiteral("reza")), password)));
    }

    // A session is dated by the clock at the log-in, and a password a log-in
    // stores hashed is recorded in the history under the user logging in,
    // also after another user's session on the same workstation.
    void sessionIsDatedByTheClock_data()
    {
        QTest::addColumn<QString>("before"); // who logged in on this workstation before ("": nobody)
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QStringList>("rows");
        // The fiscal year is 94; 2016-04-24 is 1395/02/05.
        QTest::newRow("first log-in, fiscal year behind the calendar year")
            << QString() << QDateTime(QDate(2016, 4, 24), QTime(8, 15))
            << QStringList{QStringLiteral("reza||1395/02/05")};
        // ali logs in at 23:50 on 2016-04-23 (1395/02/04) and reza just after midnight
        // (1395/02/05); both rows stay, one per user.
        QTest::newRow("after another user's session, past midnight")
            << QStringLiteral("ali") << QDateTime(QDate(2016, 4, 24), QTime(0, 0, 30))
            << QStringList{QStringLiteral("ali||1395/02/04"), QStringLiteral("reza||1395/02/05")};
    }

    void sessionIsDatedByTheClock()
    {
        QFETCH(QString, before);
        QFETCH(QDateTime, at);
        QFETCH(QStringList, rows);
        addAccount(QStringLiteral("ali"), PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum()));
        addAccount(QStringLiteral("reza"), QStringLiteral("1234")); // plain text: stored hashed at the log-in
        // Set before the station is made and before the earlier user's log-in, so only reza's
        // log-in sees the time from the data row.
        m_clock.set(QDateTime(QDate(2016, 4, 23), QTime(23, 50)));
        auto ws = workstation();
        QVERIFY(ws);
        Login login(*ws);
        QVERIFY(login.open().ok());
        if (!before.isEmpty())
            QCOMPARE(int(login.logIn(before, QStringLiteral("secret")).outcome), int(Login::Outcome::Accepted));
        // Only reza's log-in, and the re-hash it stores, happen at this time.
        m_clock.set(at);
        QCOMPARE(int(login.logIn(QStringLiteral("reza"), QStringLiteral("1234")).outcome), int(Login::Outcome::Accepted));
        QCOMPARE(sessions(), rows);
        QStringList recorded;
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("SELECT \"user\", date, table_name FROM audit_log WHERE table_name = 'user_pas' "
                                         "ORDER BY \"ID\""),
                          {},
                          [&](const QSqlQuery &q) {
                              recorded << QStringList{q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString()}
                                              .join(u' ');
                          })
                    .ok());
        // One history entry for user_pas: reza's password being stored hashed, under reza and not
        // the earlier user of the station, dated by the clock.
        QCOMPARE(recorded, QStringList{QStringLiteral("reza 1395/02/05 user_pas")});
    }

    void sameUserOnTwoWorkstationsLeavesOneRow()
    {
        addAccount(QStringLiteral("ali"), PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum()));
        auto first = workstation();
        auto second = workstation();
        Login a(*first);
        Login b(*second);
        QVERIFY(a.open().ok());
        QVERIFY(b.open().ok());
        QCOMPARE(int(a.logIn(QStringLiteral("ali"), QStringLiteral("secret")).outcome), int(Login::Outcome::Accepted));
        // A minute later, so the second session is not dated the same as the first.
        m_clock.set(m_clock.now().addSecs(60));
        QCOMPARE(int(b.logIn(QStringLiteral("ali"), QStringLiteral("secret")).outcome), int(Login::Outcome::Accepted));
        // The second log-in by the same user replaces the first row instead of adding one.
        QCOMPARE(sessions().size(), 1);
        // A refused try by someone else removes nobody's row.
        QCOMPARE(int(a.logIn(QStringLiteral("ali"), QStringLiteral("wrong")).outcome), int(Login::Outcome::Refused));
        // A refused log-in changes no session row.
        QCOMPARE(sessions().size(), 1);
    }

    void maintenanceRowsArePurgedTogether()
    {
        // One row under the fixed maintenance name, one under the configured name and one for
        // another user.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO user2 (\"user\") VALUES (?), (?), (?)"),
                               {CurrentUser::kMaintenanceName, kMaintenance, QStringLiteral("other")}).ok());
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(kMaintenance, kOverride).outcome), int(Login::Outcome::Accepted));
        // Both maintenance rows are gone and one new row stands under the fixed name; the other
        // user's row keeps its empty password and date.
        QCOMPARE(sessions(), (QStringList{QStringLiteral("other||"), QStringLiteral("مدير سيستم||1395/02/05")}));
        QVERIFY(ws->user().isMaintenance());
        // The maintenance user holds v_anbar although it has no account row.
        QVERIFY(ws->user().hasRight(QStringLiteral("v_anbar")));
    }

    void rightsAreExactlyTrue()
    {
        // "True" for v_anbar; addAccount writes "all" as "true".
        addAccount(QStringLiteral("ali"), QStringLiteral("p"), QStringLiteral("شهرستان"), QStringLiteral("True"));
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(QStringLiteral("ali"), QStringLiteral("p")).outcome), int(Login::Outcome::Accepted));
        QVERIFY(ws->user().hasRight(QStringLiteral("v_anbar")));
        QVERIFY(!ws->user().hasRight(QStringLiteral("all"))); // "true" in lower case
        QVERIFY(!ws->user().hasRight(QStringLiteral("v_havale"))); // empty
        QVERIFY(!ws->user().isMaintenance());
        // The unit comes from the account's shahrstan column.
        QCOMPARE(ws->user().unit(), QStringLiteral("شهرستان"));
    }

    void maintenanceNeedsItsSettings()
    {
        QString why;
        // No maintenance name or override password is configured here.
        auto plain = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(plain, qPrintable(why));
        Login login(plain->ws());
        QVERIFY(login.open().ok());
        // An empty name with an empty password is refused, not taken for an empty maintenance
        // name.
        QCOMPARE(int(login.logIn(QString(), QString()).outcome), int(Login::Outcome::Refused));
        QVERIFY(!login.isKnownName(QString()));
    }

    void emptyNamesAreRemovedOnOpen()
    {
        // Three rows without a usable name (two empty strings and one NULL from the insert below)
        // and one named account.
        addAccount(QString(), QStringLiteral("a"));
        addAccount(QString(), QStringLiteral("b"));
        addAccount(QStringLiteral("ali"), QStringLiteral("c"));
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO user_pas (password) VALUES ('d')")).ok());
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        // Opening removes the nameless rows, leaving only ali.
        QCOMPARE(login.accounts().count(), 1);
        QVERIFY(login.isKnownName(QStringLiteral("ali")));
        // A name is known only as a whole, not by a prefix.
        QVERIFY(!login.isKnownName(QStringLiteral("al")));
        QVERIFY(login.isValidPair(QStringLiteral("ali"), QStringLiteral("c")));
        // The override password pairs with any name, even one that has no account.
        QVERIFY(login.isValidPair(QStringLiteral("anyone"), kOverride));
    }

    // A name typed with the other form of yeh or kaf than the stored one is
    // the same name; the account keeps its name as stored, and the session
    // is recorded under it.
    void eitherFormOfYehAndKaf_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // Each row types a name that differs from the stored one only in the yeh or kaf form, in
        // both directions.
        QTest::newRow("Persian yeh typed, Arabic yeh stored") << QStringLiteral("مدير") << QStringLiteral("مدیر");
        QTest::newRow("Persian kaf typed, Arabic kaf stored") << QStringLiteral("كامران") << QStringLiteral("کامران");
        QTest::newRow("Arabic yeh typed, Persian yeh stored") << QStringLiteral("مدیر") << QStringLiteral("مدير");
        QTest::newRow("Arabic kaf typed, Persian kaf stored") << QStringLiteral("کامران") << QStringLiteral("كامران");
        QTest::newRow("alef maksura typed, Persian yeh stored") << QStringLiteral("مدیر") << QStringLiteral("مدىر");
        QTest::newRow("both letters, each in the other form")
            << QStringLiteral("كريمی") << QStringLiteral("کریمي");
    }

    void eitherFormOfYehAndKaf()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        addAccount(stored, PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum()));
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        // The typed form counts as known and, with the right password only, as a valid pair.
        QVERIFY(login.isKnownName(typed));
        QVERIFY(login.isValidPair(typed, QStringLiteral("secret")));
        QVERIFY(!login.isValidPair(typed, QStringLiteral("wrong")));
        const Login::Result r = login.logIn(typed, QStringLiteral("secret"));
        QCOMPARE(int(r.outcome), int(Login::Outcome::Accepted));
        // The user takes the name as stored, not as typed.
        QCOMPARE(ws->user().name(), stored);
        QCOMPARE(sessions(), QStringList{stored + QStringLiteral("||1395/02/05")});
        // A non-empty password under the stored name shows the row was not renamed to the typed
        // form.
        QVERIFY(!storedPassword(stored).isEmpty()); // the account keeps its name as it was written
    }

    // Two accounts whose names differ only in those forms: each password
    // reaches its own account whichever form is typed; where both accounts
    // take the same password, the one written exactly as typed wins.
    void twoAccountsDifferingOnlyInForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("account");
        const QString arabic = QStringLiteral("علي");
        const QString persian = QStringLiteral("علی");
        QTest::newRow("own form, own password") << persian << QStringLiteral("p2") << persian;
        QTest::newRow("other form's password reaches the other account") << persian << QStringLiteral("p1") << arabic;
        QTest::newRow("Arabic form typed, Persian account's password") << arabic << QStringLiteral("p2") << persian;
        QTest::newRow("same password, Persian form typed") << QStringLiteral("کاوه") << QStringLiteral("same")
                                                           << QStringLiteral("کاوه");
        QTest::newRow("same password, Arabic form typed") << QStringLiteral("كاوه") << QStringLiteral("same")
                                                          << QStringLiteral("كاوه");
    }

    void twoAccountsDifferingOnlyInForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, account);
        // Written in the order that puts the other form first.
        addAccount(QStringLiteral("علي"), QStringLiteral("p1"));
        addAccount(QStringLiteral("علی"), QStringLiteral("p2"));
        addAccount(QStringLiteral("كاوه"), QStringLiteral("same"));
        addAccount(QStringLiteral("کاوه"), QStringLiteral("same"));
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        // Each row's name and password reach the account named in its third column.
        QCOMPARE(int(login.logIn(typed, password).outcome), int(Login::Outcome::Accepted));
        QCOMPARE(ws->user().name(), account);
        int id = -1;
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("SELECT \"ID\" FROM user_pas WHERE \"user name\" = ?"), {account},
                          [&](const QSqlQuery &q) { id = q.value(0).toInt(); })
                    .ok());
        // The logged-in id is that exact account's row ID, not its other-form twin's.
        QCOMPARE(ws->user().accountId(), id);
        // Only the account that logged in had its plain-text password replaced.
        for (const QString &name : {QStringLiteral("علي"), QStringLiteral("علی"), QStringLiteral("كاوه"), QStringLiteral("کاوه")})
            QCOMPARE(PasswordHash::isHash(storedPassword(name)), name == account);
    }

    void maintenanceNameInEitherForm()
    {
        SiteSettings settings;
        // The configured name holds one kaf form; the name typed below holds the other.
        settings.setValue(SiteSettings::kMaintenanceName, QStringLiteral("نگهبان كل"));
        settings.setValue(SiteSettings::kOverridePassword, kOverride);
        QString why;
        auto station = TestWorkstation::create(*m_t, m_clock, m_messages, settings, &why);
        QVERIFY2(station, qPrintable(why));
        Login login(station->ws());
        QVERIFY(login.open().ok());
        // The name in the other form is known and logs in as the maintenance user.
        QVERIFY(login.isKnownName(QStringLiteral("نگهبان کل")));
        QCOMPARE(int(login.logIn(QStringLiteral("نگهبان کل"), kOverride).outcome), int(Login::Outcome::Accepted));
        QVERIFY(station->ws().user().isMaintenance());
        // The session is recorded under the fixed maintenance name.
        QCOMPARE(sessions(), QStringList{QStringLiteral("مدير سيستم||1395/02/05")});
    }

    void failedSessionWriteLeavesNothingHalfDone()
    {
        addAccount(QStringLiteral("reza"), QStringLiteral("1234"));
        auto ws = workstation();
        Login login(*ws);
        QVERIFY(login.open().ok());
        // Dropped after open succeeds, so the lookup works but writing the session fails.
        QVERIFY(m_t->db().exec(QStringLiteral("DROP TABLE user2")).ok());
        const Login::Result r = login.logIn(QStringLiteral("reza"), QStringLiteral("1234"));
        // A failed session write gives Failed with a non-empty message rather than Refused.
        QCOMPARE(int(r.outcome), int(Login::Outcome::Failed));
        QVERIFY(!r.message.isEmpty());
        QVERIFY(!ws->user().isLoggedIn());
        // The plain-text password stays as it was, so the re-hash is undone along with the failed
        // session write.
        QCOMPARE(storedPassword(QStringLiteral("reza")), QStringLiteral("1234")); // re-hash rolled back
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
