/*
 * Drives the user accounts window offscreen over a fresh SQLite database per test. init seeds one
 * account, "ali", with a hashed password, and builds a TestWorkstation with a fixed clock and
 * scripted messages. Each test builds a UserAccountsScreen on that workstation, shows it active so
 * key clicks reach it, and presses keys or types into the grid. It then checks the stored rows
 * through accounts() and storedPassword(), and checks what the grid shows and what messages were
 * recorded. cleanup releases the station before the database it was built on.
 */
#include "accountsmodel.h"
#include "clock.h"
#include "datagrid.h"
#include "messages.h"
#include "passwordhash.h"
#include "saveprogress.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "useraccountsscreen.h"
#include "workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// What only the accounts window does, offscreen: its place and flags, the
// hidden passwords column, typing in the grid, the keys.
class TestUserAccountsScreen : public QObject
{
    Q_OBJECT

private:
    // Made anew by init for each test, so no test sees another's rows.
    std::unique_ptr<TestDatabase> m_t;
    // A pinned clock, so anything the station reads from it is the same on every run.
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(8, 15))};
    // Records each message the screen shows and supplies scripted answers to its questions.
    ScriptedMessages m_messages;
    std::unique_ptr<TestWorkstation> m_station;

    // "name|password kind|v_anbar" of every account, in ID order.
    QStringList accounts()
    {
        QStringList out;
        (void)m_t->db().exec(QStringLiteral("SELECT \"user name\", password, v_anbar FROM user_pas ORDER BY \"ID\""),
                             {},
                             [&](const QSqlQuery &q) {
                                 // The stored password is reduced to its kind, so tests compare
                                 // "ali|hash|False" without the salted hash text.
                                 const QString p = q.value(1).toString();
                                 out << q.value(0).toString() + u'|'
                                         + (p.isEmpty() ? u"none" : PasswordHash::isHash(p) ? u"hash" : u"plain")
                                         + u'|' + q.value(2).toString();
                             });
        return out;
    }

    // Empty when no row has that name; with several matches the last row read wins, since each row
    // overwrites out.
    QString storedPassword(const QString &name)
    {
        QString out;
        (void)m_t->db().exec(QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {name},
                             [&](const QSqlQuery &q) { out = q.value(0).toString(); });
        return out;
    }

    // Types `text` into the cell as a user does: the editor opens on a key and Enter commits.
    static void typeInto(DataGrid *grid, int row, int column, const QString &text)
    {
        const QModelIndex cell = grid->model()->index(row, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting all makes typed text replace the cell. With empty text the opened editor's own
        // content is committed unchanged, which for the password column is its empty edit value.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view hands the text over on its next turn of the event loop.
        QCoreApplication::processEvents();
    }

    static void showActive(UserAccountsScreen &screen)
    {
        screen.show();
        screen.activateWindow();
        // Key clicks go to the active window, so later steps need the screen active first.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
    }

    QStringList shownPasswords(DataGrid *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, AccountsModel::kPasswordColumn).data().toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window over UserAccounts, whose SQL runs on every engine in tst_useraccounts.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        // One account hashed at PasswordHash::minimum(), with v_anbar "False"; every test starts
        // from this single row.
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password, v_anbar) VALUES (?, ?, ?)"),
                          {QStringLiteral("ali"), PasswordHash::hash(QStringLiteral("old"), PasswordHash::minimum()),
                           QStringLiteral("False")})
                    .ok());
        // Clears any answers and shown messages left by the previous test.
        m_messages = ScriptedMessages();
        // Built only after the seed rows exist, so the station opens over a filled database.
        m_station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(m_station, qPrintable(why));
    }

    void cleanup()
    {
        // Reverse order of creation: the station was made over *m_t and goes first.
        m_station.reset();
        m_t.reset();
    }

    void opensOnTopAtItsPlaceWithPasswordsHidden()
    {
        UserAccountsScreen screen(m_station->ws());
        showActive(screen);
        QCOMPARE(screen.windowTitle(), QStringLiteral("سطح دستيابي كاربران"));
        const Qt::WindowFlags f = screen.windowFlags();
        QVERIFY(f & Qt::WindowStaysOnTopHint);
        QVERIFY(f & Qt::CustomizeWindowHint);
        // The customized frame keeps no close, minimize or maximize buttons, so F5, F7 and Escape
        // are the only ways out.
        QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(screen.pos(), UserAccountsScreen::kPosition);
        DataGrid *grid = screen.grid();
        QVERIFY(grid);
        QVERIFY(grid->isColumnHidden(AccountsModel::kPasswordColumn));
        QVERIFY(!grid->isColumnHidden(AccountsModel::kNameColumn));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("نام كاربر"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("رمز عبور"));

        QStringList groups;
        // Each group box's title with its check boxes' texts, in child order; the screen must hold
        // exactly these two groups of three.
        for (const QGroupBox *g : screen.findChildren<QGroupBox *>()) {
            QStringList boxes;
            for (const QCheckBox *b : g->findChildren<QCheckBox *>())
                boxes << b->text();
            groups << g->title() + u':' + boxes.join(u',');
        }
        const QStringList expected{
            QStringLiteral("اطلاعات اوليه:واحد شمارش اجناس,ليست كالاها,ليست گيرندگان"),
            QStringLiteral("ورود اطلاعات:ورود كالا به انبار,خروج كالا از انبار,تائیدیه سند")};
        QCOMPARE(groups, expected);

        // F5 shows the column until the screen closes; the next opening hides it again.
        QTest::keyClick(&screen, Qt::Key_F5);
        QVERIFY(!grid->isColumnHidden(AccountsModel::kPasswordColumn));
        QTest::keyClick(&screen, Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
        showActive(screen);
        // Reopening the same screen object hides the column again, so the F5 state does not
        // outlive a close.
        QVERIFY(grid->isColumnHidden(AccountsModel::kPasswordColumn));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void typedPasswordIsNeverShown()
    {
        UserAccountsScreen screen(m_station->ws());
        showActive(screen);
        QTest::keyClick(&screen, Qt::Key_F5);
        DataGrid *grid = screen.grid();
        // F5 added a row below "ali", which makes two.
        QCOMPARE(grid->model()->rowCount(), 2);
        // The cursor waits in the new row's name cell.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("sara"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        typeInto(grid, 1, AccountsModel::kPasswordColumn, QStringLiteral("s3cret"));

        // The new row's password is stored as a hash and its v_anbar is left empty.
        QCOMPARE(accounts(), (QStringList{QStringLiteral("ali|hash|False"), QStringLiteral("sara|hash|")}));
        QVERIFY(PasswordHash::verify(storedPassword(QStringLiteral("sara")), QStringLiteral("s3cret")));
        // Every row shows the mask, and the edit value is empty, so an editor never opens holding
        // the stored hash.
        QCOMPARE(shownPasswords(grid), (QStringList{AccountsModel::kMask, AccountsModel::kMask}));
        for (int r = 0; r < 2; ++r)
            QCOMPARE(grid->model()->index(r, AccountsModel::kPasswordColumn).data(Qt::EditRole).toString(), QString());

        // Opening the password editor and leaving it untouched keeps the password.
        const QString before = storedPassword(QStringLiteral("ali"));
        // An empty commit counts as untouched, so the stored hash is kept as it was.
        typeInto(grid, 0, AccountsModel::kPasswordColumn, QString());
        QCOMPARE(storedPassword(QStringLiteral("ali")), before);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void tooLongNameIsRefused()
    {
        UserAccountsScreen screen(m_station->ws());
        showActive(screen);
        // 51 characters, one more than the 50 allowed for a name.
        typeInto(screen.grid(), 0, AccountsModel::kNameColumn, QString(51, u'n'));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(m_messages.shown.first().text.contains(QStringLiteral("50")));
        QCOMPARE(accounts(), QStringList{QStringLiteral("ali|hash|False")});
        // After the refusal the grid shows the stored name again, not the typed text.
        QCOMPARE(screen.grid()->model()->index(0, 0).data().toString(), QStringLiteral("ali"));
    }

    void escapeAppliesTheExitRule()
    {
        // Every account gets "all" set before the screen opens. Escape on the grid itself, not the
        // screen, must still close it and leave insert, read and delet stored as "true".
        QVERIFY(m_t->db().exec(QStringLiteral("UPDATE user_pas SET \"all\" = 'True'")).ok());
        UserAccountsScreen screen(m_station->ws());
        showActive(screen);
        QTest::keyClick(screen.grid(), Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
        QString rights;
        (void)m_t->db().exec(QStringLiteral("SELECT \"insert\", \"read\", delet FROM user_pas"), {},
                             [&](const QSqlQuery &q) {
                                 rights = q.value(0).toString() + u'|' + q.value(1).toString() + u'|'
                                     + q.value(2).toString();
                             });
        QCOMPARE(rights, QStringLiteral("true|true|true"));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void commandKeysWorkAnywhere()
    {
        UserAccountsScreen screen(m_station->ws());
        showActive(screen);
        QCheckBox *anbar = screen.rightBox(QStringLiteral("v_anbar"));
        QVERIFY(!anbar->isChecked());
        // A check box change is stored at once, with no F2.
        anbar->click();
        QCOMPARE(accounts(), QStringList{QStringLiteral("ali|hash|True")});

        // Typing a name, then F2 from the middle of the cell: stored, progress shown.
        const QModelIndex name = screen.grid()->model()->index(0, 0);
        screen.grid()->setCurrentIndex(name);
        screen.grid()->edit(name);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("ali2"));
        // F2 pressed while the editor is still open must commit the typed name and save it.
        QTest::keyClick(editor, Qt::Key_F2);
        QVERIFY(screen.saveProgress().isVisible());
        QCOMPARE(accounts(), QStringList{QStringLiteral("ali2|hash|True")});

        // F5 from a check box, F7 answered No, then Yes.
        anbar->setFocus();
        // F5 works with focus in a check box, not only in the grid.
        QTest::keyClick(anbar, Qt::Key_F5);
        QCOMPARE(accounts().size(), 2);
        // The first F7 question is answered No, so nothing is deleted; the second is answered Yes,
        // so the current, new row is deleted.
        m_messages.answers = {false, true};
        QTest::keyClick(&screen, Qt::Key_F7);
        QCOMPARE(accounts().size(), 2);
        QTest::keyClick(&screen, Qt::Key_F7);
        QCOMPARE(accounts(), QStringList{QStringLiteral("ali2|hash|True")});
        QCOMPARE(m_messages.texts(), (QStringList{QStringLiteral("آيا كاربر مورد نظر حذف شود ؟"),
                                                  QStringLiteral("آيا كاربر مورد نظر حذف شود ؟")}));
        // The progress display hides on its own, so the check retries until it does.
        QTRY_VERIFY(!screen.saveProgress().isVisible());

        // The context menu offers the same four commands.
        QStringList items;
        for (const QAction *a : screen.actions())
            items << a->text() + u' ' + a->shortcut().toString();
        QCOMPARE(items, (QStringList{QStringLiteral("ذخيره F2"), QStringLiteral("حذف كاربر F7"),
                                     QStringLiteral("كاربر جديد F5"), QStringLiteral("خروج Esc")}));
        // Right-click builds its menu from these same actions, so the menu and the keys cannot
        // differ.
        QCOMPARE(screen.contextMenuPolicy(), Qt::ActionsContextMenu);
    }
};

QTEST_MAIN(TestUserAccountsScreen)
#include "tst_useraccountsscreen.moc"
