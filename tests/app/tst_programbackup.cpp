#include "loginscreen.h"
#include "mainwindow.h"
#include "programdriver.h"

#include <QtTest>

namespace {

const QString kManager = QStringLiteral("مدير");
const QString kClerk = QStringLiteral("کاربر");
const QString kPassword = QStringLiteral("1234");

} // namespace

// The daily backup as the assembled program makes it: at the first log-in
// of the day, once the main window shows; a failure is one message and the
// clerk works on.
class TestProgramBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLogInOfTheDayMakesIt_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("made") << false;
        QTest::newRow("failed: a file stands where the folder goes") << true;
    }

    void firstLogInOfTheDayMakesIt()
    {
        QFETCH(bool, fails);
        QString why;
        auto program = ProgramDriver::start(QStringLiteral("sqlite"), &why);
        QVERIFY2(program, qPrintable(why));
        // The program's clock stands at 1405/09/22; the folder is beside the database file.
        const QFileInfo database(program->db().connection().value(QStringLiteral("Data Source")));
        const QString folder = database.dir().filePath(QStringLiteral("backups"));
        const QString made = QDir(folder).filePath(database.completeBaseName() + QStringLiteral("-1405-09-22.db"));
        if (fails) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        QVERIFY(program->logIn(kManager, kPassword));
        QVERIFY(program->screens().main()->isVisible());
        const auto errors = [&] {
            QStringList out;
            for (const ScriptedMessages::Shown &s : program->messages().shown)
                if (s.kind == ScriptedMessages::Shown::Kind::Error)
                    out << s.text;
            return out;
        };
        if (fails) {
            QCOMPARE(errors().size(), 1);
            QVERIFY(errors()[0].contains(folder));
        } else {
            QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
            QVERIFY(QFileInfo(made).isFile());
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(made).fileName()});
        }
        const QDateTime written = QFileInfo(made).lastModified();

        // Another log-in the same day: nothing made again, nothing shown again.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(kClerk, kPassword));
        QCOMPARE(errors().size(), fails ? 1 : 0);
        QCOMPARE(QFileInfo(made).lastModified(), written);
    }
};

QTEST_MAIN(TestProgramBackup)
#include "tst_programbackup.moc"
