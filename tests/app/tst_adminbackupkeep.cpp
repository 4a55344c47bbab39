/*
 * Tests the admin tool's backup rotation. BackupKeep::isKeptName decides which file names in the
 * output folder count as rotated backups, and backup --keep N leaves only the N newest of them.
 * keepsTheNewest builds an SQLite database with init and seeds the folder with files the rotation
 * must leave alone. It then runs three backups and checks which ones remain, that each opens with
 * all its tables, and that the seeded files survive. keepNeedsANumber checks that a bad --keep is
 * refused before anything is written.
 */
#include "admincommands.h"
#include "backupkeep.h"
#include "connectionstring.h"
#include "database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// deposit-admin backup --keep N: the scheduled job's folder of dated backups.
class TestAdminBackupKeep : public QObject
{
    Q_OBJECT

    static QStringList keptIn(const QString &folder)
    {
        // Only the names that isKeptName accepts, sorted. The time part has a fixed width, so name
        // order follows creation order, which lets made.last() below be the newest backup.
        QStringList names;
        for (const QString &n : QDir(folder).entryList(QDir::Files))
            if (BackupKeep::isKeptName(n))
                names << n;
        names.sort();
        return names;
    }

private Q_SLOTS:
    void keptNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("database") << QStringLiteral("deposit-1405-09-23-031500123.db") << true;
        QTest::newRow("server dump") << QStringLiteral("deposit-1405-09-23-031500123.dump") << true;
        // A name without the full time part is not counted, so the rotation leaves it alone.
        QTest::newRow("the daily backup's own name") << QStringLiteral("deposit-1405-09-23.db") << false;
        QTest::newRow("a copy made by hand") << QStringLiteral("deposit-extra.db") << false;
        QTest::newRow("another ending") << QStringLiteral("deposit-1405-09-23-031500123.db.bak") << false;
        // Eight digits where nine are expected is rejected: the time part has a fixed width.
        QTest::newRow("a time one digit short") << QStringLiteral("deposit-1405-09-23-03150012.db") << false;
    }
    void keptNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QCOMPARE(BackupKeep::isKeptName(name), kept);
    }

    // Three runs with --keep 2: the oldest goes, the two newest stay whole,
    // and nothing else in the folder is touched.
    void keepsTheNewest()
    {
        QTemporaryDir dir;
        // An SQLite file inside a temporary folder that is removed with the test.
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("office.db"));
        QString output;
        QCOMPARE(runAdminCommand({QStringLiteral("init"), QStringLiteral("--connection"), connection}, &output), 0);
        const QString folder = dir.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        // Three files the rotation must not touch, one of which looks like a daily backup.
        for (const char *own : {"deposit-extra.db", "notes.txt", "deposit-1405-01-01.db"}) {
            QFile f(QDir(folder).filePath(QLatin1String(own)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept by hand");
        }
        QStringList made;
        for (int i = 0; i < 3; ++i) {
            const int rc = runAdminCommand({QStringLiteral("backup"), QStringLiteral("--connection"), connection,
                                            QStringLiteral("--out"), folder, QStringLiteral("--keep"), QStringLiteral("2")},
                                           &output);
            QVERIFY2(rc == 0, qPrintable(output));
            const QStringList now = keptIn(folder);
            QVERIFY(!now.isEmpty());
            // After each run, the newest kept name is the backup that was just made.
            made << now.last();
            QThread::msleep(5); // the names carry the time to the millisecond
        }
        // After three runs with --keep 2, only the second and third remain; made.mid(1) drops the
        // first.
        QCOMPARE(keptIn(folder), made.mid(1));
        // The output names the first backup, the one that was removed.
        QVERIFY(output.contains(made.first()));
        for (const QString &name : keptIn(folder)) {
            // Each remaining backup opens as a database with no table missing.
            Database copy{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + QDir(folder).filePath(name))};
            QVERIFY(copy.open().ok());
            QVERIFY(copy.missingTables().isEmpty());
        }
        for (const char *own : {"deposit-extra.db", "notes.txt", "deposit-1405-01-01.db"})
            QVERIFY(QFile::exists(QDir(folder).filePath(QLatin1String(own))));
    }

    void keepNeedsANumber_data()
    {
        QTest::addColumn<QString>("keep");
        // Zero is refused just as text is.
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("not a number") << QStringLiteral("seven");
    }
    void keepNeedsANumber()
    {
        QFETCH(QString, keep);
        QTemporaryDir dir;
        QString output;
        const int rc = runAdminCommand({QStringLiteral("backup"), QStringLiteral("--connection"),
                                        QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("x.db")),
                                        QStringLiteral("--out"), dir.path(), QStringLiteral("--keep"), keep},
                                       &output);
        // A non-zero exit, a message naming --keep, and no file in the folder: not even x.db was
        // created.
        QVERIFY(rc != 0);
        QVERIFY2(output.contains(QStringLiteral("--keep")), qPrintable(output));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAdminBackupKeep)
#include "tst_adminbackupkeep.moc"
