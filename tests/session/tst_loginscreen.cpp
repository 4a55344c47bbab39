/*
 * Tests the log-in window against a fresh SQLite test database that holds one fiscal-year row and
 * two accounts, "ali" and "alireza", both with the password "pw" hashed at the minimum cost. init
 * builds the database and then a test workstation over it before every test, and cleanup releases
 * them in reverse order, so each test opens its own window over the same fixture. The tests drive
 * the window with simulated keys and clicks and read its boxes, colours, progress bar,
 * notification and signals.
 */
#include "clock.h"
#include "loginscreen.h"
#include "messages.h"
#include "notification.h"
#include "passwordhash.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

// What only the log-in window does: keys, focus, colours, the hand-over bar.
class TestLoginScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    // A fixed clock makes anything the workstation derives from the time the same on every run.
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(8, 15))};
    ScriptedMessages m_messages;
    std::unique_ptr<TestWorkstation> m_station;
    // Non-owning pointer into m_station, valid only between init and cleanup.
    Workstation *m_ws = nullptr;

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window over Login, whose SQL runs on every engine in tst_login.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        // The two names share a prefix, so typing can reach a complete name that is still the
        // start of a longer one.
        for (const QString &name : {QStringLiteral("ali"), QStringLiteral("alireza")})
            QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password) VALUES (?, ?)"),
                                   {name, PasswordHash::hash(QStringLiteral("pw"), PasswordHash::minimum())}).ok());
        // Reset before the station is built so no answers or recorded messages carry over from an
        // earlier test.
        m_messages = ScriptedMessages();
        m_station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(m_station, qPrintable(why));
        m_ws = &m_station->ws();
    }

    void cleanup()
    {
        // The station is released before the database it was built over.
        m_station.reset();
        m_t.reset();
    }

    void knownNameMovesFocusAndEnterLogsIn()
    {
        LoginScreen screen(*m_ws);
        QSignalSpy loggedIn(&screen, &LoginScreen::loggedIn);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // QTRY because the first focus may land only after more events are processed.
        QTRY_VERIFY(screen.userBox()->hasFocus());
        // "ali" is complete before "alireza": the focus moves on at once.
        QTest::keyClicks(screen.userBox(), QStringLiteral("al"));
        // After "al" no account name is complete, so focus must stay in the name box.
        QVERIFY(screen.userBox()->hasFocus());
        QTest::keyClicks(screen.userBox(), QStringLiteral("i"));
        QVERIFY(screen.passwordBox()->hasFocus());
        // The test expects the name box to be coloured green once the typed name is known.
        QVERIFY(screen.userBox()->styleSheet().contains(QStringLiteral("green")));
        QTest::keyClicks(screen.passwordBox(), QStringLiteral("pw"));
        // Waited for, since the password box's colour may change only after the event loop runs.
        QTRY_VERIFY(screen.passwordBox()->styleSheet().contains(QStringLiteral("green")));
        QTest::keyClick(screen.passwordBox(), Qt::Key_Return);
        QTRY_COMPARE(loggedIn.count(), 1);
        // After acceptance the hand-over bar is full and the window has hidden itself.
        QCOMPARE(screen.progress()->value(), 100);
        QVERIFY(!screen.isVisible());
        QCOMPARE(m_ws->user().name(), QStringLiteral("ali"));
    }

    void refusedShowsTheNotification()
    {
        LoginScreen screen(*m_ws);
        QSignalSpy loggedIn(&screen, &LoginScreen::loggedIn);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClicks(screen.userBox(), QStringLiteral("nobody"));
        QVERIFY(screen.userBox()->hasFocus());
        QTest::keyClick(screen.userBox(), Qt::Key_Return);
        QTRY_VERIFY(screen.notification()->isVisible());
        // An unknown name with Enter gives this exact notification text.
        QCOMPARE(screen.notification()->text(), QStringLiteral("جنين كاربري وجود ندارد"));
        QTest::mouseClick(screen.notification(), Qt::LeftButton);
        // Clicking the notification dismisses it; the typed name and the window stay.
        QVERIFY(!screen.notification()->isVisible());
        QCOMPARE(loggedIn.count(), 0);
        QCOMPARE(screen.userBox()->text(), QStringLiteral("nobody"));
        QVERIFY(screen.isVisible());
    }

    void escapeExits()
    {
        LoginScreen screen(*m_ws);
        QSignalSpy exit(&screen, &LoginScreen::exitRequested);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClick(screen.userBox(), Qt::Key_Escape);
        // QCOMPARE, not QTRY: the signal must be emitted during the key click itself.
        QCOMPARE(exit.count(), 1);
    }

    void newUserClearsTheBoxes()
    {
        LoginScreen screen(*m_ws);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.userBox()->setText(QStringLiteral("ali"));
        screen.passwordBox()->setText(QStringLiteral("pw"));
        // The boxes and bar are given non-empty values first, so the reset below is observable.
        screen.progress()->setValue(40);
        screen.showForNewUser();
        QCOMPARE(screen.userBox()->text(), QString());
        QCOMPARE(screen.passwordBox()->text(), QString());
        QCOMPARE(screen.progress()->value(), 0);
        // The password box must offer no context menu after a reset.
        QCOMPARE(screen.passwordBox()->contextMenuPolicy(), Qt::PreventContextMenu);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
