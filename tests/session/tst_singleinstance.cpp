/*
 * Tests SingleInstance with real processes and with objects built in this process. The probe
 * program at PROBE_PATH takes a key and, optionally, a lock folder and a stale time. It prints
 * first when it holds the instance, prints second when it meets a running copy and ends, and
 * prints activated when a later start reaches it. Tests compare those lines across two processes
 * to see which one won. Other tests plant a file at lockPath, call claim with ScriptedMessages and
 * check what was shown. Every test uses a key made unique by a fresh UUID, so runs and leftover
 * locks never share a name.
 */
#include "messages.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <unistd.h>

namespace {

// A new UUID on each call gives every test its own key, so a lock left by an earlier run cannot
// interfere.
QString newKey()
{
    return QStringLiteral("/opt/deposit-test/") + QUuid::createUuid().toString();
}

// Starts the probe and waits for its first line.
bool startFirst(QProcess &probe, const QStringList &arguments)
{
    probe.start(QStringLiteral(PROBE_PATH), arguments);
    if (!probe.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        probe.waitForReadyRead(100);
        // peek leaves the bytes in the buffer, so a later readAllStandardOutput still sees the
        // whole output from its start.
        if (probe.peek(64).contains("first"))
            return true;
    }
    return false;
}

} // namespace

// Two real processes of the same installation.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartBringsFirstForward()
    {
        const QString key = QStringLiteral("/opt/deposit-test/") + QUuid::createUuid().toString();
        QProcess first;
        first.start(QStringLiteral(PROBE_PATH), {key});
        QVERIFY(first.waitForStarted());
        // Each attempt waits up to 100 ms for output and then peeks; the second copy must not
        // start before the first holds the instance.
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("first")), 10000);

        QProcess second;
        second.start(QStringLiteral(PROBE_PATH), {key});
        // The second copy ends on its own after reaching the first one.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("second"));
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(first.waitForFinished(10000));
        // The first copy prints activated once reached by the second and then ends, so its whole
        // output is exactly these two lines.
        QCOMPARE(first.readAllStandardOutput(), QByteArray("first\nactivated\n"));
    }

    // Keys that differ under one base are separate installations, so both probes print first;
    // neither ends by itself here, so both are killed and reaped.
    void otherInstallationRunsAlongside()
    {
        const QString base = QStringLiteral("/opt/deposit-test/") + QUuid::createUuid().toString();
        QProcess first;
        first.start(QStringLiteral(PROBE_PATH), {base + QStringLiteral("/a")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("first")), 10000);
        QProcess other;
        other.start(QStringLiteral(PROBE_PATH), {base + QStringLiteral("/b")});
        QTRY_VERIFY_WITH_TIMEOUT((other.waitForReadyRead(100), other.peek(64).contains("first")), 10000);
        other.kill();
        first.kill();
        other.waitForFinished();
        first.waitForFinished();
    }

    // What is found at the lock's name when the program starts and no copy runs.
    void lockNobodyHoldsIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("foreign");
        // Row label: an empty file the program may take over.
        QTest::newRow("empty file") << QByteArray() << false;
        // What a copy of another account that runs now writes: its process lives.
        QTest::newRow("another account's lock") << QByteArray("live") << true;
        QTest::newRow("another account's empty file") << QByteArray() << true;
        // Row label: the content of a lock whose process is gone.
        QTest::newRow("process gone") << QByteArray("2147483600\ndeposit\n\n") << false;
        QTest::newRow("not a lock file") << QByteArray("\x01\x02garbage") << false;
    }

    void lockNobodyHoldsIsTakenOver()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, foreign);
        // Changing a file's owner to another account needs root, so those rows are skipped for
        // other users.
        if (foreign && ::geteuid() != 0)
            QSKIP("a file of another account is made only by root");
        QTemporaryDir folder;
        const QString key = newKey();
        SingleInstance guard(key, folder.path());
        // Takes a real lock in a separate file of the same folder only to copy its content; that
        // lock is released when this block ends.
        if (content == "live") {
            QLockFile running(folder.filePath(QStringLiteral("running.lock")));
            QVERIFY(running.tryLock(0));
            QFile written(folder.filePath(QStringLiteral("running.lock")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            content = written.readAll();
        }
        QFile lock(guard.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        if (foreign)
            QCOMPARE(::chown(QFile::encodeName(lock.fileName()).constData(), 65534, 65534), 0);

        ScriptedMessages messages;
        // In every row the file is taken over without any message being shown.
        QVERIFY(guard.claim(messages));
        QVERIFY(messages.shown.isEmpty());
        // Taken over for good: a second start meets this copy, not the old file.
        QProcess second;
        second.start(QStringLiteral(PROBE_PATH), {key, folder.path()});
        QVERIFY(second.waitForFinished(10000));
        QVERIFY(second.readAllStandardOutput().startsWith("second\n"));
    }

    // A copy that runs is refused whatever the age of its lock, and the
    // refused start says why it ends.
    void liveCopyRefusedWithMessage()
    {
        QTemporaryDir folder;
        const QString key = newKey();
        QProcess first;
        QVERIFY(startFirst(first, {key, folder.path(), QStringLiteral("200")}));
        // Waits 600 ms so the first copy's lock is older than the stale time of 200 given to both
        // probes.
        QTest::qWait(600); // older than the stale time given

        QProcess second;
        second.start(QStringLiteral(PROBE_PATH), {key, folder.path(), QStringLiteral("200")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.readAllStandardOutput(), QByteArray("second\n"));
        // The refused start writes the brought-forward text to standard error, followed by a line
        // end.
        QCOMPARE(QString::fromUtf8(second.readAllStandardError()), SingleInstance::kBroughtForward + u'\n');
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.readAllStandardOutput(), QByteArray("first\nactivated\n"));
    }

    // A copy that holds the lock but answers nothing (hung): still refused, said so.
    void hungCopyRefusedWithMessage()
    {
        QTemporaryDir folder;
        const QString key = newKey();
        // The test process holds the lock itself but never answers an activation, which claim sees
        // as a copy that does not answer.
        QLockFile held(SingleInstance(key, folder.path()).lockPath());
        QVERIFY(held.tryLock(0));
        ScriptedMessages messages;
        QVERIFY(!SingleInstance(key, folder.path()).claim(messages));
        QCOMPARE(messages.texts(), QStringList{SingleInstance::kNotAnswering});
    }

    // Where no lock can be made the program runs unguarded rather than not at all.
    void noPlaceForTheLockStillRuns()
    {
        QTemporaryDir folder;
        ScriptedMessages messages;
        // The lock folder does not exist, so no lock file can be made there.
        SingleInstance guard(newKey(), folder.filePath(QStringLiteral("missing/folder")));
        QVERIFY(guard.claim(messages));
        QVERIFY(messages.shown.isEmpty());
    }

    // The lock is the user's own: in the runtime folder, else named with the user's number.
    void lockInTheUsersOwnPlace_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("XDG_RUNTIME_DIR set") << true;
        QTest::newRow("no runtime folder") << false;
    }

    void lockInTheUsersOwnPlace()
    {
        QFETCH(bool, runtimeFolder);
        QTemporaryDir runtime;
        // isNull below tells an unset variable from one set to an empty value, so the environment
        // is restored exactly as it was.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        if (runtimeFolder)
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Built with the key alone, so the guard chooses the lock folder itself; the variable is
        // restored before any check can end the test.
        const QString path = SingleInstance(newKey()).lockPath();
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
        const QFileInfo lock(path);
        if (runtimeFolder) {
            QCOMPARE(lock.absolutePath(), QDir(runtime.path()).absolutePath());
        } else {
            QCOMPARE(lock.absolutePath(), QDir::temp().absolutePath());
            // Without a runtime folder the lock goes into the temporary folder and its name starts
            // with deposit- and the effective user id.
            QVERIFY2(lock.fileName().startsWith(QStringLiteral("deposit-%1-").arg(::geteuid())), qPrintable(path));
        }
    }

    void copyThatCrashedDoesNotBlock()
    {
        const QString key = QStringLiteral("/opt/deposit-test/") + QUuid::createUuid().toString();
        QProcess crashed;
        crashed.start(QStringLiteral(PROBE_PATH), {key});
        QTRY_VERIFY_WITH_TIMEOUT((crashed.waitForReadyRead(100), crashed.peek(64).contains("first")), 10000);
        // Killing the copy stops it without any shutdown code, leaving its lock file behind; the
        // next start must still become first.
        crashed.kill();
        crashed.waitForFinished();
        QProcess next;
        next.start(QStringLiteral(PROBE_PATH), {key});
        QTRY_VERIFY_WITH_TIMEOUT((next.waitForReadyRead(100), next.peek(64).contains("first")), 10000);
        next.kill();
        next.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
