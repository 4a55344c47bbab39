#include "codelist.h"
#include "companylist.h"
#include "datagrid.h"
#include "listscreen.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "messageservice.h"
#include "newmessagebox.h"
#include "programscreensfixture.h"
#include "sendmessagescreen.h"
#include "sessionregistry.h"
#include "shell.h"
#include "useraccounts.h"
#include "waitbox.h"
#include "workstation.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

using namespace ProgramScreens;

namespace {

// What keeps a box raised over `screen` from being seen and answered there;
// empty when it is the active modal window, belongs to the screen, stays on
// top wherever the screen does and holds the keyboard.
QStringList frontFaults(QWidget *box, QWidget *screen)
{
    QStringList faults;
    (void)QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 2000);
    if (QApplication::activeModalWidget() != box)
        faults << QStringLiteral("not the modal window");
    if (QApplication::activeWindow() != box)
        faults << QStringLiteral("not the active window");
    bool owned = false;
    for (QWidget *w = box->parentWidget(); w && !owned; w = w->parentWidget())
        owned = w == screen;
    if (!owned)
        faults << QStringLiteral("not owned by its screen");
    if (screen->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
        && !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        faults << QStringLiteral("below a screen that stays on top");
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != box)
        faults << QStringLiteral("the keyboard elsewhere");
    return faults;
}

bool isMessageBox(QWidget *w)
{
    return qobject_cast<QMessageBox *>(w) != nullptr;
}

// Answers a message box as a clerk does: No to a question, else OK.
void answer(QWidget *w)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    QAbstractButton *button = box->button(QMessageBox::No);
    ProgramDriver::click(button ? button : box->button(QMessageBox::Ok));
}

} // namespace

// The assembled program as a clerk meets it with a window manager: every
// question and notice in front of the screen that raised it, with the
// desktop's own message boxes; answers that go to the right person; the
// main window back whole after a user switch; a list that drops a company
// another workstation deleted.
class TestProgramFront : public ProgramScreensFixture
{
    Q_OBJECT

    // Message boxes as main() makes them.
    DesktopMessages m_shown{Program::title()};

    // The program with the desktop's message boxes, the manager logged in.
    std::unique_ptr<ProgramDriver> startedShowing()
    {
        m_why.clear();
        auto program = ProgramDriver::start(QStringLiteral("sqlite"), m_shown, &m_why);
        if (program && !program->logIn(kManager, kPassword)) {
            m_why = QStringLiteral("the log-in did not show the main window");
            program.reset();
        }
        return program;
    }

    // Answers the administration prompt of the user accounts command with the code.
    static void answerAdministration(ProgramDriver &program)
    {
        const QString code = program.administrationCode();
        ProgramDriver::watch([](QWidget *w) { return qobject_cast<QInputDialog *>(w) != nullptr; },
                             [code](QWidget *w) {
                                 auto *prompt = qobject_cast<QInputDialog *>(w);
                                 prompt->setTextValue(code);
                                 prompt->accept();
                             },
                             nullptr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startTestCase();
        Program::configure(*qApp); // as main() does
    }
    void cleanup() { closeLeftovers(); }
    void cleanupTestCase() { finishTestCase(); }

    // ---- Questions in front ---------------------------------------------------------------

    void questionInFrontOfItsScreen_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("key");     // what raises it in the screen; 0: the screen reports through the service
        QTest::addColumn<QString>("text");
        const QString report = QStringLiteral("پايگاه داده پاسخ نداد");
        QTest::newRow("سطح دستيابي كاربران") << int(Shell::Command::UserAdministration) << int(Qt::Key_F7)
                                              << UserAccounts::kDeleteQuestion;
        QTest::newRow("ليست كاربران متصل به شبكه") << int(Shell::Command::NetworkUsers) << 0 << report;
        QTest::newRow("ارسال پيام") << int(Shell::Command::SendMessage) << 0 << report;
        QTest::newRow("ليست شركت ها / شخص") << int(Shell::Command::Companies) << int(Qt::Key_F7)
                                            << CodeList::kDeleteQuestion;
    }

    void questionInFrontOfItsScreen()
    {
        QFETCH(int, command);
        QFETCH(int, key);
        QFETCH(QString, text);
        auto program = startedShowing();
        QVERIFY2(program, qPrintable(m_why));
        QWidget *screen = program->screens().screenOf(command);
        QVERIFY(screen);
        if (Shell::Command(command) == Shell::Command::UserAdministration)
            answerAdministration(*program);

        QStringList faults{QStringLiteral("no box")};
        QString shown;
        QString title;
        bool *opened = flag();
        bool *asked = flag();
        ProgramDriver::watch([screen](QWidget *w) { return w == screen; },
                             [&](QWidget *) {
                                 screen->activateWindow();
                                 QVERIFY(QTest::qWaitForWindowActive(screen));
                                 ProgramDriver::watch(isMessageBox, [&](QWidget *box) {
                                     faults = frontFaults(box, screen);
                                     shown = qobject_cast<QMessageBox *>(box)->text();
                                     title = box->windowTitle();
                                     answer(box);
                                 }, asked);
                                 if (key) {
                                     QWidget *at = screen->focusWidget() ? screen->focusWidget() : screen;
                                     ProgramDriver::key(at, key);
                                 } else {
                                     program->ws().messages().error(text);
                                 }
                                 QVERIFY(QTest::qWaitFor([asked] { return *asked; }, 5000));
                             },
                             opened);
        ProgramDriver::click(program->menuButton(Shell::Command(command)));
        QVERIFY(QTest::qWaitFor([opened] { return *opened; }, 20000));
        QVERIFY(*asked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
        QVERIFY2(shown.contains(text), qPrintable(shown));
        QCOMPARE(title, Program::title());
    }

    // The administration prompt over the main window, its caption whole:
    // no application name is added to window titles.
    void passwordPromptInFront()
    {
        auto program = startedShowing();
        QVERIFY2(program, qPrintable(m_why));
        QWidget *main = program->screens().main();
        QStringList faults{QStringLiteral("no prompt")};
        QString title;
        bool wideEnough = false;
        bool *asked = flag();
        ProgramDriver::watch([](QWidget *w) { return qobject_cast<QInputDialog *>(w) != nullptr; },
                             [&](QWidget *w) {
                                 faults = frontFaults(w, main);
                                 title = w->windowTitle();
                                 wideEnough = w->width() > w->fontMetrics().horizontalAdvance(title);
                                 qobject_cast<QInputDialog *>(w)->reject();
                             },
                             asked);
        // The clerk's click makes the main window the active one.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        ProgramDriver::click(program->toolboxButton(Shell::Command::UserAdministration));
        QVERIFY(QTest::qWaitFor([asked] { return *asked; }, 5000));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
        QCOMPARE(title, Shell::kCurrentPasswordCaption);
        QVERIFY(wideEnough);
        // Qt's window systems append the application's display name to every
        // title once one is set: none is.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    // The server keeps a call waiting while the time-out notice of the call
    // before waits for the clerk: the wait goes on behind the notice.
    void waitLeavesTheNoticeInFront()
    {
        auto program = startedShowing();
        QVERIFY2(program, qPrintable(m_why));
        Database &other = program->db(); // another workstation, writing
        bool waitBoxSeen = false;
        bool noticeLeftFront = false;
        Status written = Status::failure(QStringLiteral("not run"));
        bool *answered = flag();
        ProgramDriver::watch(isMessageBox, [&](QWidget *notice) {
            QVERIFY(other.begin().ok());
            QVERIFY(other.exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (9101, ?)"),
                               {QStringLiteral("در حال نوشتن")})
                        .ok());
            QTimer release;
            release.setSingleShot(true);
            connect(&release, &QTimer::timeout, this, [&] { other.rollback(); });
            QTimer look;
            look.setInterval(20);
            connect(&look, &QTimer::timeout, this, [&] {
                for (WaitBox *box : windowsOf<WaitBox>())
                    waitBoxSeen = waitBoxSeen || box->isVisible();
                noticeLeftFront = noticeLeftFront || QApplication::activeModalWidget() != notice;
            });
            release.start(1500);
            look.start();
            // As the message poll's read, or any timer's work, would wait.
            written = program->ws().db().exec(
                QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (9102, ?)"),
                {QStringLiteral("پس از انتظار")});
            look.stop();
            answer(notice);
        }, answered);
        program->ws().messages().error(Database::timeoutMessage());
        QVERIFY(*answered);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        QVERIFY(!waitBoxSeen);
        QVERIFY(!noticeLeftFront);
    }

    // ---- Messages to the right person -----------------------------------------------------

    void answerGoesToTheSender()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db();
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 30));
        // The sender logged in, then someone else after.
        for (const QString &user : {kReader, QStringLiteral("سارا")})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO user2 (\"computer-name\", \"user\", date_sabt, time_sabt) "
                                           "VALUES (?, ?, ?, ?)"),
                            {QString(QStringLiteral("PC-") + user), user, QStringLiteral("1405/09/22"), at})
                        .ok());

        // Writing a message: someone other than the sender is chosen, the latest to log in.
        QVERIFY(runIn<SendMessageScreen>(program->menuButton(Shell::Command::SendMessage), [&](SendMessageScreen &s) {
            QCOMPARE(s.recipientLabel()->text(), QStringLiteral("سارا"));
        }));

        QVERIFY(db.exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", data, \"time\", \"text\", sendto_user, "
                                       "sendto_comp, alarm) VALUES (?, ?, ?, ?, ?, ?, 'y')"),
                        {kReader, QStringLiteral("1405/09/22"), at, QStringLiteral("پرونده رسيد؟"), kManager,
                         QString()})
                    .ok());
        NewMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (NewMessageBox *b : windowsOf<NewMessageBox>())
                                         if (b->isVisible())
                                             box = b;
                                     return box != nullptr;
                                 }()),
                                 10000);
        QCOMPARE(box->senderText(), kReader);
        // The answer: the sender chosen in the list, the grid on that row.
        QVERIFY(runIn<SendMessageScreen>(box->replyButton(), [&](SendMessageScreen &s) {
            QCOMPARE(s.recipientLabel()->text(), kReader);
            const int userColumn = columnOf(s.grid()->model(), SessionRegistry::kUserColumn);
            QCOMPARE(s.grid()->model()->index(s.grid()->currentIndex().row(), userColumn).data().toString(), kReader);
        }));
    }

    // ---- The main window after a user switch ----------------------------------------------

    void mainWindowMaximisedAfterUserSwitch()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        MainWindow *main = program->screens().main();
        QTRY_VERIFY(main->isMaximized());
        // A window manager gives it back at its normal size (restored from minimised, say).
        main->showNormal();
        main->resize(774, 417);
        QTRY_VERIFY(!main->isMaximized());

        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(kReader, kPassword));
        QTRY_VERIFY(main->isMaximized());
        if (const QScreen *screen = main->screen())
            QTRY_COMPARE(main->size(), screen->availableGeometry().size());
    }

    // ---- A company another workstation deleted --------------------------------------------

    void companyDeletedElsewhereLeavesTheList_data()
    {
        QTest::addColumn<bool>("whileEditing");
        QTest::newRow("deleted, then edited here") << false;
        QTest::newRow("deleted while edited here") << true;
    }

    void companyDeletedElsewhereLeavesTheList()
    {
        QFETCH(bool, whileEditing);
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &other = program->db(); // another workstation
        const QString name = QStringLiteral("شركت رفتني");
        QVERIFY(other.exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (9201, ?)"), {name})
                    .ok());

        QVERIFY(runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            QAbstractItemModel *model = s.grid()->model();
            const int titleColumn = columnOf(model, CompanyList::kNameCaption);
            const int row = rowShowing(model, titleColumn, name);
            QVERIFY(row >= 0);
            clickCell(s.grid(), row, titleColumn);
            QCOMPARE(s.titleBox()->text(), name);
            const int before = model->rowCount();
            if (whileEditing) {
                ProgramDriver::key(s.grid(), Qt::Key_F6);
                QCOMPARE(s.list().mode(), CodeList::Mode::Edit);
            }
            QVERIFY(other.exec(QStringLiteral("DELETE FROM sherkat WHERE cod_sherkat = 9201")).ok());
            if (whileEditing) {
                s.titleBox()->setText(name + QStringLiteral(" (ويرايش)"));
                ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            } else {
                ProgramDriver::key(s.grid(), Qt::Key_F6);
            }
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            QCOMPARE(model->rowCount(), before - 1);
            QCOMPARE(rowShowing(model, titleColumn, name), -1);
            QVERIFY(s.titleBox()->text() != name);
            QCOMPARE(program->messages().texts().value(program->messages().texts().size() - 1), CodeList::kGone);
        }));
        QCOMPARE(query(other, QStringLiteral("SELECT COUNT(*) FROM sherkat WHERE cod_sherkat = 9201")),
                 QStringList{QStringLiteral("0")});
    }
};

QTEST_MAIN(TestProgramFront)
#include "tst_programfront.moc"
