/*
 * Tests SiteSettings loading, the layering of several settings files, and SiteReader building a
 * connection string from a site folder. kIni describes three sites: one complete, one whose values
 * use {password} and {fileServerHost} placeholders, and one that uses {password} without giving
 * one. Each test writes kIni and companion files into a temporary folder, loads them, and checks
 * site() lookups or the result of SiteReader::read. Failures must carry a message naming the file,
 * key or identifier that caused them.
 */
#include "sitesettings.h"
#include "startup.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes any missing parent folders, then truncates any existing file before writing.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// C++ escapes double the backslashes once more: the file holds data\\Server Name.txt and the
// loaded value is data\Server Name.txt. The maintenanceName key is present but empty.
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
        // site() gives a value that tests false when the site cannot be used, and sets why to the
        // reason.
        auto zudo = s.site(QStringLiteral("zudo"), &why);
        QVERIFY(zudo);
        QCOMPARE(zudo->connectionPrefix,
                 QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=sa;"
                                "Initial Catalog=seporde;Data Source="));
        QCOMPARE(zudo->serverNameFile, QStringLiteral("data\\Server Name.txt"));
        auto ruro = s.site(QStringLiteral("rurozorid"), &why);
        QVERIFY2(ruro, qPrintable(why));
        QVERIFY(ruro->connectionPrefix.startsWith(QStringLiteral("Provider=SQLOLEDB.1;Password=1234567;Persist")));
        // {fileServerHost} is filled from the general section, so the path becomes
        // //files01/Velmor_data/Server Name.txt.
        QCOMPARE(ruro->serverNameFile, QStringLiteral("//files01/Velmor_data/Server Name.txt"));
        // A missing password disables the site with a message naming the value, never a default.
        QVERIFY(!s.site(QStringLiteral("raduv"), &why));
        QVERIFY(why.contains(QStringLiteral("password")));
        // An identifier with a line end names no site; why comes back empty even though the
        // previous call had set it.
        QVERIFY(!s.site(QStringLiteral("zudo\n"), &why));
        QVERIFY(why.isEmpty());
        // A key given with an empty value counts as not set.
        QVERIFY(!s.has(SiteSettings::kMaintenanceName));
    }

    // The computer's file, then a user's over it: a later value wins, one
    // left empty or missing keeps the earlier one, and a site's keys are
    // taken one by one.
    void laterFileOverEarlier()
    {
        QTemporaryDir dir;
        const QString machine = dir.filePath(QStringLiteral("etc/deposit.ini"));
        const QString user = dir.filePath(QStringLiteral("home/deposit.ini"));
        write(machine, kIni);
        // The user file sets siteFolder and password empty, so the earlier values stay;
        // fileServerHost, maintenanceName and caption replace the earlier ones; local is a new
        // site.
        write(user, "[general]\nfileServerHost=files02\nsiteFolder=\nmaintenanceName=keeper\n"
                    "[rurozorid]\npassword=\ncaption=\"user's caption\"\n"
                    "[local]\nserverNameFile=db.txt\nconnectionPrefix=\"Provider=SQLite;Data Source=\"\n");
        write(dir.filePath(QStringLiteral("etc/other.ini")), "[general]\nsiteFolder=/srv/site\n");
        SiteSettings s;
        // Files are applied in list order, so the user file, which comes last, wins.
        const Status st = SiteSettings::loadLayers({machine, dir.filePath(QStringLiteral("etc/other.ini")), user}, &s);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(s.value(QStringLiteral("fileServerHost")), QStringLiteral("files02"));
        QCOMPARE(s.value(SiteSettings::kMaintenanceName), QStringLiteral("keeper"));
        QCOMPARE(s.value(SiteSettings::kSiteFolder), QStringLiteral("/srv/site"));
        // valueFile names the file that supplied the value in effect: other.ini, since the user
        // file's empty siteFolder does not count.
        QCOMPARE(s.valueFile(SiteSettings::kSiteFolder), dir.filePath(QStringLiteral("etc/other.ini")));
        QString why;
        const auto ruro = s.site(QStringLiteral("rurozorid"), &why);
        QVERIFY2(ruro, qPrintable(why));
        QCOMPARE(ruro->caption, QStringLiteral("user's caption"));
        QVERIFY(ruro->connectionPrefix.contains(QStringLiteral("Password=1234567;")));
        // The placeholder is filled with the host from the user file, so substitution uses the
        // layered values, not those of the file the site came from.
        QCOMPARE(ruro->serverNameFile, QStringLiteral("//files02/Velmor_data/Server Name.txt"));
        QVERIFY(s.site(QStringLiteral("local"), &why));
        QVERIFY(s.site(QStringLiteral("zudo"), &why));
        // A file of the list that cannot be read is named, whichever it is.
        const QString missing = dir.filePath(QStringLiteral("home/none.ini"));
        // Loads into the same object; the failure message names the unreadable file whatever its
        // position in the list.
        const Status failed = SiteSettings::loadLayers({machine, missing}, &s);
        QVERIFY(!failed.ok());
        QVERIFY(failed.message().contains(missing));
    }

    void badSettingsFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    // A missing path and a folder at the path both fail to load, and the message names the path.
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
        // The connection string ends with the prefix's catalog followed by the server name exactly
        // as read from the file.
        QTest::newRow("known site") << QByteArray("zudo") << QByteArray("SRV01")
                                    << QStringLiteral("Initial Catalog=seporde;Data Source=SRV01") << QString();
        // Site files written with echo or a Windows editor: surrounding blanks and line ends are not part of the value.
        QTest::newRow("server name with a line end")
            << QByteArray("zudo") << QByteArray("SRV01\r\n") << QStringLiteral("Data Source=SRV01") << QString();
        QTest::newRow("server name written by echo") << QByteArray("zudo") << QByteArray("127.0.0.1\n")
                                                     << QStringLiteral("Data Source=127.0.0.1") << QString();
        QTest::newRow("identifier with a line break") << QByteArray("zudo\n") << QByteArray("SRV01")
                                                      << QStringLiteral("Data Source=SRV01") << QString();
        QTest::newRow("identifier between blanks") << QByteArray(" \tzudo \r\n") << QByteArray("  SRV01  ")
                                                   << QStringLiteral("Data Source=SRV01") << QString();
        // The line break is inside the identifier, so it is not trimmed; the message shows it
        // written as a backslash and n.
        QTest::newRow("line break inside the identifier matches no site")
            << QByteArray("zu\ndo") << QByteArray("SRV01") << QString() << QStringLiteral("zu\\ndo");
        QTest::newRow("unknown identifier") << QByteArray("other") << QByteArray("SRV01") << QString()
                                            << QStringLiteral("other");
        QTest::newRow("no id file") << QByteArray() << QByteArray("SRV01") << QString() << QStringLiteral("id.txt");
        // zudo's server-name file is data\Server Name.txt, which is not written in this row, so
        // the message names that file.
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
        // An empty column means the file is not written at all.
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
            QVERIFY2(c.connectionString.endsWith(expected), qPrintable(c.connectionString));
            // The picture folder file is resolved against the site folder, with the backslash of
            // the settings value turned into a slash.
            QCOMPARE(c.pictureFolderFile, dir.filePath(QStringLiteral("data/image.txt")));
        } else {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().contains(error), qPrintable(st.message()));
            // On failure the connection string is left empty.
            QVERIFY(c.connectionString.isEmpty());
        }
    }

    // The embedded database named by a relative path is the site folder's,
    // wherever the program was started from; an absolute path and a server stay as written.
    void embeddedDatabaseInTheSiteFolder_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("inSiteFolder");
        QTest::newRow("relative file") << QByteArray("Provider=SQLite;Data Source=") << QStringLiteral("data/deposit.db") << true;
        QTest::newRow("absolute file") << QByteArray("Provider=SQLite;Data Source=") << QStringLiteral("/srv/deposit.db") << false;
        QTest::newRow("server") << QByteArray("Provider=PostgreSQL;Initial Catalog=seporde;Host=") << QStringLiteral("db01") << false;
    }
    void embeddedDatabaseInTheSiteFolder()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QString, server);
        QFETCH(bool, inSiteFolder);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("deposit.ini")),
              "[zudo]\nserverNameFile=server.txt\nconnectionPrefix=\"" + prefix + "\"\n");
        write(dir.filePath(QStringLiteral("id.txt")), "zudo");
        // The server file ends with a line end, which must not become part of the path.
        write(dir.filePath(QStringLiteral("server.txt")), server.toUtf8() + "\n");
        SiteSettings s;
        QVERIFY(SiteSettings::load(dir.filePath(QStringLiteral("deposit.ini")), &s).ok());
        SiteConnection c;
        // Started from another folder: the reader is given the site folder, not the working one.
        const QString before = QDir::currentPath();
        // The working folder is moved away, so a path resolved against it instead of the site
        // folder would not match.
        QDir::setCurrent(QDir::tempPath());
        const Status st = SiteReader(s, QDir(dir.path())).read(&c);
        // Restored before any check, so a failing check cannot leave the working folder changed
        // for the tests after it.
        QDir::setCurrent(before);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // Example: data/deposit.db becomes <site folder>/data/deposit.db; /srv/deposit.db and the
        // host db01 are appended unchanged.
        QCOMPARE(c.connectionString,
                 QString::fromUtf8(prefix) + (inSiteFolder ? QDir(dir.path()).filePath(server) : server));
    }
};

QTEST_GUILESS_MAIN(TestSiteSettings)
#include "tst_sitesettings.moc"
