/*
 * Checks the user-accounts editor on every engine that TestDatabase lists; global data repeats
 * each test once per engine. Each test gets a fresh database and an admin workstation. Accounts
 * are seeded through RecordSet on user_pas, then UserAccounts is driven to open, locate, edit,
 * store, leave, save or remove, and the columns are read back with SQL. A second workstation with
 * its own scripted messages checks what a later log-in sees. All stations share one fixed clock.
 */
#include "clock.h"
#include "login.h"
#include "messages.h"
#include "passwordhash.h"
#include "recordset.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "useraccounts.h"
#include "workstation.h"

#include <QtTest>

namespace {

// Hashed into every seeded account at the minimum cost, and used for the later log-ins.
const QString kPassword = QStringLiteral("رمز1234");

} // namespace

// The accounts as the accounts screen edits them, on every engine of the run.
class TestUserAccounts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(8, 15))};
    ScriptedMessages m_messages;
    // Kept apart from the admin's recorder, so m_messages.texts() lists only the admin's dialogs.
    ScriptedMessages m_otherMessages;
    std::unique_ptr<TestWorkstation> m_admin;

    // Returns null when creation fails and logs the reason, so callers must QVERIFY the result.
    std::unique_ptr<TestWorkstation> station(ScriptedMessages &messages)
    {
        QString why;
        auto s = TestWorkstation::create(*m_t, m_clock, messages, SiteSettings(), &why);
        if (!s)
            qWarning("%s", qPrintable(why));
        return s;
    }

    // `rights` is a flat list of name, value pairs, so {"v_anbar", "False"} sets one column; an
    // odd trailing entry is ignored. The result is -1 if open, append or post fails, otherwise the
    // key read back after the post.
    int addAccount(const QString &name, const QVariantList &rights = {})
    {
        RecordSet rows(m_t->db(), QStringLiteral("user_pas"));
        if (!rows.open().ok() || !rows.append().ok())
            return -1;
        (void)rows.setValue(UserAccounts::kName, name);
        (void)rows.setValue(UserAccounts::kPassword, PasswordHash::hash(kPassword, PasswordHash::minimum()));
        for (int i = 0; i + 1 < rights.size(); i += 2)
            (void)rows.setValue(rights[i].toString(), rights[i + 1]);
        if (!rows.post().ok())
            return -1;
        return rows.value(Schema::kKey).toInt();
    }

    // The field name is quoted for the engine's dialect. "<no row>" and "<null>" tell a missing
    // row from a NULL column.
    QString stored(int id, const QString &field)
    {
        QString out = QStringLiteral("<no row>");
        const QString sql =
            QStringLiteral("SELECT %1 FROM user_pas WHERE \"ID\" = ?").arg(m_t->db().dialect().quote(field));
        (void)m_t->db().exec(sql, {id}, [&](const QSqlQuery &q) {
            out = q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
        });
        return out;
    }

    int accountCount()
    {
        // Stays -1 if the count query fails.
        int n = -1;
        (void)m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM user_pas"), {},
                             [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        return n;
    }

    // Moves the editor's current row to the account with key `id`.
    static bool locate(UserAccounts &accounts, int id) { return accounts.rows().locate(Schema::kKey, id); }

private Q_SLOTS:
    // The global data makes every test function run once for each engine.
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
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        m_messages = ScriptedMessages();
        m_otherMessages = ScriptedMessages();
        m_admin = station(m_messages);
        QVERIFY(m_admin);
    }

    void cleanup()
    {
        m_admin.reset();
        m_t.reset();
    }

    void newUserTwiceStoresTwoEmptyRowsThatLogInRemoves()
    {
        // One real account, then two blank ones from addUser: 3 rows, written on leave.
        addAccount(QStringLiteral("ali"));
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(!accounts.passwordsShown());
        QVERIFY(accounts.addUser().ok());
        // Adding a user switches the password column to shown.
        QVERIFY(accounts.passwordsShown());
        QVERIFY(accounts.addUser().ok());
        QCOMPARE(accounts.rows().count(), 3);
        QVERIFY(accounts.leave().ok());
        QCOMPARE(accountCount(), 3);

        // The next log-in screen, on any workstation, removes them.
        auto other = station(m_otherMessages);
        QVERIFY(other);
        Login login(other->ws());
        QVERIFY(login.open().ok());
        // Opening the log-in screen deletes the two blank rows: 3 becomes 1.
        QCOMPARE(accountCount(), 1);
        QCOMPARE(login.accounts().count(), 1);

        // Each opening hides the passwords again.
        QVERIFY(accounts.open().ok());
        QVERIFY(!accounts.passwordsShown());
    }

    void tickDecidesTheRightCheck_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("stored");

        QTest::newRow("ticked") << QStringLiteral("False") << true << QStringLiteral("True");
        QTest::newRow("unticked") << QStringLiteral("True") << false << QStringLiteral("False");
    }

    void tickDecidesTheRightCheck()
    {
        QFETCH(QString, before);
        QFETCH(bool, tick);
        QFETCH(QString, stored);
        const int id = addAccount(QStringLiteral("reza"), {QStringLiteral("v_anbar"), before});
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));
        // Each case seeds the opposite of `tick`, so the right starts at !tick and the store
        // really changes it.
        QCOMPARE(accounts.right(QStringLiteral("v_anbar")), !tick);
        QVERIFY(accounts.setRight(QStringLiteral("v_anbar"), tick).ok());
        QVERIFY(accounts.store().ok());
        QCOMPARE(this->stored(id, QStringLiteral("v_anbar")), stored);

        // The user's next log-in, on another workstation, carries the right.
        auto other = station(m_otherMessages);
        QVERIFY(other);
        Login login(other->ws());
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(QStringLiteral("reza"), kPassword).outcome), int(Login::Outcome::Accepted));
        QCOMPARE(other->ws().user().hasRight(QStringLiteral("v_anbar")), tick);
    }

    void exitRule_data()
    {
        QTest::addColumn<QVariant>("all");
        QTest::addColumn<QString>("expected"); // in insert, read and delet afterwards

        // "True" in any letter case leads to lowercase "true" in the three rights; "False" and
        // NULL lead to "False".
        QTest::newRow("True") << QVariant(QStringLiteral("True")) << QStringLiteral("true");
        QTest::newRow("TRUE, any letter case") << QVariant(QStringLiteral("TRUE")) << QStringLiteral("true");
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << QStringLiteral("False");
        QTest::newRow("empty") << QVariant() << QStringLiteral("False");
    }

    void exitRule()
    {
        QFETCH(QVariant, all);
        QFETCH(QString, expected);
        const QString no = QStringLiteral("False");
        addAccount(QStringLiteral("first"));
        // The "all" field is set, and the insert, read and delete rights are all seeded as False.
        const int id = addAccount(QStringLiteral("second"), {UserAccounts::kAll, all, UserAccounts::kInsert, no,
                                                             UserAccounts::kRead, no, UserAccounts::kDelete, no});
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));
        // A pending edit of the same row is stored with it.
        QVERIFY(accounts.setName(QStringLiteral("second user")).ok());
        QVERIFY(accounts.leave().ok());
        QVERIFY(!accounts.isOpen());
        for (const QString &field : {UserAccounts::kInsert, UserAccounts::kRead, UserAccounts::kDelete})
            QCOMPARE(stored(id, field), expected);
        QCOMPARE(stored(id, UserAccounts::kName), QStringLiteral("second user"));
    }

    void typedPasswordIsStoredAsAHash()
    {
        const int id = addAccount(QStringLiteral("ali"));
        const QString before = stored(id, UserAccounts::kPassword);
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));

        // Nothing typed: the password stays.
        QVERIFY(accounts.setPassword(QString()).ok());
        QVERIFY(accounts.store().ok());
        QCOMPARE(stored(id, UserAccounts::kPassword), before);

        QVERIFY(accounts.setPassword(QStringLiteral("تازه 99")).ok());
        QVERIFY(accounts.store().ok());
        const QString hash = stored(id, UserAccounts::kPassword);
        QVERIFY(PasswordHash::isHash(hash));
        // The plain text must not appear inside the stored hash.
        QVERIFY(!hash.contains(QStringLiteral("تازه")));
        QVERIFY(PasswordHash::verify(hash, QStringLiteral("تازه 99")));
        QVERIFY(!PasswordHash::verify(hash, kPassword));

        auto other = station(m_otherMessages);
        QVERIFY(other);
        Login login(other->ws());
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(QStringLiteral("ali"), QStringLiteral("تازه 99")).outcome),
                 int(Login::Outcome::Accepted));
    }

    void nameLongerThanTheFieldIsRefused()
    {
        const int id = addAccount(QStringLiteral("ali"));
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));
        // One character wider than the field. The refusal message names the field and gives the
        // width as 50.
        const QString longName(UserAccounts::kNameWidth + 1, QChar(u'ن'));
        const Status st = accounts.setName(longName);
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("نام كاربر")) && st.message().contains(QStringLiteral("50")),
                 qPrintable(st.message()));
        // The refused name never reached the row, so leave() stores nothing new.
        QVERIFY(accounts.leave().ok());
        QCOMPARE(stored(id, UserAccounts::kName), QStringLiteral("ali"));

        // Exactly the width is taken.
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));
        // A name exactly as wide as the field is accepted and stored whole.
        QVERIFY(accounts.setName(longName.left(UserAccounts::kNameWidth)).ok());
        QVERIFY(accounts.store().ok());
        QCOMPARE(stored(id, UserAccounts::kName), longName.left(UserAccounts::kNameWidth));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("Yes deletes the current row") << true << 1;
        QTest::newRow("No does nothing") << false << 2;
    }

    void deleteAsks()
    {
        QFETCH(bool, answer);
        QFETCH(int, left);
        addAccount(QStringLiteral("ali"));
        const int id = addAccount(QStringLiteral("reza"));
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, id));
        // The scripted answer to the delete confirmation question.
        m_messages.answers = {answer};
        QVERIFY(accounts.removeCurrent().ok());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("آيا كاربر مورد نظر حذف شود ؟")});
        QCOMPARE(accountCount(), left);
        // After Yes, stored() finds no row at all.
        QCOMPARE(stored(id, UserAccounts::kName), answer ? QStringLiteral("<no row>") : QStringLiteral("reza"));
    }

    void saveStoresAndReadsAgain()
    {
        const int ali = addAccount(QStringLiteral("ali"));
        UserAccounts accounts(m_admin->ws());
        QVERIFY(accounts.open().ok());
        QVERIFY(locate(accounts, ali));
        QVERIFY(accounts.setRight(QStringLiteral("v_havale"), true).ok());
        // Meanwhile another workstation adds an account.
        addAccount(QStringLiteral("reza"));
        QVERIFY(accounts.save().ok());
        QCOMPARE(stored(ali, QStringLiteral("v_havale")), QStringLiteral("True"));
        // save() stores and reads again, so the new row is counted and the current row stays on
        // the edited account.
        QCOMPARE(accounts.rows().count(), 2);
        QCOMPARE(accounts.rows().value(Schema::kKey).toInt(), ali);
    }
};

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
