#include "database.h"
#include "fileopener.h"
#include "leftovers.h"
#include "pdfexport.h"
#include "receiptoffice.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "safefile.h"
#include "spreadsheetexport.h"
#include "sqlitebackup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <thread>

namespace {

// The test executable run again as the process that is killed midway.
constexpr char kChild[] = "--crashed-write-child";
// In the child: killed once the backup copy is under way, as the engine writes it.
constexpr char kKillWhileCopying[] = "DEPOSIT_TEST_KILL_WHILE_COPYING";
const QString kLetter = QStringLiteral("LTR-77");
const QByteArray kEarlier = QByteArrayLiteral("the clerk's earlier file");

// Kills this process as soon as a part in `folder` holds a megabyte or has a journal beside it.
void killWhileCopying(const QString &folder)
{
    std::thread([folder] {
        const QDir dir(folder);
        for (;;) {
            for (const QFileInfo &f : dir.entryInfoList({QStringLiteral(".~deposit.*")}, QDir::Files | QDir::Hidden)) {
                if (f.fileName().endsWith(QStringLiteral("-journal")) || f.size() >= (1 << 20))
                    ::raise(SIGKILL);
            }
        }
    }).detach();
}

ReportPages longReport()
{
    ReportPages pages;
    for (int n = 1; n <= 30; ++n) {
        ReportPage page;
        DrawOp text;
        text.box = QRectF(20, 20, 170, 20);
        text.text = QStringLiteral("صفحه %1").arg(n);
        page.ops << text;
        pages.append(page);
    }
    return pages;
}

// The child: one write, to its end or to the step DEPOSIT_CRASH_AT names.
int childWrite(const QString &kind, const QString &target, const QString &connection)
{
    if (kind == u"pdf")
        return PdfExport::writeFile(longReport(), ReportFonts::load(), target).ok() ? 0 : 1;
    Database db{ConnectionString(connection)};
    if (!db.open(Database::OpenMode::ExistingOnly).ok())
        return 2;
    if (kind == u"backup") {
        if (qEnvironmentVariableIsSet(kKillWhileCopying))
            killWhileCopying(QFileInfo(target).absolutePath());
        return SqliteBackup::write(db, target).ok() ? 0 : 1;
    }
    // As the refund request stores its letter: the letter number and the
    // export's own values in one transaction, the file placed before the
    // commit and confirmed after it.
    FixedClock clock{QDateTime(QDate(2016, 4, 24), QTime(9, 30))};
    RecordingFileOpener opener;
    SpreadsheetExport exporter(db, clock, opener);
    Transaction tx(db);
    Status st = db.exec(QStringLiteral("UPDATE riz_seporde SET sh_name = ?"), {kLetter});
    if (st.ok()) {
        SpreadsheetExport::Request request;
        request.fields = {QStringLiteral("gharardad"), QStringLiteral("sh_name"), QStringLiteral("mablagh_sep")};
        request.filter = QStringLiteral("sep_est = 1");
        request.path = target.chopped(4); // the export adds ".xls"
        request.integerFormat = QStringLiteral("###############");
        request.realFormat = QStringLiteral("###############.##");
        request.openFile = false;
        st = exporter.run(request);
    }
    if (st.ok())
        st = tx.commit();
    exporter.settle(st.ok());
    return st.ok() ? 0 : 1;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

// A write killed at each of its steps, then the sweep the program and the
// tool run at start: no file of the write is left, the target is whole
// (the earlier file where the write was not complete or its commit not
// confirmed, the new one where it was), and the clerk is told once of a
// file put back.
class TestCrashedWrites : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataHome;

    // Runs the child; true when it was killed (else *code is its exit code).
    static bool killedChild(const QStringList &arguments, const QString &step, bool whileCopying, int *code)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!step.isEmpty())
            environment.insert(QStringLiteral("DEPOSIT_CRASH_AT"), step);
        if (whileCopying)
            environment.insert(QString::fromLatin1(kKillWhileCopying), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kChild)} + arguments);
        if (!child.waitForFinished(120000))
            child.kill();
        *code = child.exitCode();
        return child.exitStatus() == QProcess::CrashExit;
    }

    int storedLetters(ReceiptOffice &office)
    {
        return office.count(QStringLiteral("sh_name = ?"), {kLetter});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The notes of running writes go to a data folder of this test's own (the children inherit it).
        QVERIFY(m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    }

    void killedAtEachStep_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("whileCopying");
        QTest::addColumn<bool>("hadEarlier");
        QTest::addColumn<bool>("completed"); // the target holds the new file
        QTest::addColumn<bool>("stored");    // the letter is in the database
        QTest::addColumn<bool>("said");      // the clerk is told of the target

        // The daily backup: a name that does not exist yet.
        QTest::newRow("backup, its temporary file made") << "backup" << "file-opened" << false << false << false << false << false;
        QTest::newRow("backup, while the engine copies") << "backup" << "" << true << false << false << false << false;
        QTest::newRow("backup, copied, not yet synced") << "backup" << "backup-copied" << false << false << false << false << false;
        QTest::newRow("backup, synced, not yet checked") << "backup" << "file-finished" << false << false << false << false << false;
        QTest::newRow("backup, renamed into place") << "backup" << "file-placed" << false << false << true << false << false;
        // A long PDF over an earlier file.
        QTest::newRow("pdf, its temporary file made") << "pdf" << "file-opened" << false << true << false << false << false;
        QTest::newRow("pdf, after its first page") << "pdf" << "pdf-page" << false << true << false << false << false;
        QTest::newRow("pdf, written and synced") << "pdf" << "file-finished" << false << true << false << false << false;
        QTest::newRow("pdf, renamed into place") << "pdf" << "file-placed" << false << true << true << false << false;
        // An .xls that goes with a database commit, over an earlier file and where there was none.
        for (const bool earlier : {true, false}) {
            const char *over = earlier ? "over an earlier file" : "as a new file";
            QTest::addRow("xls %s, its temporary file made", over) << "xls" << "file-opened" << false << earlier << false << false << false;
            QTest::addRow("xls %s, written and synced", over) << "xls" << "file-finished" << false << earlier << false << false << false;
            QTest::addRow("xls %s, the earlier one kept aside", over) << "xls" << "file-kept-aside" << false << earlier << false << false << false;
            QTest::addRow("xls %s, in place before the commit", over) << "xls" << "file-placed" << false << earlier << false << false << true;
            // The one step where folder and database part: the commit is
            // stored, but the file is confirmed only by dropping the earlier
            // one, so the folder goes back to how it was (and the clerk is told).
            QTest::addRow("xls %s, committed, not yet confirmed", over) << "xls" << "file-confirming" << false << earlier << false << true << true;
            QTest::addRow("xls %s, not killed", over) << "xls" << "" << false << earlier << true << true << false;
        }
    }

    void killedAtEachStep()
    {
        QFETCH(QString, kind);
        QFETCH(QString, step);
        QFETCH(bool, whileCopying);
        QFETCH(bool, hadEarlier);
        QFETCH(bool, completed);
        QFETCH(bool, stored);
        QFETCH(bool, said);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(kind == u"backup" ? QStringLiteral("deposit-1405-09-23.db")
                                                              : QStringLiteral("letter.") + kind);
        std::unique_ptr<ReceiptOffice> office;
        QString connection;
        if (kind != u"pdf") {
            QString why;
            office = ReceiptOffice::create(QStringLiteral("sqlite"), &why);
            QVERIFY2(office, qPrintable(why));
            connection = office->data().connection().text();
            for (int n = 1; n <= 3; ++n)
                QVERIFY(office->addLine({{"gharardad", QString::number(100 * n)}, {"sep_est", 1}, {"mablagh_sep", 1000 * n}}) > 0);
            // Enough to copy that the copy can be caught under way.
            if (kind == u"backup")
                QVERIFY(office->db().exec(QStringLiteral("CREATE TABLE filler AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                                         "SELECT n + 1 FROM c WHERE n < 8000) SELECT randomblob(4000) AS x FROM c"))
                            .ok());
        }
        if (hadEarlier) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(kEarlier) == kEarlier.size());
        }

        int code = 0;
        const bool killed = killedChild({kind, target, connection}, step, whileCopying, &code);
        QCOMPARE(killed, !step.isEmpty() || whileCopying);
        if (!killed)
            QCOMPARE(code, 0);

        // Killed midway, the write's note is still there for the next start to find.
        QCOMPARE(entries(Leftovers::notesFolder()).size(), killed ? 1 : 0);
        // The next start.
        const QString notice = Leftovers::notice(Leftovers::sweepUnfinished());
        QCOMPARE(notice.contains(QDir::toNativeSeparators(target)), said);
        QCOMPARE(notice.isEmpty(), !said);
        QCOMPARE(Leftovers::notice(Leftovers::sweepUnfinished()), QString()); // once
        QCOMPARE(entries(Leftovers::notesFolder()), QStringList());

        // Nothing but the target (or nothing at all) in the folder.
        const QString name = QFileInfo(target).fileName();
        QCOMPARE(entries(dir.path()), (completed || hadEarlier) ? QStringList{name} : QStringList());
        const QByteArray content = contentOf(target);
        if (!completed) {
            if (hadEarlier)
                QCOMPARE(content, kEarlier);
        } else if (kind == u"backup") {
            QVERIFY(SqliteBackup::check(target).ok());
        } else if (kind == u"pdf") {
            QVERIFY(content.startsWith("%PDF"));
            QVERIFY(content.trimmed().endsWith("%%EOF"));
        } else {
            QVERIFY(content.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        }
        if (kind == u"xls")
            QCOMPARE(storedLetters(*office), stored ? 3 : 0);
    }

    // The tool's start puts back what a write killed before its commit left
    // (here as such a write leaves it: the new file placed, the earlier one
    // aside, a note naming the folder), and says so on stderr, once.
    void toolStartSaysSoOnce()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("letter.xls"));
        QVERIFY(SafeFile::write(target, "new, never committed").ok());
        QVERIFY(SafeFile::write(Leftovers::namesFor(target).earlier, kEarlier).ok());
        QVERIFY(QDir().mkpath(Leftovers::notesFolder()));
        QVERIFY(SafeFile::write(QDir(Leftovers::notesFolder()).filePath(QStringLiteral("killed.note")),
                                dir.path().toUtf8())
                    .ok());
        auto startTool = [] {
            QProcess tool;
            tool.start(QStringLiteral(DEPOSIT_ADMIN_PROGRAM), {QStringLiteral("--help")});
            tool.waitForFinished(60000);
            return QString::fromLocal8Bit(tool.readAllStandardError());
        };
        const QString said = startTool();
        QCOMPARE(said.count(QDir::toNativeSeparators(target)), 1);
        QVERIFY(said.contains(QStringLiteral("فايل قبلي به جاي آن برگردانده شد")));
        QCOMPARE(contentOf(target), kEarlier);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("letter.xls")});
        QVERIFY(!startTool().contains(QDir::toNativeSeparators(target)));
    }

    // Files of the user's own that only look like a write's are never touched.
    void lookalikesStay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the earlier naming of a temporary file") << ".letter.xls.a1B2c3";
        QTest::newRow("a token one letter short") << ".~deposit.letter.xls.a1B2c.part";
        QTest::newRow("a token one letter long") << ".~deposit.letter.xls.a1B2c3d.part";
        QTest::newRow("another ending") << ".~deposit.letter.xls.a1B2c3.tmp";
        QTest::newRow("something after the ending") << ".~deposit.letter.xls.a1B2c3.earlier.bak";
        QTest::newRow("not hidden") << "~deposit.letter.xls.a1B2c3.part";
        QTest::newRow("another program's prefix") << ".~deposits.letter.xls.a1B2c3.none";
        QTest::newRow("no target name") << ".~deposit..a1B2c3.part";
        QTest::newRow("the target of a mark") << "letter.xls";
        QTest::newRow("a dated backup") << "deposit-1405-09-23.db";
    }

    void lookalikesStay()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString lookalike = dir.filePath(name);
        QFile user(lookalike);
        QVERIFY(user.open(QIODevice::WriteOnly) && user.write(kEarlier) == kEarlier.size());
        user.close();
        // A folder of a write's name is no write's file either.
        const QString folderLike = QStringLiteral(".~deposit.letter.xls.Zz9Zz9.part");
        QVERIFY(QDir(dir.path()).mkdir(folderLike));
        // A real leftover beside them, so that the sweep is seen to run.
        const QString left = Leftovers::namesFor(dir.filePath(QStringLiteral("letter.xls"))).part;
        QFile leftover(left);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        const Leftovers::Swept swept = Leftovers::sweep(dir.path());
        QCOMPARE(swept.removed, QStringList{left});
        QVERIFY(swept.restored.isEmpty() && swept.withdrawn.isEmpty());
        QCOMPARE(contentOf(lookalike), kEarlier);
        QVERIFY(QFileInfo(dir.filePath(folderLike)).isDir());
    }

    // A write that still runs (here, or in another program of the office)
    // keeps its files through anyone's sweep, and then completes.
    void runningWriteStays()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("letter.xls"));
        QVERIFY(SafeFile::write(target, kEarlier).ok());
        SafeFile file(target);
        QVERIFY(file.open().ok());
        file.device().write("new");
        QVERIFY(file.place().ok()); // placed, waiting for its commit
        QCOMPARE(entries(dir.path()).size(), 2); // the target and the earlier file aside

        const Leftovers::Swept swept = Leftovers::sweepUnfinished();
        QVERIFY(swept.removed.isEmpty() && swept.restored.isEmpty() && swept.withdrawn.isEmpty());
        QVERIFY(SafeFile::write(dir.filePath(QStringLiteral("other.pdf")), "x").ok()); // sweeps the folder
        QCOMPARE(contentOf(target), QByteArray("new"));
        file.confirm();
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("letter.xls"), QStringLiteral("other.pdf")}));
        QCOMPARE(contentOf(target), QByteArray("new"));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], kChild) == 0)
        return childWrite(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]));
    TestCrashedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashedwrites.moc"
