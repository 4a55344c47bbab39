#include "database.h"
#include "pgrows.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QtTest>

#include <ctime>

// PostgreSQL read straight from its client library: the same values as
// through Qt's driver, and the statement's marks numbered as libpq wants.
class TestPgRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A statement is prepared on the server with the types of its first
    // values; a later date-time where a null was first bound must still be
    // stored as the workstation's wall time, and an unchanged text must go
    // on working after the connection was made again.
    void preparedStatementTakesALaterValueType()
    {
        if (!TestDatabase::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given (DEPOSIT_TEST_PG)");
        // In a zone away from UTC, where a date-time taken without its zone
        // would be stored hours off.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Tehran");
        tzset();
        const auto restore = qScopeGuard([&] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        QString why;
        const std::unique_ptr<TestDatabase> t = TestDatabase::create(QStringLiteral("postgresql"), &why);
        QVERIFY2(t, qPrintable(why));
        Database &db = t->db();
        const QString insert = QStringLiteral("INSERT INTO seporde (gharardad, time_sabt) VALUES (?, ?)");
        const QDateTime at(QDate(2026, 12, 14), QTime(9, 30, 15, 250));
        QVERIFY(db.exec(insert, {QStringLiteral("a"), QVariant(QMetaType::fromType<QDateTime>())}).ok());
        QVERIFY(db.exec(insert, {QStringLiteral("b"), at}).ok());
        auto other = t->connectAgain();
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                    .ok());
        // The write that finds the connection gone fails (a write is never
        // sent twice); the next connects again and prepares anew.
        QVERIFY(!db.exec(insert, {QStringLiteral("lost"), at}).ok());
        const Status again = db.exec(insert, {QStringLiteral("c"), at});
        QVERIFY2(again.ok(), qPrintable(again.message()));
        QStringList stored;
        QVERIFY(other->exec(QStringLiteral("SELECT gharardad, to_char(time_sabt, 'YYYY-MM-DD HH24:MI:SS.MS') "
                                           "FROM seporde ORDER BY \"ID\""),
                            {}, [&](const QSqlQuery &q) {
                                stored << q.value(0).toString() + u' ' + q.value(1).toString();
                            })
                    .ok());
        QCOMPARE(stored, (QStringList{QStringLiteral("a "), QStringLiteral("b 2026-12-14 09:30:15.250"),
                                      QStringLiteral("c 2026-12-14 09:30:15.250")}));
    }

    // On PostgreSQL record sets read straight from libpq's result; every
    // kind of value must come out as the Qt driver gives it, by type and value.
    void straightReadGivesTheDriversValues()
    {
        if (!TestDatabase::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given (DEPOSIT_TEST_PG)");
        QString why;
        const std::unique_ptr<TestDatabase> t = TestDatabase::create(QStringLiteral("postgresql"), &why);
        QVERIFY2(t, qPrintable(why));
        Database &db = t->db();
        QVERIFY(db.exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mablagh_seporde, "
                                       "mablagh_esterdad, cod_sherkat, tozihat, time_sabt, tik) VALUES "
                                       "('0012', 'شركت كيان ي', 999999999999999999, -5, 7, '', "
                                       "'2026-12-13 20:01:20.123456', 'ok'), "
                                       "('99/1', 'it''s \"?\"', 0, NULL, NULL, 'چرا؟ ?', '1899-12-30 14:05:09', NULL), "
                                       "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"))
                    .ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO masolin (image, total, system) VALUES (?, ?, 'xp')"),
                        {QByteArray("\x00\xFF\\x41'?", 8), qlonglong(-123456789012LL)})
                    .ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, sep_est, mablagh_sep, tarikh) "
                                       "VALUES ('12', 1, 500, '1402/01/05'), ('13', 2, NULL, '1402/01/06')"))
                    .ok());
        // A column a table made by hand holds in another type than the
        // program's: read from its value as the driver gives it.
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE noe_seporde ALTER COLUMN cod TYPE double precision")).ok());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO noe_seporde (cod, onvan) VALUES (5, 'a'), (NULL, 'b'), (7.0, NULL)")).ok());
        struct Read
        {
            QString table, condition;
            QStringList columns;
        };
        const QList<Read> reads = {
            {QStringLiteral("seporde"), {}, {}},
            {QStringLiteral("seporde"), QStringLiteral("gharardad <> 'x?y'"), {}},
            {QStringLiteral("masolin"), {}, {}},
            {QStringLiteral("noe_seporde"), {}, {}},
            {QStringLiteral("riz_seporde"), QStringLiteral("sep_est = 1"),
             {QStringLiteral("gharardad"), QStringLiteral("mablagh_sep"), QStringLiteral("tarikh")}},
        };
        for (const Read &read : reads) {
            QList<QList<QVariant>> straight, driver;
            for (bool on : {true, false}) {
                PgRows::setEnabled(on);
                RecordSet rs(db, read.table);
                if (!read.columns.isEmpty())
                    QVERIFY(rs.setColumns(read.columns).ok());
                if (!read.condition.isEmpty())
                    QVERIFY(rs.setReadCondition(read.condition).ok());
                const Status st = rs.open();
                PgRows::setEnabled(true);
                QVERIFY2(st.ok(), qPrintable(st.message()));
                QList<QList<QVariant>> &rows = on ? straight : driver;
                for (int r = 0; r < rs.count(); ++r) {
                    QList<QVariant> row;
                    for (int c = 0; c < rs.fields().size(); ++c)
                        row << rs.valueAt(r, c);
                    rows << row;
                }
            }
            QVERIFY(!straight.isEmpty());
            QCOMPARE(straight.size(), driver.size());
            for (int r = 0; r < straight.size(); ++r) {
                for (int c = 0; c < straight[r].size(); ++c) {
                    const QVariant &a = straight[r][c];
                    const QVariant &b = driver[r][c];
                    const QString where = QStringLiteral("%1 row %2 column %3: %4 / %5")
                                              .arg(read.table).arg(r).arg(c)
                                              .arg(a.toString(), b.toString());
                    QVERIFY2(a.isNull() == b.isNull(), qPrintable(where));
                    QVERIFY2(a.isNull() || (a.typeId() == b.typeId() && a == b), qPrintable(where));
                    // A date-time: the same wall time in the same kind of time, not only the same instant.
                    if (a.typeId() == QMetaType::QDateTime)
                        QVERIFY2(a.toDateTime().timeSpec() == b.toDateTime().timeSpec()
                                     && a.toDateTime().toString(Qt::ISODateWithMs)
                                         == b.toDateTime().toString(Qt::ISODateWithMs),
                                 qPrintable(where));
                }
            }
        }
    }

    // The '?' marks of a statement numbered for libpq; none inside quoted
    // text or names, and none when the marks and the values differ in number.
    void marksNumberedForLibpq_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marks") << "SELECT * FROM t WHERE a = ? AND b > ? LIMIT ?" << 3
                               << "SELECT * FROM t WHERE a = $1 AND b > $2 LIMIT $3";
        QTest::newRow("mark in text") << "SELECT * FROM t WHERE a = '?' AND b = ?" << 1
                                      << "SELECT * FROM t WHERE a = '?' AND b = $1";
        QTest::newRow("doubled quote") << "SELECT * FROM t WHERE a = 'it''s ?' AND b = ?" << 1
                                       << "SELECT * FROM t WHERE a = 'it''s ?' AND b = $1";
        QTest::newRow("mark in a name") << "SELECT \"a?\" FROM t WHERE b = ?" << 1
                                        << "SELECT \"a?\" FROM t WHERE b = $1";
        QTest::newRow("persian text") << "SELECT * FROM t WHERE a = 'چرا؟' AND b = ?" << 1
                                      << "SELECT * FROM t WHERE a = 'چرا؟' AND b = $1";
        QTest::newRow("too few values") << "SELECT * FROM t WHERE a = ? AND b = ?" << 1 << "";
        QTest::newRow("text left open") << "SELECT * FROM t WHERE a = 'x AND b = ?" << 1 << "";
    }

    void marksNumberedForLibpq()
    {
        QFETCH(QString, sql);
        QFETCH(int, values);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromUtf8(PgRows::numbered(sql, values)), expected);
    }
};

QTEST_GUILESS_MAIN(TestPgRows)
#include "tst_pgrows.moc"
