#include "sitesettings.h"
#include "startup.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray kIni =
    "[general]\n"
    "fileServerHost=files01\n"
    "maintenanceName=\n"
    "[zudo]\n"
    "serverNameFile=\"data\\\\Server Name.txt\"\n"
    "connectionPrefix=\"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=sa;Initial Catalog=seporde;Data Source=\"\n"
    "caption=\"first site\"\n"
    "pictureFolderFile=\"data\\\\image.txt\"\n"
    "[rurozorid]\n"
    "serverNameFile=\"//{fileServerHost}/Velmor_data/Server Name.txt\"\n"
    "connectionPrefix=\"Provider=SQLOLEDB.1;Password={password};Persist Security Info=True;User ID=Velmor;Initial Catalog=seporde;Data Source=\"\n"
    "password=1234567\n"
    "caption=\"first site\"\n"
    "[raduv]\n"
    "serverNameFile=\"Server Name.txt\"\n"
    "connectionPrefix=\"Provider=SQLOLEDB.1;Password={password};Persist Security Info=True;User ID=velmor2;Initial Catalog=sep;Data Source=\"\n"
    "caption=\"second site\"\n"
    "\n";

} // namespace

class TestSiteSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void siteTable()
    {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("deposit.ini")), kIni);
        SiteSettings s;
        QVERIFY(SiteSettings::load(dir.filePath(QStringLiteral("deposit.ini")), &s).ok());
        QString why;
        auto zudo = s.site(QStringLiteral("zudo"), &why);
        QVERIFY(zudo);
        QCOMPARE(zudo->connectionPrefix,
                 QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=sa;"
                                "Initial Catalog=seporde;Data Source="));
        QCOMPARE(zudo->serverNameFile, QStringLiteral("data\\Server Name.txt"));
        auto ruro = s.site(QStringLiteral("rurozorid"), &why);
        QVERIFY2(ruro, qPrintable(why));
        QVERIFY(ruro->connectionPrefix.startsWith(QStringLiteral("Provider=SQLOLEDB.1;Password=1234567;Persist")));
        QCOMPARE(ruro->serverNameFile, QStringLiteral("//files01/Velmor_data/Server Name.txt"));
        // A missing password disables the site with a message naming the value, never a default.
        QVERIFY(!s.site(QStringLiteral("raduv"), &why));
        QVERIFY(why.contains(QStringLiteral("password")));
        QVERIFY(!s.site(QStringLiteral("zudo\n"), &why));
        QVERIFY(why.isEmpty());
        QVERIFY(!s.has(SiteSettings::kMaintenanceName));
    }

    void badSettingsFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void badSettingsFile()
    {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deposit.ini"));
        if (setup == u"folder")
            QDir().mkpath(path);
        SiteSettings s;
        const Status st = SiteSettings::load(path, &s);
        QVERIFY(!st.ok());
        QVERIFY(st.message().contains(path));
    }

    void connectionStringIsPrefixPlusWholeFile_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("known site") << QByteArray("zudo") << QByteArray("SRV01")
                                    << QStringLiteral("Initial Catalog=seporde;Data Source=SRV01") << QString();
        QTest::newRow("server name kept with its line break")
            << QByteArray("zudo") << QByteArray("SRV01\r\n") << QStringLiteral("Data Source=SRV01\r\n") << QString();
        QTest::newRow("identifier with a line break matches no site")
            << QByteArray("zudo\n") << QByteArray("SRV01") << QString() << QStringLiteral("zudo\\n");
        QTest::newRow("unknown identifier") << QByteArray("other") << QByteArray("SRV01") << QString()
                                            << QStringLiteral("other");
        QTest::newRow("no id file") << QByteArray() << QByteArray("SRV01") << QString() << QStringLiteral("id.txt");
        QTest::newRow("no server-name file") << QByteArray("zudo") << QByteArray() << QString()
                                             << QStringLiteral("Server Name.txt");
    }

    void connectionStringIsPrefixPlusWholeFile()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, server);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("deposit.ini")), kIni);
        if (!id.isEmpty())
            write(dir.filePath(QStringLiteral("id.txt")), id);
        if (!server.isEmpty())
            write(dir.filePath(QStringLiteral("data/Server Name.txt")), server);
        SiteSettings s;
        QVERIFY(SiteSettings::load(dir.filePath(QStringLiteral("deposit.ini")), &s).ok());
        SiteConnection c;
        const Status st = SiteReader(s, QDir(dir.path())).read(&c);
        if (error.isEmpty()) {
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QVERIFY(c.connectionString.endsWith(expected));
            QCOMPARE(c.pictureFolderFile, dir.filePath(QStringLiteral("data/image.txt")));
        } else {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().contains(error), qPrintable(st.message()));
            QVERIFY(c.connectionString.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSiteSettings)
#include "tst_sitesettings.moc"
