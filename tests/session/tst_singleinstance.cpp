#include <QProcess>
#include <QUuid>
#include <QtTest>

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
        QTRY_VERIFY_WITH_TIMEOUT((first.waitForReadyRead(100), first.peek(64).contains("first")), 10000);

        QProcess second;
        second.start(QStringLiteral(PROBE_PATH), {key});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("second"));
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.readAllStandardOutput(), QByteArray("first\nactivated\n"));
    }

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

    void copyThatCrashedDoesNotBlock()
    {
        const QString key = QStringLiteral("/opt/deposit-test/") + QUuid::createUuid().toString();
        QProcess crashed;
        crashed.start(QStringLiteral(PROBE_PATH), {key});
        QTRY_VERIFY_WITH_TIMEOUT((crashed.waitForReadyRead(100), crashed.peek(64).contains("first")), 10000);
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
