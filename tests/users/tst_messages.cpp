/*
 * Tests sending and receiving messages between copies of the program that share one database, once
 * on each engine. Each Copy is a TestWorkstation with its own clock and scripted messages. start
 * creates one and can log an account in, which also adds that account's row to the session
 * registry. MessageDraft writes a Message row addressed through a selected registry row, and
 * MessagePoll reads and marks a user's pending rows. The tests also read the Message table
 * directly to check what was stored.
 */
#include "clock.h"
#include "login.h"
#include "messagedraft.h"
#include "messagepoll.h"
#include "messages.h"
#include "passwordhash.h"
#include "sessionregistry.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QtTest>

#include <list>

namespace {

const QString kPassword = QStringLiteral("1234");
const QDateTime kMorning(QDate(2016, 4, 24), QTime(8, 15));

// One running copy of the program: its own connection, clock and messages.
struct Copy
{
    // Every copy starts at the same morning time; a test moves one copy's clock with set.
    FixedClock clock{kMorning};
    ScriptedMessages messages;
    std::unique_ptr<TestWorkstation> station;
    Workstation &ws() { return station->ws(); }
};

} // namespace

// Messages between workstations and the session registry they share, on
// every engine of the run: each workstation has a connection of its own.
class TestMessages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    // A std::list, so the Copy references that start hands out stay valid as more copies are
    // added.
    std::list<Copy> m_copies;

    Copy &start(const QString &name)
    {
        Copy &c = m_copies.emplace_back();
        QString why;
        c.station = TestWorkstation::create(*m_t, c.clock, c.messages, SiteSettings(), &why);
        // qFatal is used instead of QVERIFY, whose early return cannot leave a function that
        // returns a reference.
        if (!c.station)
            qFatal("%s", qPrintable(why));
        // An empty name leaves the copy logged out, so a test can first move its clock or set up
        // its user by hand.
        if (!name.isEmpty())
            logIn(c, name);
        return c;
    }

    // Log-in goes through Login as the program does, with the password that every account shares.
    static void logIn(Copy &c, const QString &name)
    {
        Login login(c.ws());
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(name, kPassword).outcome), int(Login::Outcome::Accepted));
    }

    void addAccount(const QString &name)
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password) VALUES (?, ?)"),
                          {name, PasswordHash::hash(kPassword, PasswordHash::minimum())})
                    .ok());
    }

    void addMessage(const QString &to, const QString &alarm, const QString &text)
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"text\", sendto_user, alarm) "
                                         "VALUES (?, ?, ?, ?)"),
                          {QStringLiteral("ali"), text, to, alarm})
                    .ok());
    }

    // "text|alarm" of every message, oldest first.
    QStringList messages()
    {
        QStringList out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"text\", alarm FROM \"Message\" ORDER BY \"ID\""), {},
                             [&](const QSqlQuery &q) { out << q.value(0).toString() + u'|' + q.value(1).toString(); });
        return out;
    }

    // Polls as `c` does: the text shown, "<ack>" for an acknowledged one, "" for nothing.
    static QString poll(Copy &c)
    {
        MessagePoll mailbox(c.ws().db());
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        // Errors come back as text, so a failing poll shows up in the comparison instead of
        // aborting the test.
        const Status st = mailbox.poll(c.ws().user().name(), &outcome, &message);
        if (!st.ok())
            return QStringLiteral("<error> ") + st.message();
        switch (outcome) {
        case MessagePoll::Outcome::Nothing: return QString();
        case MessagePoll::Outcome::Acknowledged: return QStringLiteral("<ack>");
        case MessagePoll::Outcome::Delivered: return message.text;
        }
        // Reached only for an outcome outside the three cases.
        return QString();
    }

    // "user@computer" of the registry as `c` lists it.
    static QStringList registry(Copy &c)
    {
        SessionRegistry sessions(c.ws());
        if (!sessions.open().ok())
            return {QStringLiteral("<error>")};
        QStringList out;
        RecordSet &rows = sessions.rows();
        // The registry's rows are walked by moving the record set's position, since selectedUser
        // and selectedComputer read the current row; each entry also gets the log-in time as
        // HH:mm.
        for (int i = 0; i < rows.count(); ++i) {
            rows.setPosition(i);
            out << sessions.selectedUser() + u'@' + sessions.selectedComputer() + u'@'
                    + rows.value(SessionRegistry::kTime).toDateTime().time().toString(QStringLiteral("HH:mm"));
        }
        return out;
    }

    // Each step's failure is returned as it is, so the caller's single check shows the first step
    // that failed.
    static Status sendFrom(Copy &c, const QString &to, const QString &text)
    {
        MessageDraft draft(c.ws());
        if (Status st = draft.open(); !st.ok())
            return st;
        // Selecting the recipient's row is what addresses the draft; a missing row becomes a
        // failure of its own.
        if (!draft.sessions().rows().locate(SessionRegistry::kUser, to))
            return Status::failure(QStringLiteral("no session row of ") + to);
        if (Status st = draft.setText(text); !st.ok())
            return st;
        return draft.send();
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
        // Seeds a masolin row and three accounts that share one password, hashed at minimum cost.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        for (const QString &name : {QStringLiteral("ali"), QStringLiteral("reza"), QStringLiteral("sara")})
            addAccount(name);
    }

    void cleanup()
    {
        // Copies go before the database they connect to.
        m_copies.clear();
        m_t.reset();
    }

    void sentMessageIsShownOnceOnTheOther()
    {
        Copy &ali = start(QStringLiteral("ali"));
        Copy &reza = start(QStringLiteral("reza"));
        // Only the sender's clock moves, 125 seconds on, and the delivered message carries exactly
        // that time.
        ali.clock.set(kMorning.addSecs(125));
        QVERIFY(sendFrom(ali, QStringLiteral("reza"), QStringLiteral("جلسه ساعت ده")).ok());

        MessagePoll mailbox(reza.ws().db());
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        QVERIFY(mailbox.poll(QStringLiteral("reza"), &outcome, &message).ok());
        QCOMPARE(int(outcome), int(MessagePoll::Outcome::Delivered));
        QCOMPARE(message.sender, QStringLiteral("ali"));
        QCOMPARE(message.date, QStringLiteral("1395/02/05"));
        QCOMPARE(message.time, kMorning.addSecs(125));
        QCOMPARE(message.text, QStringLiteral("جلسه ساعت ده"));

        // Delivery marks the row, turning its alarm from y to n, so neither copy sees it again.
        QCOMPARE(poll(reza), QString());
        QCOMPARE(poll(ali), QString());
        QCOMPARE(messages(), QStringList{QStringLiteral("جلسه ساعت ده|n")});
        // The recipient columns come from the selected registry row: reza, and the computer name
        // that all copies here share. computer and vahed stay null.
        QString recipient;
        (void)m_t->db().exec(QStringLiteral("SELECT sendto_user, sendto_comp, computer, vahed FROM \"Message\""), {},
                             [&](const QSqlQuery &q) {
                                 recipient = q.value(0).toString() + u'|' + q.value(1).toString() + u'|'
                                     + (q.value(2).isNull() ? u"null" : u"set") + u'|'
                                     + (q.value(3).isNull() ? u"null" : u"set");
                             });
        QCOMPARE(recipient, QStringLiteral("reza|") + reza.ws().computerName() + QStringLiteral("|null|null"));
    }

    // A message carries the clock's date and time of one moment, whatever
    // the fiscal year and however long ago its workstation started.
    void messageIsDatedByTheClock_data()
    {
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<QString>("date");
        // 2026-12-13 is 1405/09/22.
        QTest::newRow("fiscal year behind the calendar year")
            << "04" << QDateTime(QDate(2026, 12, 13), QTime(11, 20)) << "1405/09/22";
        // Crossing midnight moves the date one day on from the previous row's day.
        QTest::newRow("written past midnight") << "05" << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1)) << "1405/09/23";
    }

    void messageIsDatedByTheClock()
    {
        QFETCH(QString, sal);
        QFETCH(QDateTime, written);
        QFETCH(QString, date);
        QVERIFY(m_t->db().exec(QStringLiteral("UPDATE masolin SET sal = ?"), {sal}).ok());
        Copy &ali = start(QString());
        // ali starts, writes its date stamp at one time, logs in, and only then moves its clock.
        // The draft takes the date and time of the moved clock, not those of the stamp.
        ali.clock.set(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        QVERIFY(ali.ws().writeDateStamp().ok()); // as start-up does
        logIn(ali, QStringLiteral("ali"));
        Copy &reza = start(QStringLiteral("reza"));
        ali.clock.set(written);
        MessageDraft draft(ali.ws());
        QVERIFY(draft.open().ok());
        QCOMPARE(draft.date(), date);
        QCOMPARE(draft.time(), written);
        QVERIFY(draft.sessions().rows().locate(SessionRegistry::kUser, QStringLiteral("reza")));
        QVERIFY(draft.setText(QStringLiteral("سلام")).ok());
        QVERIFY(draft.send().ok());

        MessagePoll mailbox(reza.ws().db());
        MessagePoll::Outcome outcome;
        MessagePoll::Message message;
        QVERIFY(mailbox.poll(QStringLiteral("reza"), &outcome, &message).ok());
        QCOMPARE(int(outcome), int(MessagePoll::Outcome::Delivered));
        QCOMPARE(message.date, date);
        QCOMPARE(message.time, written);
    }

    void nameOnTwoWorkstationsIsShownOnOne()
    {
        Copy &ali = start(QStringLiteral("ali"));
        Copy &first = start(QStringLiteral("reza"));
        Copy &second = start(QStringLiteral("reza"));
        QVERIFY(sendFrom(ali, QStringLiteral("reza"), QStringLiteral("یک بار")).ok());

        // Both copies read the message before either marks it.
        MessagePoll one(first.ws().db());
        MessagePoll two(second.ws().db());
        MessagePoll::Message a;
        MessagePoll::Message b;
        // head only reads the oldest pending message, so both copies hold the same id before
        // either calls take.
        QVERIFY(one.head(QStringLiteral("reza"), &a).ok());
        QVERIFY(two.head(QStringLiteral("reza"), &b).ok());
        QVERIFY(a.isValid());
        QCOMPARE(a.id, b.id);
        bool takenByFirst = false;
        // Starts true, so the check below proves that take wrote false for the copy that lost.
        bool takenBySecond = true;
        QVERIFY(one.take(a, &takenByFirst).ok());
        QVERIFY(two.take(b, &takenBySecond).ok());
        QVERIFY(takenByFirst);
        QVERIFY(!takenBySecond);

        // A second message, polled the ordinary way in turn.
        QVERIFY(sendFrom(ali, QStringLiteral("reza"), QStringLiteral("دو بار")).ok());
        // The second copy polls first and gets the message; after that, neither copy sees it
        // again.
        const QStringList shown{poll(second), poll(first), poll(second)};
        QCOMPARE(shown, (QStringList{QStringLiteral("دو بار"), QString(), QString()}));
    }

    void silentMessageIsAcknowledged()
    {
        Copy &reza = start(QStringLiteral("reza"));
        addMessage(QStringLiteral("reza"), QStringLiteral("msg"), QStringLiteral("بی صدا"));
        QCOMPARE(poll(reza), QStringLiteral("<ack>"));
        QCOMPARE(poll(reza), QString());
        // An alarm of msg is acknowledged without its text being shown, and the row's alarm
        // becomes no.
        QCOMPARE(messages(), QStringList{QStringLiteral("بی صدا|no")});
    }

    void oldestPendingMessageOfTheUserFirst()
    {
        Copy &reza = start(QStringLiteral("reza"));
        Copy &sara = start(QStringLiteral("sara"));
        // Rows with alarm n were already shown and are skipped; y is delivered and msg is
        // acknowledged. In poll order: reza gets "first", sara gets "for sara", reza acknowledges
        // "second", reza gets "third", and then both find nothing. The row for nobody stays y.
        addMessage(QStringLiteral("nobody"), QStringLiteral("y"), QStringLiteral("to an absent user"));
        addMessage(QStringLiteral("reza"), QStringLiteral("n"), QStringLiteral("shown before"));
        addMessage(QStringLiteral("reza"), QStringLiteral("y"), QStringLiteral("first"));
        addMessage(QStringLiteral("sara"), QStringLiteral("y"), QStringLiteral("for sara"));
        addMessage(QStringLiteral("reza"), QStringLiteral("msg"), QStringLiteral("second"));
        addMessage(QStringLiteral("reza"), QStringLiteral("y"), QStringLiteral("third"));

        // The message to the absent user holds back nobody.
        const QStringList shown{poll(reza), poll(sara), poll(reza), poll(reza), poll(reza), poll(sara)};
        QCOMPARE(shown, (QStringList{QStringLiteral("first"), QStringLiteral("for sara"), QStringLiteral("<ack>"),
                                     QStringLiteral("third"), QString(), QString()}));
        QCOMPARE(messages().first(), QStringLiteral("to an absent user|y"));
    }

    void backWritesNoRow()
    {
        Copy &ali = start(QStringLiteral("ali"));
        MessageDraft draft(ali.ws());
        QVERIFY(draft.open().ok());
        // A freshly opened draft is filled from the session and the clock before anything is
        // written; closing it without send leaves the Message table empty.
        QCOMPARE(draft.sender(), QStringLiteral("ali"));
        QCOMPARE(draft.date(), QStringLiteral("1395/02/05"));
        QCOMPARE(draft.time(), kMorning);
        QVERIFY(draft.setText(QStringLiteral("نوشته و رها شده")).ok());
        draft.close();
        QCOMPARE(messages(), QStringList());
    }

    void emptyRegistryStoresEmptyRecipient()
    {
        Copy &ali = start(QString());
        // The user is set directly instead of logging in, so the registry has no rows and no
        // recipient is selected.
        ali.ws().user().set(QStringLiteral("ali"), 1, {}, ali.ws().computerName(), false);
        MessageDraft draft(ali.ws());
        QVERIFY(draft.open().ok());
        QCOMPARE(draft.sessions().rows().count(), 0);
        QCOMPARE(draft.recipient(), QString());
        QVERIFY(draft.setText(QStringLiteral("به هيچ كس")).ok());
        QVERIFY(draft.send().ok());
        QString row;
        (void)m_t->db().exec(QStringLiteral("SELECT sendto_user, sendto_comp, alarm FROM \"Message\""), {},
                             [&](const QSqlQuery &q) {
                                 auto shown = [](const QVariant &v) {
                                     return v.isNull() ? QStringLiteral("null") : QString(u'\'' + v.toString() + u'\'');
                                 };
                                 row = shown(q.value(0)) + u'|' + shown(q.value(1)) + u'|' + q.value(2).toString();
                             });
        // With no selected row, the recipient columns hold empty strings rather than null, and the
        // row is still pending.
        QCOMPARE(row, QStringLiteral("''|''|y"));
    }

    void textLongerThanTheFieldIsRefused()
    {
        Copy &ali = start(QStringLiteral("ali"));
        MessageDraft draft(ali.ws());
        QVERIFY(draft.open().ok());
        // kMaxText is the limit: one character more is refused by setText, and exactly kMaxText is
        // stored in full.
        QVERIFY(!draft.setText(QString(MessageDraft::kMaxText + 1, u'x')).ok());
        QVERIFY(draft.setText(QString(MessageDraft::kMaxText, u'x')).ok());
        QVERIFY(draft.send().ok());
        QCOMPARE(messages(), QStringList{QString(MessageDraft::kMaxText, u'x') + QStringLiteral("|y")});
    }

    void registryAsBothWorkstationsSeeIt()
    {
        Copy &ali = start(QStringLiteral("ali"));
        // ali's registry row was written at log-in at 08:15, so moving the clock an hour on
        // changes nothing until ali logs in again at 09:15.
        ali.clock.set(kMorning.addSecs(60 * 60));
        Copy &reza = start(QString());
        // reza starts logged out so the clock can move before the log-in writes reza's row at
        // 10:15.
        reza.clock.set(kMorning.addSecs(2 * 60 * 60));
        logIn(reza, QStringLiteral("reza"));
        // All copies run on one machine, so every registry row names the same computer.
        const QString pc = ali.ws().computerName();
        const QStringList both{QStringLiteral("ali@") + pc + QStringLiteral("@08:15"),
                               QStringLiteral("reza@") + pc + QStringLiteral("@10:15")};
        QCOMPARE(registry(ali), both);
        QCOMPARE(registry(reza), both);

        // ali logs in again: the old row goes, the new one comes last.
        logIn(ali, QStringLiteral("ali"));
        const QStringList after{QStringLiteral("reza@") + pc + QStringLiteral("@10:15"),
                                QStringLiteral("ali@") + pc + QStringLiteral("@09:15")};
        QCOMPARE(registry(ali), after);
        QCOMPARE(registry(reza), after);
    }

    void databaseLostDuringSend()
    {
        // reza is logged in only to give the draft a registry row to address.
        Copy &ali = start(QStringLiteral("ali"));
        start(QStringLiteral("reza"));
        MessageDraft draft(ali.ws());
        QVERIFY(draft.open().ok());
        QVERIFY(draft.sessions().rows().locate(SessionRegistry::kUser, QStringLiteral("reza")));
        QVERIFY(draft.setText(QStringLiteral("در راه")).ok());

        // Closing ali's connection makes send fail with a message, leave the draft unsent and
        // write no row.
        ali.ws().db().close();
        const Status lost = draft.send();
        QVERIFY(!lost.ok());
        QVERIFY(!lost.message().isEmpty());
        QVERIFY(!draft.isSent());
        QCOMPARE(messages(), QStringList());

        QVERIFY(ali.ws().db().open().ok());
        // After reopening, send succeeds; the second send also succeeds but adds no row, as the
        // table holds one message.
        QVERIFY(draft.send().ok());
        QVERIFY(draft.send().ok());
        QCOMPARE(messages(), QStringList{QStringLiteral("در راه|y")});
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
