/*
 * Writes rows with XlsWriter, saves them into a per-test temporary folder, and reads the workbook
 * back through XlsReadBack. The reader returns a JSON object with cells typed "n" or "s", their
 * values, formats and alignment, plus counts of shared strings and CONTINUE records, the sheet
 * dimensions and the footer. roundTrip is the shared path for most tests: it fails the test on a
 * save error, on a read error, or on any reported problem or log text. The tests cover how values
 * become numbers or text, integers that no double holds, layout of empty cells, shared strings,
 * the CompoundFile container on its own, unwritable targets, and the row, column and text-length
 * limits. Tests that read a file back start with REQUIRE_XLRD().
 */
#include "compoundfile.h"
#include "xlsreadback.h"
#include "xlswriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Workbooks written by XlsWriter, read back by python3-xlrd.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private:
    // The two default formats differ in length, so a cell's read-back format tells whether it was
    // written as an integer or as a real.
    const QString kIntegerFormat = QStringLiteral("###############");
    const QString kRealFormat = QStringLiteral("#############################");
    // This directory is recreated in init and removed in cleanup, so each test starts with an
    // empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Writes `rows` and reads the file back; fails the test on any error.
    std::optional<QJsonObject> roundTrip(const QList<QVariantList> &rows, const QString &integerFormat = QString())
    {
        XlsWriter writer;
        writer.setNumberFormats(integerFormat.isEmpty() ? kIntegerFormat : integerFormat, kRealFormat);
        for (const QVariantList &row : rows)
            writer.addRow(row);
        const QString file = path(QStringLiteral("out.xls"));
        const Status st = writer.save(file);
        if (!st.ok()) {
            QTest::qFail(qPrintable(st.message()), __FILE__, __LINE__);
            return std::nullopt;
        }
        QString why;
        std::optional<QJsonObject> book = XlsReadBack::workbook(file, &why);
        if (!book) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return std::nullopt;
        }
        const QJsonArray problems = (*book)[QStringLiteral("problems")].toArray();
        const QString log = (*book)[QStringLiteral("log")].toString();
        // A file that opens but yields reader problems or log output still counts as a failure;
        // both are printed together.
        if (!problems.isEmpty() || !log.isEmpty()) {
            const QString all = QJsonDocument(problems).toJson(QJsonDocument::Compact) + u'\n' + log;
            QTest::qFail(qPrintable(all), __FILE__, __LINE__);
            return std::nullopt;
        }
        return book;
    }

    // Row and column are zero-based indexes into the reader's "rows" array.
    static QJsonValue cell(const QJsonObject &book, int row, int column)
    {
        return book[QStringLiteral("rows")].toArray()[row].toArray()[column];
    }

    // 100 characters of Persian text with the Arabic forms of yeh and kaf.
    static QString persianText(int serial)
    {
        // The serial makes every string distinct, which the shared-string count in thousandsOfRows
        // depends on.
        QString text = QStringLiteral("شماره %1 سپرده حسن انجام كار شركت ساختماني كيان پيمانكار طرح آبرساني ").arg(serial);
        while (text.size() < 100)
            text += QStringLiteral("ي ك ");
        // The padding adds four characters at a time and can pass 100, so left(100) trims the text
        // to exactly 100.
        return text.left(100);
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden entries are included and the list is sorted by name, so any leftover file from a
        // failed save shows up in a comparison.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void cellValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("format");
        const QString integer = kIntegerFormat;
        const QString real = kRealFormat;
        const QString general = QStringLiteral("General");
        QTest::newRow("small integer") << QVariant(42) << "n" << "42" << integer;
        QTest::newRow("negative amount") << QVariant(qlonglong(-7)) << "n" << "-7" << integer;
        // Both sides of this boundary must read back as plain numbers in the integer format.
        QTest::newRow("largest 30-bit integer") << QVariant(536870911) << "n" << "536870911" << integer;
        QTest::newRow("past 30-bit integers") << QVariant(qlonglong(536870912)) << "n" << "536870912" << integer;
        QTest::newRow("12-digit amount") << QVariant(qlonglong(123456789012)) << "n" << "123456789012" << integer;
        // A double holds every integer up to 2^53 in magnitude, so these three rows stay numbers.
        QTest::newRow("2^53 - 1") << QVariant(qlonglong(9007199254740991)) << "n" << "9007199254740991" << integer;
        QTest::newRow("2^53") << QVariant(qlonglong(9007199254740992)) << "n" << "9007199254740992" << integer;
        QTest::newRow("-2^53") << QVariant(qlonglong(-9007199254740992)) << "n" << "-9007199254740992" << integer;
        // An .xls number is an IEEE double: an integer no double holds is
        // written as text with every digit, in the integer cells' format.
        QTest::newRow("18 nines") << QVariant(qlonglong(999999999999999999)) << "s" << "999999999999999999"
                                  << integer;
        QTest::newRow("minus 18 nines") << QVariant(qlonglong(-999999999999999999)) << "s" << "-999999999999999999"
                                        << integer;
        // 2^53 + 1 is odd and lies above 2^53, where doubles step by 2, so no double holds it.
        QTest::newRow("2^53 + 1") << QVariant(qlonglong(9007199254740993)) << "s" << "9007199254740993" << integer;
        QTest::newRow("-(2^53 + 1)") << QVariant(qlonglong(-9007199254740993)) << "s" << "-9007199254740993"
                                     << integer;
        QTest::newRow("largest qint64") << QVariant(std::numeric_limits<qlonglong>::max()) << "s"
                                        << "9223372036854775807" << integer;
        QTest::newRow("unsigned 2^53 + 1") << QVariant(qulonglong(9007199254740993)) << "s" << "9007199254740993"
                                           << integer;
        QTest::newRow("largest quint64") << QVariant(std::numeric_limits<qulonglong>::max()) << "s"
                                         << "18446744073709551615" << integer;
        // Past 2^53 too, but a double holds them exactly: still numbers.
        QTest::newRow("2^53 + 2") << QVariant(qlonglong(9007199254740994)) << "n" << "9007199254740994" << integer;
        QTest::newRow("10^18") << QVariant(qlonglong(1000000000000000000)) << "n" << "1000000000000000000"
                               << integer;
        QTest::newRow("smallest qint64") << QVariant(std::numeric_limits<qlonglong>::min()) << "n"
                                         << "-9223372036854775808" << integer;
        // Between 2^63 and 2^64 doubles step by 2^11, so 2^64 − 2^11 is exact, while 2^64 − 1
        // above needs text.
        QTest::newRow("2^64 - 2^11") << QVariant(qulonglong(18446744073709549568ull)) << "n"
                                     << "18446744073709549568" << integer;
        QTest::newRow("real") << QVariant(1.5) << "n" << "1.5" << real;
        // 0.1 has no exact binary form, yet it is expected to read back as "0.1".
        QTest::newRow("real with no short form") << QVariant(0.1) << "n" << "0.1" << real;
        // 3.0 keeps the real format: the format follows the variant's type, not whether the value
        // is whole.
        QTest::newRow("integral real") << QVariant(3.0) << "n" << "3" << real;
        QTest::newRow("negative real") << QVariant(-1234.25) << "n" << "-1234.25" << real;
        QTest::newRow("latin text") << QVariant(QStringLiteral("Deposit 12")) << "s" << "Deposit 12" << general;
        QTest::newRow("accented latin-1 text") << QVariant(QStringLiteral("café")) << "s" << "café" << general;
        QTest::newRow("persian text") << QVariant(QStringLiteral("شركت ساختماني كيان")) << "s"
                                      << "شركت ساختماني كيان" << general;
        // Digits given as a string stay text, so leading zeros survive.
        QTest::newRow("digits as text") << QVariant(QStringLiteral("0012")) << "s" << "0012" << general;
        QTest::newRow("comma") << QVariant(QStringLiteral(",")) << "s" << "," << general;
    }

    void cellValue()
    {
        REQUIRE_XLRD();
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QFETCH(QString, format);
        const auto book = roundTrip({{value}});
        QVERIFY(book);
        const QJsonObject c = cell(*book, 0, 0).toObject();
        QCOMPARE(c[QStringLiteral("t")].toString(), type);
        QCOMPARE(c[QStringLiteral("v")].toString(), expected);
        QCOMPARE(c[QStringLiteral("f")].toString(), format);
        // An integer held as text stands at the right, as the numbers do; other cells keep the general alignment.
        const bool integerText = type == u"s" && format == kIntegerFormat;
        QCOMPARE(c[QStringLiteral("a")].toString(), integerText ? QStringLiteral("right") : QString());
    }

    // An integer no double holds, as the integer cells' format shows it,
    // beside an ordinary amount in that format.
    void integerAsText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        const QVariant nines(qlonglong(999999999999999999));
        const QVariant minusNines(qlonglong(-999999999999999999));
        const QVariant past(qlonglong(9007199254740993));
        // Each row renders the same large integer through a different integer format; shown is the
        // text the cell must hold.
        QTest::newRow("fewer placeholders than digits") << "###############" << nines << "999999999999999999";
        QTest::newRow("more placeholders than digits") << "####################" << minusNines
                                                       << "-999999999999999999";
        QTest::newRow("the writer's own format") << "0" << past << "9007199254740993";
        QTest::newRow("General") << "General" << minusNines << "-999999999999999999";
        QTest::newRow("thousands") << "#,##0" << nines << "999,999,999,999,999,999";
        QTest::newRow("thousands, negative") << "#,##0" << minusNines << "-999,999,999,999,999,999";
        QTest::newRow("section of its own for negatives") << "#,##0;(#,##0)" << minusNines
                                                         << "(999,999,999,999,999,999)";
        // Twenty zeros against sixteen digits give four leading zeros.
        QTest::newRow("zeros fill the placeholders") << "00000000000000000000" << past << "00009007199254740993";
        QTest::newRow("decimals") << "#,##0.00" << past << "9,007,199,254,740,993.00";
        QTest::newRow("text after the digits") << "#,##0\" ریال\"" << nines << "999,999,999,999,999,999 ریال";
        // The colour code is dropped, \N becomes a literal N, and _) adds a trailing space.
        QTest::newRow("escaped and bracketed codes") << "[Blue]\\N #,##0_)" << past << "N 9,007,199,254,740,993 ";
        // The trailing comma divides by 1000 and rounds: 9007199254740993 / 1000 =
        // 9007199254740.993 becomes 9,007,199,254,741.
        QTest::newRow("scaled to thousands") << "#,##0," << past << "9,007,199,254,741";
        // A scientific format is not rendered; the cell falls back to the plain digits.
        QTest::newRow("a format not read: the plain digits") << "0.00E+00" << minusNines << "-999999999999999999";
    }

    void integerAsText()
    {
        REQUIRE_XLRD();
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // The ordinary amount sits between two copies of the large value, so both text cells and
        // the number share the given format.
        const auto book = roundTrip({{value, qlonglong(2500000), value}}, format);
        QVERIFY(book);
        const QJsonObject text{{"t", "s"}, {"v", shown}, {"f", format}, {"a", "right"}};
        QCOMPARE(cell(*book, 0, 0).toObject(), text);
        QCOMPARE(cell(*book, 0, 1).toObject(), (QJsonObject{{"t", "n"}, {"v", "2500000"}, {"f", format}}));
        QCOMPARE(cell(*book, 0, 2).toObject(), text);
        // Both cells refer to one shared string; the row spans all three columns.
        QCOMPARE((*book)[QStringLiteral("unique")].toInt(), 1);
        // The dimensions are first row, row past the last, first column, column past the last: one
        // row spanning columns 0 to 2.
        QCOMPARE((*book)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 1, 0, 3}));
    }

    void sheetLayout()
    {
        REQUIRE_XLRD();
        // A null QVariant and an empty QString both write no cell. The middle row is therefore
        // wholly empty, yet it still counts toward nrows.
        const auto book = roundTrip({
            {1, QVariant(), QStringLiteral("x")},
            {QVariant(), QString(), QVariant()},
            {QString(), 2.5, qlonglong(3), QStringLiteral("last")},
        });
        QVERIFY(book);
        QCOMPARE((*book)[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet 1")});
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 3);
        QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), 4);
        // The first row written is the sheet's first row: no caption row.
        QCOMPARE(cell(*book, 0, 0)[QStringLiteral("v")].toString(), QStringLiteral("1"));
        QVERIFY(cell(*book, 0, 1).isNull());
        QCOMPARE(cell(*book, 0, 2)[QStringLiteral("v")].toString(), QStringLiteral("x"));
        for (int c = 0; c < 4; ++c)
            QVERIFY2(cell(*book, 1, c).isNull(), qPrintable(QString::number(c)));
        QVERIFY(cell(*book, 2, 0).isNull()); // empty text is no cell
        QCOMPARE(cell(*book, 2, 1)[QStringLiteral("v")].toString(), QStringLiteral("2.5"));
        QCOMPARE(cell(*book, 2, 2)[QStringLiteral("v")].toString(), QStringLiteral("3"));
        QCOMPARE(cell(*book, 2, 3)[QStringLiteral("v")].toString(), QStringLiteral("last"));
        QCOMPARE((*book)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 3, 0, 4}));
    }

    // Even with no rows the writer emits one sheet, with zero rows and zero dimensions.
    void emptySheet()
    {
        REQUIRE_XLRD();
        const auto book = roundTrip({});
        QVERIFY(book);
        QCOMPARE((*book)[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet 1")});
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 0);
        QCOMPARE((*book)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 0, 0, 0}));
    }

    void printFooter()
    {
        REQUIRE_XLRD();
        const auto book = roundTrip({{1}});
        QVERIFY(book);
        // &P and &N are the spreadsheet footer codes for the current page and the page count.
        QCOMPARE((*book)[QStringLiteral("footer")].toString(), QStringLiteral("Page &P of &N"));
    }

    void longPersianText()
    {
        REQUIRE_XLRD();
        const QString text = persianText(7);
        QCOMPARE(text.size(), 100);
        // The text must hold U+064A and U+0643, so the Arabic yeh and kaf go through unchanged.
        QVERIFY(text.contains(QChar(0x064A)) && text.contains(QChar(0x0643)));
        const auto book = roundTrip({{text, text}});
        QVERIFY(book);
        QCOMPARE(cell(*book, 0, 0)[QStringLiteral("v")].toString(), text);
        QCOMPARE(cell(*book, 0, 1)[QStringLiteral("v")].toString(), text);
        // Two cells with equal text share one entry in the shared string table.
        QCOMPARE((*book)[QStringLiteral("unique")].toInt(), 1);
    }

    // Thousands of distinct strings take the shared string table past one
    // record, so strings are split across CONTINUE records, both as UTF-16
    // and as one byte per character.
    void thousandsOfRows()
    {
        REQUIRE_XLRD();
        const int rows = 5000;
        QList<QVariantList> table;
        for (int r = 0; r < rows; ++r) {
            // Column 1 peaks at 4999 × 1234567891 ≈ 6.17e12, well under 2^53, so every value there
            // stays a number.
            table << QVariantList{r + 1,
                                  qlonglong(r) * 1234567891LL,
                                  persianText(r),
                                  QStringLiteral("Contract %1 of the water supply project").arg(r, 6, 10, QChar(u'0')),
                                  QStringLiteral("Bank %1").arg(r % 7),
                                  r / 4.0};
        }
        const auto book = roundTrip(table);
        QVERIFY(book);
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), rows);
        QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), 6);
        // The strings come from 5000 distinct Persian texts, 5000 distinct contract lines and the
        // seven bank names "Bank 0" to "Bank 6"; numbers add no strings.
        QCOMPARE((*book)[QStringLiteral("unique")].toInt(), 2 * rows + 7);
        QVERIFY((*book)[QStringLiteral("continues")].toInt() > 100);
        const QJsonArray read = (*book)[QStringLiteral("rows")].toArray();
        for (int r = 0; r < rows; ++r) {
            const QJsonArray row = read[r].toArray();
            const QVariantList &want = table[r];
            const QString where = QStringLiteral("row %1").arg(r);
            QCOMPARE(row[0][QStringLiteral("v")].toString(), QString::number(want[0].toInt()));
            QCOMPARE(row[1][QStringLiteral("v")].toString(), QString::number(want[1].toLongLong()));
            for (int c = 2; c <= 4; ++c)
                QVERIFY2(row[c][QStringLiteral("v")].toString() == want[c].toString(), qPrintable(where));
            // Column 5 is compared as a double because the read-back text of r / 4.0 need not
            // match QString::number.
            QCOMPARE(row[5][QStringLiteral("v")].toString().toDouble(), want[5].toDouble());
            QCOMPARE(row[5][QStringLiteral("f")].toString(), kRealFormat);
        }
    }

    // The container on its own: short streams are padded to the mini-stream
    // cut-off, long ones need DIFAT sectors to list their FAT sectors.
    void compoundFileStream_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("short stream") << 100;
        QTest::newRow("just past the cut-off") << 4097;
        // These sizes step across the points where the FAT sector list outgrows the header and
        // needs one, then two, DIFAT sectors.
        QTest::newRow("all FAT sectors in the header") << 7000000;
        QTest::newRow("one DIFAT sector") << 9000000;
        QTest::newRow("two DIFAT sectors") << 16000000;
    }

    void compoundFileStream()
    {
        REQUIRE_XLRD();
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        // Seeding with the size makes each row's bytes repeatable from run to run.
        QRandomGenerator random(size);
        for (char &b : data)
            b = char(random.bounded(256));
        CompoundFile container(QStringLiteral("Workbook"));
        // Three appends check that the stream is their concatenation; the last takes the
        // remainder, so 100 splits as 33, 33 and 34.
        const int third = size / 3;
        container.append(data.left(third));
        container.append(data.mid(third, third));
        container.append(data.mid(2 * third));
        const QString file = path(QStringLiteral("stream.bin"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QString error;
            QVERIFY2(container.write(out, &error), qPrintable(error));
        }
        // The container is written in whole sectors.
        QCOMPARE(QFileInfo(file).size() % CompoundFile::kSectorSize, 0);

        QString why;
        const auto read = XlsReadBack::stream(file, QStringLiteral("Workbook"), &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE((*read)[QStringLiteral("log")].toString(), QString());
        QByteArray padded = data;
        // A stream shorter than the cut-off is expected zero-padded up to it; 100 bytes read back
        // as kMiniStreamCutoff bytes, while 4097 is left as it is.
        if (padded.size() < CompoundFile::kMiniStreamCutoff)
            padded.append(CompoundFile::kMiniStreamCutoff - padded.size(), '\0');
        QCOMPARE((*read)[QStringLiteral("size")].toInt(), int(padded.size()));
        QCOMPARE((*read)[QStringLiteral("sha256")].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(padded, QCryptographicHash::Sha256).toHex()));
    }

    void unwritablePath_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << QStringLiteral("missing/out.xls");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
        QTest::newRow("parent is a file") << QStringLiteral("plain.txt/out.xls");
    }

    // Each target fails for a different reason, and the folder listing must be identical
    // afterwards, so no partial file is left behind.
    void unwritablePath()
    {
        QFETCH(QString, target);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        QFile plain(path(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QStringList before = entries(m_dir->path());

        XlsWriter writer;
        writer.addRow({1, QStringLiteral("x")});
        const QString file = path(target);
        const Status st = writer.save(file);
        QVERIFY(!st.ok());
        // The message must name the target with native separators.
        QVERIFY2(st.message().contains(QDir::toNativeSeparators(file)), qPrintable(st.message()));
        QCOMPARE(entries(m_dir->path()), before);
        QVERIFY(entries(path(QStringLiteral("folder"))).isEmpty());
        // The existing folder must survive as a folder, with nothing written into it.
        QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
    }

    void limits_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("fits");
        QTest::newRow("65536 rows") << 65536 << 1 << 1 << true;
        QTest::newRow("65537 rows") << 65537 << 1 << 1 << false;
        QTest::newRow("256 columns") << 1 << 256 << 1 << true;
        QTest::newRow("257 columns") << 1 << 257 << 1 << false;
        QTest::newRow("32767 characters") << 1 << 1 << 32767 << true;
        QTest::newRow("32768 characters") << 1 << 1 << 32768 << false;
    }

    void limits()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, textLength);
        QFETCH(bool, fits);
        XlsWriter writer;
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << QString(textLength, u'ي');
        for (int r = 0; r < rows; ++r)
            writer.addRow(r + 1 == rows ? row : QVariantList{});
        const QString file = path(QStringLiteral("limits.xls"));
        const Status st = writer.save(file);
        QCOMPARE(st.ok(), fits);
        // A save over the limit must fail and leave no file at all.
        QCOMPARE(QFileInfo::exists(file), fits);
        if (fits) {
            // The read-back check runs only when the file fits, after the save result has already
            // been checked.
            REQUIRE_XLRD();
            QString why;
            const auto book = XlsReadBack::workbook(file, &why);
            QVERIFY2(book, qPrintable(why));
            QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), rows);
            QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), columns);
            QCOMPARE(cell(*book, rows - 1, columns - 1)[QStringLiteral("v")].toString(), row.last().toString());
            QCOMPARE((*book)[QStringLiteral("problems")].toArray(), QJsonArray());
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
