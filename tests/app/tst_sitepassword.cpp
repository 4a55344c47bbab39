#include "admincommands.h"
#include "connectionstring.h"
#include "database.h"
#include "sitesettings.h"
#include "startup.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A role the test servers ask for its password (a scram-sha-256 line for it
// in pg_hba.conf, before the trust lines), and its database.
const QString kRole = QStringLiteral("deposit_pw");
const QString kDatabase = QStringLiteral("deposit_pw_test");
// Every sign a connection string or libpq could take apart: ';', both
// quotes, '=', a backslash, braces, and blanks inside and around it.
const QString kPassword = QStringLiteral(" p;w\"d'x= y\\z{1} ");

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// A site password holding any character reaches the server whole, from the
// settings file and from the tool; a refused one leaves the driver's words
// readable.
class TestSitePassword : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Database> m_admin;
    QString m_host;
    QString m_port;

    // The connection string up to its password's value.
    QString before() const
    {
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;User ID=%3;Initial Catalog=%4;Password=")
            .arg(m_host, m_port, kRole, kDatabase);
    }

    void dropRole()
    {
        (void)m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        (void)m_admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kRole));
    }

    static QString currentUser(Database &db)
    {
        QString user;
        (void)db.exec(QStringLiteral("SELECT current_user"), {}, [&](const QSqlQuery &q) { user = q.value(0).toString(); });
        return user;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString server = TestDatabase::postgresServer();
        if (server.isEmpty())
            QSKIP("no PostgreSQL server given (DEPOSIT_TEST_PG)");
        const ConnectionString admin(server);
        m_host = admin.value(QStringLiteral("Host"));
        m_port = admin.value(QStringLiteral("Port"));
        m_admin = std::make_unique<Database>(admin);
        QVERIFY(m_admin->open().ok());
        dropRole();
        QString literal = kPassword;
        literal.replace(u'\'', QStringLiteral("''"));
        const Status made = m_admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kRole, literal));
        QVERIFY2(made.ok(), qPrintable(made.message()));
        QVERIFY(m_admin->exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(kDatabase, kRole)).ok());
        // A server that lets the role in with a wrong password checks none:
        // nothing here would show.
        Database probe{ConnectionString(before() + QStringLiteral("wrong"))};
        if (probe.open().ok()) {
            probe.close();
            dropRole();
            QSKIP("the server does not ask deposit_pw for a password (no scram-sha-256 line for it in pg_hba.conf)");
        }
    }

    void cleanupTestCase()
    {
        if (m_admin && m_admin->isOpen())
            dropRole();
    }

    // deposit.ini as a person writes it: the password in the INI file's own
    // quotes, "{password}" in the connection string's prefix.
    void fromTheSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray ini = "[general]\nprovinceName=x\n[pw]\nserverNameFile=server.txt\n";
        ini += "password=\" p;w\\\"d'x= y\\\\z{1} \"\n";
        ini += "connectionPrefix=\"Provider=PostgreSQL;User ID=" + kRole.toUtf8() + ";Password={password};Initial Catalog="
            + kDatabase.toUtf8() + ";Port=" + m_port.toUtf8() + ";Host=\"\n";
        QVERIFY(write(dir.filePath(QStringLiteral("deposit.ini")), ini));
        QVERIFY(write(dir.filePath(QStringLiteral("id.txt")), "pw"));
        QVERIFY(write(dir.filePath(QStringLiteral("server.txt")), m_host.toUtf8()));

        SiteSettings settings;
        QVERIFY(SiteSettings::load(dir.filePath(QStringLiteral("deposit.ini")), &settings).ok());
        SiteConnection site;
        const Status read = SiteReader(settings, QDir(dir.path())).read(&site);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        const ConnectionString connection(site.connectionString);
        QCOMPARE(connection.password(), kPassword);
        QCOMPARE(connection.value(QStringLiteral("Initial Catalog")), kDatabase);

        Database db{connection};
        const Status opened = db.open(Database::OpenMode::ExistingOnly);
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QCOMPARE(currentUser(db), kRole);
    }

    // The tool given the connection string with the password quoted by hand,
    // in either kind of quotes, the same quote inside written twice.
    void fromTheTool_data()
    {
        QTest::addColumn<QString>("quoted");
        QTest::newRow("double quotes") << QStringLiteral("\" p;w\"\"d'x= y\\z{1} \"");
        QTest::newRow("single quotes") << QStringLiteral("' p;w\"d''x= y\\z{1} '");
    }

    void fromTheTool()
    {
        QFETCH(QString, quoted);
        QString output;
        const int code = runAdminCommand({QStringLiteral("init"), QStringLiteral("--connection"), before() + quoted}, &output);
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("p;w")), qPrintable(output));
    }

    // A refused password, however short, leaves the driver's message whole.
    void refusalKeepsTheMessage_data()
    {
        QTest::addColumn<QString>("wrong");
        QTest::newRow("Un") << QStringLiteral("Un");
        QTest::newRow("a") << QStringLiteral("a");
        QTest::newRow("ab") << QStringLiteral("ab");
    }

    void refusalKeepsTheMessage()
    {
        QFETCH(QString, wrong);
        Database db{ConnectionString(before() + wrong)};
        const Status st = db.open();
        QVERIFY(!st.ok());
        const QStringList kept{QStringLiteral("Unable to connect"), QStringLiteral("password authentication failed"),
                               QStringLiteral("\"%1\"").arg(kRole)};
        for (const QString &words : kept)
            QVERIFY2(st.message().contains(words), qPrintable(st.message()));
        QVERIFY2(!st.message().contains(QStringLiteral("****")), qPrintable(st.message()));
    }
};

QTEST_MAIN(TestSitePassword)
#include "tst_sitepassword.moc"
