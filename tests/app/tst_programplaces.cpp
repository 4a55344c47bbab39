/*
 * Starts the assembled program from a working folder that is not its own and checks that it either
 * reaches a visible log-in screen or stops in the Stuck phase with a message naming what it could
 * not find. Each data row puts deposit.ini beside the program, in a per-user folder redirected
 * through XDG_CONFIG_HOME, or nowhere. Each row also puts the site files beside the program or in
 * a separate site folder. initTestCase must run first: it builds the sqlite database and loads
 * demo data, and the server-name file each row writes carries that database's connection text.
 */
#include "clock.h"
#include "demodata.h"
#include "fileopener.h"
#include "loginscreen.h"
#include "messages.h"
#include "passwordhash.h"
#include "program.h"
#include "startupwindow.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the program finds its settings and site files, started from a
// folder that holds neither, as a menu or another folder starts it.
class TestProgramPlaces : public QObject
{
    Q_OBJECT

    std::shared_ptr<TestDatabase> m_data;
    // One fixed moment is passed both to the demo data load and to every Program, so both see the
    // same time.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};

    // Makes the parent folder and replaces any earlier content. A failed QVERIFY here returns only
    // from this helper but still marks the test failed.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Comparing the written count with the size makes a short write fail the test rather than
        // leave a truncated file.
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // With an empty siteFolder the key is still written, only blank, as in the first and last data
    // rows. pictureFolderFile names the data/image.txt that writeSiteFiles writes.
    static QByteArray settings(const QString &siteFolder)
    {
        return "[general]\npasswordHashCost=minimum\nsiteFolder=" + siteFolder.toUtf8()
               + "\n\n[office]\nserverNameFile=server.txt\nconnectionPrefix=\ncaption=office\n"
                 "pictureFolderFile=data\\\\image.txt\n";
    }

    // id.txt and the server-name file as an office writes them with echo: each ends in a line break.
    void writeSiteFiles(const QDir &site)
    {
        write(site.filePath(QStringLiteral("id.txt")), "office\n");
        // The server-name file carries the test database's own connection text, so the started
        // program reaches the database the demo data went into.
        write(site.filePath(QStringLiteral("server.txt")), m_data->connection().text().toUtf8() + "\n");
        write(site.filePath(QStringLiteral("data/image.txt")), "pictures/\n");
        // image.txt names this folder, so it must exist beside the site files.
        QVERIFY(site.mkpath(QStringLiteral("pictures")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        m_data = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_data, qPrintable(why));
        // The password and the minimum hash cost match the passwordHashCost=minimum that every
        // written settings file asks for.
        const Status loaded = DemoData::load(m_data->db(), m_clock, {QStringLiteral("1234"), PasswordHash::minimum()});
        QVERIFY2(loaded.ok(), qPrintable(loaded.message()));
    }

    void startsFromAnotherFolder_data()
    {
        // Where deposit.ini is: "program" (beside it), "user" (~/.config/deposit), "none";
        // its siteFolder value, "<site>" standing for the site folder made here;
        // where the site files are: "program", "site"; what a failure names.
        QTest::addColumn<QString>("settingsIn");
        QTest::addColumn<QString>("siteFolder");
        QTest::addColumn<QString>("siteFilesIn");
        QTest::addColumn<QString>("failure");
        QTest::newRow("copy with its settings and site files, started elsewhere")
            << "program" << QString() << "program" << QString();
        QTest::newRow("copy whose settings name the site folder")
            << "program" << "<site>" << "site" << QString();
        QTest::newRow("installed, the user's settings name the site folder")
            << "user" << "<site>" << "site" << QString();
        // Settings sit in <top>/config/deposit/deposit.ini; taken from that folder, ../../site
        // goes up to <top> and resolves to <top>/site, the folder the site files go into.
        QTest::newRow("installed, site folder relative to the settings file")
            << "user" << "../../site" << "site" << QString();
        // The settings name the site folder, but id.txt and the other site files are written
        // beside the program, so the failure must name id.txt.
        QTest::newRow("installed, named site folder without id.txt")
            << "user" << "<site>" << "program" << "id.txt";
        // Without any deposit.ini the message lists every place searched; the test only checks
        // that the system-wide path is among them.
        QTest::newRow("no settings anywhere: every place named")
            << "none" << QString() << "program" << "/etc/deposit/deposit.ini";
    }

    void startsFromAnotherFolder()
    {
        QFETCH(QString, settingsIn);
        QFETCH(QString, siteFolder);
        QFETCH(QString, siteFilesIn);
        QFETCH(QString, failure);
        // The temporary folder and everything written into it are removed when this row ends.
        QTemporaryDir root;
        const QDir top(root.path());
        const QDir program(top.filePath(QStringLiteral("program")));
        const QDir working(top.filePath(QStringLiteral("elsewhere")));
        const QDir site(top.filePath(QStringLiteral("site")));
        const QDir config(top.filePath(QStringLiteral("config")));
        for (const QDir &d : {program, working, site, config})
            QVERIFY(d.mkpath(QStringLiteral(".")));
        // The user's settings folder is this test's own, never the real one.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

        // An empty siteFolder has no placeholder and stays empty.
        siteFolder.replace(QStringLiteral("<site>"), site.path());
        if (settingsIn == u"program")
            write(program.filePath(QStringLiteral("deposit.ini")), settings(siteFolder));
        else if (settingsIn == u"user")
            write(config.filePath(QStringLiteral("deposit/deposit.ini")), settings(siteFolder));
        writeSiteFiles(siteFilesIn == u"site" ? site : program);

        ScriptedMessages messages;
        RecordingFileOpener opener;
        // The program folder and the working folder are passed separately, with the working folder
        // holding none of the files the program needs.
        Program p(program.path(), working, {m_clock, messages, opener});
        p.start();
        // Either end state stops the wait, so a row that is meant to fail does not sit out the
        // whole 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((p.screens().login() && p.screens().login()->isVisible())
                                     || p.screens().startup().phase() == StartupWindow::Phase::Stuck,
                                 15000);
        // All messages joined with " | " serve both as the text a failure must contain and as the
        // diagnostic when a check fails.
        const QString said = messages.texts().join(QStringLiteral(" | "));
        if (failure.isEmpty()) {
            QVERIFY2(p.screens().login() && p.screens().login()->isVisible(), qPrintable(said));
        } else {
            QCOMPARE(p.screens().startup().phase(), StartupWindow::Phase::Stuck);
            QVERIFY2(said.contains(failure), qPrintable(said));
        }
        // Hides this row's windows before the next row starts a program of its own.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }
};

QTEST_MAIN(TestProgramPlaces)
#include "tst_programplaces.moc"
