#include "admincommands.h"
#include "clock.h"
#include "login.h"
#include "messages.h"
#include "passwordhash.h"
#include "recordset.h"
#include "schemaupgrade.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// An office's database from before this version, as its tables were laid
// out: text columns at their old widths (the password among them, held as
// plain text), and the session registry and messages without a key.
// Type words: key, integer, decimal, datetime, blob, or a text width.
struct OldTable
{
    const char *name;
    const char *columns; // "name:type" separated by ", "
};

const OldTable kOldTables[] = {
    {"masolin",
     "ID:key, nam_dasgah1:50, nam_dasgah2:50, modirkol1:50, modirkol2:50, masol1:50, masol2:50, zihsab1:50, "
     "zihsab2:50, sal:50, date:50, programing:50, t:255, t2:255, t3:255, t4:255, atbar:50, takhsis:50, "
     "daryafti:50, pardakhti:50, mande:50, tankha:50, shahrstan:255, image:blob, im:blob, total:decimal, "
     "total_roz:50, image2:blob, system:50, cod_dastagh:50, bank:50, shobe:50, sh_hesab_tamalok:50, "
     "sh_hesab_hazinei:50"},
    {"user_pas",
     "user name:50, password:50, delet:50, insert:50, read:50, all:50, shahrstan:50, tabe:50, Semat:50, "
     "image:50, color:50, ID:key, a_shomaresh_ajnas:10, a_list_kalaha:10, a_list_girandgan:10, v_anbar:10, "
     "v_havale:10, v_taid_sanad:10"},
    {"user2", "user:50, password:50, date_sabt:50, time_sabt:datetime, computer-name:50, vahed:50"},
    {"Message",
     "user:50, computer:50, text:50, data:50, time:datetime, sendto_user:50, sendto_comp:50, alarm:50, vahed:50"},
    {"sherkat", "ID:key, cod_sherkat:integer, onvan_sherkat:100"},
    {"noe_seporde", "ID:key, cod:integer, onvan:100"},
    {"seporde",
     "ID:key, noe_seporde:50, gharardad:20, t_gharardad:10, cod_sherkat:integer, onvan_sherkat:100, "
     "mozo_gharardad:150, mablagh_seporde:decimal, mablagh_esterdad:decimal, tozihat:150, user_sabt:50, "
     "date_sabt:50, time_sabt:datetime, tik:4"},
    {"riz_seporde",
     "ID:key, gharardad:20, onvan_sherkat:100, tarikh:20, tozihat:150, mablagh_sep:decimal, sep_est:integer, "
     "mablagh_est:decimal, noe_seporde:50, t_gharardad:10, shoamre_hesab:50, bank:50, sh_bestankari:decimal, "
     "radif_bestankari:decimal, sal_bestankari:decimal, a:4, b:4, c:4, d:4, e:4, f:4, g:4, h:4, sh_name:20, "
     "t_name:10, tik:4, sanad:50, mablagh_sep_kol:decimal"},
};

QString oldType(const QString &word, bool postgres)
{
    if (word == u"key")
        return postgres ? QStringLiteral("serial PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (word == u"integer")
        return QStringLiteral("integer");
    if (word == u"decimal")
        return QStringLiteral("numeric(18,0)");
    if (word == u"datetime")
        return postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime");
    if (word == u"blob")
        return postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
    return QStringLiteral("varchar(%1)").arg(word);
}

const QString kName = QStringLiteral("مدير");
const QString kPlainPassword = QStringLiteral("1234");

struct Run
{
    int code = -1;
    QString out;
};

} // namespace

// `deposit-admin init` on a database whose tables an earlier version made,
// and log-in before and after it, on every engine the run offers.
class TestAdminInit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(8, 15))};
    ScriptedMessages m_messages;

    bool isPostgres() const { return m_t->db().dialect().kind() == Dialect::Kind::PostgreSql; }

    Status exec(const QString &sql, const QVariantList &binds = {}) { return m_t->db().exec(sql, binds); }

    // The current tables replaced by the old layout, with an office's rows in it.
    void makeOldLayout()
    {
        for (const TableDef &t : Schema::tables())
            QVERIFY(exec(QStringLiteral("DROP TABLE \"%1\"").arg(t.name)).ok());
        for (const OldTable &t : kOldTables) {
            QStringList columns;
            for (const QString &column : QString::fromUtf8(t.columns).split(QStringLiteral(", ")))
                columns << u'"' + column.section(u':', 0, 0) + QStringLiteral("\" ")
                        + oldType(column.section(u':', 1), isPostgres());
            const Status st = exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QString::fromUtf8(t.name), columns.join(u',')));
            QVERIFY2(st.ok(), qPrintable(st.message()));
        }
        QVERIFY(exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('94', '1394/02/05')")).ok());
        QVERIFY(exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password, v_anbar) VALUES (?, ?, 'True')"),
                     {kName, kPlainPassword})
                    .ok());
        QVERIFY(exec(QStringLiteral("INSERT INTO user2 (\"user\", date_sabt) VALUES ('reza', '1394/02/01')")).ok());
        QVERIFY(exec(QStringLiteral("INSERT INTO \"Message\" (\"user\", \"text\", alarm) VALUES ('reza', 'salam', 'y')"))
                    .ok());
    }

    Run runInit()
    {
        Run r;
        r.code = runAdminCommand({QStringLiteral("init"), QStringLiteral("--connection"), m_t->connection().text()}, &r.out);
        return r;
    }

    Login::Result logIn(const QString &name, const QString &password)
    {
        QString why;
        auto station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        if (!station)
            return {Login::Outcome::Failed, why};
        Login login(station->ws());
        if (Status st = login.open(); !st.ok())
            return {Login::Outcome::Failed, st.message()};
        return login.logIn(name, password);
    }

    QStringList column(const QString &sql)
    {
        QStringList out;
        const Status st = m_t->db().exec(sql, {}, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return st.ok() ? out : QStringList{QStringLiteral("unreadable: ") + st.message()};
    }

    // The width the engine holds the password to; 0 where it holds none.
    int passwordWidth()
    {
        if (!isPostgres())
            return 0;
        return column(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                     "WHERE table_name = 'user_pas' AND column_name = 'password'"))
            .value(0)
            .toInt();
    }

    // Asked of the catalogue: SQLite reads a quoted name it does not know as text.
    bool hasKey(const QString &table)
    {
        const QString sql = isPostgres() ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                          "WHERE table_name = '%1' AND column_name = 'ID'")
                                         : QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE name = 'ID'");
        return column(sql.arg(table)) == QStringList{QStringLiteral("ID")};
    }

    QStringList indexes()
    {
        return column(isPostgres() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                                    "AND indexname LIKE 'ix_%' ORDER BY 1")
                                   : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY 1"));
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        makeOldLayout();
        m_messages = ScriptedMessages();
    }

    void cleanup() { m_t.reset(); }

    void oldLayoutIsUpgradedOnceThenLogsIn()
    {
        // Before the upgrade: the right pair is told what to run, and nothing is written.
        const Login::Result before = logIn(kName, kPlainPassword);
        QCOMPARE(int(before.outcome), int(Login::Outcome::Failed));
        QCOMPARE(before.message, Login::kUpgradeNeeded);
        QCOMPARE(column(QStringLiteral("SELECT password FROM user_pas")), QStringList{kPlainPassword});
        QCOMPARE(column(QStringLiteral("SELECT \"user\" FROM user2")), QStringList{QStringLiteral("reza")});
        QCOMPARE(int(logIn(kName, QStringLiteral("wrong")).outcome), int(Login::Outcome::Refused));

        QVERIFY(!hasKey(QStringLiteral("user2")));
        const Run first = runInit();
        QVERIFY2(first.code == 0, qPrintable(first.out));
        QStringList lines = first.out.split(u'\n', Qt::SkipEmptyParts);
        auto take = [&](const QStringList &parts) {
            for (int i = 0; i < lines.size(); ++i) {
                if (std::all_of(parts.begin(), parts.end(), [&](const QString &p) { return lines[i].contains(p); })) {
                    lines.removeAt(i);
                    return true;
                }
            }
            return false;
        };
        const QString key = QStringLiteral("كليد «ID»");
        QVERIFY2(take({key, QStringLiteral("«user2»")}), qPrintable(first.out));
        QVERIFY2(take({key, QStringLiteral("«Message»")}), qPrintable(first.out));
        // SQLite holds a text column to no width: only the server's is widened.
        QCOMPARE(take({QStringLiteral("«password»"), QStringLiteral("«user_pas»"), QStringLiteral("50"),
                       QStringLiteral("255")}),
                 isPostgres());
        // The indexes of the tables the old layout had; a table made new comes with its own.
        for (const IndexDef &index : Schema::indexes()) {
            if (!Schema::isOptional(index.table))
                QVERIFY2(take({QStringLiteral("فهرست «%1»").arg(index.name)}), qPrintable(index.name));
        }
        // The change history, its chain's head and the refund request's lock.
        QVERIFY2(take({QStringLiteral("Created 3 table(s)")}), qPrintable(first.out));
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        QCOMPARE(passwordWidth(), isPostgres() ? 255 : 0);
        QCOMPARE(indexes().size(), Schema::indexes().size());

        const Run second = runInit();
        QCOMPARE(second.code, 0);
        QCOMPARE(second.out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
        QVERIFY2(second.out.contains(QStringLiteral("nothing was changed")), qPrintable(second.out));

        // The rows kept what they held and got their keys; the screens read the tables.
        QVERIFY(hasKey(QStringLiteral("user2")));
        QVERIFY(hasKey(QStringLiteral("Message")));
        QCOMPARE(column(QStringLiteral("SELECT \"ID\" || ' ' || \"user\" || ' ' || date_sabt FROM user2")),
                 QStringList{QStringLiteral("1 reza 1394/02/01")});
        QCOMPARE(column(QStringLiteral("SELECT \"ID\" || ' ' || \"text\" || ' ' || alarm FROM \"Message\"")),
                 QStringList{QStringLiteral("1 salam y")});
        for (const QString &table : {QStringLiteral("user2"), QStringLiteral("Message")}) {
            RecordSet rs(m_t->db(), table);
            QVERIFY2(rs.open().ok(), qPrintable(table));
            QCOMPARE(rs.count(), 1);
        }

        // The plain-text account logs in, typed in either form, and its password is stored hashed.
        QCOMPARE(int(logIn(QStringLiteral("مدیر"), kPlainPassword).outcome), int(Login::Outcome::Accepted));
        const QString stored = column(QStringLiteral("SELECT password FROM user_pas")).value(0);
        QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));
        QVERIFY(PasswordHash::verify(stored, kPlainPassword));
        QCOMPARE(column(QStringLiteral("SELECT \"user\" FROM user2 ORDER BY \"ID\"")), (QStringList{QStringLiteral("reza"), kName}));
        QCOMPARE(int(logIn(kName, kPlainPassword).outcome), int(Login::Outcome::Accepted));
    }

    // What an office added to its tables stays: a column of its own in a
    // table that gets its key, its values, its own index, a view over it.
    void officeAdditionsSurvive()
    {
        QVERIFY(exec(QStringLiteral("ALTER TABLE user2 ADD note varchar(20)")).ok());
        QVERIFY(exec(QStringLiteral("UPDATE user2 SET note = 'office'")).ok());
        QVERIFY(exec(QStringLiteral("CREATE INDEX office_user2_note ON user2 (note)")).ok());
        QVERIFY(exec(QStringLiteral("CREATE VIEW office_sessions AS SELECT \"user\", note FROM user2")).ok());

        const Run r = runInit();
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QCOMPARE(column(QStringLiteral("SELECT \"ID\" || ' ' || note FROM user2")), QStringList{QStringLiteral("1 office")});
        QVERIFY(column(isPostgres() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'user2'")
                                    : QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = 'user2'"))
                    .contains(QStringLiteral("office_user2_note")));
        QCOMPARE(column(QStringLiteral("SELECT \"user\" || ' ' || note FROM office_sessions")),
                 QStringList{QStringLiteral("reza office")});
        QVERIFY2(runInit().out.contains(QStringLiteral("nothing was changed")), qPrintable(runInit().out));
    }

    // Values a server's column would refuse, which SQLite (or a server table
    // made by hand without its type's limits) kept: init names each one and
    // still does its work; values inside the limits are not named.
    void valuesPastTheirLimitAreNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("sqliteHolds"); // the value as SQLite keeps it, where that differs
        QTest::newRow("amount of 19 digits") << "seporde" << "mablagh_seporde" << "1234567890123456789" << true
                                             << QString();
        QTest::newRow("negative amount of 19 digits") << "riz_seporde" << "mablagh_est" << "-1000000000000000000"
                                                      << true << QString();
        QTest::newRow("amount of 25 digits, a floating-point number on SQLite")
            << "riz_seporde" << "mablagh_sep" << "1000000000000000000000000" << true << "1.0e+24";
        QTest::newRow("code past 32 bits") << "sherkat" << "cod_sherkat" << "4294967296" << true << QString();
        QTest::newRow("amount of 18 digits") << "riz_seporde" << "mablagh_sep" << "-999999999999999999" << false
                                             << QString();
        QTest::newRow("largest code") << "noe_seporde" << "cod" << "2147483647" << false << QString();
    }

    void valuesPastTheirLimitAreNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, named);
        QFETCH(QString, sqliteHolds);
        if (isPostgres()) {
            const bool amount = field.startsWith(u"mablagh");
            QVERIFY(exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                             .arg(table, field, amount ? QStringLiteral("numeric") : QStringLiteral("bigint")))
                        .ok());
        }
        // A row before it, so that the row named is not the first.
        QVERIFY(exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(table, field)).ok());
        const Status st = exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, field, value));
        QVERIFY2(st.ok(), qPrintable(st.message()));
        const QString id = column(QStringLiteral("SELECT MAX(\"ID\") FROM %1").arg(table)).value(0);
        QCOMPARE(id, QStringLiteral("2"));

        const Run r = runInit();
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QVERIFY2(hasKey(QStringLiteral("user2")), qPrintable(r.out)); // the upgrade is done and kept
        const QStringList lines = r.out.split(u'\n');
        const QStringList naming = lines.filter(QStringLiteral("«%1»").arg(field));
        if (!named) {
            QVERIFY2(naming.isEmpty(), qPrintable(r.out));
            return;
        }
        QCOMPARE(naming.size(), 1);
        const QString line = naming.first();
        const QString held = isPostgres() || sqliteHolds.isEmpty() ? value : sqliteHolds;
        for (const QString &part : {QStringLiteral("«%1»").arg(table), QStringLiteral(" %1 ").arg(id), held})
            QVERIFY2(line.contains(part), qPrintable(line + QStringLiteral(" lacks ") + part));
        QVERIFY2(r.out.contains(SchemaUpgrade::pastLimitsHeading(1)), qPrintable(r.out));
        // Said again at every run until the value is put right.
        QVERIFY(runInit().out.contains(line));
    }

    // A step that fails late (here the change history's table, whose name a
    // view of the office already takes) leaves every earlier change undone.
    void failedInitChangesNothing()
    {
        QVERIFY(exec(QStringLiteral("CREATE VIEW audit_log AS SELECT \"user\" FROM user2")).ok());
        const QStringList before = column(QStringLiteral("SELECT password FROM user_pas"));

        const Run r = runInit();
        QVERIFY(r.code != 0);
        QVERIFY2(r.out.contains(QStringLiteral("audit_log")), qPrintable(r.out));
        QVERIFY(!hasKey(QStringLiteral("user2")));
        QCOMPARE(passwordWidth(), isPostgres() ? 50 : 0);
        QVERIFY(indexes().isEmpty());
        QCOMPARE(int(logIn(kName, kPlainPassword).outcome), int(Login::Outcome::Failed));
        QCOMPARE(column(QStringLiteral("SELECT password FROM user_pas")), before);
    }
};

QTEST_GUILESS_MAIN(TestAdminInit)
#include "tst_admininit.moc"
