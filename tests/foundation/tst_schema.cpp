#include "dialect.h"
#include "schema.h"
#include "testdatabase.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The scripts in sql/ are what the admin tool prints; they must not drift.
    void scriptsInSourceTreeMatch_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
        QTest::newRow("sqlserver") << QStringLiteral("sqlserver");
    }

    void scriptsInSourceTreeMatch()
    {
        QFETCH(QString, dialect);
        QFile f(QStringLiteral(DEPOSIT_SOURCE_DIR "/sql/%1.sql").arg(dialect));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString onDisk = QString::fromUtf8(f.readAll());
        QCOMPARE(onDisk, Dialect::byName(dialect)->schemaScript());
    }

    void sqlServerTypes()
    {
        const auto d = Dialect::create(Dialect::Kind::SqlServer);
        const QString ddl = d->createTable(*Schema::table(QStringLiteral("riz_seporde")));
        QVERIFY(ddl.contains(QStringLiteral("[mablagh_sep] DECIMAL(18,0)")));
        QVERIFY(ddl.contains(QStringLiteral("[shoamre_hesab] NVARCHAR(50)")));
        QVERIFY(ddl.contains(QStringLiteral("[ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY")));
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("user_pas"))).contains(QStringLiteral("[user name] NVARCHAR(50)")));
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("user_pas"))).contains(QStringLiteral("[password] NVARCHAR(255)")));
        QCOMPARE(d->quote(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
        QVERIFY(d->companiesQuery().startsWith(QStringLiteral("SELECT     TOP (2147483647) ID, cod_sherkat, onvan_sherkat, REPLACE(onvan_sherkat, ' ', '') AS onvan_sherkat_like\nFROM         sherkat\norder by cod_sherkat")));
    }

    void createdTablesHaveExactFields_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void createdTablesHaveExactFields()
    {
        QFETCH(QString, engine);
        QString why;
        auto t = TestDatabase::create(engine, &why);
        QVERIFY2(t, qPrintable(why));
        QVERIFY(t->db().missingTables().isEmpty());
        for (const TableDef &table : Schema::tables()) {
            const QSqlRecord rec = t->db().handle().record(t->db().dialect().quote(table.name));
            QStringList names;
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
            QStringList expected;
            for (const FieldDef &f : table.fields)
                expected << f.name;
            QCOMPARE(names, expected);
        }
        int created = -1;
        QVERIFY(t->db().createSchema(&created).ok());
        QCOMPARE(created, 0);
    }

    void missingTableIsAddedAlone_data() { createdTablesHaveExactFields_data(); }

    void missingTableIsAddedAlone()
    {
        QFETCH(QString, engine);
        QString why;
        auto t = TestDatabase::create(engine, &why);
        QVERIFY2(t, qPrintable(why));
        QVERIFY(t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat) VALUES (1)")).ok());
        QVERIFY(t->db().exec(QStringLiteral("DROP TABLE ") + t->db().dialect().quote(QStringLiteral("Message"))).ok());
        QCOMPARE(t->db().missingTables(), QStringList{QStringLiteral("Message")});
        int created = -1;
        QVERIFY(t->db().createSchema(&created).ok());
        QCOMPARE(created, 1);
        int companies = 0;
        QVERIFY(t->db().exec(QStringLiteral("SELECT COUNT(*) FROM sherkat"), {},
                             [&](const QSqlQuery &q) { companies = q.value(0).toInt(); }).ok());
        QCOMPARE(companies, 1);
    }

    // An index a newer version defines is added to an existing table, and
    // one already there is left alone.
    void missingIndexIsAdded_data() { createdTablesHaveExactFields_data(); }

    void missingIndexIsAdded()
    {
        QFETCH(QString, engine);
        QString why;
        auto t = TestDatabase::create(engine, &why);
        QVERIFY2(t, qPrintable(why));
        Database &db = t->db();
        QVERIFY(db.exec(QStringLiteral("DROP INDEX ix_riz_seporde_company")).ok());
        int created = -1;
        QVERIFY(db.createSchema(&created).ok());
        QCOMPARE(created, 0);
        // Its name is taken again, and the other indexes were not made twice.
        QVERIFY(!db.exec(QStringLiteral("CREATE INDEX ix_riz_seporde_company ON riz_seporde (tarikh)")).ok());
        QVERIFY(db.createSchema(&created).ok());
    }

    void sqliteHistoryKeyIsPlainRowid()
    {
        const auto d = Dialect::create(Dialect::Kind::Sqlite);
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("audit_log"))).contains(QStringLiteral("\"ID\" INTEGER PRIMARY KEY,")));
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("riz_seporde"))).contains(QStringLiteral("AUTOINCREMENT")));
        const auto server = Dialect::create(Dialect::Kind::SqlServer);
        QVERIFY(server->createTable(*Schema::table(QStringLiteral("audit_log"))).contains(QStringLiteral("[changes] NVARCHAR(MAX)")));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
