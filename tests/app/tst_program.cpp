#include "clock.h"
#include "database.h"
#include "demodata.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "messages.h"
#include "screens.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The whole program on its embedded database: start-up, log-in, main window, out.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ScriptedMessages m_messages;

    // With DEPOSIT_SCREENSHOTS=FOLDER the test also saves what the user sees (for the README).
    static void snapshot(QWidget &window, const QString &name)
    {
        const QString folder = qEnvironmentVariable("DEPOSIT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QVERIFY(window.grab().save(QDir(folder).filePath(name)));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString file = m_dir.filePath(QStringLiteral("deposit.db"));
        Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file)};
        QVERIFY(db.open(Database::OpenMode::CreateFile).ok());
        QVERIFY(db.createSchema().ok());
        const Status loaded = DemoData::load(db, m_clock, {QStringLiteral("1234"), PasswordHash::minimum()});
        QVERIFY2(loaded.ok(), qPrintable(loaded.message()));
        write(QStringLiteral("id.txt"), "local");
        write(QStringLiteral("database.txt"), file.toUtf8());
    }

    void startLogInAndLeave()
    {
        SiteSettings settings;
        settings.setValue(SiteSettings::kPasswordHashCost, QStringLiteral("minimum"));
        settings.addSite({QStringLiteral("local"), QStringLiteral("database.txt"),
                          QStringLiteral("Provider=SQLite;Data Source="), QStringLiteral("اداره نمونه"), QString()});
        Workstation ws(m_clock, m_messages, settings, QDir(m_dir.path()));
        // Every screen exists before the database is reached.
        Screens screens(ws);
        QSignalSpy quit(&screens, &Screens::quitRequested);
        screens.start();
        QTRY_VERIFY_WITH_TIMEOUT(screens.login().isVisible(), 10000);
        QVERIFY(!screens.startup().isVisible());
        QCOMPARE(ws.currentDate(), QStringLiteral("1405/09/22"));

        screens.login().userBox()->setText(QStringLiteral("مدير")); // typed; keyClicks knows only ASCII
        QTRY_VERIFY(screens.login().passwordBox()->hasFocus());
        QTest::keyClicks(screens.login().passwordBox(), QStringLiteral("1234"));
        snapshot(screens.login(), QStringLiteral("login.png"));
        QTest::keyClick(screens.login().passwordBox(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screens.main().isVisible(), 10000);
        QVERIFY(!screens.login().isVisible());
        QTest::qWait(300);
        snapshot(screens.main(), QStringLiteral("main.png"));
        QVERIFY(screens.main().panelText(5).contains(QStringLiteral("مدير")));
        QVERIFY(screens.main().panelText(4).contains(QStringLiteral("1405/09/22")));

        // New user: back to the log-in screen, boxes cleared.
        screens.main().run(Shell::Command::NewUser);
        QTRY_VERIFY(screens.login().isVisible());
        QVERIFY(!screens.main().isVisible());
        QCOMPARE(screens.login().userBox()->text(), QString());

        screens.login().userBox()->setText(QStringLiteral("مدير")); // typed; keyClicks knows only ASCII
        QTest::keyClicks(screens.login().passwordBox(), QStringLiteral("1234"));
        QTest::keyClick(screens.login().passwordBox(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screens.main().isVisible(), 10000);

        m_messages.answers = {false, true};
        screens.main().run(Shell::Command::Exit); // No: nothing happens
        QTest::qWait(50);
        QCOMPARE(quit.count(), 0);
        QVERIFY(screens.main().isVisible());
        screens.main().run(Shell::Command::Exit); // Yes
        QTRY_COMPARE(quit.count(), 1);
        QVERIFY(m_messages.texts().contains(QStringLiteral("آبا مايل به خروج از برنامه هستيد ؟")));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
