#include "admincommands.h"
#include "clock.h"
#include "messages.h"
#include "startup.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Moving an office's data to another database without losing work: a
// source still open is not copied unless told, the source is marked so
// that a workstation left pointed at it stops, and a server database that
// counts bytes is refused before anything is written.
class TestAdminMove : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FixedClock m_clock{QDateTime(QDate(2025, 5, 10), QTime(9, 0))};
    ScriptedMessages m_messages;

    QString targetConnection() const
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + m_dir.filePath(QStringLiteral("moved.db"));
    }

private Q_SLOTS:
    void copyWhileTheSourceIsOpen_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("code");
        QTest::newRow("open: refused") << false << false << 1;
        QTest::newRow("open, --force: copied") << false << true << 0;
        QTest::newRow("closed: copied") << true << false << 0;
    }

    void copyWhileTheSourceIsOpen()
    {
        QFETCH(bool, closed);
        QFETCH(bool, force);
        QFETCH(int, code);
        QFile::remove(m_dir.filePath(QStringLiteral("moved.db")));
        QString why;
        auto office = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(office, qPrintable(why));
        // Another program with the database open, as a workstation at its log-in screen.
        auto workstation = office->connectAgain();
        QVERIFY(workstation->exec(QStringLiteral("SELECT COUNT(*) FROM user_pas")).ok());
        if (closed) {
            workstation->close();
            office->db().close();
        }
        QStringList arguments{QStringLiteral("copy"), QStringLiteral("--from"), office->connection().text(),
                              QStringLiteral("--to"), targetConnection()};
        if (force)
            arguments << QStringLiteral("--force");
        QString output;
        QCOMPARE(runAdminCommand(arguments, &output), code);
        if (code != 0) {
            QVERIFY2(output.contains(QStringLiteral("is in use")), qPrintable(output));
            QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("moved.db"))));
        }
    }

    // Once copied, a workstation still pointed at the old database stops
    // and says where the data went; one pointed at the new one starts.
    void workstationOnTheMovedSourceStops()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("moved.db")));
        QString why;
        auto office = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(office, qPrintable(why));
        office->db().close();
        QString output;
        QCOMPARE(runAdminCommand({QStringLiteral("copy"), QStringLiteral("--from"), office->connection().text(),
                                  QStringLiteral("--to"), targetConnection()},
                                 &output),
                 0);

        auto stale = TestWorkstation::create(*office, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY(!stale);
        QVERIFY2(why.startsWith(MovedMarker::kMoved.section(u'%', 0, 0)), qPrintable(why));
        QVERIFY2(why.contains(m_dir.filePath(QStringLiteral("moved.db"))), qPrintable(why));
        QVERIFY2(why.contains(office->connection().value(QStringLiteral("Data Source"))), qPrintable(why));
    }

    // A server database made as SQL_ASCII would take the copy and then hold
    // Persian names to their bytes: init and copy refuse it, saying how to make one.
    void serverDatabaseNotUtf8IsRefused()
    {
        const QString server = TestDatabase::postgresServer();
        if (server.isEmpty())
            QSKIP("DEPOSIT_TEST_PG is not set");
        const QString name = QStringLiteral("deposit_ascii_%1").arg(QCoreApplication::applicationPid());
        Database admin{ConnectionString(server)};
        QVERIFY(admin.open().ok());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        QVERIFY(admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'SQL_ASCII' TEMPLATE template0").arg(name)).ok());
        QString text = server;
        text.replace(QRegularExpression(QStringLiteral("Initial Catalog=[^;]*")), QStringLiteral("Initial Catalog=") + name);
        const ConnectionString ascii(text);

        QString output;
        QCOMPARE(runAdminCommand({QStringLiteral("init"), QStringLiteral("--connection"), ascii.text()}, &output), 1);
        QVERIFY2(output.contains(QStringLiteral("ENCODING 'UTF8' TEMPLATE template0")), qPrintable(output));

        QString why;
        auto office = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(office, qPrintable(why));
        office->db().close();
        QCOMPARE(runAdminCommand({QStringLiteral("copy"), QStringLiteral("--from"), office->connection().text(),
                                  QStringLiteral("--to"), ascii.text()},
                                 &output),
                 1);
        QVERIFY2(output.contains(QStringLiteral("SQL_ASCII")), qPrintable(output));
        // Nothing written there, and the source not marked as moved.
        {
            Database check{ascii};
            QVERIFY(check.open().ok());
            QStringList missing;
            QVERIFY(check.missingTables(&missing).ok());
            QVERIFY(missing.contains(QStringLiteral("sherkat")));
        }
        QVERIFY(TestWorkstation::create(*office, m_clock, m_messages, SiteSettings(), &why));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    }
};

QTEST_GUILESS_MAIN(TestAdminMove)
#include "tst_adminmove.moc"
