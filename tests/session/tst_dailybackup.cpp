#include "backupbox.h"
#include "clock.h"
#include "dailybackup.h"
#include "demodata.h"
#include "messages.h"
#include "smalldisk.h"
#include "tablesummary.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <thread>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// 2026-12-13 is 1405/09/22, the next day 1405/09/23.
const QDateTime kMorning(QDate(2026, 12, 13), QTime(8, 30));
const QString kToday = QStringLiteral("test-1405-09-22.db");
const QString kTomorrow = QStringLiteral("test-1405-09-23.db");

QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The embedded database's backup at the first log-in of a day: once a day,
// judged by the folder; the oldest removed only after a good new one; a
// failure shown once; the box that keeps the windows painting meanwhile.
class TestDailyBackup : public QObject
{
    Q_OBJECT

private:
    FixedClock m_clock{kMorning};
    ScriptedMessages m_messages;
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TestWorkstation> m_station;

    // A workstation on a new embedded database with the demo office.
    Workstation *office(const SiteSettings &settings = SiteSettings(), const QString &engine = QStringLiteral("sqlite"))
    {
        QString why;
        m_station.reset();
        m_data = TestDatabase::create(engine, &why);
        if (!m_data || !DemoData::load(m_data->db(), m_clock, {QStringLiteral("1234"), PasswordHash::minimum()}).ok())
            return nullptr;
        m_station = TestWorkstation::create(*m_data, m_clock, m_messages, settings, &why);
        return m_station ? &m_station->ws() : nullptr;
    }

    QString defaultFolder() const
    {
        return QFileInfo(m_data->connection().value(QStringLiteral("Data Source"))).dir().filePath(QStringLiteral("backups"));
    }

private Q_SLOTS:
    void init()
    {
        m_clock.set(kMorning);
        m_messages.shown.clear();
    }

    // Once a day, across restarts: the box's own thread makes it, a second
    // log-in the same day (or a restart) finds it, the next day makes another.
    // The file holds the same rows, for its owner and group only.
    void oncePerDay()
    {
        Workstation *ws = office();
        QVERIFY(ws);
        BackupBox box;
        const DailyBackup::Runner inTheBox = [&](const std::function<void()> &work) { box.run(work); };
        DailyBackup backup(*ws);
        QCOMPARE(backup.afterLogIn(inTheBox), DailyBackup::Outcome::Made);
        const QString folder = defaultFolder();
        QCOMPARE(files(folder), QStringList{kToday});

        m_clock.set(kMorning.addSecs(8 * 3600));
        QCOMPARE(backup.afterLogIn(inTheBox), DailyBackup::Outcome::AlreadyMade);
        QCOMPARE(DailyBackup(*ws).afterLogIn(inTheBox), DailyBackup::Outcome::AlreadyMade);
        QCOMPARE(files(folder), QStringList{kToday});

        m_clock.set(kMorning.addDays(1));
        QCOMPARE(backup.afterLogIn(inTheBox), DailyBackup::Outcome::Made);
        QCOMPARE(files(folder), (QStringList{kToday, kTomorrow}));
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'\n')));

        const QString made = QDir(folder).filePath(kTomorrow);
        QCOMPARE(QFile::permissions(made) & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
        Database copy{ConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + made)};
        QVERIFY(copy.open().ok());
        QCOMPARE(tableSummary(copy), tableSummary(m_data->db()));
    }

    // A relative folder is taken from the working folder; only the oldest of
    // this database's daily files beyond the keep count go, other files stay.
    void oldestRemovedAfterAGoodOne()
    {
        SiteSettings settings;
        settings.setValue(DailyBackup::kFolderKey, QStringLiteral("saved\\daily"));
        settings.setValue(DailyBackup::kKeepKey, QStringLiteral("3"));
        Workstation *ws = office(settings);
        QVERIFY(ws);
        const QString folder = m_station->filePath(QStringLiteral("saved/daily"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList earlier{QStringLiteral("test-1404-12-29.db"), QStringLiteral("test-1405-01-01.db"),
                                  QStringLiteral("test-1405-09-20.db"), QStringLiteral("test-1405-09-21.db")};
        const QStringList others{QStringLiteral("other-1300-01-01.db"), QStringLiteral("test-1405-09-01.db.txt")};
        for (const QString &name : earlier + others)
            QVERIFY(write(QDir(folder).filePath(name), "earlier"));

        QCOMPARE(DailyBackup(*ws).afterLogIn(), DailyBackup::Outcome::Made);
        QStringList expected = others + QStringList{QStringLiteral("test-1405-09-20.db"),
                                                    QStringLiteral("test-1405-09-21.db"), kToday};
        expected.sort();
        QCOMPARE(files(folder), expected);
    }

    void failureIsShownOnceAndKeepsTheOldOnes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the folder is a file") << QStringLiteral("file");
        QTest::newRow("the folder is on a full disk") << QStringLiteral("full disk");
        QTest::newRow("the folder is not writable") << QStringLiteral("read-only");
        QTest::newRow("the keep count is not a number") << QStringLiteral("keep");
    }

    // Nothing removed, nothing half written, one message; the next log-in
    // of the day leaves it at that, the next day tries again.
    void failureIsShownOnceAndKeepsTheOldOnes()
    {
        QFETCH(QString, fault);
        std::unique_ptr<SmallDisk> disk;
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("backups"));
        if (fault == u"full disk") {
            disk = std::make_unique<SmallDisk>(16384);
            if (!disk->isReady())
                QSKIP("no small file system can be mounted here (needs root)");
            folder = disk->path();
        }
        QVERIFY(fault == u"file" ? write(folder, "not a folder") : QDir().mkpath(folder));
        const QString old = QDir(folder).filePath(QStringLiteral("test-1405-09-01.db"));
        if (fault != u"file")
            QVERIFY(write(old, "the oldest backup"));
        if (fault == u"read-only") {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
#ifndef Q_OS_WIN
            if (::geteuid() == 0)
                QSKIP("root writes into any folder");
#endif
        }
        SiteSettings settings;
        settings.setValue(DailyBackup::kFolderKey, folder);
        settings.setValue(DailyBackup::kKeepKey, fault == u"keep" ? QStringLiteral("fourteen") : QStringLiteral("1"));
        Workstation *ws = office(settings);
        QVERIFY(ws);
        const QStringList before = fault == u"file" ? QStringList() : files(folder);

        DailyBackup backup(*ws);
        QCOMPARE(backup.afterLogIn(), DailyBackup::Outcome::Failed);
        QCOMPARE(backup.afterLogIn(), DailyBackup::Outcome::NotKept);
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(m_messages.shown[0].text.startsWith(DailyBackup::kFailed.section(u'\n', 0, 0)));
        if (fault == u"file") {
            QCOMPARE(read(folder), QByteArray("not a folder"));
        } else {
            QCOMPARE(files(folder), before);
            QCOMPARE(read(old), QByteArray("the oldest backup"));
        }
        m_clock.set(kMorning.addDays(1));
        QCOMPARE(backup.afterLogIn(), DailyBackup::Outcome::Failed);
        QCOMPARE(m_messages.shown.size(), 2);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A server's backups are the server's: nothing is made, nothing shown.
    void serverDatabaseIsLeftAlone()
    {
        if (TestDatabase::postgresServer().isEmpty())
            QSKIP("DEPOSIT_TEST_PG is not set");
        QTemporaryDir dir;
        SiteSettings settings;
        settings.setValue(DailyBackup::kFolderKey, dir.filePath(QStringLiteral("backups")));
        Workstation *ws = office(settings, QStringLiteral("postgresql"));
        QVERIFY(ws);
        QCOMPARE(DailyBackup(*ws).afterLogIn(), DailyBackup::Outcome::NotKept);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("backups"))));
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Work that takes longer than a moment: timers run and the windows paint
    // meanwhile, the box shows and goes again; quick work never shows it.
    void boxShowsOnlyForLongWork()
    {
        BackupBox box;
        bool shown = false;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            shown = shown || box.isVisible();
        });
        timer.start();
        box.run([] { std::this_thread::sleep_for(BackupBox::kShowAfter + std::chrono::milliseconds(400)); });
        QVERIFY(shown);
        QVERIFY(ticks > 10);
        QVERIFY(!box.isVisible());

        shown = false;
        std::thread::id ranOn;
        box.run([&] { ranOn = std::this_thread::get_id(); });
        QVERIFY(ranOn != std::this_thread::get_id());
        QTest::qWait(50);
        QVERIFY(!shown);
    }
};

QTEST_MAIN(TestDailyBackup)
#include "tst_dailybackup.moc"
