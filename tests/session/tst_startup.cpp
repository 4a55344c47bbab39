/*
 * Tests the start-up path, from the workstation set-up through StartupWindow to its handOver
 * signal. Each test works in one temporary folder holding id.txt, the sites' data files and an
 * SQLite file, with a fixed clock and scripted messages. init() rebuilds two sites: "local", which
 * reads the database path from data/database.txt, and "office", a PostgreSQL server with a
 * password. It also clears id.txt and the database left by the previous test. Each test then
 * writes id.txt, builds or damages the database, and runs the window through start(). It checks
 * either the stuck panel with exactly one error, or a running workstation and what start-up wrote
 * into masolin and audit_log.
 */
#include "audit.h"
#include "clock.h"
#include "database.h"
#include "messages.h"
#include "recordset.h"
#include "startupwindow.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the parent folders first, so that paths such as data/database.txt can be written into a
// fresh folder, and truncates any earlier file. A failed QVERIFY here returns only from this
// helper, but the test is still marked failed.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// 2016-04-24 is 1395/02/05 in the Jalali calendar.
const QDateTime kNow(QDate(2016, 4, 24), QTime(9, 30));

} // namespace

// From the start of the program to the hand-over to the log-in screen.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function, so init() has to remove the files a previous test left in it.
    QTemporaryDir m_dir;
    SiteSettings m_settings;
    // Starts at kNow. Tests that move it set it back, because later checks such as currentDate()
    // expect kNow.
    FixedClock m_clock{kNow};
    ScriptedMessages m_messages;

    QString dbFile() const { return m_dir.filePath(QStringLiteral("deposit.db")); }

    // Creates the SQLite file at dbFile(). With withTables false the file exists but has no
    // schema, which is the "no tables" case. With withRow the single masolin row gets the given
    // sal and date 1390/01/01, which start-up is expected to replace with the stamp.
    void makeDatabase(bool withTables, const QString &sal, bool withRow = true)
    {
        Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dbFile())};
        QVERIFY(db.open(Database::OpenMode::CreateFile).ok());
        if (!withTables)
            return;
        QVERIFY(db.createSchema().ok());
        if (withRow)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO masolin (sal, nam_dasgah1, date) VALUES (?, ?, ?)"),
                            {sal, QStringLiteral("اداره كل"), QStringLiteral("1390/01/01")}).ok());
    }

    // Runs the start-up window until it hands over or gets stuck.
    void start(StartupWindow &window, QSignalSpy &handOver)
    {
        window.show();
        // Waits up to 15 seconds for either end state. A window that reaches Running must have
        // emitted handOver exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(window.phase() == StartupWindow::Phase::Stuck
                                     || window.phase() == StartupWindow::Phase::Running,
                                 15000);
        if (window.phase() == StartupWindow::Phase::Running)
            QCOMPARE(handOver.count(), 1);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_messages = ScriptedMessages();
        m_settings = SiteSettings();
        // The local site's caption is what dateStamp expects from ws.site().caption. Its
        // connection prefix is completed by the database path that init() writes into
        // data/database.txt.
        m_settings.addSite({QStringLiteral("local"), QStringLiteral("data/database.txt"),
                            QStringLiteral("Provider=SQLite;Data Source="), QStringLiteral("اداره نمونه"),
                            QStringLiteral("data/image.txt")});
        // The password is given separately from the {password} placeholder, so the failure tests
        // can check that it never appears in an error. The host comes from data/server.txt, and
        // the "server unreachable" row relies on this connection failing.
        m_settings.addSite({QStringLiteral("office"), QStringLiteral("data/server.txt"),
                            QStringLiteral("Provider=PostgreSQL;User ID=deposit;Password={password};"
                                           "Initial Catalog=seporde;Port=1;Host="),
                            QStringLiteral("شبكه"), QString()},
                           QStringLiteral("Secret77"));
        // Both removals are needed because the folder persists between tests; each test then
        // decides for itself whether id.txt and the database exist.
        QFile::remove(m_dir.filePath(QStringLiteral("id.txt")));
        QFile::remove(dbFile());
        write(m_dir.filePath(QStringLiteral("data/database.txt")), dbFile().toUtf8());
        write(m_dir.filePath(QStringLiteral("data/server.txt")), "127.0.0.1");
    }

    // Each row gives the bytes of id.txt (empty means the file is not written), which part to
    // break, and a text that the single error message must contain.
    void failuresStopAtThePanel_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing id.txt") << QByteArray() << QString() << QStringLiteral("id.txt");
        QTest::newRow("unknown identifier") << QByteArray("zudo") << QString() << QStringLiteral("zudo");
        // Surrounding line ends are not part of the identifier; one inside it is, and is shown.
        QTest::newRow("line break inside the identifier") << QByteArray("lo\ncal") << QString() << QStringLiteral("lo\\ncal");
        QTest::newRow("missing server-name file") << QByteArray("local") << QStringLiteral("no server file")
                                                  << QStringLiteral("database.txt");
        QTest::newRow("database file missing") << QByteArray("local") << QStringLiteral("no database")
                                               << QStringLiteral("deposit.db");
        QTest::newRow("database without the tables") << QByteArray("local") << QStringLiteral("no tables")
                                                     << QStringLiteral("masolin");
        QTest::newRow("not a database") << QByteArray("local") << QStringLiteral("text file")
                                        << QStringLiteral("file is not a database");
        QTest::newRow("damaged database") << QByteArray("local") << QStringLiteral("truncated")
                                          << QStringLiteral("malformed");
        // The message has to name the setting's key, not only say that a number was expected.
        QTest::newRow("statement time limit not a number") << QByteArray("local") << QStringLiteral("bad limit")
                                                           << SiteSettings::kStatementTimeoutSeconds;
        QTest::newRow("server unreachable") << QByteArray("office") << QString() << QStringLiteral("127.0.0.1");
        // This failure is injected through setup.settingsError rather than through a real
        // unreadable file.
        QTest::newRow("settings file unreadable") << QByteArray("local") << QStringLiteral("settings")
                                                  << QStringLiteral("deposit.ini");
    }

    void failuresStopAtThePanel()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, breakIt);
        QFETCH(QString, mentions);
        if (!id.isEmpty())
            write(m_dir.filePath(QStringLiteral("id.txt")), id);
        if (breakIt == u"no server file")
            QFile::remove(m_dir.filePath(QStringLiteral("data/database.txt")));
        // Every row except "no database" gets a database file, without tables for "no tables". The
        // rows after that overwrite or cut this file.
        if (breakIt != u"no database")
            makeDatabase(breakIt != u"no tables", QStringLiteral("95"));
        // Replaces the database with 100 lines of plain text, so SQLite refuses it as not a
        // database.
        if (breakIt == u"text file")
            write(dbFile(), QByteArray("Provider=SQLite;Data Source=deposit.db\n").repeated(100));
        // Cuts the freshly built database to 1024 bytes; the row expects SQLite's "malformed"
        // report.
        if (breakIt == u"truncated")
            QVERIFY(QFile::resize(dbFile(), 1024));
        if (breakIt == u"bad limit")
            m_settings.setValue(SiteSettings::kStatementTimeoutSeconds, QStringLiteral("ten"));
        WorkstationSetup setup{m_clock, m_messages, m_settings, QDir(m_dir.path())};
        // settingsError must be set before the window is built, because the window takes the setup
        // in its constructor.
        if (breakIt == u"settings")
            setup.settingsError = QStringLiteral("فايل تنظيمات «deposit.ini» خوانده نمي شود");
        StartupWindow window(setup);
        QSignalSpy handOver(&window, &StartupWindow::handOver);
        start(window, handOver);
        QVERIFY(!window.workstation());
        QCOMPARE(window.phase(), StartupWindow::Phase::Stuck);
        QTRY_VERIFY(window.isPanelShown());
        // Waits a further 250 ms after the panel shows, so that a late hand-over would still be
        // counted.
        QTest::qWait(250); // the hand-over never comes
        QCOMPARE(handOver.count(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().kind, ScriptedMessages::Shown::Kind::Error);
        const QString text = m_messages.shown.first().text;
        QVERIFY2(text.contains(mentions), qPrintable(text));
        // The office site's password must not leak into any error text.
        QVERIFY(!text.contains(QStringLiteral("Secret77")));
        // Only a database that reads and lacks the tables is sent to the set-up tool.
        QVERIFY2(text.contains(QStringLiteral("deposit-admin init")) == (breakIt == u"no tables"), qPrintable(text));
    }

    // The installation's statement time limit reaches the database; an
    // empty value leaves the default.
    void statementTimeLimitFromTheSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("seconds");
        QTest::newRow("empty: the default") << QString() << Database::kDefaultStatementTimeoutSeconds;
        QTest::newRow("five seconds") << QStringLiteral("5") << 5;
    }

    // Calls Workstation::connect directly, without a window, and reads the limits from the
    // resulting database.
    void statementTimeLimitFromTheSettings()
    {
        QFETCH(QString, value);
        QFETCH(int, seconds);
        write(m_dir.filePath(QStringLiteral("id.txt")), "local");
        makeDatabase(true, QStringLiteral("95"));
        // An empty value is still written, which makes the "empty: the default" row check that a
        // blank setting falls back to Database::kDefaultStatementTimeoutSeconds.
        m_settings.setValue(SiteSettings::kStatementTimeoutSeconds, value);
        std::unique_ptr<Workstation> ws;
        const Status st = Workstation::connect({m_clock, m_messages, m_settings, QDir(m_dir.path())}, &ws);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(ws->db().statementTimeout(), seconds);
        // SQLite's wait for another workstation's lock ends at the same limit.
        QCOMPARE(ws->db().lockWaitLimit().count(), qint64(seconds) * 1000);
    }

    // Each row alters the history table of an otherwise complete database.
    void olderDatabaseWithoutHistoryStillStarts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("no history table") << QStringLiteral("DROP TABLE audit_log");
        QTest::newRow("history in an earlier form") << QStringLiteral("ALTER TABLE audit_log DROP COLUMN changes");
    }

    void olderDatabaseWithoutHistoryStillStarts()
    {
        QFETCH(QString, change);
        write(m_dir.filePath(QStringLiteral("id.txt")), "local");
        makeDatabase(true, QStringLiteral("95"));
        {
            Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dbFile())};
            QVERIFY(db.open().ok());
            QVERIFY(db.exec(change).ok());
        }
        StartupWindow window({m_clock, m_messages, m_settings, QDir(m_dir.path())});
        QSignalSpy handOver(&window, &StartupWindow::handOver);
        start(window, handOver);
        QVERIFY(window.workstation());
        Workstation &ws = *window.workstation();
        QCOMPARE(window.phase(), StartupWindow::Phase::Running);
        // With the history table missing or lacking its changes column, start-up still hands over
        // and shows no message, but keepsHistory() is false.
        QVERIFY(!ws.keepsHistory());
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Start-up's write of the date stamp is recorded as the program's own
    // change, dated by the clock; a stamp that does not change leaves no row.
    // The workstation's own date is the clock's, whatever the fiscal year.
    void startUpStampIsTheProgramsOwnChange_data()
    {
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QStringList>("history");
        // 2026-12-14 is 1405/09/23 in the Jalali calendar.
        const QDateTime morning(QDate(2026, 12, 14), QTime(9, 0));
        // The stamp takes its year from sal and its month and day from the clock: "13" + "04" +
        // "/09/23" gives 1404/09/23. The history row carries the clock's own date, 1405/09/23, and
        // its time, 09:00.
        QTest::newRow("fiscal year behind the calendar year")
            << "04" << "1404/09/22" << morning << "1404/09/23"
            << QStringList{Workstation::kSystemUser + QStringLiteral(" 1405/09/23 09:00 date 1404/09/22>1404/09/23")};
        // The time 00:00:10 is recorded as 00:00, because times are compared as HH:mm. The day
        // still moves from 22 to 23.
        QTest::newRow("started just after midnight")
            << "05" << "1405/09/22" << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 10)) << "1405/09/23"
            << QStringList{Workstation::kSystemUser + QStringLiteral(" 1405/09/23 00:00 date 1405/09/22>1405/09/23")};
        // The stored date already equals the stamp, so start-up writes no audit row.
        QTest::newRow("stamp already written today") << "04" << "1404/09/23" << morning << "1404/09/23" << QStringList{};
    }

    void startUpStampIsTheProgramsOwnChange()
    {
        QFETCH(QString, sal);
        QFETCH(QString, storedBefore);
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        QFETCH(QStringList, history);
        write(m_dir.filePath(QStringLiteral("id.txt")), "local");
        makeDatabase(true, sal);
        {
            Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dbFile())};
            QVERIFY(db.open().ok());
            // masolin holds one row after makeDatabase, so this sets that row's date to the row's
            // stored value.
            QVERIFY(db.exec(QStringLiteral("UPDATE masolin SET date = ?"), {storedBefore}).ok());
        }
        // The clock is set before the window is built, so start-up reads this time.
        m_clock.set(now);
        StartupWindow window({m_clock, m_messages, m_settings, QDir(m_dir.path())});
        QSignalSpy handOver(&window, &StartupWindow::handOver);
        start(window, handOver);
        // Restored right after start-up. The final currentDate() check then shows the date is read
        // from the clock when asked, not kept from start-up.
        m_clock.set(kNow);
        QVERIFY(window.workstation());
        QCOMPARE(window.phase(), StartupWindow::Phase::Running);
        QVERIFY(m_messages.shown.isEmpty());
        Workstation &ws = *window.workstation();
        QCOMPARE(ws.organisation().date(), stamp);

        // A second connection reads audit_log directly, independent of the workstation's
        // connection.
        Database check{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dbFile())};
        QVERIFY(check.open().ok());
        QStringList recorded;
        QVERIFY(check.exec(QStringLiteral("SELECT \"user\", date, \"time\", table_name, changes FROM audit_log "
                                          "ORDER BY \"ID\""),
                           {}, [&](const QSqlQuery &q) {
                               QStringList fields;
                               // Decodes the changes column into field changes, formatted as
                               // "field old>new" and joined with "; ". The result is then compared
                               // with the expected history strings.
                               for (const Auditor::FieldChange &c : Auditor::decode(q.value(4).toString()))
                                   fields << c.field + u' ' + c.oldValue + u'>' + c.newValue;
                               QCOMPARE(q.value(3).toString(), QStringLiteral("masolin"));
                               recorded << QStringList{q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toDateTime().toString(QStringLiteral("HH:mm")),
                                                       fields.join(QStringLiteral("; "))}
                                               .join(u' ');
                           })
                        .ok());
        QCOMPARE(recorded, history);
        // The workstation's today is the clock's, read when asked.
        QCOMPARE(ws.currentDate(), QStringLiteral("1395/02/05"));
    }

    // Each row gives sal, whether masolin starts with a row, and the stamp expected after
    // start-up. With the clock at kNow (1395/02/05), sal 94 gives "13" + "94" + "/02/05" =
    // 1394/02/05.
    void dateStamp_data()
    {
        QTest::addColumn<QString>("sal");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("fiscal year 94 in calendar year 1395") << QStringLiteral("94") << true
                                                              << QStringLiteral("1394/02/05");
        QTest::newRow("fiscal year 95, month and day two digits") << QStringLiteral("95") << true
                                                                  << QStringLiteral("1395/02/05");
        // An empty sal leaves only "13" as the year, so the stamp is 13/02/05.
        QTest::newRow("empty masolin gets a row holding only the date") << QString() << false
                                                                        << QStringLiteral("13/02/05");
    }

    void dateStamp()
    {
        QFETCH(QString, sal);
        QFETCH(bool, withRow);
        QFETCH(QString, stamp);
        write(m_dir.filePath(QStringLiteral("id.txt")), "local");
        makeDatabase(true, sal, withRow);
        StartupWindow window({m_clock, m_messages, m_settings, QDir(m_dir.path())});
        QSignalSpy handOver(&window, &StartupWindow::handOver);
        start(window, handOver);
        QVERIFY(window.workstation());
        Workstation &ws = *window.workstation();
        QCOMPARE(window.phase(), StartupWindow::Phase::Running);
        // After a clean hand-over the window has hidden itself and never showed the panel.
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isPanelShown());
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(ws.organisation().date(), stamp);
        QCOMPARE(ws.site().caption, QStringLiteral("اداره نمونه"));
        QVERIFY(ws.keepsHistory());

        Database check{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dbFile())};
        QVERIFY(check.open().ok());
        // masolin must hold exactly one row, whether start-up updated the existing row or inserted
        // one. nam_dasgah1 is null only in the inserted case.
        RecordSet org(check, QStringLiteral("masolin"));
        QVERIFY(org.open().ok());
        QCOMPARE(org.count(), 1);
        QCOMPARE(org.value(QStringLiteral("date")).toString(), stamp);
        QCOMPARE(org.value(QStringLiteral("nam_dasgah1")).isNull(), !withRow);
    }
};

// Supplies main(), which runs each private slot in turn, calling init() before every data row.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
