/*
 * Tests ConnectionString parsing and password hiding, and the error messages Database::open gives
 * when a connection fails. It also runs a round trip of values and odd column names through an
 * ODBC data source, and checks that a large SQLite commit is copied from the log into the database
 * file. The PostgreSQL and ODBC cases run only when a server or data source is given to the run;
 * otherwise they skip.
 */
#include "connectionstring.h"
#include "database.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

class TestConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString site = QStringLiteral("Provider=SQLOLEDB.1;Password=1234567;Persist Security Info=True;"
                                            "User ID=Velmor;Initial Catalog=seporde;Data Source=");
        // Keys are matched without regard to case, as "provider" and "data source" show.
        QTest::newRow("provider") << site + QStringLiteral("SRV") << QStringLiteral("provider") << QStringLiteral("SQLOLEDB.1");
        QTest::newRow("server appended last") << site + QStringLiteral("SRV\\SQL") << QStringLiteral("Data Source")
                                              << QStringLiteral("SRV\\SQL");
        // The value is returned as written, trailing carriage return and line feed included.
        QTest::newRow("server name kept with its line break")
            << site + QStringLiteral("SRV\r\n") << QStringLiteral("data source") << QStringLiteral("SRV\r\n");
        // The quotes are removed and the semicolon inside them belongs to the value.
        QTest::newRow("quoted value holds a semicolon")
            << QStringLiteral("Provider=PostgreSQL;Password=\"a;b\";Host=h") << QStringLiteral("Password")
            << QStringLiteral("a;b");
        // A key that is absent gives a null string.
        QTest::newRow("missing key") << site << QStringLiteral("Port") << QString();
        // Blanks around the key and before the opening quote are skipped.
        QTest::newRow("blanks before a quoted value")
            << QStringLiteral("Provider=SQLOLEDB.1; Password = \"ab;cd\";User ID=sa;Data Source=srv")
            << QStringLiteral("Password") << QStringLiteral("ab;cd");
        QTest::newRow("value after a quoted one with blanks")
            << QStringLiteral("Provider=SQLOLEDB.1; Password = \"ab;cd\";User ID=sa;Data Source=srv")
            << QStringLiteral("User ID") << QStringLiteral("sa");
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ConnectionString(text).value(key), value);
    }

    void passwordNeverShown()
    {
        const ConnectionString cs(QStringLiteral("Provider=SQLOLEDB.1;Password=7654321;User ID=u;Data Source=s"));
        QVERIFY(!cs.redacted().contains(QStringLiteral("7654321")));
        QVERIFY(cs.redacted().contains(QStringLiteral("User ID=u")));
        // scrub replaces every occurrence of the password in any text with ****.
        QCOMPARE(cs.scrub(QStringLiteral("login 7654321 failed")), QStringLiteral("login **** failed"));
    }

    void passwordWithBlanksNeverShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::newRow("quoted after blanks") << QStringLiteral("Provider=SQLOLEDB.1; Password = \"ab;cd\";User ID=sa")
                                             << QStringLiteral("ab;cd");
        QTest::newRow("blanks around a bare value")
            << QStringLiteral("Provider=SQLOLEDB.1;Password= s3cr ;User ID=sa;Data Source=srv") << QStringLiteral("s3cr");
    }

    void passwordWithBlanksNeverShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const ConnectionString cs(text);
        // The last two characters must be absent too, so a redaction that hides only the start of
        // a value fails. For example, hiding "ab" of "ab;cd" would leave "cd".
        QVERIFY2(!cs.redacted().contains(secret.right(2)), qPrintable(cs.redacted()));
        QVERIFY(!cs.scrub(QStringLiteral("login failed for ") + secret).contains(secret));
    }

    void openFailuresNameTheDatabase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing sqlite file")
            << QStringLiteral("Provider=SQLite;Data Source=/nonexistent/deposit.db") << QStringLiteral("/nonexistent/deposit.db");
        // An empty QString is contained in every string, so this row only checks that the message
        // is not empty.
        QTest::newRow("empty connection string") << QString() << QString();
        QTest::newRow("unknown provider") << QStringLiteral("Provider=Jet;Data Source=x") << QStringLiteral("Jet");
        // Port 1 is not reachable; the message must name host and catalog, and never the password.
        QTest::newRow("unreachable server")
            << QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=1;User ID=u;Password=Secret99;Initial Catalog=seporde")
            << QStringLiteral("127.0.0.1/seporde");
    }

    void openFailuresNameTheDatabase()
    {
        QFETCH(QString, text);
        QFETCH(QString, mentions);
        Database db{ConnectionString(text)};
        const Status st = db.open();
        QVERIFY(!st.ok());
        QVERIFY(!st.message().isEmpty());
        QVERIFY2(st.message().contains(mentions), qPrintable(st.message()));
        QVERIFY(!st.message().contains(QStringLiteral("Secret99")));
        QVERIFY(!db.isOpen());
    }

    void refusedLoginHidesPassword()
    {
        const QString server = TestDatabase::postgresServer();
        if (server.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        ConnectionString base(server);
        // Host, port and catalog come from the given server, but the user does not exist, so the
        // login is refused.
        const QString text = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;User ID=nosuchuser;Password=Secret99;Initial Catalog=%3")
                                 .arg(base.value(QStringLiteral("Host")), base.value(QStringLiteral("Port")),
                                      base.value(QStringLiteral("Initial Catalog")));
        Database db{ConnectionString(text)};
        const Status st = db.open();
        QVERIFY(!st.ok());
        QVERIFY(!st.message().contains(QStringLiteral("Secret99")));
        QVERIFY2(st.message().contains(QStringLiteral("nosuchuser")), qPrintable(st.message()));
    }

    // The path SQL Server takes (Qt's ODBC driver), exercised against the
    // PostgreSQL server through its ODBC driver.
    void odbcPath()
    {
        const QString odbc = qEnvironmentVariable("DEPOSIT_TEST_ODBC");
        if (odbc.isEmpty())
            QSKIP("no ODBC data source in this run");
        Database db{ConnectionString(odbc)};
        const Status opened = db.open();
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(db.createSchema().ok());
        // The three tables are emptied so that the first row read back is the one just saved.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM riz_seporde")).ok());
        QVERIFY(db.exec(QStringLiteral("DELETE FROM user_pas")).ok());
        QVERIFY(db.exec(QStringLiteral("DELETE FROM user2")).ok());
        {
            RecordSet lines(db, QStringLiteral("riz_seporde"));
            QVERIFY(lines.open().ok());
            QVERIFY(lines.append().ok());
            // An 18-digit amount checks that 64-bit integers survive the driver unchanged.
            QVERIFY(lines.setValue(QStringLiteral("mablagh_sep"), qlonglong(999999999999999999LL)).ok());
            QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("۱۲۳")).ok());
            const Status st = lines.post();
            QVERIFY2(st.ok(), qPrintable(st.message()));
            RecordSet users(db, QStringLiteral("user_pas"));
            QVERIFY(users.open().ok());
            QVERIFY(users.append().ok());
            // A column name with a blank, and later one with a hyphen, must be quoted by RecordSet
            // on this driver.
            QVERIFY(users.setValue(QStringLiteral("user name"), QStringLiteral("علي")).ok());
            QVERIFY(users.post().ok());
            RecordSet sessions(db, QStringLiteral("user2"));
            QVERIFY(sessions.open().ok());
            QVERIFY(sessions.append().ok());
            QVERIFY(sessions.setValue(QStringLiteral("computer-name"), QStringLiteral("PC-7")).ok());
            QVERIFY(sessions.post().ok());
        }
        // The writing RecordSets were destroyed at the end of the block; these new ones read the
        // values back from the database.
        RecordSet lines(db, QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        QCOMPARE(lines.value(QStringLiteral("mablagh_sep")).toLongLong(), 999999999999999999LL);
        QCOMPARE(lines.value(QStringLiteral("gharardad")).toString(), QStringLiteral("۱۲۳"));
        RecordSet users(db, QStringLiteral("user_pas"));
        QVERIFY(users.open().ok());
        // The filter quotes the column name in brackets.
        QVERIFY(users.setFilter(QStringLiteral("[user name] = 'علي'")).ok());
        QCOMPARE(users.count(), 1);
        RecordSet sessions(db, QStringLiteral("user2"));
        QVERIFY(sessions.open().ok());
        QCOMPARE(sessions.value(QStringLiteral("computer-name")).toString(), QStringLiteral("PC-7"));
    }

    // A commit of many pages returns once they are in SQLite's log; a thread
    // of the connection copies them into the file afterwards. Nothing may be
    // lost to it: not while another connection reads, nor when the
    // connection closes while a copy is under way.
    void sqliteLogCopiedIntoTheFileAfterTheCommit()
    {
        QString why;
        auto t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(t, qPrintable(why));
        Database &db = t->db();
        const QString file = t->connection().value(QStringLiteral("Data Source"));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE big (t TEXT)")).ok());
        // About 1,500 pages of 4 KB in one commit, past the log's mark of 1,000.
        auto fill = [&db] {
            // The Transaction makes all 6000 inserts one commit.
            Transaction tx(db);
            // Each row holds 1000 hex characters from 500 random bytes, about 6,000,000 bytes over
            // 6000 rows.
            QVERIFY(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                           "INSERT INTO big SELECT hex(randomblob(500)) FROM n"))
                        .ok());
            // A QVERIFY failure here returns only from the lambda; the test is still marked
            // failed.
            QVERIFY(tx.commit().ok());
        };
        const qint64 before = QFileInfo(file).size();
        fill();
        // Copied into the file with no further statement of this connection.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > before + 5'000'000, 10000);
        auto other = t->connectAgain();
        int rows = 0;
        // A second connection reads while the copy of the first fill may still run, and must count
        // all 6000 rows.
        QVERIFY(other->exec(QStringLiteral("SELECT count(*) FROM big"), {}, [&](const QSqlQuery &q) { rows = q.value(0).toInt(); }).ok());
        QCOMPARE(rows, 6000);
        other->close();

        // Closed straight after a commit, whether or not its copy has begun.
        fill();
        // The connection is closed right after the second commit, without waiting for its copy.
        db.close();
        Database again(t->connection());
        QVERIFY(again.open().ok());
        QVERIFY(again.exec(QStringLiteral("SELECT count(*) FROM big"), {}, [&](const QSqlQuery &q) { rows = q.value(0).toInt(); }).ok());
        // 12000 rows: 6000 from each fill.
        QCOMPARE(rows, 12000);
        // `why` is reused to hold the result of the integrity check.
        QVERIFY(again.exec(QStringLiteral("PRAGMA integrity_check"), {}, [&](const QSqlQuery &q) { why = q.value(0).toString(); }).ok());
        QCOMPARE(why, QStringLiteral("ok"));
        again.close();
        // The last connection closed: the whole log is in the file and gone.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
