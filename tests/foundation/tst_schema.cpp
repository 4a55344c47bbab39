/*
 * Tests the table schema through each SQL dialect and each test database engine. It checks that
 * the generated scripts equal the files in sql/, and checks the SQL Server column types and
 * quoting. On live databases it checks that created tables have exactly the declared fields in
 * order, that createSchema adds only missing tables or indexes and reports how many tables it
 * made, and that existing rows survive. A damaged or unopenable SQLite file must report the
 * engine's own error rather than a list of missing tables. ImmutableFolder sets the Linux
 * immutable flag on a folder for one of those cases and clears it when destroyed.
 */
#include "dialect.h"
#include "schema.h"
#include "testdatabase.h"

#include <optional>

#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Makes a folder refuse new files also to root (who passes every permission
// check): the file system's immutable flag. Cleared again at the end.
class ImmutableFolder
{
public:
    // The flag is set at construction; m_set records success so the destructor clears only a flag
    // this object set.
    explicit ImmutableFolder(const QString &path) : m_path(path) { m_set = setFlag(true); }
    ~ImmutableFolder()
    {
        if (m_set)
            setFlag(false);
    }
    bool isSet() const { return m_set; }

private:
    // Opens the directory with O_DIRECTORY, reads its flags with FS_IOC_GETFLAGS, flips only
    // FS_IMMUTABLE_FL and writes them back. It returns false if the open or either ioctl fails,
    // for example without the CAP_LINUX_IMMUTABLE capability or on a file system without the flag.
    bool setFlag(bool on)
    {
#ifdef Q_OS_LINUX
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // Every other flag bit is kept as read.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
#else
        // On other systems it always reports failure, so callers fall back to plain permissions.
        Q_UNUSED(on);
        return false;
#endif
    }

    QString m_path;
    bool m_set = false;
};

} // namespace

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
        // The build's source directory is pasted in front, and %1 becomes the row's dialect, e.g.
        // "sqlite" gives .../sql/sqlite.sql.
        QFile f(QStringLiteral(DEPOSIT_SOURCE_DIR "/sql/%1.sql").arg(dialect));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString onDisk = QString::fromUtf8(f.readAll());
        // An exact text comparison: any change in whitespace between the file and schemaScript()
        // fails.
        QCOMPARE(onDisk, Dialect::byName(dialect)->schemaScript());
    }

    void sqlServerTypes()
    {
        const auto d = Dialect::create(Dialect::Kind::SqlServer);
        const QString ddl = d->createTable(*Schema::table(QStringLiteral("riz_seporde")));
        // Amounts map to DECIMAL(18,0) and the key to an identity primary key.
        QVERIFY(ddl.contains(QStringLiteral("[mablagh_sep] DECIMAL(18,0)")));
        QVERIFY(ddl.contains(QStringLiteral("[shoamre_hesab] NVARCHAR(50)")));
        QVERIFY(ddl.contains(QStringLiteral("[ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY")));
        // A field name containing a space is kept whole inside brackets.
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("user_pas"))).contains(QStringLiteral("[user name] NVARCHAR(50)")));
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("user_pas"))).contains(QStringLiteral("[password] NVARCHAR(255)")));
        // A closing bracket inside a name is doubled: "a]b" becomes "[a]]b]".
        QCOMPARE(d->quote(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
        // Compared by prefix with its exact spacing and line breaks.
        QVERIFY(d->companiesQuery().startsWith(QStringLiteral("SELECT     TOP (2147483647) ID, cod_sherkat, onvan_sherkat, REPLACE(onvan_sherkat, ' ', '') AS onvan_sherkat_like\nFROM         sherkat\norder by cod_sherkat")));
    }

    void createdTablesHaveExactFields_data()
    {
        QTest::addColumn<QString>("engine");
        // One row per engine that TestDatabase::engines() offers in this run.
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
            // record() is given the dialect-quoted table name; the field names must match the
            // declaration in count and order.
            const QSqlRecord rec = t->db().handle().record(t->db().dialect().quote(table.name));
            QStringList names;
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
            QStringList expected;
            for (const FieldDef &f : table.fields)
                expected << f.name;
            QCOMPARE(names, expected);
        }
        // created starts at -1 so the test can see it is written. On a complete database
        // createSchema must make 0 tables.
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
        // A company row is put in first so the test can show that createSchema keeps existing
        // data.
        QVERIFY(t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat) VALUES (1)")).ok());
        QVERIFY(t->db().exec(QStringLiteral("DROP TABLE ") + t->db().dialect().quote(QStringLiteral("Message"))).ok());
        // Only the dropped table is reported missing.
        QCOMPARE(t->db().missingTables(), QStringList{QStringLiteral("Message")});
        int created = -1;
        QVERIFY(t->db().createSchema(&created).ok());
        // Exactly one table is made, and the company row is still there afterwards (count 1).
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
        // created is 0 because no table was missing, even though the index is made again.
        QCOMPARE(created, 0);
        // Its name is taken again, and the other indexes were not made twice.
        QVERIFY(!db.exec(QStringLiteral("CREATE INDEX ix_riz_seporde_company ON riz_seporde (tarikh)")).ok());
        // A further run must still succeed, so indexes already present are not created a second
        // time.
        QVERIFY(db.createSchema(&created).ok());
    }

    void sqliteHistoryKeyIsPlainRowid()
    {
        const auto d = Dialect::create(Dialect::Kind::Sqlite);
        // In SQLite an INTEGER PRIMARY KEY column without AUTOINCREMENT is an alias of the rowid;
        // the deposit lines use AUTOINCREMENT instead.
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("audit_log"))).contains(QStringLiteral("\"ID\" INTEGER PRIMARY KEY,")));
        QVERIFY(d->createTable(*Schema::table(QStringLiteral("riz_seporde"))).contains(QStringLiteral("AUTOINCREMENT")));
        const auto server = Dialect::create(Dialect::Kind::SqlServer);
        QVERIFY(server->createTable(*Schema::table(QStringLiteral("audit_log"))).contains(QStringLiteral("[changes] NVARCHAR(MAX)")));
    }

    // A database file the engine cannot read says why, in the engine's own
    // words; only a database that reads and lacks tables lists them.
    void unreadableDatabaseIsNotMissingTables_data()
    {
        QTest::addColumn<QString>("damage");
        // Each row names how the file is damaged and the text the error must contain.
        QTest::addColumn<QString>("reason"); // empty: it reads, and every table is missing
        QTest::newRow("a text file named as the database") << QStringLiteral("text")
                                                          << QStringLiteral("file is not a database");
        QTest::newRow("truncated to its first kilobyte") << QStringLiteral("truncate")
                                                         << QStringLiteral("malformed");
        QTest::newRow("a read-only folder") << QStringLiteral("read-only folder")
                                            << QStringLiteral("unable to open database file");
        // SQLite treats a zero-length file as an empty database, so every table is missing and
        // createSchema makes all of them.
        QTest::newRow("a zero-length file is an empty database") << QStringLiteral("empty") << QString();
    }

    void unreadableDatabaseIsNotMissingTables()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/deposit.db");
        const ConnectionString connection(QStringLiteral("Provider=SQLite;Data Source=") + file);
        // "text" fills the file with 200 repeated lines of plain text; "empty" leaves it created
        // with no content.
        if (damage == u"text" || damage == u"empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (damage == u"text")
                f.write(QByteArray("Provider=SQLite;Data Source=deposit.db\n").repeated(200));
        } else {
            // The other cases start from a real database with the full schema, which is then
            // truncated or has its folder made read-only.
            Database made(connection);
            QVERIFY(made.open(Database::OpenMode::CreateFile).ok());
            QVERIFY(made.createSchema().ok());
        }
        if (damage == u"truncate")
            QVERIFY(QFile::resize(file, 1024));
        // Held in an optional so the flag is cleared by the destructor at the end of the test.
        std::optional<ImmutableFolder> readOnly;
        if (damage == u"read-only folder") {
            readOnly.emplace(folder);
            // When the flag cannot be set, the folder falls back to owner read and execute only.
            // Root still passes that, so the test is skipped if the folder stays writable.
            if (!readOnly->isSet()) {
                readOnly.reset();
                // Without the flag, permissions do it, except for root.
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
                if (QFileInfo(folder).isWritable())
                    QSKIP("no way here to make a folder refuse new files");
            }
        }

        Database db(connection);
        // Opening succeeds even on a damaged file; the error is expected at the first read.
        QVERIFY(db.open().ok());
        // Preset to a non-empty marker so the test can see it is emptied on failure.
        QStringList missing{QStringLiteral("not set")};
        const Status read = db.missingTables(&missing);
        int created = -1;
        const Status init = db.createSchema(&created);
        if (reason.isEmpty()) {
            QVERIFY2(read.ok(), qPrintable(read.message()));
            QCOMPARE(missing.size(), Schema::tables().size());
            QVERIFY2(init.ok(), qPrintable(init.message()));
            QCOMPARE(created, Schema::tables().size());
            return;
        }
        QVERIFY(!read.ok());
        QVERIFY2(read.message().contains(reason, Qt::CaseInsensitive), qPrintable(read.message()));
        // The error names the database file path.
        QVERIFY2(read.message().contains(file), qPrintable(read.message()));
        QVERIFY(missing.isEmpty());
        // The set-up tool does not try to build over it either.
        QVERIFY(!init.ok());
        // A failed createSchema makes no table and reports the same engine reason.
        QCOMPARE(created, 0);
        QVERIFY2(init.message().contains(reason, Qt::CaseInsensitive), qPrintable(init.message()));
        // The owner's write permission is given back only on the permission fallback, so the
        // temporary folder can be removed.
        if (!readOnly)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
