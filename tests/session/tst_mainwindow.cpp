/*
 * Tests the main window offscreen, over a temporary site directory and an SQLite test database.
 * setUpSite writes the site files, inserts a fiscal-year row with an optional logo and connects a
 * Workstation through SiteSettings; logIn then puts a user into that workstation, either the
 * maintenance user without a row or a freshly appended user_pas row, and each test builds a
 * MainWindow over the result. The tests read status-bar panels, child widgets found by object name
 * and emitted signals, moving the fixed clock and scripting message answers to drive the window.
 * cleanup releases the workstation, then the database, then the directory.
 */
#include "categorymenu.h"
#include "clock.h"
#include "mainwindow.h"
#include "messages.h"
#include "recordset.h"
#include "saveprogress.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// logIn treats this name specially: it gets no user_pas row and id -1.
const QString kMaintenance = QStringLiteral("مدير سيستم");
const QString kClerk = QStringLiteral("كاربر نمونه");
const QString kExitQuestion = QStringLiteral("آبا مايل به خروج از برنامه هستيد ؟");
const QString kCloseQuestion = QStringLiteral("آيا ميخواهيد بصورت کامل از برنامه خارج شويد ؟");

// setUpSite resets the clock to this moment; its time of day is what statusBarAfterShow expects on
// the clock panel.
const QDateTime kNow(QDate(2016, 4, 24), QTime(9, 30, 5));

// Creates any missing parent directories, then truncates. QVERIFY here only returns from this
// helper.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Encodes a small solid image in memory as JPEG, used both as picture files and as a logo blob.
QByteArray jpeg()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Collects every push button below parent, at any depth, whose caption matches exactly; callers
// check the count is one so a duplicate or renamed caption fails.
QList<QPushButton *> buttonsIn(const QWidget *parent, const QString &caption)
{
    QList<QPushButton *> out;
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->text() == caption)
            out << b;
    }
    return out;
}

} // namespace

// The main window offscreen: what only the window does.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Owns the site root; released last so nothing built over its files outlives it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_data;
    FixedClock m_clock{kNow};
    ScriptedMessages m_messages;
    std::unique_ptr<Workstation> m_ws;

    void setUpSite(const QByteArray &logo = QByteArray())
    {
        // A fresh directory per call, so files written by one test never reach another.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QString why;
        // SQLite only: the site names an SQLite file; the window itself runs on every engine in tst_program.
        m_data = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_data, qPrintable(why));
        // An empty logo is stored as NULL, which logoAtShow's "no logo" row relies on.
        QVERIFY(m_data->db()
                    .exec(QStringLiteral("INSERT INTO masolin (sal, date, image) VALUES (?, ?, ?)"),
                          {QStringLiteral("95"), QStringLiteral("1395/02/05"),
                           logo.isEmpty() ? QVariant() : QVariant(logo)})
                    .ok());
        // The site id written here must match the first field of the site added below.
        write(m_dir->filePath(QStringLiteral("id.txt")), "local");
        // The database file is the test connection's own Data Source, so the workstation opens the
        // same SQLite file the test writes to.
        write(m_dir->filePath(QStringLiteral("data/database.txt")),
              m_data->connection().value(QStringLiteral("Data Source")).toUtf8());
        // Picture paths stored on accounts are resolved against the site directory, which is why
        // tests write picture files under "pictures/".
        write(m_dir->filePath(QStringLiteral("data/image.txt")), "pictures/");

        SiteSettings settings;
        settings.addSite({QStringLiteral("local"), QStringLiteral("data/database.txt"),
                          QStringLiteral("Provider=SQLite;Data Source="), QStringLiteral("اداره نمونه"),
                          QStringLiteral("data/image.txt")});
        // Minimum hash cost keeps password hashing quick in tests.
        settings.setValue(SiteSettings::kPasswordHashCost, QStringLiteral("minimum"));
        m_messages = ScriptedMessages();
        // Tests move the clock, so every set-up puts it back to kNow.
        m_clock.set(kNow);
        QVERIFY(Workstation::connect({m_clock, m_messages, settings, QDir(m_dir->path())}, &m_ws).ok());
    }

    // Returns the new row's ID, or -1 both for the maintenance user and for any failure to open,
    // append or post, so -1 alone does not say which.
    int logIn(const QString &name, bool overridePassword, const QString &image = QString())
    {
        if (name == kMaintenance) {
            m_ws->user().set(name, -1, {}, QStringLiteral("PC1"), overridePassword);
            return -1;
        }
        RecordSet rows(m_data->db(), QStringLiteral("user_pas"));
        if (!rows.open().ok() || !rows.append().ok())
            return -1;
        (void)rows.setValue(QStringLiteral("user name"), name);
        (void)rows.setValue(QStringLiteral("shahrstan"), QStringLiteral("شهرستان نمونه"));
        (void)rows.setValue(QStringLiteral("image"), image);
        if (!rows.post().ok())
            return -1;
        // The ID is read after post, once the row exists, and the account hash copies every field
        // of the stored row.
        const int id = rows.value(QStringLiteral("ID")).toInt();
        QHash<QString, QVariant> account;
        for (const FieldDef &f : rows.fields())
            account.insert(f.name, rows.value(f.name));
        m_ws->user().set(name, id, account, QStringLiteral("PC1"), overridePassword);
        return id;
    }

    QString storedImage(int id) const
    {
        RecordSet rows(m_data->db(), QStringLiteral("user_pas"));
        // "<no row>" makes a missing row fail the comparison with a readable value.
        if (!rows.open().ok() || !rows.locate(QStringLiteral("ID"), id))
            return QStringLiteral("<no row>");
        return rows.value(QStringLiteral("image")).toString();
    }

    static bool hasPicture(const MainWindow &window)
    {
        // True when the label named "picture" holds a pixmap.
        return !window.findChild<QLabel *>(QStringLiteral("picture"))->pixmap().isNull();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With the Persian default locale the clock panel shows Persian digits, as checked in
        // statusBarAfterShow.
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    }

    void cleanup()
    {
        m_ws.reset();
        m_data.reset();
        m_dir.reset();
    }

    void statusBarAfterShow()
    {
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        QCOMPARE(window.panelText(1), QStringLiteral("F1  : راهنما"));
        QCOMPARE(window.panelText(2), QStringLiteral(" واحد : شهرستان نمونه"));
        QCOMPARE(window.panelText(3), QStringLiteral(" ساعت :  ۹:۳۰:۰۵"));
        // The date panel is compared with Latin digits, unlike the clock panel above it.
        QCOMPARE(window.panelText(4), QStringLiteral(" تاريخ :  1395/02/05"));
        QCOMPARE(window.panelText(5), QStringLiteral(" نام کاربر :  ") + kClerk);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("siteCaption"))->text(), QStringLiteral("اداره نمونه"));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);

        // The clock is rewritten while the window is up.
        m_clock.set(QDateTime(kNow.date(), QTime(10, 0, 0)));
        // The panel is refreshed on a timer, so the test waits for the new time to appear.
        QTRY_COMPARE(window.panelText(3), QStringLiteral(" ساعت :  ۱۰:۰۰:۰۰"));
    }

    // The date on the status bar is the clock's, whatever the fiscal year,
    // and turns with the clock while the window stays up.
    void statusBarDateIsTheClocks_data()
    {
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QDateTime>("shownAt");
        QTest::addColumn<QString>("dateShown");
        QTest::addColumn<QDateTime>("later");
        QTest::addColumn<QString>("dateLater");
        // 2026-12-13 is 1405/09/22.
        QTest::newRow("fiscal year behind the calendar year")
            << "04" << QDateTime(QDate(2026, 12, 13), QTime(10, 0)) << "1405/09/22"
            << QDateTime(QDate(2026, 12, 13), QTime(10, 5)) << "1405/09/22";
        // The clock crosses midnight while the window is up, and the date shown must advance by
        // one day.
        QTest::newRow("window left open past midnight")
            << "05" << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58)) << "1405/09/22"
            << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 5)) << "1405/09/23";
    }

    void statusBarDateIsTheClocks()
    {
        QFETCH(QString, sal);
        QFETCH(QDateTime, shownAt);
        QFETCH(QString, dateShown);
        QFETCH(QDateTime, later);
        QFETCH(QString, dateLater);
        setUpSite();
        // Changing sal alone is not enough; the organisation is reloaded so the workstation sees
        // the new fiscal year.
        QVERIFY(m_data->db().exec(QStringLiteral("UPDATE masolin SET sal = ?"), {sal}).ok());
        QVERIFY(m_ws->organisation().reload().ok());
        m_clock.set(shownAt);
        QVERIFY(m_ws->writeDateStamp().ok()); // as start-up does
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        QCOMPARE(window.panelText(4), QStringLiteral(" تاريخ :  ") + dateShown);
        m_clock.set(later);
        QTRY_COMPARE(window.panelText(4), QStringLiteral(" تاريخ :  ") + dateLater);
    }

    void backgroundAtShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image");       // the account's picture
        QTest::addColumn<QString>("fileAt");      // where a picture file is written; empty for none
        QTest::addColumn<bool>("shown");

        // The image column holds a path relative to the site directory.
        QTest::newRow("account picture") << kClerk << "pictures/5.jpg" << "pictures/5.jpg" << true;
        QTest::newRow("empty account picture") << kClerk << "" << "" << false;
        QTest::newRow("account picture missing") << kClerk << "pictures/9.jpg" << "" << false;
        // The maintenance user has no account image; its picture file sits at this fixed path.
        QTest::newRow("maintenance picture") << kMaintenance << "" << "data/Image/1.jpg" << true;
    }

    void backgroundAtShow()
    {
        QFETCH(QString, name);
        QFETCH(QString, image);
        QFETCH(QString, fileAt);
        QFETCH(bool, shown);
        setUpSite();
        if (!fileAt.isEmpty())
            write(m_dir->filePath(fileAt), jpeg());
        logIn(name, false, image);
        MainWindow window(*m_ws);
        QSignalSpy poll(&window, &MainWindow::pollMessages);
        window.show();

        QCOMPARE(hasPicture(window), shown);
        QVERIFY(m_messages.shown.isEmpty());
        // The rest of the show runs with or without a picture.
        QCOMPARE(window.panelText(5), QStringLiteral(" نام کاربر :  ") + name);
        // Polling starts after show whether or not a picture was found.
        QTRY_VERIFY(poll.count() > 0);
    }

    void logoAtShow_data()
    {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("error");

        QTest::newRow("no logo") << QByteArray() << false << false;
        QTest::newRow("JPEG logo") << jpeg() << true << false;
        // An undecodable logo hides the logo label and gives exactly one error message, while the
        // date panel is still filled.
        QTest::newRow("logo that cannot be decoded") << QByteArray("not a picture") << false << true;
    }

    void logoAtShow()
    {
        QFETCH(QByteArray, logo);
        QFETCH(bool, visible);
        QFETCH(bool, error);
        setUpSite(logo);
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("logo"))->isVisible(), visible);
        QCOMPARE(m_messages.shown.size(), error ? 1 : 0);
        if (error)
            QCOMPARE(m_messages.shown.first().kind, ScriptedMessages::Shown::Kind::Error);
        QCOMPARE(window.panelText(4), QStringLiteral(" تاريخ :  1395/02/05"));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<bool>("escape"); // false: closed by the system
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");

        QTest::newRow("Esc answered No") << true << false << kExitQuestion;
        QTest::newRow("Esc answered Yes") << true << true << kExitQuestion;
        QTest::newRow("system close answered No") << false << false << kCloseQuestion;
        QTest::newRow("system close answered Yes") << false << true << kCloseQuestion;
    }

    void exitQuestion()
    {
        QFETCH(bool, escape);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        QSignalSpy exit(&window, &MainWindow::exitRequested);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The answer is queued before the question is asked; the scripted messages hand it to the
        // first question.
        m_messages.answers = {answer};

        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();

        // Escape and a system close each ask exactly one question, with different texts.
        QCOMPARE(m_messages.texts(), QStringList{question});
        QCOMPARE(exit.count(), answer ? 1 : 0);
        QVERIFY(window.isVisible());
        // Yes emits exitRequested and minimises; in both cases the window stays visible, as a
        // minimised window still counts as visible.
        QCOMPARE(window.isMinimized(), answer);
    }

    void hiddenCommandsAreHidden()
    {
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        const QStringList hidden{QStringLiteral("نوع سپرده ها"), QStringLiteral("ليست گيرندگان"),
                                 QStringLiteral("خروج كالا از انبار"), QStringLiteral("تائیدیه سند")};
        const QList<QPushButton *> all = window.categoryMenu().findChildren<QPushButton *>();
        QCOMPARE(all.size(), 22); // with the change history and the ageing report
        QStringList found;
        // Only hidden buttons are collected; sorting both lists makes the comparison independent
        // of creation order.
        for (const QPushButton *b : all) {
            if (b->isHidden())
                found << b->text();
        }
        found.sort();
        QStringList expected = hidden;
        expected.sort();
        QCOMPARE(found, expected);
    }

    void atMostOneCategoryOpen()
    {
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        CategoryMenu &menu = window.categoryMenu();
        QCOMPARE(menu.categoryCount(), 5);
        // -1 means no category is open.
        QCOMPARE(menu.openCategory(), -1);

        QTest::mouseClick(menu.header(0), Qt::LeftButton);
        QCOMPARE(menu.openCategory(), 0);
        // Opening another category closes the one that was open.
        QTest::mouseClick(menu.header(3), Qt::LeftButton);
        QCOMPARE(menu.openCategory(), 3);
        QVERIFY(!menu.isOpen(0));
        // Clicking the open category's header closes it.
        QTest::mouseClick(menu.header(3), Qt::LeftButton);
        QCOMPARE(menu.openCategory(), -1);

        // Every show starts with all categories closed.
        QTest::mouseClick(menu.header(2), Qt::LeftButton);
        window.hide();
        window.show();
        QCOMPARE(menu.openCategory(), -1);
    }

    // Every header and command shows its whole caption, and opening a
    // group neither widens the menu nor scrolls it sideways.
    void menuCaptionsFit()
    {
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CategoryMenu &menu = window.categoryMenu();
        // The width with every category closed is the reference each opened category is held to.
        const int width = menu.width();
        for (int c = 0; c < menu.categoryCount(); ++c) {
            QTest::mouseClick(menu.header(c), Qt::LeftButton);
            // Lets the layout settle before anything is measured.
            QCoreApplication::processEvents();
            QCOMPARE(menu.width(), width);
            QCOMPARE(menu.horizontalScrollBar()->value(), 0);
            QVERIFY(menu.header(c)->width() >= menu.header(c)->sizeHint().width());
            for (QPushButton *button : menu.findChildren<QPushButton *>()) {
                // Buttons of closed categories and hidden commands are not measured.
                if (!button->isVisible())
                    continue;
                const QFontMetrics metrics(button->font());
                // The caption's advance in the button's own font must fit its contents rectangle.
                QVERIFY2(button->contentsRect().width() >= metrics.horizontalAdvance(button->text()),
                         qPrintable(button->text()));
                QVERIFY2(button->geometry().right() <= menu.viewport()->width(), qPrintable(button->text()));
            }
        }
    }

    void newUserHidesTheWindowAndPollingPauses()
    {
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        QSignalSpy newUser(&window, &MainWindow::newUserRequested);
        QSignalSpy poll(&window, &MainWindow::pollMessages);
        window.show();
        QTRY_VERIFY(poll.count() > 0);

        const QList<QPushButton *> buttons = buttonsIn(&window.categoryMenu(), QStringLiteral("كاربر جديد"));
        QCOMPARE(buttons.size(), 1);
        // The "new user" command hides the window and emits newUserRequested once, with no
        // message.
        buttons.first()->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(newUser.count(), 1);
        QVERIFY(m_messages.shown.isEmpty());

        // Cleared so only polls made while hidden are counted.
        poll.clear();
        m_clock.set(QDateTime(kNow.date(), QTime(10, 0, 0)));
        // The poll timer ticks every 500 ms and goes on while the window is hidden, so
        // a hidden window that still polls has polled once within 600 ms.
        QTest::qWait(600);
        QCOMPARE(poll.count(), 0);
        // The clock keeps running behind the log-in screen.
        QTRY_COMPARE(window.panelText(3), QStringLiteral(" ساعت :  ۱۰:۰۰:۰۰"));

        // Showing the window again resumes polling.
        window.show();
        QTRY_VERIFY(poll.count() > 0);
    }

    void commandsOfOtherScreens_data()
    {
        QTest::addColumn<bool>("toolbox");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("command"); // -1: no signal

        // command -1 marks a button that must emit no commandRequested at all.
        QTest::newRow("deposit register") << false << "ثبت سپرده" << int(Shell::Command::DepositRegister);
        // A hidden button still emits its command when clicked from code.
        QTest::newRow("recipients list (hidden)") << false << "ليست گيرندگان" << int(Shell::Command::Recipients);
        QTest::newRow("document approval does nothing") << false << "تائیدیه سند" << -1;
        QTest::newRow("stock end does nothing") << false << "اتمام اجناس" << -1;
        QTest::newRow("search in the toolbox") << true << "جستجو" << int(Shell::Command::Search);
        QTest::newRow("background picture in the toolbox") << true << "تصوير زمينه"
                                                           << int(Shell::Command::BackgroundPicture);
    }

    void commandsOfOtherScreens()
    {
        QFETCH(bool, toolbox);
        QFETCH(QString, caption);
        QFETCH(int, command);
        setUpSite();
        logIn(kClerk, false);
        MainWindow window(*m_ws);
        QSignalSpy requested(&window, &MainWindow::commandRequested);
        window.show();
        // Toolbox buttons are searched under the child named "toolbox", the others under the
        // category menu.
        const QWidget *where = toolbox ? window.findChild<QWidget *>(QStringLiteral("toolbox"))
                                       : static_cast<QWidget *>(&window.categoryMenu());
        const QList<QPushButton *> buttons = buttonsIn(where, caption);
        QCOMPARE(buttons.size(), 1);
        buttons.first()->click();
        QCOMPARE(requested.count(), command < 0 ? 0 : 1);
        if (command >= 0)
            QCOMPARE(int(requested.first().first().value<Shell::Command>()), command);
        QVERIFY(window.isVisible());
        QVERIFY(m_messages.shown.isEmpty());
    }

    void userAdministrationForMaintenanceOpensAccounts()
    {
        setUpSite();
        logIn(kMaintenance, true);
        MainWindow window(*m_ws);
        QSignalSpy accounts(&window, &MainWindow::userAccountsRequested);
        window.show();
        const QList<QPushButton *> buttons =
            buttonsIn(window.findChild<QWidget *>(QStringLiteral("toolbox")), QStringLiteral("معرفي كاربران"));
        QCOMPARE(buttons.size(), 1);
        buttons.first()->click();
        QCOMPARE(accounts.count(), 1);
        // For this maintenance log-in, whose password override is set, the signal's argument is
        // expected to be true.
        QCOMPARE(accounts.first().first().toBool(), true);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void nextPictureSavesAndShowsTheProgressBox()
    {
        setUpSite();
        // The only picture file on disk; the clerk's account has no image yet.
        write(m_dir->filePath(QStringLiteral("pictures/1.jpg")), jpeg());
        const int id = logIn(kClerk, false);
        MainWindow window(*m_ws);
        window.show();
        QVERIFY(!hasPicture(window));

        // Moving to the next picture finds pictures/1.jpg, shows it and saves its path on the
        // account row.
        window.findChild<QToolButton *>(QStringLiteral("nextPicture"))->click();

        QVERIFY(hasPicture(window));
        QCOMPARE(storedImage(id), QStringLiteral("pictures/1.jpg"));
        SaveProgress &progress = window.saveProgress();
        // The save shows a progress box, which hides itself once it reaches 100.
        QVERIFY(progress.isVisible());
        QCOMPARE(progress.windowTitle(), QStringLiteral("ثبت اطلاعات"));
        QTRY_VERIFY(!progress.isVisible());
        QCOMPARE(progress.value(), 100);
        QVERIFY(m_messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
