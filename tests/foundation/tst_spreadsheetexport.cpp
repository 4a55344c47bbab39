/*
 * Tests SpreadsheetExport::run on every engine in the run. The lines matching the filter are
 * written to an .xls file in a fixed field order. Six separator fields are stored back as ",",
 * two-character years are widened using the FixedClock's date, and the amount may be copied into
 * the total. The written file is then opened through the RecordingFileOpener. init gives each test
 * a fresh database with six lines, a temporary folder and a clock, and cleanup drops them. Every
 * failure case must leave no stored change, no file and nothing opened. File contents are read
 * back with XlsReadBack in the tests guarded by REQUIRE_XLRD.
 */
#include "clock.h"
#include "fileopener.h"
#include "recordset.h"
#include "spreadsheetexport.h"
#include "testdatabase.h"
#include "xlsreadback.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// The export of the treasury letters: the write-back into the deposit lines
// and the file, on every engine the run offers.
class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private:
    using Values = QList<std::pair<QString, QVariant>>;

    // The refund request letter's columns, A to M.
    const QStringList kFields = {
        QStringLiteral("sh_name"), QStringLiteral("a"), QStringLiteral("t_name"), QStringLiteral("b"),
        QStringLiteral("sh_bestankari"), QStringLiteral("c"), QStringLiteral("sal_bestankari"), QStringLiteral("d"),
        QStringLiteral("radif_bestankari"), QStringLiteral("e"), QStringLiteral("mablagh_sep"), QStringLiteral("f"),
        QStringLiteral("mablagh_sep_kol")};
    const QString kFilter = QStringLiteral("gharardad = '100'");
    // The integer format comes back as the "f" of each number cell in the read-back.
    const QString kIntegerFormat = QStringLiteral("####################");
    const QString kRealFormat = QStringLiteral("########################");
    // These six fields are stored as "," in each exported line.
    const QStringList kCommas = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                 QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    // Jalali 1404/03/11.
    const QDateTime kToday = QDateTime(QDate(2025, 6, 1), QTime(10, 0));

    // The database, folder and clock are rebuilt in init; the opener lives on, and its list is
    // cleared in init.
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FixedClock> m_clock;
    RecordingFileOpener m_opener;

    // Appends one line, sets each field in turn and posts it; the first failing step's Status is
    // returned and later steps are skipped.
    Status insertLine(const Values &values)
    {
        RecordSet rs(m_t->db(), QStringLiteral("riz_seporde"));
        if (Status st = rs.open(); !st.ok())
            return st;
        if (Status st = rs.append(); !st.ok())
            return st;
        for (const auto &[field, value] : values) {
            if (Status st = rs.setValue(field, value); !st.ok())
                return st;
        }
        return rs.post();
    }

    // Lines 1 to 5 belong to contract 100 (the letter's filter), line 6 to another.
    void insertLines()
    {
        const QString company = QStringLiteral("شركت ساختماني كيان");
        const QList<Values> lines = {
            {{"gharardad", "100"}, {"onvan_sherkat", company}, {"sh_name", "ن-12"}, {"t_name", "1404/03/10"},
             {"sh_bestankari", 123}, {"sal_bestankari", 94}, {"radif_bestankari", 4},
             {"mablagh_sep", qlonglong(9007199254740991)}, {"mablagh_sep_kol", 7}},
            {{"gharardad", "100"}, {"onvan_sherkat", company}, {"sh_name", "ن-12"}, {"sh_bestankari", 124},
             {"sal_bestankari", 10}, {"radif_bestankari", 5}, {"mablagh_sep", 2500000}},
            {{"gharardad", "100"}, {"onvan_sherkat", company}, {"sal_bestankari", 1393}, {"mablagh_sep", 1}},
            {{"gharardad", "100"}, {"onvan_sherkat", company}, {"sal_bestankari", 139}, {"mablagh_sep", 2}},
            {{"gharardad", "100"}, {"onvan_sherkat", company}, {"mablagh_sep", 3}},
            {{"gharardad", "200"}, {"onvan_sherkat", company}, {"sal_bestankari", 94}, {"mablagh_sep", 4},
             {"mablagh_sep_kol", 8}},
        };
        for (const Values &line : lines) {
            const Status st = insertLine(line);
            QVERIFY2(st.ok(), qPrintable(st.message()));
        }
    }

    // copyAmount defaults to true, which makes the amount be copied into mablagh_sep_kol.
    SpreadsheetExport::Request request(const QString &path, bool copyAmount = true) const
    {
        SpreadsheetExport::Request r;
        r.fields = kFields;
        r.filter = kFilter;
        r.path = path;
        r.integerFormat = kIntegerFormat;
        r.realFormat = kRealFormat;
        r.copyAmountToTotal = copyAmount;
        return r;
    }

    // The stored value of `field` in line `id`, read over a second connection.
    QVariant stored(int id, const QString &field)
    {
        // A second connection reads what the database committed. Failures return marker strings,
        // not null, so they cannot pass an isNull check.
        auto other = m_t->connectAgain();
        if (!other)
            return QStringLiteral("<no connection>");
        RecordSet rs(*other, QStringLiteral("riz_seporde"));
        if (!rs.open().ok() || !rs.locate(QStringLiteral("ID"), id))
            return QStringLiteral("<no line %1>").arg(id);
        return rs.value(field);
    }

    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    QStringList allFiles() const
    {
        QStringList out;
        // Files are listed recursively, hidden ones included, as paths relative to the folder.
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_dir->path()).relativeFilePath(it.next());
        return out;
    }

    void verifyNothingStored()
    {
        for (int id = 1; id <= 6; ++id) {
            for (const QString &comma : kCommas)
                QVERIFY2(stored(id, comma).isNull(), qPrintable(QStringLiteral("line %1 %2").arg(id).arg(comma)));
        }
        QCOMPARE(stored(1, QStringLiteral("sal_bestankari")).toLongLong(), 94);
        QCOMPARE(stored(1, QStringLiteral("mablagh_sep_kol")).toLongLong(), 7);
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
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_clock = std::make_unique<FixedClock>(kToday);
        m_opener.opened.clear();
        insertLines();
    }

    void cleanup()
    {
        m_t.reset();
        m_dir.reset();
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // ".xls" is always added, even when the typed name already ends in it.
        QTest::newRow("no extension") << "letter" << "letter.xls";
        QTest::newRow("already .xls") << "letter.xls" << "letter.xls.xls";
        // Missing folders on the path are created.
        QTest::newRow("missing folders") << "1404/khordad/letter" << "1404/khordad/letter.xls";
    }

    void fileName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(typed)));
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // Exactly the one file exists, and both writtenFile() and the opener report it.
        QCOMPARE(allFiles(), QStringList{written});
        QCOMPARE(exporter.writtenFile(), path(written));
        QCOMPARE(m_opener.opened, QStringList{path(written)});
    }

    // The two-character year takes the century nearest to today's Jalali year.
    void storedBack_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("line");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<bool>("exported");
        const QDate in1404 = kToday.date();
        const QDate in1358 = QDate(1979, 6, 1);
        // With today's year 1404, "94" becomes 1394 (10 years away) rather than 1494 (90 away).
        // "10" becomes 1410 (6 away) rather than 1310 (94 away). In 1358 the same "10" becomes
        // 1310, which is 48 years away against 52 for 1410.
        QTest::newRow("94 in 1404 is 1394") << in1404 << 1 << QVariant(1394) << true;
        QTest::newRow("10 in 1404 is 1410") << in1404 << 2 << QVariant(1410) << true;
        QTest::newRow("10 in 1358 is 1310") << in1358 << 2 << QVariant(1310) << true;
        QTest::newRow("four digits unchanged") << in1404 << 3 << QVariant(1393) << true;
        QTest::newRow("three characters unchanged") << in1404 << 4 << QVariant(139) << true;
        QTest::newRow("no year stays empty") << in1404 << 5 << QVariant() << true;
        QTest::newRow("outside the filter untouched") << in1404 << 6 << QVariant(94) << false;
    }

    void storedBack()
    {
        QFETCH(QDate, today);
        QFETCH(int, line);
        QFETCH(QVariant, year);
        QFETCH(bool, exported);
        m_clock->set(QDateTime(today, QTime(9, 0)));
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))));
        QVERIFY2(st.ok(), qPrintable(st.message()));

        const QVariant storedYear = stored(line, QStringLiteral("sal_bestankari"));
        QCOMPARE(storedYear.isNull(), year.isNull());
        if (!year.isNull())
            QCOMPARE(storedYear.toLongLong(), year.toLongLong());
        for (const QString &comma : kCommas) {
            const QVariant v = stored(line, comma);
            QVERIFY2(exported ? v.toString() == u"," : v.isNull(), qPrintable(comma));
        }
    }

    void fileContents()
    {
        REQUIRE_XLRD();
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))));
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QString why;
        const auto book = XlsReadBack::workbook(exporter.writtenFile(), &why);
        QVERIFY2(book, qPrintable(why));
        QCOMPARE((*book)[QStringLiteral("problems")].toArray(), QJsonArray());
        QCOMPARE((*book)[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet 1")});
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 5);
        QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), kFields.size());

        // Line 1, the first row of the sheet: no caption row, fields in the fixed order.
        const QJsonArray first = (*book)[QStringLiteral("rows")].toArray()[0].toArray();
        // Text cells use the "General" format; number cells use the integer format.
        auto text = [](const QString &v) { return QJsonObject{{"t", "s"}, {"v", v}, {"f", "General"}}; };
        auto number = [this](const QString &v) { return QJsonObject{{"t", "n"}, {"v", v}, {"f", kIntegerFormat}}; };
        const QJsonArray expected = {text(QStringLiteral("ن-12")), text(","), text("1404/03/10"), text(","),
                                     number("123"), text(","), number("1394"), text(","), number("4"), text(","),
                                     number("9007199254740991"), text(","), number("9007199254740991")};
        QCOMPARE(first, expected);

        // Lines in table order; an empty field is an empty cell.
        const QJsonArray rows = (*book)[QStringLiteral("rows")].toArray();
        const int year = kFields.indexOf(QStringLiteral("sal_bestankari"));
        const int amount = kFields.indexOf(QStringLiteral("mablagh_sep"));
        QStringList years;
        QStringList amounts;
        for (const QJsonValue &row : rows) {
            years << row[year][QStringLiteral("v")].toString();
            amounts << row[amount][QStringLiteral("v")].toString();
        }
        QCOMPARE(years, (QStringList{"1394", "1410", "1393", "139", ""}));
        QCOMPARE(amounts, (QStringList{"9007199254740991", "2500000", "1", "2", "3"}));
        QVERIFY(rows[2][0].isNull());
        QVERIFY(rows[4][year].isNull());
    }

    // Amounts past what a double holds keep every digit in the sheet, in the
    // amount column (K) and in its copy (M); the others stay numbers.
    void wideAmounts_data()
    {
        QTest::addColumn<qlonglong>("amount");
        QTest::addColumn<bool>("asText");
        QTest::newRow("18 nines") << qlonglong(999999999999999999) << true;
        QTest::newRow("minus 18 nines") << qlonglong(-999999999999999999) << true;
        // 2^53 + 1 is the first integer a double cannot hold exactly, so it and the wider amounts
        // become text, while 2^53 and ordinary amounts stay numbers.
        QTest::newRow("2^53 + 1") << qlonglong(9007199254740993) << true;
        QTest::newRow("2^53") << qlonglong(9007199254740992) << false;
        QTest::newRow("ordinary amount") << qlonglong(2500000) << false;
    }

    void wideAmounts()
    {
        REQUIRE_XLRD();
        QFETCH(qlonglong, amount);
        QFETCH(bool, asText);
        const Status inserted = insertLine({{"gharardad", "300"}, {"onvan_sherkat", "O'Neil"}, {"sh_bestankari", 7},
                                            {"mablagh_sep", amount}, {"mablagh_sep_kol", 1}});
        QVERIFY2(inserted.ok(), qPrintable(inserted.message()));
        SpreadsheetExport::Request r = request(path(QStringLiteral("letter")));
        r.filter = QStringLiteral("gharardad = '300'");
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(r);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // The copied total is stored with every digit.
        QCOMPARE(stored(7, QStringLiteral("mablagh_sep_kol")).toLongLong(), amount);

        QString why;
        const auto book = XlsReadBack::workbook(exporter.writtenFile(), &why);
        QVERIFY2(book, qPrintable(why));
        QCOMPARE((*book)[QStringLiteral("problems")].toArray(), QJsonArray());
        QCOMPARE((*book)[QStringLiteral("log")].toString(), QString());
        // Column A (sh_name) is empty; B to M hold cells.
        QCOMPARE((*book)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 1, 1, int(kFields.size())}));
        const QJsonArray row = (*book)[QStringLiteral("rows")].toArray()[0].toArray();
        // An amount written as text also carries right alignment ("a").
        QJsonObject expected{{"t", asText ? "s" : "n"}, {"v", QString::number(amount)}, {"f", kIntegerFormat}};
        if (asText)
            expected.insert(QStringLiteral("a"), QStringLiteral("right"));
        QCOMPARE(row[kFields.indexOf(QStringLiteral("mablagh_sep"))].toObject(), expected);
        QCOMPARE(row[kFields.indexOf(QStringLiteral("mablagh_sep_kol"))].toObject(), expected);
        QCOMPARE(row[kFields.indexOf(QStringLiteral("sh_bestankari"))].toObject(),
                 (QJsonObject{{"t", "n"}, {"v", "7"}, {"f", kIntegerFormat}}));
        // The six commas and the amount, shown once in the shared strings however often it is used.
        QCOMPARE((*book)[QStringLiteral("unique")].toInt(), asText ? 2 : 1);
    }

    void amountCopy_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<qlonglong>("total");
        QTest::newRow("copied for the refund request") << true << qlonglong(9007199254740991);
        QTest::newRow("left for the receipt letter") << false << qlonglong(7);
    }

    void amountCopy()
    {
        QFETCH(bool, copy);
        QFETCH(qlonglong, total);
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter")), copy));
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(stored(1, QStringLiteral("mablagh_sep_kol")).toLongLong(), total);
        QCOMPARE(stored(6, QStringLiteral("mablagh_sep_kol")).toLongLong(), 8);
    }

    void emptyPath_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // A path of blanks counts as no path.
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void emptyPath()
    {
        QFETCH(QString, typed);
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(typed));
        QVERIFY(!st.ok());
        QCOMPARE(st.message(), QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد"));
        // The message must be exactly noPathMessage().
        QCOMPARE(st.message(), SpreadsheetExport::noPathMessage());
        verifyNothingStored();
        QVERIFY(allFiles().isEmpty());
        QVERIFY(m_opener.opened.isEmpty());
        QVERIFY(exporter.writtenFile().isEmpty());
    }

    // The database refuses the third line: the two before it are not kept either.
    void failedWriteBack()
    {
        QFETCH_GLOBAL(QString, engine);
        Database &db = m_t->db();
        // SQLite refuses the update with a trigger that raises ABORT. Every other engine gets a
        // plpgsql function and a row trigger that raise the same text.
        const QStringList statements = engine == u"sqlite"
            ? QStringList{QStringLiteral("CREATE TRIGGER refuse_line BEFORE UPDATE ON riz_seporde WHEN NEW.\"ID\" = 3 "
                                         "BEGIN SELECT RAISE(ABORT, 'line 3 refused'); END")}
            : QStringList{QStringLiteral("CREATE FUNCTION refuse_line() RETURNS trigger AS $$ BEGIN "
                                         "IF NEW.\"ID\" = 3 THEN RAISE EXCEPTION 'line 3 refused'; END IF; "
                                         "RETURN NEW; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER refuse_line BEFORE UPDATE ON riz_seporde "
                                         "FOR EACH ROW EXECUTE FUNCTION refuse_line()")};
        for (const QString &sql : statements) {
            const Status st = db.exec(sql);
            QVERIFY2(st.ok(), qPrintable(st.message()));
        }

        SpreadsheetExport exporter(db, *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))));
        QVERIFY(!st.ok());
        // The engine's own refusal text is passed through in the message.
        QVERIFY2(st.message().contains(QStringLiteral("line 3 refused")), qPrintable(st.message()));
        // The failed run must leave no transaction open.
        QVERIFY(!db.inTransaction());
        verifyNothingStored();
        QCOMPARE(stored(2, QStringLiteral("sal_bestankari")).toLongLong(), 10);
        QVERIFY(allFiles().isEmpty());
        QVERIFY(m_opener.opened.isEmpty());
    }

    // The write-back and the file go together: a file that cannot be written
    // is reported and not opened, and no line is changed.
    void unwritableFile()
    {
        // A folder named letter.xls takes the target name, so the file cannot be written.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("letter.xls")));
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))));
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QDir::toNativeSeparators(path(QStringLiteral("letter.xls")))),
                 qPrintable(st.message()));
        QVERIFY(allFiles().isEmpty());
        QVERIFY(m_opener.opened.isEmpty());
        verifyNothingStored();
    }

    // Lines handed over by the caller: one deleted by another workstation
    // since they were read must not stay in a sheet of lines "stored".
    void lineDeletedSinceRead()
    {
        RecordSet rows(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(rows.open().ok());
        QVERIFY(rows.setFilter(kFilter).ok());
        QCOMPARE(rows.count(), 5);
        auto other = m_t->connectAgain();
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("DELETE FROM riz_seporde WHERE \"ID\" = 3")).ok());

        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))), rows);
        QVERIFY(!st.ok());
        // The message must contain the Persian text expected for a deleted line.
        QVERIFY2(st.message().contains(QStringLiteral("حذف شده")), qPrintable(st.message()));
        QVERIFY(!m_t->db().inTransaction());
        // None of the four remaining lines gets its separators stored.
        for (int id : {1, 2, 4, 5}) {
            for (const QString &comma : kCommas)
                QVERIFY2(stored(id, comma).isNull(), qPrintable(QStringLiteral("line %1 %2").arg(id).arg(comma)));
        }
        QCOMPARE(stored(2, QStringLiteral("sal_bestankari")).toLongLong(), 10);
        QVERIFY(allFiles().isEmpty());
        QVERIFY(m_opener.opened.isEmpty());
    }

    // Lines handed over with only some fields read: the separators and a
    // copied total need not be, their cells show what is stored; any other
    // column of the sheet must be, or nothing is stored.
    void fieldsRead_data()
    {
        QTest::addColumn<QString>("unread");
        QTest::addColumn<bool>("exported");
        QTest::newRow("separators and copied total unread") << QString() << true;
        QTest::newRow("a shown field unread") << QStringLiteral("sh_name") << false;
        QTest::newRow("the year unread") << QStringLiteral("sal_bestankari") << false;
    }

    void fieldsRead()
    {
        REQUIRE_XLRD();
        QFETCH(QString, unread);
        QFETCH(bool, exported);
        // The filter's field is read, plus every sheet field except the separators, the total and
        // the row's unread field.
        QStringList read{QStringLiteral("gharardad")}; // the filter's
        for (const QString &field : kFields) {
            if (!kCommas.contains(field) && field != u"mablagh_sep_kol" && field != unread)
                read << field;
        }
        RecordSet rows(m_t->db(), QStringLiteral("riz_seporde"));
        // The columns are chosen before open().
        QVERIFY(rows.setColumns(read).ok());
        QVERIFY(rows.open().ok());
        QVERIFY(rows.setFilter(kFilter).ok());
        QCOMPARE(rows.count(), 5);
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(request(path(QStringLiteral("letter"))), rows);
        QCOMPARE(st.ok(), exported);
        if (!exported) {
            QVERIFY2(st.message().contains(unread), qPrintable(st.message()));
            verifyNothingStored();
            QVERIFY(allFiles().isEmpty());
            return;
        }
        QCOMPARE(stored(1, QStringLiteral("mablagh_sep_kol")).toLongLong(), 9007199254740991);
        for (const QString &comma : kCommas)
            QCOMPARE(stored(5, comma).toString(), QStringLiteral(","));
        QString why;
        const auto book = XlsReadBack::workbook(exporter.writtenFile(), &why);
        QVERIFY2(book, qPrintable(why));
        const QJsonArray first = (*book)[QStringLiteral("rows")].toArray()[0].toArray();
        for (const QString &comma : kCommas)
            QCOMPARE(first[kFields.indexOf(comma)][QStringLiteral("v")].toString(), QStringLiteral(","));
        QCOMPARE(first[kFields.indexOf(QStringLiteral("mablagh_sep_kol"))][QStringLiteral("v")].toString(),
                 QStringLiteral("9007199254740991"));
    }

    void unknownField()
    {
        SpreadsheetExport::Request r = request(path(QStringLiteral("letter")));
        // An extra field the table lacks must make the run fail, name the field, and store and
        // write nothing.
        r.fields << QStringLiteral("nosuch");
        SpreadsheetExport exporter(m_t->db(), *m_clock, m_opener);
        const Status st = exporter.run(r);
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("nosuch")), qPrintable(st.message()));
        verifyNothingStored();
        QVERIFY(allFiles().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheetexport.moc"
