/*
 * Runs each file-writing command of the admin tool against a fresh ReceiptOffice database. The
 * tests set up a fault, note the folder's entries and the stored rows, run the command through
 * run(), then compare. writers crosses every engine, command and fault. refundRequestBadInput
 * replaces one option with an invalid value. backup covers the SQLite backup. Each failure must
 * leave the folder listing, any earlier file and the rows as they were.
 */
#include "admincommands.h"
#include "receiptoffice.h"
#include "receipttexts.h"
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every command of the tool that writes a file, under the faults a file
// meets: a full disk, a folder that cannot be made, an earlier file of the
// same name, a commit that fails. Each time: the exit code and message,
// the earlier file byte for byte, no partial or temporary file, and the
// database unchanged unless the command succeeded.
class TestFileWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReceiptOffice> m_office;
    // Output of the last command run, used in failure messages.
    QString m_output;
    // ID of the deposit line the current test added, passed as --tick; -1 until one is added.
    int m_line = -1;

    int run(QStringList arguments)
    {
        // The connection is appended last, so every command runs against this test's office.
        arguments << QStringLiteral("--connection") << m_office->data().connection().text();
        return runAdminCommand(arguments, &m_output);
    }

    // What the commands may store, in ID order.
    QStringList stored()
    {
        // Compared before and after a command, so any change in these columns shows up.
        return m_office->dump({QStringLiteral("sep_est"), QStringLiteral("tik"), QStringLiteral("sh_name"),
                               QStringLiteral("t_name"), QStringLiteral("a"), QStringLiteral("f"),
                               QStringLiteral("mablagh_est"), QStringLiteral("mablagh_sep_kol"),
                               QStringLiteral("sal_bestankari")});
    }

    // The folder a fault's files go to: a nearly full small disk for "full
    // disk" (empty when none can be mounted here), else `dir`.
    static QString folderFor(const QString &fault, const QTemporaryDir &dir, std::unique_ptr<SmallDisk> *disk)
    {
        // Every fault but "full disk" writes into the temporary folder.
        if (fault != u"full disk")
            return dir.path();
        *disk = std::make_unique<SmallDisk>(4096);
        // An empty path tells the caller to skip.
        return (*disk)->isReady() ? (*disk)->path() : QString();
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden entries are included, so a leftover temporary file starting with a dot is still
        // caught. Sorting by name lets two listings compare directly.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // The command's arguments writing `base` (the .xls commands append ".xls").
    QStringList command(const QString &name, const QString &base) const
    {
        // Every command uses the capital kind, matching the kind of the line each test adds.
        const QString kind = ReceiptTexts::kCapital;
        // The tick option names the test's line by its ID.
        const QString tick = QString::number(m_line);
        if (name == u"export receipt")
            return {QStringLiteral("export"), QStringLiteral("receipt"), QStringLiteral("--kind"), kind,
                    QStringLiteral("--from"), QStringLiteral("1394/01/01"), QStringLiteral("--to"),
                    QStringLiteral("1394/12/29"), QStringLiteral("--path"), base};
        if (name == u"export refund-request")
            return {QStringLiteral("export"), QStringLiteral("refund-request"), QStringLiteral("--kind"), kind,
                    QStringLiteral("--number"), QStringLiteral("7/12"), QStringLiteral("--date"),
                    QStringLiteral("1395/02/05"), QStringLiteral("--tick"), tick, QStringLiteral("--path"), base};
        if (name == u"report refund-request")
            return {QStringLiteral("report"), QStringLiteral("refund-request"), QStringLiteral("--kind"), kind,
                    QStringLiteral("--number"), QStringLiteral("7/12"), QStringLiteral("--date"),
                    QStringLiteral("1395/02/05"), QStringLiteral("--tick"), tick, QStringLiteral("--out"),
                    base + QStringLiteral(".pdf")};
        if (name == u"report register")
            return {QStringLiteral("report"), QStringLiteral("register"), QStringLiteral("--out"),
                    base + QStringLiteral(".pdf")};
        // An unknown name gives an empty argument list.
        return {};
    }

    static QString fileOf(const QString &name, const QString &base)
    {
        // Matches command(): the export commands get ".xls" added to base, and the reports are
        // given base plus ".pdf".
        return base + (name.startsWith(u"export") ? QStringLiteral(".xls") : QStringLiteral(".pdf"));
    }

    // Every later COMMIT that wrote a deposit line fails (PostgreSQL: a deferred constraint trigger).
    bool failCommits()
    {
        // The trigger is deferred, so the command's inserts and updates succeed and only its
        // COMMIT raises. The && stops at the first statement that fails.
        Database &db = m_office->db();
        return db.exec(QStringLiteral("CREATE FUNCTION refuse_at_commit() RETURNS trigger AS $$ "
                                      "BEGIN RAISE EXCEPTION 'refused at commit'; END $$ LANGUAGE plpgsql"))
                   .ok()
            && db.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT OR UPDATE ON riz_seporde "
                                      "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"))
                   .ok();
    }

private Q_SLOTS:
    void writers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fault");
        const QStringList commands{QStringLiteral("export receipt"), QStringLiteral("export refund-request"),
                                   QStringLiteral("report refund-request"), QStringLiteral("report register")};
        const QStringList faults{QStringLiteral("full disk"), QStringLiteral("below a file"),
                                 QStringLiteral("earlier file replaced"), QStringLiteral("failing commit")};
        for (const QString &engine : TestDatabase::engines())
            for (const QString &name : commands)
                for (const QString &fault : faults) {
                    // A report that stores nothing has no commit to fail; SQLite has no deferred trigger.
                    if (fault == u"failing commit" && (name == u"report register" || engine != u"postgresql"))
                        continue;
                    // Rows are named like "sqlite, export receipt, full disk".
                    QTest::addRow("%s, %s, %s", qPrintable(engine), qPrintable(name), qPrintable(fault))
                        << engine << name << fault;
                }
    }

    void writers()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, fault);
        QString why;
        m_office = ReceiptOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        // The line has the capital kind and dates inside the range the commands ask for.
        m_line = m_office->addLine({{"gharardad", "100"}, {"t_gharardad", "1393/01/15"},
                                    {"onvan_sherkat", QStringLiteral("ساختمان آريا")}, {"tarikh", "1394/01/05"},
                                    {"sep_est", 1}, {"noe_seporde", ReceiptTexts::kCapital},
                                    {"mablagh_sep", 1000000}, {"sh_bestankari", 501}, {"sal_bestankari", 94}});
        QVERIFY(m_line > 0);

        std::unique_ptr<SmallDisk> disk;
        QTemporaryDir dir;
        // For "full disk" this mounts the small disk, so `disk` must outlive every write below.
        const QString folder = folderFor(fault, dir, &disk);
        if (folder.isEmpty())
            QSKIP("no small file system can be mounted here (needs root)");
        QString base = QDir(folder).filePath(QStringLiteral("letter"));
        // A plain file named blocker stands where a folder is needed, so creating blocker/ for the
        // output must fail.
        if (fault == u"below a file") {
            QFile blocker(QDir(folder).filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            base = QDir(folder).filePath(QStringLiteral("blocker/letter"));
        }
        // The file the command is expected to write, with its extension.
        const QString target = fileOf(name, base);
        const QByteArray earlier("the office's earlier file, kept byte for byte");
        // An earlier file is placed at the target for every fault except "below a file", whose
        // folder cannot exist. For "earlier file replaced" it must be overwritten; for the other
        // faults it must survive byte for byte.
        if (fault != u"below a file") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        // The trigger is made before the snapshots, so its creation is not counted as a change.
        if (fault == u"failing commit")
            QVERIFY(failCommits());
        // Taken after the fault is set up, so the blocker or earlier file is part of the listing
        // before the command.
        const QStringList filesBefore = entries(folder);
        const QStringList rowsBefore = stored();

        const int code = run(command(name, base));
        const QStringList filesAfter = entries(folder);
        // The only fault expected to succeed. The file must change and start with one of the two
        // expected headers, no entry may be added, and rows change unless the command is the
        // register report, which stores nothing.
        if (fault == u"earlier file replaced") {
            QVERIFY2(code == 0, qPrintable(m_output));
            const QByteArray now = read(target);
            QVERIFY(now != earlier);
            // On failure the message shows the first eight bytes in hex.
            QVERIFY2(now.startsWith("%PDF") || now.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")),
                     now.left(8).toHex().constData());
            QCOMPARE(filesAfter, filesBefore);
            if (name != u"report register")
                QVERIFY(stored() != rowsBefore);
            return;
        }
        QVERIFY2(code != 0, qPrintable(m_output));
        // The message names the cause: the refusing commit, the folder that cannot be made, or the file.
        const QString mentions = fault == u"failing commit" ? QStringLiteral("refused at commit")
            : fault == u"below a file"                     ? QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("blocker")))
                                                           : QDir::toNativeSeparators(target);
        QVERIFY2(m_output.contains(mentions), qPrintable(m_output));
        // For "below a file" there is no earlier file to compare.
        if (fault != u"below a file")
            QCOMPARE(read(target), earlier);
        // The same listing as before means no partial or temporary file was left behind.
        QCOMPARE(filesAfter, filesBefore);
        QCOMPARE(stored(), rowsBefore);
    }

    // The refund request command joins the screen's add and accept: input
    // that fails anywhere leaves the ticks, the refund lines and the letter
    // number as they were.
    void refundRequestBadInput_data()
    {
        // Each engine gets four rows, two for the report and two for the export.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        for (const QString &engine : TestDatabase::engines()) {
            const auto row = [&](const char *name, const char *what, const char *option, const QString &value) {
                QTest::addRow("%s, %s", qPrintable(engine), name)
                    << engine << QString::fromLatin1(what) << QString::fromLatin1(option) << value;
            };
            row("empty kind", "report refund-request", "--kind", QString());
            // The row name says these 21 Persian digits are longer than the letter-number field.
            row("letter number longer than its field", "report refund-request", "--number", QString(21, u'۱'));
            row("export with empty kind", "export refund-request", "--kind", QString());
            row("export letter number too long", "export refund-request", "--number", QString(21, u'7'));
        }
    }

    void refundRequestBadInput()
    {
        QFETCH(QString, engine);
        QFETCH(QString, what);
        QFETCH(QString, option);
        QFETCH(QString, value);
        QString why;
        m_office = ReceiptOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        // The line is stored unticked, so a refund request that went through would change its
        // tick.
        m_line = m_office->addLine({{"gharardad", "100"}, {"onvan_sherkat", QStringLiteral("ساختمان آريا")},
                                    {"tarikh", "1394/01/05"}, {"sep_est", 1}, {"noe_seporde", ReceiptTexts::kCapital},
                                    {"mablagh_sep", 1000000}, {"tik", QStringLiteral("no")}});
        QVERIFY(m_line > 0);
        QTemporaryDir dir;
        QStringList arguments = command(what, dir.filePath(QStringLiteral("letter")));
        // Replaces the value after the named option; every option used in the data appears in the
        // command's list.
        arguments[arguments.indexOf(option) + 1] = value;
        const QStringList before = stored();
        // Compared afterwards, so no added refund line can go unnoticed.
        const int count = m_office->count();

        QVERIFY2(run(arguments) != 0, qPrintable(m_output));
        QCOMPARE(stored(), before);
        QCOMPARE(m_office->count(), count);
        // Not even a partial output file may be left in the folder.
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // A backup never leaves an empty or partial file, and never replaces one.
    void backup_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("an existing file") << QStringLiteral("existing");
        // An empty fault is the success case.
        QTest::newRow("written") << QString();
    }

    void backup()
    {
        QFETCH(QString, fault);
        QString why;
        // Only the SQLite office is backed up here, and its copy must start with the SQLite file
        // header.
        m_office = ReceiptOffice::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_office, qPrintable(why));
        std::unique_ptr<SmallDisk> disk;
        QTemporaryDir dir;
        const QString folder = folderFor(fault, dir, &disk);
        if (folder.isEmpty())
            QSKIP("no small file system can be mounted here (needs root)");
        // copy.db is the target name in every case.
        const QString target = QDir(folder).filePath(QStringLiteral("copy.db"));
        if (fault == u"existing") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        const QStringList before = entries(folder);
        // run() adds --connection, so the backup reads this test's office.
        const int code = run({QStringLiteral("backup"), QStringLiteral("--out"), target});
        if (fault.isEmpty()) {
            QVERIFY2(code == 0, qPrintable(m_output));
            QVERIFY(read(target).startsWith("SQLite format 3"));
            // Only copy.db may be in the folder, with no temporary file beside it.
            QCOMPARE(entries(folder), QStringList{QStringLiteral("copy.db")});
            // The copy holds the accounts' hashes: neither readable nor writable by others.
            QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadOther | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            return;
        }
        QVERIFY2(code != 0, qPrintable(m_output));
        // A failure must leave the folder listing as it was, with no new or partial file.
        QCOMPARE(entries(folder), before);
        // The existing file is neither replaced nor cut short.
        if (fault == u"existing")
            QCOMPARE(read(target), QByteArray("earlier"));
    }
};

QTEST_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
