/*
 * Drives the assembled program through its widgets: each test starts a ProgramDriver on a database
 * engine, logs in one of two demo accounts and clicks main-menu or toolbox buttons.
 * startLogInAndLeave uses its own program to cover log-in, switching user, a refused password and
 * the exit question. everyCommandOpens is data-driven: its rows cross each engine from
 * TestDatabase with each account and each command. It keeps one program in m_program across
 * consecutive rows that share an engine and an account, starting a new one only when that pair
 * changes. A watcher records the class of the first other window that appears and the rows it
 * shows, and these are compared with the row's expectations.
 */
#include "currentuser.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "programdriver.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The whole program as a clerk starts it: start-up, log-in, every command of
// the main menu and the toolbox for both demo accounts, out again.
class TestProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramDriver> m_program;
    // Engine name followed by account name for the program kept in m_program; it is empty whenever
    // no logged-in program is kept, so the next row starts one.
    QString m_startedFor;

    // The rows shown by the first item view of a window that has rows to show.
    static int rowsShown(QWidget *window)
    {
        // Only visible views with a non-empty model count, so a hidden or empty view earlier in
        // findChildren's order does not hide a filled one.
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
                return view->model()->rowCount();
        // Zero when no such view exists, which everyCommandOpens reads as no rows shown.
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Right-to-left layout for the whole run, set before any window of the program is created.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void startLogInAndLeave()
    {
        QString why;
        // why receives the reason when start returns null, and the QVERIFY2 below prints it.
        auto program = ProgramDriver::start(QStringLiteral("sqlite"), &why);
        QVERIFY2(program, qPrintable(why));
        Screens &screens = program->screens();
        // The spy exists before any click, so every quitRequested emission from either exit button
        // is counted.
        QSignalSpy quit(&screens, &Screens::quitRequested);
        QVERIFY(!screens.startup().isVisible());
        // The program's date is fixed, and the status panel check below expects the same text.
        QCOMPARE(program->ws().currentDate(), QStringLiteral("1405/09/22"));

        ProgramDriver::snapshot(*screens.login(), QStringLiteral("login.png"));
        QVERIFY(program->logIn(QStringLiteral("مدير"), QStringLiteral("1234")));
        QVERIFY(!screens.login()->isVisible());
        // Short wait so the main window is laid out before the snapshot.
        QTest::qWait(300);
        ProgramDriver::snapshot(*screens.main(), QStringLiteral("main.png"));
        // Panel 5 is expected to show the logged-in account and panel 4 the date.
        QVERIFY(screens.main()->panelText(5).contains(QStringLiteral("مدير")));
        QVERIFY(screens.main()->panelText(4).contains(QStringLiteral("1405/09/22")));

        // New user: back to the log-in screen, boxes cleared.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        // QTRY_ because the log-in screen may come back after the click has returned.
        QTRY_VERIFY(screens.login()->isVisible());
        QVERIFY(!screens.main()->isVisible());
        QCOMPARE(screens.login()->userBox()->text(), QString());
        // A wrong password keeps the log-in screen.
        QVERIFY(!program->logIn(QStringLiteral("کاربر"), QStringLiteral("9999"), 1000));
        QVERIFY(screens.login()->isVisible());
        QVERIFY(program->logIn(QStringLiteral("کاربر"), QStringLiteral("1234")));
        QVERIFY(screens.main()->panelText(5).contains(QStringLiteral("کاربر")));

        // Scripted answers to the exit question, used in order: the first exit click gets No, the
        // second gets Yes.
        program->messages().answers = {false, true};
        ProgramDriver::click(program->toolboxButton(Shell::Command::Exit)); // No: nothing happens
        QTest::qWait(50);
        QCOMPARE(quit.count(), 0);
        QVERIFY(screens.main()->isVisible());
        ProgramDriver::click(program->menuButton(Shell::Command::Exit)); // Yes
        QTRY_COMPARE(quit.count(), 1);
        // The question's text is matched verbatim against the recorded message texts.
        QVERIFY(program->messages().texts().contains(QStringLiteral("آبا مايل به خروج از برنامه هستيد ؟")));
    }

    void everyCommandOpens_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("toolbox");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("screen"); // class of the window it opens; empty: none opens
        QTest::addColumn<bool>("rows");      // the window shows rows from the database
        QTest::addColumn<bool>("refused");   // refused with a notice instead

        // One command under test. limitedRefused marks a command the limited account may not use;
        // for that account the command opens no window and shows the refusal notice instead.
        struct Row
        {
            const char *name;
            bool toolbox;
            Shell::Command command;
            const char *screen;
            bool rows;
            bool limitedRefused = false;
        };
        const QList<Row> rows{
            {"companies", false, Shell::Command::Companies, "ListScreen", true},
            {"register", false, Shell::Command::DepositRegister, "RegisterScreen", true},
            {"company status", false, Shell::Command::CompanyStatus, "StatusDialog", false},
            {"receipt announcement", false, Shell::Command::ReceiptAnnouncement, "ReceiptScreen", false},
            {"contract status", false, Shell::Command::ContractStatus, "StatusDialog", false},
            {"refund request", false, Shell::Command::RefundRequest, "RefundScreen", true},
            {"change history", false, Shell::Command::ChangeHistory, "HistoryScreen", false, true},
            {"ageing", false, Shell::Command::Ageing, "AgeingScreen", false},
            {"organisation profile", false, Shell::Command::OrganisationProfile, "ProfileScreen", false},
            {"network users", false, Shell::Command::NetworkUsers, "NetworkUsersScreen", true},
            {"send message", false, Shell::Command::SendMessage, "SendMessageScreen", true},
            {"stock end does nothing", false, Shell::Command::StockEnd, "", false},
            {"background picture", false, Shell::Command::BackgroundPicture, "BackgroundScreen", false},
            {"about", false, Shell::Command::About, "AboutBox", false},
            {"toolbox network users", true, Shell::Command::NetworkUsers, "NetworkUsersScreen", true},
            {"toolbox send message", true, Shell::Command::SendMessage, "SendMessageScreen", true},
            {"toolbox background picture", true, Shell::Command::BackgroundPicture, "BackgroundScreen", false},
            {"toolbox search", true, Shell::Command::Search, "SearchScreen", true},
        };
        // Rows are added engine by engine, then account by account, so consecutive rows can share
        // one program in everyCommandOpens.
        QStringList engines = TestDatabase::engines();
        for (const QString &engine : engines)
            for (const QString &user : {QStringLiteral("مدير"), QStringLiteral("کاربر")})
                for (const Row &r : rows)
                {
                    // Only the account whose name starts with this letter has all rights; any
                    // other name gets the limited expectations.
                    const bool limited = !user.startsWith(u'م');
                    // For a refused command the expected screen is empty, which sends the row to
                    // the nothing-opens branch of everyCommandOpens.
                    QTest::addRow("%s, %s, %s", qPrintable(engine), limited ? "limited rights" : "all rights", r.name)
                        << engine << user << r.toolbox << int(r.command)
                        << QString::fromLatin1(limited && r.limitedRefused ? "" : r.screen) << r.rows
                        << (limited && r.limitedRefused);
                }
    }

    void everyCommandOpens()
    {
        QFETCH(QString, engine);
        QFETCH(QString, user);
        QFETCH(bool, toolbox);
        QFETCH(int, command);
        QFETCH(QString, screen);
        QFETCH(bool, rows);
        QFETCH(bool, refused);
        // One program per engine and account, used for all of its rows.
        std::unique_ptr<ProgramDriver> &program = m_program;
        // m_startedFor is cleared before the new start, so a failed start or log-in leaves it
        // empty and the next row tries again.
        if (m_startedFor != engine + user) {
            program.reset();
            m_startedFor.clear();
            QString why;
            program = ProgramDriver::start(engine, &why);
            QVERIFY2(program, qPrintable(why));
            QVERIFY(program->logIn(user, QStringLiteral("1234")));
            m_startedFor = engine + user;
        }
        MainWindow &main = *program->screens().main();
        QVERIFY(main.isVisible());
        // Messages left over from earlier rows on the same program are dropped, so the checks
        // below see only this click's messages.
        program->messages().shown.clear();

        QAbstractButton *button = toolbox ? program->toolboxButton(Shell::Command(command))
                                          : program->menuButton(Shell::Command(command));
        QVERIFY(button);
        QVERIFY(button->isVisible());

        QString opened;
        int shown = 0;
        bool done = false;
        // The predicate skips the main window, menus and the start-up and log-in screens, so the
        // first other window shown counts as the one the command opened. done is expected to turn
        // true once the callback has run.
        ProgramDriver::watch(
            [&main](QWidget *w) { return w != &main && !w->inherits("QMenu") && !w->inherits("StartupWindow")
                                         && !w->inherits("LoginScreen"); },
            [&](QWidget *w) {
                // Short wait so the window's rows are loaded and painted before they are counted
                // and snapshotted.
                QTest::qWait(50);
                opened = QString::fromLatin1(w->metaObject()->className());
                shown = rowsShown(w);
                ProgramDriver::snapshot(*w, QStringLiteral("command-%1.png").arg(command));
            },
            &done);
        ProgramDriver::click(button);
        // No window expected: after 200 ms done must still be false, and opened names the class of
        // anything that did show.
        if (screen.isEmpty()) {
            QTest::qWait(200);
            QVERIFY2(!done, qPrintable(opened));
            QVERIFY(ProgramDriver::openWindows(&main).isEmpty());
            // A refused command shows exactly the refusal notice; any other command that opens
            // nothing shows no message at all.
            if (refused)
                QCOMPARE(program->messages().texts(), QStringList{CurrentUser::kRefused});
            else
                QVERIFY(program->messages().shown.isEmpty());
            return;
        }
        // Screens may take time to load from the database, hence the ten-second limit.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(opened, screen);
        if (rows)
            QVERIFY2(shown > 0, "the screen shows no rows");
        // Closed again, the main window is what is left.
        QTRY_VERIFY(ProgramDriver::openWindows(&main).isEmpty());
        QVERIFY(main.isVisible());
        // Any message shown while the screen was open fails the row, with the texts joined by '|'
        // as the reason.
        QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
    }

    void cleanupTestCase()
    {
        // The kept program is destroyed before the application ends, and any top-level window
        // still left is hidden.
        m_program.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
