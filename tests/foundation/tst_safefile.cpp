/*
 * Checks that SafeFile writes a file whole or not at all. The static write is tried on a new
 * target, on a replaced one and on targets that cannot be written, and also on a tiny mounted file
 * system that fills up. The step-by-step path is also tested: open(), writing to device(), then
 * place(), which already shows the new content at the target, and then either restore() or
 * confirm(). Every case compares the folder listing before and after, so no temporary or set-aside
 * file may remain.
 */
#include "safefile.h"
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// Writing a file whole or not at all: the earlier file is untouched until
// the new one is complete, and nothing else is left behind.
class TestSafeFile : public QObject
{
    Q_OBJECT

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden entries are listed so that dot-prefixed temporary files are caught, and the list
        // is sorted by name so two listings compare in order.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void writesWholeOrNothing_data()
    {
        // Each row gives four things: whether out.xls exists beforehand, the target relative to
        // the folder, whether the write must succeed, and a piece of text a failure message must
        // contain.
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("target"); // relative to the folder
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("new file") << false << QStringLiteral("out.xls") << true << QString();
        QTest::newRow("replaces an earlier file") << true << QStringLiteral("out.xls") << true << QString();
        QTest::newRow("folder missing") << false << QStringLiteral("missing/out.xls") << false
                                        << QStringLiteral("missing");
        // out.xls is a regular file in this row, so a path that uses it as a folder cannot be
        // created, and the earlier content must survive (checked below).
        QTest::newRow("below a file") << true << QStringLiteral("out.xls/inner.xls") << false
                                      << QStringLiteral("out.xls");
        // "sub" is made as a folder in every row, so here the target is a directory and the write
        // must fail.
        QTest::newRow("the target is a folder") << false << QStringLiteral("sub") << false << QStringLiteral("sub");
    }

    void writesWholeOrNothing()
    {
        QFETCH(bool, earlier);
        QFETCH(QString, target);
        QFETCH(bool, written);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        // In the rows that do not target "sub", the folder is just an extra entry that is present
        // both before and after.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        if (earlier)
            write(dir.filePath(QStringLiteral("out.xls")), "earlier content");
        const QStringList before = entries(dir.path());
        // 100000 bytes that differ from the earlier content, so a partly written or unchanged file
        // fails the comparison.
        const QByteArray bytes(100000, 'n');

        const Status st = SafeFile::write(dir.filePath(target), bytes);
        QCOMPARE(st.ok(), written);
        if (written) {
            QCOMPARE(read(dir.filePath(target)), bytes);
        } else {
            QVERIFY2(st.message().contains(mentions), qPrintable(st.message()));
            // A failure message must name the full target path in native separators, not just the
            // part that caused it.
            QVERIFY2(st.message().contains(QDir::toNativeSeparators(dir.filePath(target))), qPrintable(st.message()));
        }
        if (earlier && !written)
            QCOMPARE(read(dir.filePath(QStringLiteral("out.xls"))), QByteArray("earlier content"));
        // No temporary file, nothing kept aside.
        QStringList after = entries(dir.path());
        // The target is dropped from both lists because a successful write adds it. What is left
        // compares only the other entries, so a leftover temporary or backup file shows up.
        after.removeAll(target);
        QStringList expected = before;
        expected.removeAll(target);
        QCOMPARE(after, expected);
    }

    // A full disk shows at the flush or the sync, not always at the write.
    void fullDisk()
    {
        // A small file system mounted for this test. Without the rights to mount it, the test is
        // skipped rather than failed.
        SmallDisk disk(8192);
        if (!disk.isReady())
            QSKIP("no small file system can be mounted here (needs root)");
        const QString target = disk.filePath(QStringLiteral("keep.xls"));
        write(target, "the office's earlier file");
        const QStringList before = entries(disk.path());

        // 64 KiB cannot fit, so the write must fail with the system's ENOSPC text, decoded with
        // fromLocal8Bit just as strerror produces it.
        const Status st = SafeFile::write(target, QByteArray(64 * 1024, 'x'));
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("keep.xls")), qPrintable(st.message()));
        QVERIFY2(st.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(st.message()));
        // The earlier file keeps its content and the disk holds exactly the entries it held
        // before.
        QCOMPARE(read(target), QByteArray("the office's earlier file"));
        QCOMPARE(entries(disk.path()), before);
    }

    // place() then restore(): the earlier file (or none) is back; a SafeFile
    // given up after place() without confirm() restores too.
    void placedThenRestored_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("earlier file back") << true << false;
        QTest::newRow("no file when there was none") << false << false;
        // In this row the SafeFile leaves scope after place() with neither restore() nor confirm()
        // called.
        QTest::newRow("given up without confirm") << true << true;
    }

    void placedThenRestored()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, byDestructor);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("letter.pdf"));
        if (earlier)
            write(target, "earlier");
        const QStringList before = entries(dir.path());
        {
            // The inner scope makes the destructor run at its closing brace, before the checks
            // that follow it.
            SafeFile file(target);
            QVERIFY(file.open().ok());
            file.device().write("new letter");
            QVERIFY(file.place().ok());
            QCOMPARE(read(target), QByteArray("new letter"));
            if (!byDestructor)
                file.restore();
        }
        QCOMPARE(read(target), earlier ? QByteArray("earlier") : QByteArray("<none>"));
        QCOMPARE(entries(dir.path()), before);
    }

    void confirmedStays()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("letter.pdf"));
        write(target, "earlier");
        // The earlier file gets owner read and write only, so the confirmed replacement can be
        // checked for the same bits.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            SafeFile file(target);
            QVERIFY(file.open().ok());
            file.device().write("new letter");
            QVERIFY(file.place().ok());
            file.confirm();
        }
        QCOMPARE(read(target), QByteArray("new letter"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("letter.pdf")});
        // An earlier file's permissions are kept.
        QCOMPARE(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(TestSafeFile)
#include "tst_safefile.moc"
