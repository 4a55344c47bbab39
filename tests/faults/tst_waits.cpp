#include "database.h"
#include "frozenserver.h"
#include "recordset.h"
#include "rowarrival.h"
#include "testdatabase.h"
#include "waitbox.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

// What keeps a statement waiting.
enum class Hold {
    FrozenRead,  // the server stopped answering during a read
    FrozenWrite, // the same during the second write of a transaction
    TableLock,   // another workstation holds the table
};

QString faultServer()
{
    return qEnvironmentVariable("DEPOSIT_TEST_PG_FAULTS");
}

} // namespace

// A window that waits for the database never freezes: what the wait box
// serves runs off the window's thread, the window goes on painting and
// running its timers, the box shows while the wait lasts and goes when it
// ends, and work a timer starts meanwhile is told the database is busy
// instead of running on the connection in use.
class TestWaits : public QObject
{
    Q_OBJECT

private:
    struct Watch
    {
        int ticks = 0;
        bool boxSeen = false;
        Status nested;
        bool nestedAsked = false;
    };

    // Counts the window thread's timer ticks while `work` runs, and once
    // starts a statement of its own from a tick, as a poll would.
    static Status watched(Database &db, const WaitBox &box, Watch *watch, const std::function<Status()> &work)
    {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++watch->ticks;
            watch->boxSeen = watch->boxSeen || box.isVisible();
            if (!watch->nestedAsked) {
                watch->nestedAsked = true;
                watch->nested = db.exec(QStringLiteral("SELECT 1"), {}, [](const QSqlQuery &) {});
            }
        });
        timer.start();
        const Status st = work();
        timer.stop();
        return st;
    }

    static QString dataDirectory(Database &db)
    {
        QString dir;
        (void)db.exec(QStringLiteral("SHOW data_directory"), {}, [&](const QSqlQuery &q) { dir = q.value(0).toString(); });
        return dir;
    }

private Q_SLOTS:
    void quickCallsRunWithoutTheBox_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    // Nothing of the wait shows, and nothing else runs meanwhile, for a
    // call that answers at once: reads, a write and its commit.
    void quickCallsRunWithoutTheBox()
    {
        QFETCH(QString, engine);
        QString why;
        auto data = TestDatabase::create(engine, &why);
        QVERIFY2(data, qPrintable(why));
        Database &db = data->db();
        WaitBox box;
        box.serve(db);
        Watch watch;
        const Status st = watched(db, box, &watch, [&] {
            Transaction tx(db);
            if (!tx.started().ok())
                return tx.started();
            for (int i = 0; i < 20; ++i) {
                if (Status s = db.exec(QStringLiteral("INSERT INTO sherkat (onvan_sherkat) VALUES (?)"),
                                       {QStringLiteral("شركت %1").arg(i)});
                    !s.ok())
                    return s;
            }
            int rows = 0;
            if (Status s = db.exec(QStringLiteral("SELECT * FROM sherkat"), {}, [&](const QSqlQuery &) { ++rows; });
                !s.ok() || rows != 20)
                return s.ok() ? Status::failure(QStringLiteral("rows: %1").arg(rows)) : s;
            return tx.commit();
        });
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(watch.ticks, 0);
        QVERIFY(!watch.boxSeen);
        QVERIFY(!db.isWaiting());
    }

    void longWaitKeepsTheWindowAlive_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("hold");
        QTest::newRow("sqlite, another workstation writing") << QStringLiteral("sqlite") << int(Hold::TableLock);
        QTest::newRow("postgresql, another workstation holding the table")
            << QStringLiteral("postgresql") << int(Hold::TableLock);
        QTest::newRow("postgresql, server frozen during a read") << QStringLiteral("postgresql") << int(Hold::FrozenRead);
        QTest::newRow("postgresql, server frozen during a transaction")
            << QStringLiteral("postgresql") << int(Hold::FrozenWrite);
    }

    void longWaitKeepsTheWindowAlive()
    {
        QFETCH(QString, engine);
        QFETCH(int, hold);
        if (engine == u"postgresql") {
            if (faultServer().isEmpty())
                QSKIP("DEPOSIT_TEST_PG_FAULTS is not set");
            // A server of its own: this one is frozen.
            qputenv("DEPOSIT_TEST_PG", faultServer().toUtf8());
        }
        QString why;
        auto data = TestDatabase::create(engine, &why);
        QVERIFY2(data, qPrintable(why));
        Database &db = data->db();
        db.setStatementTimeout(2);
        const QString insert = QStringLiteral("INSERT INTO sherkat (onvan_sherkat) VALUES (?)");
        QVERIFY(db.exec(insert, {QStringLiteral("پيش از انتظار")}).ok());

        auto other = data->connectAgain();
        QVERIFY(other);
        Frozen server(engine == u"postgresql" ? dataDirectory(*other) : QString());
        WaitBox box;
        box.serve(db);
        Watch watch;
        Status st;
        switch (Hold(hold)) {
        case Hold::TableLock: {
            QVERIFY(other->begin().ok());
            const QString lock = engine == u"sqlite" ? QStringLiteral("DELETE FROM sherkat")
                                                     : QStringLiteral("LOCK TABLE sherkat IN ACCESS EXCLUSIVE MODE");
            QVERIFY(other->exec(lock).ok());
            st = watched(db, box, &watch, [&] { return db.exec(insert, {QStringLiteral("در انتظار")}); });
            other->rollback();
            break;
        }
        case Hold::FrozenRead:
            QVERIFY(server.freeze());
            st = watched(db, box, &watch, [&] {
                return db.exec(QStringLiteral("SELECT * FROM sherkat"), {}, [](const QSqlQuery &) {});
            });
            break;
        case Hold::FrozenWrite:
            st = watched(db, box, &watch, [&] {
                Transaction tx(db);
                if (Status s = db.exec(insert, {QStringLiteral("اول")}); !s.ok())
                    return Status::failure(QStringLiteral("first write: ") + s.message());
                if (!server.freeze())
                    return Status::failure(QStringLiteral("not frozen"));
                if (Status s = db.exec(insert, {QStringLiteral("دوم")}); !s.ok())
                    return s;
                return tx.commit();
            });
            break;
        }
        server.thaw();

        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(Database::timeoutMessage()), qPrintable(st.message()));
        // About 2 s at 20 ms a tick, however busy the machine: far more than none.
        QVERIFY2(watch.ticks >= 10, qPrintable(QString::number(watch.ticks)));
        QVERIFY(watch.boxSeen);
        QVERIFY(!box.isVisible());
        QVERIFY(watch.nestedAsked);
        QCOMPARE(watch.nested.message(), Database::busyMessage());

        // The same connection works again, and holds only what was committed.
        int rows = -1;
        const Status read = db.exec(QStringLiteral("SELECT COUNT(*) FROM sherkat"), {},
                                    [&](const QSqlQuery &q) { rows = q.value(0).toInt(); });
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(rows, 1);
        QVERIFY(db.exec(insert, {QStringLiteral("پس از انتظار")}).ok());
    }

    void rowsArrivingDuringAWaitAllArrive_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    // A grid's rows arriving in parts while the window waits for a lock on
    // another call: the parts the timer asks for meanwhile wait for the call
    // to end, and every row arrives afterwards, none refused.
    void rowsArrivingDuringAWaitAllArrive()
    {
        QFETCH(QString, engine);
        QString why;
        auto data = TestDatabase::create(engine, &why);
        QVERIFY2(data, qPrintable(why));
        Database &db = data->db();
        const QString insert = QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)");
        {
            Transaction tx(db);
            for (int i = 1; i <= 3000; ++i)
                QVERIFY(db.exec(insert, {i, QStringLiteral("شركت %1").arg(i)}).ok());
            QVERIFY(tx.commit().ok());
        }
        auto other = data->connectAgain();
        QVERIFY(other);
        WaitBox box;
        box.serve(db);

        RecordSet companies(db, QStringLiteral("sherkat"));
        companies.setFirstRows(5);
        QVERIFY(companies.open().ok());
        QVERIFY(!companies.isComplete());
        RowArrival arrival;
        QStringList failures;
        connect(&arrival, &RowArrival::failed, this, [&](const QString &message) { failures << message; });
        arrival.follow(companies);

        // Another workstation holds the table for a while; this one's write waits for it.
        QVERIFY(other->begin().ok());
        const QString lock = engine == u"sqlite" ? QStringLiteral("DELETE FROM sherkat WHERE cod_sherkat = 1")
                                                 : QStringLiteral("LOCK TABLE sherkat IN ACCESS EXCLUSIVE MODE");
        QVERIFY(other->exec(lock).ok());
        int ticksWaiting = 0;
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, this, [&] { other->rollback(); });
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] { ticksWaiting += db.isWaiting() ? 1 : 0; });
        release.start(800);
        watch.start();
        const Status written = db.exec(insert, {3001, QStringLiteral("پس از انتظار")});
        watch.stop();
        QVERIFY2(written.ok(), qPrintable(written.message()));
        QVERIFY2(ticksWaiting >= 5, qPrintable(QString::number(ticksWaiting)));

        QTRY_VERIFY_WITH_TIMEOUT(companies.isComplete(), 10000);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'|')));
        // The snapshot's rows, all of them (the row written after it opened is not one).
        QCOMPARE(companies.totalCount(), 3000);
    }
};

QTEST_MAIN(TestWaits)
#include "tst_waits.moc"
