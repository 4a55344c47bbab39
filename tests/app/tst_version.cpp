/*
 * Runs each built program with --version from an empty temporary folder and with DISPLAY and
 * QT_QPA_PLATFORM removed, and expects a normal exit with code 0 and exactly its name, a space,
 * the CMake project version and a newline on standard output. A second test checks that the about
 * box's version text holds just the first two dot-separated parts of that same version.
 */
#include "aboutbox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The one version of the project (CMakeLists.txt) as the programs give it.
class TestVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programsSayTheProjectVersion_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("deposit") << QStringLiteral(DEPOSIT_PROGRAM) << QStringLiteral("deposit");
        QTest::newRow("deposit-admin") << QStringLiteral(DEPOSIT_ADMIN_PROGRAM) << QStringLiteral("deposit-admin");
    }

    void programsSayTheProjectVersion()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        // From a folder of no importance, and with no display: the version needs neither.
        QTemporaryDir elsewhere;
        QProcess p;
        p.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--version")});
        // Also false when the program cannot be started at all, so a missing binary fails here
        // within twenty seconds rather than hanging.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The version macro is joined to the literals at compile time, so it must expand to a
        // string literal.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), name + QStringLiteral(" " DEPOSIT_CMAKE_VERSION "\n"));
    }

    void aboutBoxSaysMajorAndMinor()
    {
        const QStringList parts = QStringLiteral(DEPOSIT_CMAKE_VERSION).split(u'.');
        // For a three-part version only the first two parts appear; a version with no dot leaves
        // the minor part empty, since value() gives an empty string past the end.
        QCOMPARE(AboutBox::kVersion, QStringLiteral("Version ") + parts.value(0) + u'.' + parts.value(1));
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
