/*
 * Drives the admin command-line entry point and the demo-data library against throwaway databases,
 * then reads the results back to check them. In-process runs go through run(), which captures exit
 * code, standard output and standard error as text; one test also starts the built admin program
 * as a child process. Tests that take an engine column repeat for every engine
 * TestDatabase::engines() lists: loadDemo() builds a Target for the row's engine, runs the demo
 * command into it, and the test inspects m_target->db() afterwards. Tests with a pinned clock call
 * DemoData::load directly so dates can be compared with fixed expected values. cleanup() drops the
 * target after each test, and m_scratch must stay empty for the whole case.
 */
#include "admincommands.h"
#include "amount.h"
#include "clock.h"
#include "demodata.h"
#include "dialect.h"
#include "passwordhash.h"
#include "persiancalendar.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("Demo-رمز-۱۴۰۵");
// Never to be seen in any message.
const QString kSecret = QStringLiteral("Zx9Sec-سري");

// The six tables the demo command fills; the refusal and rollback tests count rows in each of
// them.
const QStringList kDemoTables = {
    QStringLiteral("masolin"), QStringLiteral("user_pas"), QStringLiteral("sherkat"),
    QStringLiteral("noe_seporde"), QStringLiteral("seporde"), QStringLiteral("riz_seporde"),
};

// The only two budget-kind values the demo contracts may carry, compared as a set against what the
// seporde rows hold.
const QString kCapital = QStringLiteral("تملک");
const QString kExpense = QStringLiteral("هزينه ای");

// Outcome of one in-process admin command; code stays -1 unless runAdminCommand returns.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The QTextStreams write into r.out and r.err, so both must be flushed before r is returned, or
// buffered text may never reach the strings.
Run run(const QStringList &arguments)
{
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runAdminCommand(arguments, out, err);
    out.flush();
    err.flush();
    return r;
}

QString sqliteConnection(const QString &file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

// Returns -1 when the query fails, so a missing or unreadable table never compares equal to an
// empty one (0).
qint64 countRows(Database &db, const QString &table)
{
    qint64 n = -1;
    const Status st = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quote(table), {},
                              [&](const QSqlQuery &q) { n = q.value(0).toLongLong(); });
    return st.ok() ? n : -1;
}

// Maps every schema table to its row count, -1 for any that cannot be read; two maps compare equal
// only when every table matches.
QHash<QString, qint64> countAll(Database &db)
{
    QHash<QString, qint64> counts;
    for (const TableDef &t : Schema::tables())
        counts.insert(t.name, countRows(db, t.name));
    return counts;
}

// Every row of a table as text, in ID order, leaving out the named columns.
QStringList dump(Database &db, const QString &table, const QStringList &skip = {})
{
    // On a failed open the result is the single row "unreadable" rather than an empty list;
    // otherwise each row's kept cells are joined with '|', e.g. skipping "password" in user_pas
    // leaves the rest of every account.
    RecordSet rs(db, table);
    if (!rs.open().ok())
        return {QStringLiteral("unreadable")};
    QStringList rows;
    for (int r = 0; r < rs.count(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.fields().size(); ++c) {
            if (!skip.contains(rs.fields()[c].name))
                cells << rs.valueAt(r, c).toString();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// A database for the demo command: a new SQLite file without any table, or
// a fresh PostgreSQL database.
struct Target
{
    // Members are destroyed in reverse order, so opened closes before server is dropped and before
    // dir removes the SQLite file's folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestDatabase> server;
    std::unique_ptr<Database> opened;
    QString connection;

    // For a server engine the TestDatabase already holds an open database; for SQLite the file is
    // opened on first call and the same Database is returned afterwards.
    Database &db()
    {
        if (server)
            return server->db();
        if (!opened) {
            opened = std::make_unique<Database>(ConnectionString(connection));
            (void)opened->open();
        }
        return *opened;
    }
};

// For SQLite only the path is chosen; the file does not exist until a command creates it. For
// other engines a null result means TestDatabase::create failed, and it has put its reason in why.
std::unique_ptr<Target> makeTarget(const QString &engine, QString *why)
{
    auto t = std::make_unique<Target>();
    if (engine == u"sqlite") {
        t->dir = std::make_unique<QTemporaryDir>();
        t->connection = sqliteConnection(t->dir->filePath(QStringLiteral("demo.db")));
        return t;
    }
    t->server = TestDatabase::create(engine, why);
    if (!t->server)
        return nullptr;
    t->connection = t->server->connection().text();
    return t;
}

// The full demo command line: connection, the shared password and the "minimum" cost option.
QStringList demoArguments(const QString &connection)
{
    return {QStringLiteral("demo"), QStringLiteral("--connection"), connection, QStringLiteral("--password"),
            kPassword, QStringLiteral("--cost"), QStringLiteral("minimum")};
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

private:
    // Stays empty for the whole case; badInputFailsWithoutShowingPasswords checks that no failing
    // command left a file in it.
    QTemporaryDir m_scratch;
    std::unique_ptr<Target> m_target;

    // Adds one data row per engine, named after the engine, for the tests whose _data slot calls
    // this.
    void addEngineColumn()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    // Runs the demo command on a new database of the row's engine.
    void loadDemo()
    {
        // QVERIFY inside a helper only returns from the helper, so each caller checks
        // QTest::currentTestFailed() afterwards before reading m_target.
        QFETCH(QString, engine);
        QString why;
        m_target = makeTarget(engine, &why);
        QVERIFY2(m_target, qPrintable(why));
        const Run r = run(demoArguments(m_target->connection));
        // A successful demo load must exit 0, write nothing to standard error and still report
        // something on standard output.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.isEmpty());
        QVERIFY(!r.out.isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_scratch.isValid()); }
    // Drops the row's database (and a SQLite file's temporary folder) so the next row starts from
    // nothing.
    void cleanup() { m_target.reset(); }

    void schemaPrintsTheDialectScript_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
        QTest::newRow("sqlserver") << QStringLiteral("sqlserver");
    }

    void schemaPrintsTheDialectScript()
    {
        QFETCH(QString, dialect);
        const Run r = run({QStringLiteral("schema"), QStringLiteral("--dialect"), dialect});
        QCOMPARE(r.code, 0);
        // The printed text must match the dialect's schema script character for character, not
        // just contain it.
        QCOMPARE(r.out, Dialect::byName(dialect)->schemaScript());
        QVERIFY(r.err.isEmpty());
    }

    void schemaRejectsAnUnknownDialect_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown name") << QStringList{QStringLiteral("schema"), QStringLiteral("--dialect"),
                                                     QStringLiteral("oracle")};
        QTest::newRow("no dialect") << QStringList{QStringLiteral("schema")};
    }

    void schemaRejectsAnUnknownDialect()
    {
        QFETCH(QStringList, arguments);
        const Run r = run(arguments);
        // Both a name the tool does not know and a missing --dialect must fail with a nonzero
        // code, leave standard output empty and explain on standard error.
        QVERIFY(r.code != 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void initCreatesTablesOnceThenChangesNothing()
    {
        QTemporaryDir dir;
        const QString connection = sqliteConnection(dir.filePath(QStringLiteral("new.db")));
        const QStringList init{QStringLiteral("init"), QStringLiteral("--connection"), connection};

        const Run first = run(init);
        QVERIFY2(first.code == 0, qPrintable(first.err));
        // The first run's report must mention the number of tables created.
        QVERIFY(first.out.contains(QString::number(Schema::tables().size())));
        // The new file holds the office's accounts and money: no one but its owner and group may read it.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QVERIFY2(!(QFile::permissions(dir.filePath(name)) & (QFileDevice::ReadOther | QFileDevice::WriteOther)),
                     qPrintable(name));

        // Lists each sqlite_master object as name followed by its SQL, so a second init that
        // altered any definition would show up; an empty list comes back when the file cannot be
        // opened or lacks tables.
        auto objects = [&] {
            Database db{ConnectionString(connection)};
            QStringList out;
            if (!db.open().ok() || !db.missingTables().isEmpty())
                return out;
            (void)db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"), {},
                          [&](const QSqlQuery &q) { out << q.value(0).toString() + q.value(1).toString(); });
            return out;
        };
        const QStringList before = objects();
        // Expected objects: every table, every index, plus the sqlite_sequence table SQLite adds
        // itself.
        QCOMPARE(before.size(), Schema::tables().size() + Schema::indexes().size() + 1); // + sqlite_sequence

        const Run second = run(init);
        QCOMPARE(second.code, 0);
        // The second init must still exit 0, say nothing was changed and leave every object's SQL
        // identical.
        QVERIFY2(second.out.contains(QStringLiteral("nothing was changed")), qPrintable(second.out));
        QCOMPARE(objects(), before);
    }

    void demoUsersLogInWithTheGivenPassword_data() { addEngineColumn(); }
    void demoUsersLogInWithTheGivenPassword()
    {
        loadDemo();
        if (QTest::currentTestFailed())
            return;
        RecordSet users(m_target->db(), QStringLiteral("user_pas"));
        QVERIFY(users.open().ok());
        // The demo creates exactly two accounts, both hashed from kPassword.
        QCOMPARE(users.count(), 2);
        const QStringList rights{QStringLiteral("delet"), QStringLiteral("insert"), QStringLiteral("read"),
                                 QStringLiteral("all"), QStringLiteral("a_shomaresh_ajnas"),
                                 QStringLiteral("a_list_kalaha"), QStringLiteral("a_list_girandgan"),
                                 QStringLiteral("v_anbar"), QStringLiteral("v_havale"),
                                 QStringLiteral("v_taid_sanad")};
        QSet<QString> names;
        for (int r = 0; r < users.count(); ++r) {
            users.setPosition(r);
            const QString name = users.value(QStringLiteral("user name")).toString();
            const QString stored = users.value(QStringLiteral("password")).toString();
            names << name;
            QVERIFY(PasswordHash::isHash(stored));
            QVERIFY(PasswordHash::verify(stored, kPassword));
            QVERIFY(!PasswordHash::verify(stored, QStringLiteral("wrong")));
            const bool manager = name == QStringLiteral("مدير");
            for (const QString &right : rights) {
                // Rights are stored as the text "True" or "False": the manager account gets "True"
                // for every right, the other account only for "read", e.g. its "insert" must read
                // "False".
                const QString expected = manager || right == u"read" ? QStringLiteral("True") : QStringLiteral("False");
                QCOMPARE(users.value(right).toString(), expected);
            }
        }
        QCOMPARE(names, (QSet<QString>{QStringLiteral("مدير"), QStringLiteral("کاربر")}));
        // The names the library advertises must be exactly the names written to user_pas.
        const QStringList advertised = DemoData::userNames();
        QCOMPARE(QSet<QString>(advertised.begin(), advertised.end()), names);
    }

    void demoContractTotalsEqualTheirLines_data() { addEngineColumn(); }
    void demoContractTotalsEqualTheirLines()
    {
        loadDemo();
        if (QTest::currentTestFailed())
            return;
        Database &db = m_target->db();
        RecordSet contracts(db, QStringLiteral("seporde"));
        RecordSet lines(db, QStringLiteral("riz_seporde"));
        RecordSet companies(db, QStringLiteral("sherkat"));
        QVERIFY(contracts.open().ok());
        QVERIFY(lines.open().ok());
        QVERIFY(companies.open().ok());
        // At least twenty contracts must be present for the totals check to cover more than a
        // handful of cases.
        QVERIFY(contracts.count() >= 20);

        QHash<int, QString> companyNames;
        for (int r = 0; r < companies.count(); ++r) {
            companies.setPosition(r);
            companyNames.insert(companies.value(QStringLiteral("cod_sherkat")).toInt(),
                                companies.value(QStringLiteral("onvan_sherkat")).toString());
        }

        struct Sums { qint64 deposits = 0; qint64 refunds = 0; int depositLines = 0; };
        QHash<QString, Sums> sums;
        int refundLines = 0;
        for (int r = 0; r < lines.count(); ++r) {
            lines.setPosition(r);
            // Lines are tied to a contract by gharardad and onvan_sherkat together, joined with
            // '|' as in "12|name".
            const QString key = lines.value(QStringLiteral("gharardad")).toString() + u'|'
                + lines.value(QStringLiteral("onvan_sherkat")).toString();
            Sums &s = sums[key];
            const qint64 deposit = lines.value(QStringLiteral("mablagh_sep")).toLongLong();
            const qint64 refund = lines.value(QStringLiteral("mablagh_est")).toLongLong();
            const int kind = lines.value(QStringLiteral("sep_est")).toInt();
            // sep_est 1 marks a deposit line and 2 a refund line; each line carries a positive
            // amount only in its own column and zero in the other.
            QVERIFY(kind == 1 || kind == 2);
            QCOMPARE(kind == 1 ? refund : deposit, qint64(0));
            QVERIFY((kind == 1 ? deposit : refund) > 0);
            // Amount::add returns false on overflow, which fails the test rather than wrapping the
            // sum.
            QVERIFY(Amount::add(s.deposits, deposit, &s.deposits));
            QVERIFY(Amount::add(s.refunds, refund, &s.refunds));
            s.depositLines += kind == 1;
            refundLines += kind == 2;
        }
        QVERIFY(refundLines > 0);

        for (int r = 0; r < contracts.count(); ++r) {
            contracts.setPosition(r);
            const QString key = contracts.value(QStringLiteral("gharardad")).toString() + u'|'
                + contracts.value(QStringLiteral("onvan_sherkat")).toString();
            QVERIFY2(sums.contains(key), qPrintable(key));
            // Taking each contract's sums out of the hash leaves only lines whose key matched no
            // contract, checked after the loop. Example: deposits 1000 and 500 and one refund of
            // 200 must show 1500 in mablagh_seporde and 200 in mablagh_esterdad.
            const Sums s = sums.take(key);
            // Each contract has between one and four deposit lines, and refunds never exceed
            // deposits.
            QVERIFY(s.depositLines >= 1 && s.depositLines <= 4);
            QCOMPARE(contracts.value(QStringLiteral("mablagh_seporde")).toLongLong(), s.deposits);
            QCOMPARE(contracts.value(QStringLiteral("mablagh_esterdad")).toLongLong(), s.refunds);
            QVERIFY(s.refunds <= s.deposits);
            // A contract's company title must equal the sherkat row found through its cod_sherkat.
            QCOMPARE(companyNames.value(contracts.value(QStringLiteral("cod_sherkat")).toInt()),
                     contracts.value(QStringLiteral("onvan_sherkat")).toString());
        }
        QVERIFY2(sums.isEmpty(), "lines without a contract");
    }

    void demoDatesAreWithinTheYearUpToToday_data() { addEngineColumn(); }
    void demoDatesAreWithinTheYearUpToToday()
    {
        loadDemo();
        if (QTest::currentTestFailed())
            return;
        // Entry dates are fixed-width year/month/day text, so plain string comparison orders them;
        // with today 1405/09/22 the allowed range is 1405/01/01 to 1405/09/22.
        const QString today = PersianCalendar::entryDate(SystemClock().today());
        const QString firstDay = today.left(4) + QStringLiteral("/01/01");
        Database &db = m_target->db();

        RecordSet contracts(db, QStringLiteral("seporde"));
        QVERIFY(contracts.open().ok());
        // Holds {budget kind, contract date} per contract key, looked up again for each line
        // below.
        QHash<QString, QStringList> byKey; // budget kind and date of each contract
        QSet<QString> budgets;
        for (int r = 0; r < contracts.count(); ++r) {
            contracts.setPosition(r);
            const QString date = contracts.value(QStringLiteral("t_gharardad")).toString();
            QCOMPARE(date.size(), 10);
            QVERIFY2(date >= firstDay && date <= today, qPrintable(date));
            const QString budget = contracts.value(QStringLiteral("noe_seporde")).toString();
            budgets << budget;
            byKey.insert(contracts.value(QStringLiteral("gharardad")).toString() + u'|'
                             + contracts.value(QStringLiteral("onvan_sherkat")).toString(),
                         {budget, date});
        }
        // Both budget kinds must appear and no other.
        QCOMPARE(budgets, (QSet<QString>{kCapital, kExpense}));

        RecordSet lines(db, QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        for (int r = 0; r < lines.count(); ++r) {
            lines.setPosition(r);
            const QString date = lines.value(QStringLiteral("tarikh")).toString();
            const QStringList contract = byKey.value(lines.value(QStringLiteral("gharardad")).toString() + u'|'
                                                     + lines.value(QStringLiteral("onvan_sherkat")).toString());
            // A line whose key matches no contract gets an empty list from value(), so the size
            // check fails for it.
            QCOMPARE(contract.size(), 2);
            QCOMPARE(lines.value(QStringLiteral("noe_seporde")).toString(), contract[0]);
            QCOMPARE(lines.value(QStringLiteral("t_gharardad")).toString(), contract[1]);
            QCOMPARE(date.size(), 10);
            // A line is dated no earlier than its contract and no later than today, and
            // sal_bestankari holds the line date's four-digit year.
            QVERIFY2(date >= contract[1] && date <= today, qPrintable(date));
            QCOMPARE(lines.value(QStringLiteral("sal_bestankari")).toLongLong(), date.left(4).toLongLong());
        }
    }

    void demoSecondTimeRefusesAndWritesNothing_data() { addEngineColumn(); }
    void demoSecondTimeRefusesAndWritesNothing()
    {
        loadDemo();
        if (QTest::currentTestFailed())
            return;
        // Counts of every table plus the full user_pas rows, hashes included, are taken so the
        // second run can be shown to change neither rows nor passwords.
        const QHash<QString, qint64> before = countAll(m_target->db());
        const QStringList users = dump(m_target->db(), QStringLiteral("user_pas"));

        const Run again = run(demoArguments(m_target->connection));
        // Exit code 1 is the refusal of a database that already holds data.
        QCOMPARE(again.code, 1);
        QVERIFY(!again.err.isEmpty());
        QCOMPARE(countAll(m_target->db()), before);
        QCOMPARE(dump(m_target->db(), QStringLiteral("user_pas")), users);
    }

    void demoRefusesWhenAnyTableHoldsRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("masolin") << QStringLiteral("masolin") << QStringLiteral("sal");
        QTest::newRow("user_pas") << QStringLiteral("user_pas") << QStringLiteral("user name");
        QTest::newRow("sherkat") << QStringLiteral("sherkat") << QStringLiteral("onvan_sherkat");
        QTest::newRow("noe_seporde") << QStringLiteral("noe_seporde") << QStringLiteral("onvan");
        QTest::newRow("seporde") << QStringLiteral("seporde") << QStringLiteral("gharardad");
        QTest::newRow("riz_seporde") << QStringLiteral("riz_seporde") << QStringLiteral("gharardad");
    }

    // One row with the given field set to "1" is put into a single table; the demo must then
    // refuse, name that table, and leave it at one row and every other demo table at zero.
    void demoRefusesWhenAnyTableHoldsRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QString why;
        auto t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(t, qPrintable(why));
        {
            RecordSet rs(t->db(), table);
            QVERIFY(rs.open().ok());
            QVERIFY(rs.append().ok());
            QVERIFY(rs.setValue(field, QStringLiteral("1")).ok());
            QVERIFY(rs.post().ok());
        }

        const Run r = run(demoArguments(t->connection().text()));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(table), qPrintable(r.err));
        for (const QString &other : kDemoTables)
            QCOMPARE(countRows(t->db(), other), other == table ? 1 : 0);
    }

    // The demo data straight from the library, with a pinned clock.
    void demoDatesFollowTheClock_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("entryDate");
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<int>("months");

        // Columns: the Gregorian day, its entry date, the two-digit year stored as sal, the office
        // row's date stamp, and how many distinct contract months must appear. E.g. 2026-12-13 is
        // 1405/09/22, so sal is "05" and contracts span months 01 to 09.
        QTest::newRow("first day of the year") << QDate(2026, 3, 21) << "1405/01/01" << "05" << "1405/01/01" << 1;
        QTest::newRow("last day of a leap year") << QDate(2025, 3, 20) << "1403/12/30" << "03" << "1403/12/30" << 12;
        QTest::newRow("ninth month") << QDate(2026, 12, 13) << "1405/09/22" << "05" << "1405/09/22" << 9;
        QTest::newRow("before 1400") << QDate(2020, 6, 1) << "1399/03/12" << "99" << "1399/03/12" << 3;
        QTest::newRow("first day of 1400") << QDate(2021, 3, 21) << "1400/01/01" << "00" << "1400/01/01" << 1;
    }

    void demoDatesFollowTheClock()
    {
        QFETCH(QDate, today);
        QFETCH(QString, entryDate);
        QFETCH(QString, sal);
        QFETCH(QString, stamp);
        QFETCH(int, months);

        QString why;
        auto t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(t, qPrintable(why));
        // The clock is pinned at 23:59:59 of the day, the latest moment that still has that date.
        const FixedClock clock(QDateTime(today, QTime(23, 59, 59)));
        const Status st = DemoData::load(t->db(), clock, {kPassword, PasswordHash::minimum()});
        QVERIFY2(st.ok(), qPrintable(st.message()));

        RecordSet office(t->db(), QStringLiteral("masolin"));
        QVERIFY(office.open().ok());
        QCOMPARE(office.count(), 1);
        // sal keeps the last two digits of the year: 1399 gives "99" and 1400 gives "00".
        QCOMPARE(office.value(QStringLiteral("sal")).toString(), sal);
        QCOMPARE(office.value(QStringLiteral("date")).toString(), stamp);
        // The demo leaves the office row's system field empty.
        QVERIFY(office.value(QStringLiteral("system")).toString().isEmpty());

        const QString firstDay = entryDate.left(4) + QStringLiteral("/01/01");
        QSet<QString> seenMonths;
        RecordSet contracts(t->db(), QStringLiteral("seporde"));
        QVERIFY(contracts.open().ok());
        for (int r = 0; r < contracts.count(); ++r) {
            const QString date = contracts.valueAt(r, contracts.fieldIndex(QStringLiteral("t_gharardad"))).toString();
            QVERIFY2(date >= firstDay && date <= entryDate, qPrintable(date));
            // Characters 5 and 6 of "yyyy/mm/dd" are the month; the number of distinct months must
            // equal today's month, so on 1403/12/30 all twelve appear and on a first of the year
            // only one.
            seenMonths << date.mid(5, 2);
        }
        QCOMPARE(seenMonths.size(), months);
        RecordSet lines(t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        for (int r = 0; r < lines.count(); ++r) {
            const QString date = lines.valueAt(r, lines.fieldIndex(QStringLiteral("tarikh"))).toString();
            QVERIFY2(date >= firstDay && date <= entryDate, qPrintable(date));
        }
    }

    // Two separate loads with the same pinned clock must give row-for-row identical tables,
    // leaving the password column of user_pas out of the comparison.
    void demoIsTheSameOnEveryRun()
    {
        const FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        QString why;
        auto first = TestDatabase::create(QStringLiteral("sqlite"), &why);
        auto second = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(first && second, qPrintable(why));
        QVERIFY(DemoData::load(first->db(), clock, {kPassword, PasswordHash::minimum()}).ok());
        QVERIFY(DemoData::load(second->db(), clock, {kPassword, PasswordHash::minimum()}).ok());
        for (const QString &table : kDemoTables) {
            const QStringList skip = table == u"user_pas" ? QStringList{QStringLiteral("password")} : QStringList();
            const QStringList rows = dump(first->db(), table, skip);
            QVERIFY(!rows.isEmpty());
            QCOMPARE(dump(second->db(), table, skip), rows);
        }
        // The demo holds at least ten companies and six budget-kind rows, and some company title
        // contains U+200C, the zero-width non-joiner.
        QVERIFY(countRows(first->db(), QStringLiteral("sherkat")) >= 10);
        QCOMPARE(countRows(first->db(), QStringLiteral("noe_seporde")), 6);
        QVERIFY(dump(first->db(), QStringLiteral("sherkat")).join(u'\n').contains(QChar(0x200C)));
    }

    void demoWritesNothingWhenAWriteFails()
    {
        QString why;
        auto t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(t, qPrintable(why));
        // The trigger aborts every insert into riz_seporde, so the load fails part way, after
        // other tables were written.
        QVERIFY(t->db().exec(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON riz_seporde "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")).ok());
        const FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        const Status st = DemoData::load(t->db(), clock, {kPassword, PasswordHash::minimum()});
        QVERIFY(!st.ok());
        // After the failure no transaction is left open and every demo table is back to zero rows,
        // so the writes done before the refused insert did not stay.
        QVERIFY(!t->db().inTransaction());
        for (const QString &table : kDemoTables)
            QCOMPARE(countRows(t->db(), table), 0);
    }

    void backupCopiesTheDatabaseAndKeepsAnExistingFile()
    {
        QTemporaryDir dir;
        const QString connection = sqliteConnection(dir.filePath(QStringLiteral("office.db")));
        // The demo command creates and fills office.db, which gives the backup something to copy.
        QCOMPARE(run(demoArguments(connection)).code, 0);
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        const QStringList backup{QStringLiteral("backup"), QStringLiteral("--connection"), connection,
                                 QStringLiteral("--out"), copy};

        const Run r = run(backup);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Database original{ConnectionString(connection)};
        Database copied{ConnectionString(sqliteConnection(copy))};
        QVERIFY(original.open().ok());
        QVERIFY(copied.open().ok());
        // The copy must open as a complete schema with the same row count in every table,
        // riz_seporde included.
        QVERIFY(copied.missingTables().isEmpty());
        const QHash<QString, qint64> counts = countAll(original);
        QVERIFY(counts.value(QStringLiteral("riz_seporde")) > 0);
        QCOMPARE(countAll(copied), counts);
        // The copy's connection is closed before its bytes are hashed and before the second backup
        // runs.
        copied.close();

        // SHA-256 of the copy's bytes, or an empty array when the file cannot be read.
        auto digest = [&] {
            QFile f(copy);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray before = digest();
        const Run again = run(backup);
        // A second backup to the same path must refuse with code 1, name that path and leave the
        // existing file's bytes unchanged.
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains(copy));
        QCOMPARE(digest(), before);
    }

    void badInputFailsWithoutShowingPasswords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");

        // Neither path exists yet; each row must fail without creating them.
        const QString local = sqliteConnection(m_scratch.filePath(QStringLiteral("office.db")));
        const QString out = m_scratch.filePath(QStringLiteral("copy.db"));
        // Port 1 on the local host is the "server refuses the connection" row; kSecret stands in
        // the Password part so any echo of the string would expose it.
        const QString server = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=1;User ID=finance;Password=")
            + kSecret + QStringLiteral(";Initial Catalog=deposit");
        const QString c = QStringLiteral("--connection");
        const QString p = QStringLiteral("--password");

        // Code 2 is expected for rows whose arguments themselves are malformed (missing option
        // value, unknown option, stray argument, unknown cost or command); code 1 for rows that
        // parse but cannot be carried out.
        QTest::newRow("init without connection") << QStringList{QStringLiteral("init")} << 1;
        QTest::newRow("demo without connection") << QStringList{QStringLiteral("demo"), p, kSecret} << 1;
        QTest::newRow("demo without password") << QStringList{QStringLiteral("demo"), c, local} << 1;
        QTest::newRow("password without value") << QStringList{QStringLiteral("demo"), c, local, p} << 2;
        QTest::newRow("backup of a missing file")
            << QStringList{QStringLiteral("backup"), c, local, QStringLiteral("--out"), out} << 1;
        QTest::newRow("server refuses the connection") << QStringList{QStringLiteral("demo"), c, server, p, kSecret} << 1;
        QTest::newRow("misspelt option with value")
            << QStringList{QStringLiteral("demo"), c, local, QStringLiteral("--pasword=") + kSecret} << 2;
        QTest::newRow("password without its option") << QStringList{QStringLiteral("demo"), c, local, kSecret} << 2;
        QTest::newRow("unknown cost")
            << QStringList{QStringLiteral("demo"), c, local, p, kSecret, QStringLiteral("--cost"), QStringLiteral("huge")}
            << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("restore"), p, kSecret} << 2;
        // A connection string given without its option, to each family of commands.
        QTest::newRow("history, string without --connection") << QStringList{QStringLiteral("history"), server} << 2;
        QTest::newRow("ageing, string without --connection")
            << QStringList{QStringLiteral("report"), QStringLiteral("ageing"), server} << 2;
        QTest::newRow("letter, string without --connection")
            << QStringList{QStringLiteral("report"), QStringLiteral("register"), server} << 2;
        QTest::newRow("history, misspelt option with value")
            << QStringList{QStringLiteral("history"), QStringLiteral("--conection=") + server} << 2;
    }

    void badInputFailsWithoutShowingPasswords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);

        const Run r = run(arguments);
        QCOMPARE(r.code, code);
        // Every row must explain on standard error without kSecret anywhere in it, write nothing
        // to standard output and leave m_scratch empty.
        QVERIFY(!r.err.isEmpty());
        QVERIFY2(!r.err.contains(kSecret), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(QDir(m_scratch.path()).isEmpty());
    }

    // The connection string (a password in it) is handed to the workstation
    // as it stands: nothing is written to the temporary folder on its way,
    // where a killed run would leave it.
    void connectionStringIsNeverWrittenToAFile()
    {
        QTemporaryDir dir;
        QTemporaryDir temp;
        QTemporaryDir runtime; // Qt's own runtime folder goes elsewhere than the watched one
        // init runs first, so the later history command finds a complete database and must exit 0.
        QVERIFY(run({QStringLiteral("init"), QStringLiteral("--connection"),
                     sqliteConnection(dir.filePath(QStringLiteral("office.db")))})
                    .code
                == 0);
        const QString connection =
            sqliteConnection(dir.filePath(QStringLiteral("office.db"))) + QStringLiteral(";Password=") + kSecret;
        // The old values are kept so they can be restored; isNull() tells an unset variable from
        // an empty one.
        const QByteArray previous = qgetenv("TMPDIR");
        const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Pointing TMPDIR and XDG_RUNTIME_DIR at fresh folders makes any temporary file written
        // during the run land where the watcher sees it.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QFileSystemWatcher watcher({temp.path()});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
        const Run history = run({QStringLiteral("history"), QStringLiteral("--connection"), connection});
        // The environment is restored before any check, so a failing assertion cannot leave the
        // redirected folders in place for later tests.
        previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous);
        previousRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", previousRuntime);
        QVERIFY2(history.code == 0, qPrintable(history.err));
        QTest::qWait(200); // the watcher's news of the folder comes through the event loop
        // No change signal and an empty folder together mean nothing was written there, even a
        // file created and removed again.
        QCOMPARE(changed.count(), 0);
        QVERIFY(QDir(temp.path()).isEmpty());
    }

    // A password need not stand on the command line, where every user of the
    // computer can read it: standard input or the environment carry it.
    void secretsOffTheCommandLine_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("standard input") << QStringLiteral("stdin");
        QTest::newRow("environment") << QStringLiteral("environment");
    }

    void secretsOffTheCommandLine()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString connection = sqliteConnection(dir.filePath(QStringLiteral("office.db")));
        QVERIFY(run({QStringLiteral("init"), QStringLiteral("--connection"), connection}).code == 0);
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QStringList arguments{QStringLiteral("demo"), QStringLiteral("--cost"), QStringLiteral("minimum")};
        // The stdin way passes only the two -stdin flags and sends the connection and the password
        // as two lines; the environment way sets DEPOSIT_CONNECTION and DEPOSIT_PASSWORD and adds
        // no connection or password argument.
        if (way == u"stdin") {
            arguments << QStringLiteral("--connection-stdin") << QStringLiteral("--password-stdin");
        } else {
            environment.insert(QStringLiteral("DEPOSIT_CONNECTION"), connection);
            environment.insert(QStringLiteral("DEPOSIT_PASSWORD"), kSecret);
        }
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(DEPOSIT_ADMIN_PROGRAM), arguments);
        QVERIFY(tool.waitForStarted());
        if (way == u"stdin")
            tool.write((connection + u'\n' + kSecret + u'\n').toUtf8());
        // Closing the write channel ends the child's standard input, also in the environment way
        // where nothing was written.
        tool.closeWriteChannel();
        // The child gets up to sixty seconds; its standard error is shown when it exits nonzero.
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        // The demo accounts took the password that never stood among the arguments.
        Database db{ConnectionString(connection)};
        QVERIFY(db.open().ok());
        QString hash;
        // The callback overwrites hash for each row, so the last row read is the one verified
        // against kSecret.
        QVERIFY(db.exec(QStringLiteral("SELECT password FROM user_pas"), {},
                        [&](const QSqlQuery &q) { hash = q.value(0).toString(); })
                    .ok());
        QVERIFY(PasswordHash::verify(hash, kSecret));
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
