#include "database.h"
#include "safefile.h"
#include "smalldisk.h"
#include "sqlitebackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// What a clerk reads when a file cannot be written: the system's reason
// for a full disk, and the database itself (never a temporary file) when
// the database being backed up is damaged.
class TestWriteReasons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Writers that hand the file many small pieces (the PDF and .xls
    // writers): the disk fills while Qt's buffer is written out.
    void fullDiskNamesTheReason_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("small pieces") << 100;
        QTest::newRow("one large piece") << 64 * 1024;
    }

    void fullDiskNamesTheReason()
    {
        QFETCH(int, piece);
        SmallDisk disk(8192);
        if (!disk.isReady())
            QSKIP("no small file system can be mounted here (needs root)");
        const QString target = disk.filePath(QStringLiteral("letter.xls"));
        SafeFile file(target);
        QVERIFY(file.open().ok());
        const QByteArray bytes(piece, 'x');
        for (int written = 0; written < 64 * 1024; written += piece)
            if (file.device().write(bytes) != bytes.size())
                break;
        Status st = file.finish();
        if (st.ok())
            st = file.commit();
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("letter.xls")), qPrintable(st.message()));
        QVERIFY2(st.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(st.message()));
        QVERIFY2(st.message().contains(QStringLiteral("ديسك")), qPrintable(st.message()));
        QVERIFY2(!st.message().contains(QStringLiteral("Unknown error")), qPrintable(st.message()));
        QVERIFY(!QFileInfo::exists(target));
    }

    void backupOfADamagedDatabaseNamesTheDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seporde.db"));
        {
            Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path)};
            QVERIFY(db.open(Database::OpenMode::CreateFile).ok());
            QVERIFY(db.exec(QStringLiteral("PRAGMA journal_mode = DELETE")).ok());
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE sherkat (ID INTEGER PRIMARY KEY, onvan TEXT)")).ok());
            QVERIFY(db.exec(QStringLiteral("CREATE INDEX sherkat_onvan ON sherkat (onvan)")).ok());
            QVERIFY(db.begin().ok());
            for (int i = 0; i < 3000; ++i)
                QVERIFY(db.exec(QStringLiteral("INSERT INTO sherkat (onvan) VALUES (?)"),
                                {QStringLiteral("شركت شماره %1").arg(i)})
                            .ok());
            QVERIFY(db.commit().ok());
            db.close();
        }
        {
            // Pages in the middle of the file overwritten, as a failing disk leaves them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.size() > 40 * 4096);
            QVERIFY(f.seek(f.size() / 2));
            QVERIFY(f.write(QByteArray(3 * 4096, '\xA5')) == 3 * 4096);
        }
        Database db{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path)};
        QVERIFY(db.open().ok());
        const QString backup = dir.filePath(QStringLiteral("backup.db"));
        const Status st = SqliteBackup::write(db, backup);
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QDir::toNativeSeparators(path)), qPrintable(st.message()));
        QVERIFY2(st.message().contains(QDir::toNativeSeparators(backup)), qPrintable(st.message()));
        // Nor the temporary file the copy was made in (its name ends ".part").
        QVERIFY2(!st.message().contains(QStringLiteral(".part")), qPrintable(st.message()));
        QVERIFY(!QFileInfo::exists(backup));
    }
};

QTEST_GUILESS_MAIN(TestWriteReasons)
#include "tst_writereasons.moc"
