#include "admincommands.h"
#include "clock.h"
#include "databasecopy.h"
#include "demodata.h"
#include "recordset.h"
#include "schema.h"
#include "schemaupgrade.h"
#include "tablesummary.h"
#include "testdatabase.h"
#include "zonefortest.h"

#include <QSqlQuery>
#include <QtTest>

#include <array>

namespace {

// Values a careless copy loses: the largest amount, Persian text with a
// zero-width non-joiner and an apostrophe, NULL beside an empty text, and
// a time to the millisecond.
const qlonglong kLargest = 999999999999999999LL;
const QString kPersian = QStringLiteral("شركت بين‌المللي ساختمان 'نمونه'");
const QDateTime kTime(QDate(2026, 12, 13), QTime(20, 1, 20, 345));

int copy(const QString &from, const QString &to, QString *output, bool replace = false)
{
    // The test's own connections keep the source open: no workstation uses it.
    QStringList args{QStringLiteral("copy"), QStringLiteral("--from"), from, QStringLiteral("--to"), to,
                     QStringLiteral("--force")};
    if (replace)
        args << QStringLiteral("--replace");
    const int code = runAdminCommand(args, output);
    // A copy is recorded in the target's history: that one row is taken out
    // again, so the target compares with its source row for row.
    if (code == 0) {
        Database target{ConnectionString(to)};
        if (!target.open().ok() || dropToolEvents(target) != 1)
            return -1;
    }
    return code;
}

} // namespace

// deposit-admin copy: every table from one engine to another and back,
// keys and all; a target that holds rows, and a copy that fails midway.
class TestAdminCopy : public QObject
{
    Q_OBJECT

private:
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};

    // The demo office and the rows that test the values' forms.
    bool fill(Database &db)
    {
        if (!DemoData::load(db, m_clock, {QStringLiteral("1234"), PasswordHash::minimum()}).ok())
            return false;
        RecordSet lines(db, QStringLiteral("riz_seporde"));
        if (!lines.open().ok() || !lines.append().ok())
            return false;
        const bool set = lines.setValue(QStringLiteral("mablagh_sep"), kLargest).ok()
            && lines.setValue(QStringLiteral("onvan_sherkat"), kPersian).ok()
            // empty, beside the NULLs of the untouched columns
            && lines.setValue(QStringLiteral("tozihat"), QStringLiteral("")).ok();
        return set && lines.post().ok()
            && db.exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"text\", \"time\") VALUES (?, ?, ?)"),
                       {QStringLiteral("مدير"), kPersian, kTime})
                   .ok();
    }

    // SQLite, the engine `between`, SQLite again, all empty; the last is
    // null (*why says why) unless all three were made.
    static std::array<std::unique_ptr<TestDatabase>, 3> roundTripDatabases(const QString &between, QString *why)
    {
        std::array<std::unique_ptr<TestDatabase>, 3> dbs{TestDatabase::create(QStringLiteral("sqlite"), why),
                                                         TestDatabase::create(between, why),
                                                         TestDatabase::create(QStringLiteral("sqlite"), why)};
        if (!dbs[0] || !dbs[1])
            dbs[2].reset();
        return dbs;
    }

    // The smallest key of a table; 0 when it has no rows.
    static qint64 firstKey(Database &db, const QString &table)
    {
        qint64 id = 0;
        (void)db.exec(QStringLiteral("SELECT MIN(\"ID\") FROM %1").arg(db.dialect().quote(table)), {},
                      [&](const QSqlQuery &q) { id = q.value(0).toLongLong(); });
        return id;
    }

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("between");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(QStringLiteral("sqlite, ") + engine + QStringLiteral(", sqlite"))) << engine;
    }

    // SQLite to the other engine and back: the same rows, the same values,
    // and new rows on the copy take keys past the copied ones.
    void roundTrip()
    {
        QFETCH(QString, between);
        QString why;
        auto [first, middle, last] = roundTripDatabases(between, &why);
        QVERIFY2(last, qPrintable(why));
        QVERIFY(fill(first->db()));

        QString output;
        QCOMPARE(copy(first->connection().text(), middle->connection().text(), &output), 0);
        QVERIFY2(output.contains(QStringLiteral("every table checked")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("DIFFER")), qPrintable(output));
        QCOMPARE(copy(middle->connection().text(), last->connection().text(), &output), 0);
        const QStringList before = tableSummary(first->db());
        QCOMPARE(tableSummary(last->db()), before);
        QCOMPARE(tableSummary(middle->db()), before);

        // The values themselves, read back from the last copy.
        QList<QVariantList> read;
        QVERIFY(last->db()
                    .exec(QStringLiteral("SELECT mablagh_sep, onvan_sherkat, tozihat, bank FROM riz_seporde "
                                         "WHERE mablagh_sep = ?"),
                          {kLargest}, [&](const QSqlQuery &q) {
                              read << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
                          })
                    .ok());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0][0].toLongLong(), kLargest);
        QCOMPARE(read[0][1].toString(), kPersian);
        QVERIFY(!read[0][2].isNull());
        QCOMPARE(read[0][2].toString(), QString());
        QVERIFY(read[0][3].isNull());

        // A new row on the middle copy takes the next key.
        int largest = 0;
        QVERIFY(middle->db()
                    .exec(QStringLiteral("SELECT MAX(\"ID\") FROM riz_seporde"), {},
                          [&](const QSqlQuery &q) { largest = q.value(0).toInt(); })
                    .ok());
        RecordSet lines(middle->db(), QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        QVERIFY(lines.append().ok());
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("پس از انتقال")).ok());
        const Status posted = lines.post();
        QVERIFY2(posted.ok(), qPrintable(posted.message()));
        QCOMPARE(lines.value(Schema::kKey).toInt(), largest + 1);
    }

    // A target that holds rows is refused and left as it is; --replace
    // says what it removes, then copies.
    void targetWithRows()
    {
        QString why;
        auto source = TestDatabase::create(QStringLiteral("sqlite"), &why);
        auto target = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(source && target, qPrintable(why));
        QVERIFY(fill(source->db()));
        QVERIFY(target->db().exec(QStringLiteral("INSERT INTO sherkat (onvan_sherkat) VALUES (?)"), {kPersian}).ok());
        const QStringList held = tableSummary(target->db());

        QString output;
        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output), 1);
        QVERIFY2(output.contains(QStringLiteral("sherkat: 1")), qPrintable(output));
        QCOMPARE(tableSummary(target->db()), held);

        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output, true), 0);
        QVERIFY2(output.contains(QStringLiteral("Removing 1 row(s) of sherkat")), qPrintable(output));
        QCOMPARE(tableSummary(target->db()), tableSummary(source->db()));
    }

    // A write that fails midway (here refused by a trigger on the target)
    // leaves the target exactly as it was, its own rows included.
    void failureLeavesTheTargetAsItWas()
    {
        QString why;
        auto source = TestDatabase::create(QStringLiteral("sqlite"), &why);
        auto target = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(source && target, qPrintable(why));
        QVERIFY(fill(source->db()));
        QVERIFY(target->db()
                    .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON riz_seporde WHEN NEW.ID = 50 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
        const QStringList before = tableSummary(target->db());
        QString output;
        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output), 1);
        QVERIFY2(output.contains(QStringLiteral("is unchanged")), qPrintable(output));
        QCOMPARE(tableSummary(target->db()), before);
    }

    // A source holding a value its column on a server cannot take (SQLite
    // kept it): refused before anything is written, whatever the target,
    // each value named by table, row, column and value.
    void valuesPastTheirLimitAreRefusedBeforeWriting_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("amount of 19 digits, to %s", qPrintable(engine))
                << engine << "seporde" << "mablagh_seporde" << "1000000000000000000";
            QTest::addRow("negative amount of 19 digits, to %s", qPrintable(engine))
                << engine << "riz_seporde" << "mablagh_est" << "-9223372036854775807";
            QTest::addRow("code past 32 bits, to %s", qPrintable(engine))
                << engine << "sherkat" << "cod_sherkat" << "2147483648";
        }
    }

    void valuesPastTheirLimitAreRefusedBeforeWriting()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QString why;
        auto source = TestDatabase::create(QStringLiteral("sqlite"), &why);
        auto target = TestDatabase::create(engine, &why);
        QVERIFY2(source && target, qPrintable(why));
        QVERIFY(fill(source->db()));
        // The value among the demo office's rows, not the last of its table.
        const qint64 id = firstKey(source->db(), table);
        QVERIFY(id > 0);
        const QString update = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE \"ID\" = ?");
        QVERIFY(source->db().exec(update.arg(table, field, value), {id}).ok());
        const QStringList before = tableSummary(target->db());

        QString output;
        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output), 1);
        const QStringList naming = output.split(u'\n').filter(QStringLiteral("«%1»").arg(field));
        QCOMPARE(naming.size(), 1);
        for (const QString &part : {QStringLiteral("«%1»").arg(table), QStringLiteral(" %1 ").arg(id), value})
            QVERIFY2(naming.first().contains(part), qPrintable(naming.first() + QStringLiteral(" lacks ") + part));
        QVERIFY2(output.contains(SchemaUpgrade::pastLimitsHeading(1)), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("is unchanged")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("overflow")), qPrintable(output));
        QCOMPARE(tableSummary(target->db()), before);

        // Put right in the source, the copy goes through.
        QVERIFY(source->db().exec(update.arg(table, field, QStringLiteral("1")), {id}).ok());
        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output), 0);
        QCOMPARE(tableSummary(target->db()), tableSummary(source->db()));
    }

    // Tehran put its clocks forward at midnight of 2022-03-22: that night
    // had no local time from 00:00 to 01:00. A time stored in that hour (on
    // a workstation in another zone, or before the rule was known) is
    // copied as it was stored, to the other engine and back.
    void timeInTheClockChangeGap_data() { roundTrip_data(); }

    void timeInTheClockChangeGap()
    {
        QFETCH(QString, between);
        const ZoneForTest tehran("Asia/Tehran");
        QString why;
        auto [first, middle, last] = roundTripDatabases(between, &why);
        QVERIFY2(last, qPrintable(why));
        QVERIFY(first->db()
                    .exec(QStringLiteral("INSERT INTO \"Message\" (\"text\", \"time\") VALUES "
                                         "('in the gap', '2022-03-22T00:30:15.250'), ('after it', '2022-03-22T01:00:00.000')"))
                    .ok());
        QString output;
        QCOMPARE(copy(first->connection().text(), middle->connection().text(), &output), 0);
        QCOMPARE(copy(middle->connection().text(), last->connection().text(), &output), 0);
        QVERIFY2(output.contains(QStringLiteral("every table checked")), qPrintable(output));

        const auto stored = [](Database &db) {
            const bool pg = db.dialect().kind() == Dialect::Kind::PostgreSql;
            const QString time = pg ? QStringLiteral("to_char(\"time\", 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")
                                    : QStringLiteral("\"time\"");
            QStringList rows;
            (void)db.exec(QStringLiteral("SELECT \"text\", %1 FROM \"Message\" ORDER BY \"ID\"").arg(time), {},
                          [&](const QSqlQuery &q) { rows << q.value(0).toString() + u' ' + q.value(1).toString(); });
            return rows;
        };
        const QStringList expected{QStringLiteral("in the gap 2022-03-22T00:30:15.250"),
                                   QStringLiteral("after it 2022-03-22T01:00:00.000")};
        QCOMPARE(stored(middle->db()), expected);
        QCOMPARE(stored(last->db()), expected);
    }

    // A value the copy cannot take as its column's kind stops it, named by
    // table, row, column and value; the target is left as it was.
    void valueOfTheWrongKindIsNamed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("value");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("a word for a time, to %s", qPrintable(engine)) << engine << "yesterday";
            QTest::addRow("a day no month has, to %s", qPrintable(engine)) << engine << "2022-02-30T10:00:00.000";
        }
    }

    void valueOfTheWrongKindIsNamed()
    {
        QFETCH(QString, engine);
        QFETCH(QString, value);
        QString why;
        auto source = TestDatabase::create(QStringLiteral("sqlite"), &why);
        auto target = TestDatabase::create(engine, &why);
        QVERIFY2(source && target, qPrintable(why));
        QVERIFY(fill(source->db()));
        const qint64 id = firstKey(source->db(), QStringLiteral("Message"));
        QVERIFY(id > 0);
        QVERIFY(source->db().exec(QStringLiteral("UPDATE \"Message\" SET \"time\" = ? WHERE \"ID\" = ?"), {value, id}).ok());
        const QStringList before = tableSummary(target->db());

        QString output;
        QCOMPARE(copy(source->connection().text(), target->connection().text(), &output), 1);
        const QStringList naming = output.split(u'\n').filter(QStringLiteral("wrong kind"));
        QCOMPARE(naming.size(), 1);
        for (const QString &part : {QStringLiteral("Message"), QStringLiteral("ID %1,").arg(id), QStringLiteral("«time»"),
                                    QStringLiteral("«%1»").arg(value)})
            QVERIFY2(naming.first().contains(part), qPrintable(naming.first() + QStringLiteral(" lacks ") + part));
        QVERIFY2(output.contains(QStringLiteral("is unchanged")), qPrintable(output));
        QCOMPARE(tableSummary(target->db()), before);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("no target") << QStringList{QStringLiteral("copy"), QStringLiteral("--from"), QStringLiteral("x")}
                                   << QStringLiteral("--from and --to are required");
        QTest::newRow("unknown option, its value unseen")
            << QStringList{QStringLiteral("copy"), QStringLiteral("--password=secret")} << QStringLiteral("--password");
    }

    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        QString output;
        QCOMPARE(runAdminCommand(args, &output), 2);
        QVERIFY2(output.contains(said), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("secret")));
    }
};

QTEST_MAIN(TestAdminCopy)
#include "tst_admincopy.moc"
