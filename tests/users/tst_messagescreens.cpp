/*
 * Drives the message windows offscreen against a fresh SQLite test database in which two accounts
 * exist and one is logged in on a test workstation with a fixed clock. The pop-up tests wire a
 * main window's poll signal to a notifier that fills a new-message box, and the other tests open
 * the send and network-users screens directly. Messages are planted with plain SQL and read back
 * as text|recipient|alarm strings, so delivery is judged by how the alarm column changes. Modal
 * cases run their checks from a zero-delay timer inside exec(). ScriptedMessages records every
 * dialog the code raises, and most tests expect it to stay empty.
 */
#include "clock.h"
#include "datagrid.h"
#include "login.h"
#include "mainwindow.h"
#include "messagenotifier.h"
#include "messages.h"
#include "networkusersscreen.h"
#include "newmessagebox.h"
#include "passwordhash.h"
#include "saveprogress.h"
#include "sendmessagescreen.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QDialog>
#include <QTimer>
#include <QtTest>

namespace {

// Shared by both accounts; init stores it hashed at the minimum cost so each test stays quick.
const QString kPassword = QStringLiteral("1234");
// The fixed clock's time; every planted message is stamped 3600 seconds before it.
const QDateTime kNow(QDate(2016, 4, 24), QTime(9, 30, 5));

} // namespace

// What only the message windows do, offscreen: the poll behind the main
// window, the text box's limit, the buttons.
class TestMessageScreens : public QObject
{
    Q_OBJECT

private:
    // Owns the database that the workstation is built over, so cleanup drops the station before
    // this.
    std::unique_ptr<TestDatabase> m_t;
    FixedClock m_clock{kNow};
    // Replaced in each init so that dialogs from one test never reach the next test's checks.
    ScriptedMessages m_messages;
    std::unique_ptr<TestWorkstation> m_station;

    Workstation &ws() { return m_station->ws(); }

    // A QVERIFY failure here returns from this helper only, and the test function itself carries
    // on.
    void logIn(Workstation &ws, const QString &name)
    {
        Login login(ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(name, kPassword).outcome), int(Login::Outcome::Accepted));
    }

    // Another workstation where `name` logs in and stays.
    void logInElsewhere(const QString &name)
    {
        // These live only for this call, but the session the log-in writes stays in the database,
        // as the send screen's two-row grid shows afterwards.
        FixedClock clock(kNow);
        ScriptedMessages messages;
        QString why;
        auto other = TestWorkstation::create(*m_t, clock, messages, SiteSettings(), &why);
        QVERIFY2(other, qPrintable(why));
        logIn(other->ws(), name);
    }

    // Each planted message appears sent by the other account one hour before kNow, to `to`;
    // `alarm` picks the handling: "y" pops the box, "msg" is delivered without a window.
    void addMessage(const QString &to, const QString &alarm, const QString &text)
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO \"Message\" "
                                         "(\"user\", data, \"time\", \"text\", sendto_user, alarm) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("reza"), QStringLiteral("1395/02/04"), kNow.addSecs(-3600), text, to, alarm})
                    .ok());
    }

    // "text|to|alarm" of every message, oldest first.
    QStringList messages()
    {
        QStringList out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"text\", sendto_user, alarm FROM \"Message\" ORDER BY \"ID\""), {},
                             [&](const QSqlQuery &q) {
                                 // Joined with '|' so a whole table compares in one QCOMPARE
                                 // against a short literal list.
                                 out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|'
                                         + q.value(2).toString();
                             });
        return out;
    }

    // CustomizeWindowHint must be set as well, or Qt adds the default title buttons back even with
    // the button hints cleared.
    static bool staysOnTopWithoutTitleButtons(const QWidget &w)
    {
        const Qt::WindowFlags f = w.windowFlags();
        return (f & Qt::WindowStaysOnTopHint) && (f & Qt::CustomizeWindowHint) && !(f & Qt::WindowCloseButtonHint)
            && !(f & Qt::WindowMinMaxButtonsHint);
    }

    // The main window polling into its new-message box, wired as the program wires them, shown.
    struct Polled
    {
        // Members are built in declaration order, window, box, notifier, so the box exists before
        // the notifier is given a reference to it.
        explicit Polled(Workstation &ws) : window(ws), notifier(ws, box)
        {
            QObject::connect(&window, &MainWindow::pollMessages, &notifier, &MessageNotifier::poll);
            window.show();
        }
        MainWindow window;
        NewMessageBox box;
        MessageNotifier notifier;
    };

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: windows over the message classes, whose SQL runs on every engine in tst_messages.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        // This row's date is what the send and network-users screens later show as the working
        // date.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        // Both accounts get the same hashed password, so either one can log in anywhere in the
        // tests.
        for (const QString &name : {QStringLiteral("ali"), QStringLiteral("reza")})
            QVERIFY(m_t->db()
                        .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password) VALUES (?, ?)"),
                              {name, PasswordHash::hash(kPassword, PasswordHash::minimum())})
                        .ok());
        m_messages = ScriptedMessages();
        m_station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(m_station, qPrintable(why));
        logIn(ws(), QStringLiteral("ali"));
    }

    void cleanup()
    {
        // The station goes first because it runs over the database that m_t owns.
        m_station.reset();
        m_t.reset();
    }

    void pollBehindTheMainWindow()
    {
        MainWindow window(ws());
        NewMessageBox box;
        MessageNotifier notifier(ws(), box);
        connect(&window, &MainWindow::pollMessages, &notifier, &MessageNotifier::poll);
        QSignalSpy reply(&box, &NewMessageBox::replyRequested);
        window.show();

        // The first message is for the other account and must stay untouched. The next two queue
        // for the logged-in user, and only the older one (lower ID) is shown.
        addMessage(QStringLiteral("reza"), QStringLiteral("y"), QStringLiteral("not for ali"));
        addMessage(QStringLiteral("ali"), QStringLiteral("y"), QStringLiteral("سلام علي"));
        addMessage(QStringLiteral("ali"), QStringLiteral("y"), QStringLiteral("second"));
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(box.windowTitle(), QStringLiteral("پيام جديد"));
        QVERIFY(staysOnTopWithoutTitleButtons(box));
        QVERIFY(!box.isModal());
        QCOMPARE(box.senderText(), QStringLiteral("reza"));
        QCOMPARE(box.dateText(), QStringLiteral("1395/02/04"));
        // The planted time is kNow less 3600 s, so the box shows a time one hour earlier than the
        // clock's.
        QCOMPARE(box.timeText(), Shell::longTime(QTime(8, 30, 5)));
        QCOMPARE(box.messageText(), QStringLiteral("سلام علي"));
        QVERIFY(box.findChild<QLineEdit *>(QStringLiteral("messageText"))->isReadOnly());

        // The next message waits while the box is up: nothing more is delivered at the next poll.
        QSignalSpy polled(&window, &MainWindow::pollMessages);
        // At least one further poll must happen while the box is up, so the third message had its
        // chance to be delivered and was held back.
        QTRY_VERIFY(polled.count() > 0);
        // The shown message's alarm went from y to n. The held one is still y, and the foreign one
        // keeps y.
        QCOMPARE(messages(), (QStringList{QStringLiteral("not for ali|reza|y"), QStringLiteral("سلام علي|ali|n"),
                                          QStringLiteral("second|ali|y")}));
        // Reply hides the box and emits replyRequested once. The following poll then brings up the
        // waiting message.
        box.replyButton()->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(reply.count(), 1);
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(box.messageText(), QStringLiteral("second"));
        // Back only hides the box; the reply count stays at one.
        box.backButton()->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(reply.count(), 1);
        QVERIFY(m_messages.shown.isEmpty());
    }

    // A message that arrives while a modal screen is open comes above it and
    // takes the keyboard and mouse until it is closed; the screen then has them back.
    void messageOverAModalScreen()
    {
        MainWindow window(ws());
        NewMessageBox box;
        MessageNotifier notifier(ws(), box);
        connect(&window, &MainWindow::pollMessages, &notifier, &MessageNotifier::poll);
        window.show();
        // The dialog is application-modal and parented to the main window. All checks run inside
        // its exec() through the zero-delay timer.
        QDialog modal(&window);
        modal.setWindowModality(Qt::ApplicationModal);
        QWidget *onTop = nullptr;
        QTimer::singleShot(0, &modal, [&] {
            addMessage(QStringLiteral("ali"), QStringLiteral("y"), QStringLiteral("over"));
            QTRY_VERIFY(box.isVisible());
            // Kept for checking after exec() returns, because a failed check inside the lambda
            // would leave only the lambda.
            onTop = QApplication::activeModalWidget();
            box.backButton()->click();
            // Once the box closes, modality must pass back to the dialog before it is accepted.
            QTRY_COMPARE(QApplication::activeModalWidget(), &modal);
            modal.accept();
        });
        QTimer::singleShot(10000, &modal, &QDialog::reject); // a failed check above must not hang the run
        modal.exec();
        QCOMPARE(onTop, &box);
        QCOMPARE(box.messageText(), QStringLiteral("over"));

        // Without a modal screen open the box takes nothing over.
        addMessage(QStringLiteral("ali"), QStringLiteral("y"), QStringLiteral("plain"));
        QTRY_VERIFY(box.isVisible());
        // Taking over applies only while a modal screen is open; otherwise the box stays NonModal.
        QCOMPARE(box.windowModality(), Qt::NonModal);
        box.backButton()->click();
    }

    // A clerk typing into a screen when a message comes goes on typing and
    // ends the line with Enter before seeing the box: the box takes the
    // keys, and Enter answers nothing in it.
    void enterTypedOnAnswersNothing()
    {
        // Polled wires the pieces in the same order as the tests above, and its box lives as long
        // as the test.
        Polled polled(ws());
        NewMessageBox &box = polled.box;
        QSignalSpy reply(&box, &NewMessageBox::replyRequested);
        QDialog screen(&polled.window);
        screen.setWindowModality(Qt::ApplicationModal);
        auto *typing = new QLineEdit(&screen);
        bool shownAfterEnter = false;
        QTimer::singleShot(0, &screen, [&] {
            typing->setFocus();
            QTest::keyClicks(typing, QStringLiteral("abc"));
            addMessage(QStringLiteral("ali"), QStringLiteral("y"), QStringLiteral("while typing"));
            QTRY_VERIFY(box.isVisible());
            // The box must take keyboard focus away from the typing field before the remaining
            // keys are sent.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &box);
            QWidget *keys = QApplication::focusWidget();
            // These keys go to whatever widget holds focus in the box; Return and Enter are both
            // tried.
            QTest::keyClicks(keys, QStringLiteral("de"));
            QTest::keyClick(keys, Qt::Key_Return);
            QTest::keyClick(keys, Qt::Key_Enter);
            // Gives any queued reaction to Enter time to run before visibility is sampled.
            QTest::qWait(50);
            shownAfterEnter = box.isVisible();
            box.backButton()->click();
            screen.accept();
        });
        QTimer::singleShot(10000, &screen, &QDialog::reject); // a failed check above must not hang the run
        screen.exec();
        QVERIFY(shownAfterEnter);
        QCOMPARE(reply.count(), 0);
        QCOMPARE(box.messageText(), QStringLiteral("while typing"));
        // Only the keys typed before the box appeared reached the screen's field.
        QCOMPARE(typing->text(), QStringLiteral("abc"));
    }

    void silentMessageShowsNoWindow()
    {
        MainWindow window(ws());
        NewMessageBox box;
        MessageNotifier notifier(ws(), box);
        connect(&window, &MainWindow::pollMessages, &notifier, &MessageNotifier::poll);
        int shown = 0;
        // Connected after the notifier, so for each poll this slot runs after poll() and counts
        // any box it raised.
        connect(&window, &MainWindow::pollMessages, this, [&] { shown += box.isVisible() ? 1 : 0; });
        window.show();

        addMessage(QStringLiteral("ali"), QStringLiteral("msg"), QStringLiteral("quiet"));
        // On silent delivery the alarm "msg" is rewritten to "no".
        QTRY_COMPARE(messages(), QStringList{QStringLiteral("quiet|ali|no")});
        // One more poll after the delivery: a box that would come late has come by then.
        QSignalSpy polled(&window, &MainWindow::pollMessages);
        QTRY_VERIFY(polled.count() > 0);
        QCOMPARE(shown, 0);
        QVERIFY(!box.isVisible());
        QVERIFY(m_messages.shown.isEmpty());
    }

    void sendScreenCutsTheTextAndSendsToTheChosenUser()
    {
        // A second session makes the other account the send screen's default recipient.
        logInElsewhere(QStringLiteral("reza"));
        SendMessageScreen screen(ws());
        screen.show();
        QCOMPARE(screen.windowTitle(), QStringLiteral("ارسال پيام"));
        QVERIFY(staysOnTopWithoutTitleButtons(screen));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("sender"))->text(), QStringLiteral("ali"));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("date"))->text(), QStringLiteral("1395/02/05"));
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("time"))->text(), Shell::longTime(kNow.time()));
        QCOMPARE(screen.gauge()->value(), 0);
        QVERIFY(screen.grid());
        // One row per session: this workstation's and the one just opened elsewhere.
        QCOMPARE(screen.grid()->model()->rowCount(), 2);
        // Chosen at first: the other user's log-in, not the sender's own.
        QCOMPARE(screen.recipientLabel()->text(), QStringLiteral("reza"));
        // Selecting a grid row changes the recipient label; row 0 is the sender's own session
        // here.
        screen.grid()->selectRow(0);
        QCOMPARE(screen.recipientLabel()->text(), QStringLiteral("ali"));

        // The box takes 50 characters, typed or pasted.
        QTest::keyClicks(screen.textBox(), QString(50, u'a') + u'X');
        QCOMPARE(screen.textBox()->text(), QString(50, u'a'));
        screen.textBox()->clear();
        const QString typed = QString(50, u'ب') + u'X';
        // insert() acts like a paste of 51 characters and is cut at the same limit.
        screen.textBox()->insert(typed);
        QCOMPARE(screen.textBox()->text(), typed.left(50));
        screen.grid()->selectRow(1);
        QCOMPARE(screen.recipientLabel()->text(), QStringLiteral("reza"));
        screen.sendButton()->click();

        QVERIFY(!screen.isVisible());
        // After a successful send the gauge stays at 100 while the screen is hidden.
        QCOMPARE(screen.gauge()->value(), 100);
        // The stored text is the cut 50 characters, addressed to the chosen row's user with alarm
        // y.
        QCOMPARE(messages(), QStringList{typed.left(50) + QStringLiteral("|reza|y")});
        QVERIFY(m_messages.shown.isEmpty());

        // Opened again: a new message, nothing carried over.
        screen.show();
        QCOMPARE(screen.textBox()->text(), QString());
        QCOMPARE(screen.gauge()->value(), 0);
        screen.backButton()->click();
        QVERIFY(!screen.isVisible());
        QCOMPARE(messages().size(), 1);
    }

    void sendScreenWhenTheDatabaseIsLost()
    {
        SendMessageScreen screen(ws());
        screen.show();
        QTest::keyClicks(screen.textBox(), QStringLiteral("hello"));
        // Closing the connection makes the send fail. The screen stays open and keeps its text,
        // and one error dialog is recorded.
        ws().db().close();
        screen.sendButton()->click();

        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(screen.isVisible());
        QCOMPARE(screen.gauge()->value(), 0);
        QCOMPARE(screen.textBox()->text(), QStringLiteral("hello"));

        QVERIFY(ws().db().open().ok());
        // The failed attempt wrote nothing.
        QCOMPARE(messages(), QStringList());
        // With only this session logged in, the default recipient is the sender, as the stored row
        // shows.
        screen.sendButton()->click();
        QVERIFY(!screen.isVisible());
        QCOMPARE(messages(), QStringList{QStringLiteral("hello|ali|y")});
    }

    void networkUsersScreen()
    {
        NetworkUsersScreen screen(ws());
        QSignalSpy send(&screen, &NetworkUsersScreen::sendMessageRequested);
        screen.show();
        QCOMPARE(screen.windowTitle(), QStringLiteral("ليست كاربران متصل به شبكه"));
        QVERIFY(screen.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(screen.grid());
        QVERIFY(screen.grid()->wholeRowSelection());
        QCOMPARE(screen.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QAbstractItemModel *model = screen.grid()->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{QStringLiteral("نام کامپيوتر"), QStringLiteral("نام كاربر نرم افزار"),
                                       QStringLiteral("تاريخ ورود"), QStringLiteral("ساعت ورود")}));
        // Only this workstation's session exists at this point.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), ws().computerName());
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("ali"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("1395/02/05"));
        // The log-in date column is centred in its cell.
        QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model->index(0, 3).data().toString(), Shell::longTime(kNow.time()));

        // Disconnect does nothing at all.
        screen.button(QStringLiteral("قطع اتصال"))->click();
        QVERIFY(screen.isVisible());
        QCOMPARE(model->rowCount(), 1);
        QVERIFY(m_messages.shown.isEmpty());

        // Refresh shows the progress box and reads the registry again.
        logInElsewhere(QStringLiteral("reza"));
        QPushButton *refresh = screen.button(QStringLiteral("بروز رساني"));
        QVERIFY(refresh->isDefault());
        refresh->click();
        // The progress box is up right after the click. The grid has already re-read the sessions
        // by then and shows the new one.
        QVERIFY(screen.saveProgress().isVisible());
        QCOMPARE(model->rowCount(), 2);
        QTRY_VERIFY(!screen.saveProgress().isVisible());

        screen.button(QStringLiteral("ارسال پيام"))->click();
        QCOMPARE(send.count(), 1);

        // Escape closes the screen and closes its sessions query as well.
        QTest::keyClick(&screen, Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
        QVERIFY(!screen.sessions().isOpen());
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(messages(), QStringList());
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TestMessageScreens)
#include "tst_messagescreens.moc"
