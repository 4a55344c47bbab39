#include "audit.h"
#include "recordset.h"
#include "testdatabase.h"
#include "waitbox.h"

#include <QSqlQuery>
#include <QtTest>

#include <thread>

namespace {

// What makes a save fail inside its transaction.
enum class Failure {
    Refused,         // another workstation changed the field meanwhile
    FailedStatement, // a statement the database refuses (a key already taken)
    FailedHistory,   // the change history cannot be written
};

int countOf(Database &db, const QString &sql, const QVariantList &binds = {})
{
    int n = -1;
    const Status st = db.exec(sql, binds, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
    return st.ok() ? n : -1;
}

} // namespace

// A save that fails, for whatever reason, ends its transaction on the
// database: with the wait handling of the desktop program (the wait box
// serving the connection), the server is left with no session in a
// transaction and SQLite with no write lock, and what the same connection
// writes next is stored, seen by another workstation at once and still
// there once the connection is closed.
class TestTransactionEnds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedSaveEndsItsTransaction_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("failure");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, refused save", qPrintable(engine)) << engine << int(Failure::Refused);
            QTest::addRow("%s, failed statement", qPrintable(engine)) << engine << int(Failure::FailedStatement);
            QTest::addRow("%s, failed history write", qPrintable(engine)) << engine << int(Failure::FailedHistory);
        }
    }

    void failedSaveEndsItsTransaction()
    {
        QFETCH(QString, engine);
        QFETCH(int, failure);
        QString why;
        auto data = TestDatabase::create(engine, &why);
        QVERIFY2(data, qPrintable(why));
        Database &db = data->db();
        Auditor auditor([] {
            return AuditContext{QStringLiteral("مدير"), QStringLiteral("pc-1"), QStringLiteral("1405/09/23"),
                                QDateTime::currentDateTime()};
        });
        db.setAuditor(&auditor);
        const QString insert = QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)");
        QVERIFY(db.exec(insert, {1, QStringLiteral("البرز")}).ok());
        QVERIFY(db.exec(insert, {2, QStringLiteral("زاگرس")}).ok());
        int backend = -1;
        if (engine == u"postgresql")
            QVERIFY(db.exec(QStringLiteral("SELECT pg_backend_pid()"), {},
                            [&](const QSqlQuery &q) { backend = q.value(0).toInt(); })
                        .ok());

        auto other = data->connectAgain();
        QVERIFY(other);
        other->setStatementTimeout(2);

        // The wait handling the desktop program gives its connection.
        WaitBox box;
        box.serve(db);

        RecordSet companies(db, QStringLiteral("sherkat"), QStringLiteral("cod_sherkat"));
        QVERIFY(companies.open().ok());
        QVERIFY(companies.first());
        switch (Failure(failure)) {
        case Failure::Refused:
            QVERIFY(other->exec(QStringLiteral("UPDATE sherkat SET onvan_sherkat = ? WHERE cod_sherkat = 1"),
                                {QStringLiteral("البرز ديگر")})
                        .ok());
            break;
        case Failure::FailedStatement:
            companies.setAfterWrite([&db](int id, const QStringList &, QHash<QString, QVariant> *) {
                return db.exec(QStringLiteral("INSERT INTO sherkat (\"ID\", onvan_sherkat) VALUES (?, ?)"),
                               {id, QStringLiteral("دوباره")});
            });
            break;
        case Failure::FailedHistory:
            QVERIFY(breakHistoryWrites(*other) >= 0);
            break;
        }
        QVERIFY(companies.edit().ok());
        QVERIFY(companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("البرز نو")).ok());
        const Status refused = companies.post();
        QVERIFY(!refused.ok());
        QCOMPARE(companies.changedElsewhere(), Failure(failure) == Failure::Refused);
        QVERIFY(!db.inTransaction());
        companies.cancel();

        // Nothing of the save is held open on the database.
        if (engine == u"postgresql") {
            QStringList states;
            QVERIFY(other->exec(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = ?"), {backend},
                                [&](const QSqlQuery &q) { states << q.value(0).toString(); })
                        .ok());
            QCOMPARE(states, QStringList{QStringLiteral("idle")});
        } else {
            // Another workstation writes at once (it would wait for a lock still held, then fail).
            const Status written = other->exec(insert, {3, QStringLiteral("دماوند")});
            QVERIFY2(written.ok(), qPrintable(written.message()));
        }
        const QString stored = Failure(failure) == Failure::Refused ? QStringLiteral("البرز ديگر") : QStringLiteral("البرز");
        QCOMPARE(countOf(*other, QStringLiteral("SELECT COUNT(*) FROM sherkat WHERE onvan_sherkat = ?"), {stored}), 1);

        // The next save and a message of the same connection are stored.
        companies.setAfterWrite({});
        if (Failure(failure) == Failure::FailedHistory)
            db.setAuditor(nullptr);
        QVERIFY(companies.locate(QStringLiteral("cod_sherkat"), 2));
        QVERIFY(companies.edit().ok());
        QVERIFY(companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("زاگرس نو")).ok());
        const Status saved = companies.post();
        QVERIFY2(saved.ok(), qPrintable(saved.message()));
        const Status sent = db.exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"text\", sendto_user, alarm) "
                                                   "VALUES (?, ?, ?, ?)"),
                                    {QStringLiteral("مدير"), QStringLiteral("سلام"), QStringLiteral("کاربر"),
                                     QStringLiteral("y")});
        QVERIFY2(sent.ok(), qPrintable(sent.message()));
        const QString savedCount = QStringLiteral("SELECT COUNT(*) FROM sherkat WHERE onvan_sherkat = ?");
        const QString messageCount = QStringLiteral("SELECT COUNT(*) FROM \"Message\" WHERE \"text\" = ?");
        QCOMPARE(countOf(*other, savedCount, {QStringLiteral("زاگرس نو")}), 1);
        QCOMPARE(countOf(*other, messageCount, {QStringLiteral("سلام")}), 1);

        // And they stay once the workstation has gone.
        db.close();
        QCOMPARE(countOf(*other, savedCount, {QStringLiteral("زاگرس نو")}), 1);
        QCOMPARE(countOf(*other, messageCount, {QStringLiteral("سلام")}), 1);
    }

    void connectionIsUsedOnlyOnItsThread_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    // A statement asked from another thread than the one that opened the
    // connection fails at once, without reaching the engine, and the
    // connection goes on working on its own thread.
    void connectionIsUsedOnlyOnItsThread()
    {
        QFETCH(QString, engine);
        QString why;
        auto data = TestDatabase::create(engine, &why);
        QVERIFY2(data, qPrintable(why));
        Database &db = data->db();
        Status elsewhere;
        std::thread other([&] { elsewhere = db.exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat) VALUES (1)")); });
        other.join();
        QVERIFY(!elsewhere.ok());
        QVERIFY2(elsewhere.message().contains(QStringLiteral("thread that opened it")), qPrintable(elsewhere.message()));
        QVERIFY(!db.inTransaction());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat) VALUES (2)")).ok());
        QCOMPARE(countOf(db, QStringLiteral("SELECT COUNT(*) FROM sherkat")), 1);
    }
};

QTEST_MAIN(TestTransactionEnds)
#include "tst_transactionends.moc"
