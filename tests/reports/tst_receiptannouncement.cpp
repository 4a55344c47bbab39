/*
 * Checks ReceiptAnnouncement on each engine TestDatabase::engines() lists. addPeriod seeds eight
 * deposit and refund lines around 1394/01. Each test then opens the announcement and calls accept
 * with a Request (kind, path, budget kind, start, end). It checks the Outcome, the selected rows,
 * the placeholders, the messages shown, the stored fields as dump reports them, and the files the
 * RecordingFileOpener was asked to open. Paper results are laid out with ReportBook from the
 * templates under DEPOSIT_SOURCE_DIR, and spreadsheets are read back with XlsReadBack. Each test
 * builds its own office and skips when its engine cannot be created.
 */
#include "fileopener.h"
#include "persiancalendar.h"
#include "receiptannouncement.h"
#include "receiptoffice.h"
#include "receipttexts.h"
#include "reportbook.h"
#include "reportpages.h"
#include "workstation.h"
#include "xlsreadback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// The receipt announcement on every engine of the run: which lines the
// letter lists, its total and placeholders, and the .xls export.
class TestReceiptAnnouncement : public QObject
{
    Q_OBJECT

private:
    const QString kCapital = ReceiptTexts::kCapital;
    const QString kCurrent = ReceiptTexts::kCurrent;
    // The fields dumped before and after a request. They show which values an export writes back
    // to the lines.
    const QStringList kStoredFields = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                       QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                       QStringLiteral("sal_bestankari"), QStringLiteral("mablagh_sep")};

    // Returns null and logs the reason when the engine cannot be created; the callers then skip.
    std::unique_ptr<ReceiptOffice> office(const QString &engine)
    {
        QString why;
        auto o = ReceiptOffice::create(engine, &why);
        if (!o)
            qWarning("%s", qPrintable(why));
        return o;
    }

    // Received lines around Farvardin 1394 (the period of most cases).
    void addPeriod(ReceiptOffice &o)
    {
        // For capital from 1394/01/01 to 01/31, only the first two lines qualify. The refunds
        // (sep_est 2), the current-kind lines, and those dated 1393/12/29, 1394/02/01 and
        // 1394/03/01 fall out.
        const QList<ReceiptOffice::Values> lines = {
            {{"tarikh", "1394/01/01"}, {"sep_est", 1}, {"noe_seporde", kCapital}, {"onvan_sherkat", "آغاز"},
             {"mablagh_sep", 1000000}, {"sh_bestankari", 501}, {"sal_bestankari", 94}, {"radif_bestankari", 3}},
            {{"tarikh", "1394/01/31"}, {"sep_est", 1}, {"noe_seporde", kCapital}, {"onvan_sherkat", "پايان"},
             {"mablagh_sep", 2500000}},
            {{"tarikh", "1394/01/15"}, {"sep_est", 2}, {"noe_seporde", kCapital}, {"onvan_sherkat", "استرداد"},
             {"mablagh_sep", 7}, {"mablagh_est", 7}},
            {{"tarikh", "1394/01/10"}, {"sep_est", 2}, {"noe_seporde", kCurrent}, {"onvan_sherkat", "استرداد جاري"},
             {"mablagh_est", 9}},
            {{"tarikh", "1394/03/01"}, {"sep_est", 1}, {"noe_seporde", kCapital}, {"onvan_sherkat", "بعد"},
             {"mablagh_sep", 11}},
            {{"tarikh", "1394/02/01"}, {"sep_est", 1}, {"noe_seporde", kCurrent}, {"onvan_sherkat", "فردا"},
             {"mablagh_sep", 19}},
            {{"tarikh", "1393/12/29"}, {"sep_est", 1}, {"noe_seporde", kCapital}, {"onvan_sherkat", "قبل"},
             {"mablagh_sep", 13}},
            {{"tarikh", "1394/01/10"}, {"sep_est", 1}, {"noe_seporde", kCurrent}, {"onvan_sherkat", "جاري"},
             {"mablagh_sep", 17}},
        };
        for (const auto &line : lines)
            QVERIFY(o.addLine(line) > 0);
    }

    // The company of each selected row, in row order.
    static QStringList companies(RecordSet &rows)
    {
        QStringList out;
        const int c = rows.fieldIndex(QStringLiteral("onvan_sherkat"));
        for (int r = 0; r < rows.count(); ++r)
            out << rows.valueAt(r, c).toString();
        return out;
    }

    // The fields of the lines the letter's template shows (not the organisation's).
    static QStringList letterFields()
    {
        // A missing template gives an empty list. letter() then fails on its onvan_sherkat check.
        QFile file(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates/") + ReceiptAnnouncement::kTemplate
                   + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject letter = QJsonDocument::fromJson(file.readAll()).object();
        QStringList shown;
        // Table columns whose "field" is a string.
        for (const QJsonValue &column : letter[QStringLiteral("table")][QStringLiteral("columns")].toArray()) {
            if (column[QStringLiteral("field")].isString())
                shown << column[QStringLiteral("field")].toString();
        }
        // Field elements in every band, except those taken from the organisation.
        for (const QJsonValue &band : letter[QStringLiteral("bands")].toObject()) {
            for (const QJsonValue &element : band[QStringLiteral("elements")].toArray()) {
                if (element[QStringLiteral("type")].toString() == u"field"
                    && element[QStringLiteral("source")].toString() != u"organisation")
                    shown << element[QStringLiteral("field")].toString();
            }
        }
        return shown;
    }

    static void addEngineColumn()
    {
        QTest::addColumn<QString>("engine");
    }

private Q_SLOTS:
    void filterText()
    {
        // Both dates are included, only sep_est 1 is taken, and the kind is matched as quoted
        // text.
        QCOMPARE(ReceiptAnnouncement::filterFor(QStringLiteral("1394/01/01"), QStringLiteral("1394/01/31"), kCapital),
                 QStringLiteral("tarikh >= '1394/01/01' and tarikh <= '1394/01/31' and sep_est = '1' and noe_seporde = 'تملک'"));
    }

    void selection_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("total");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8() + ": ";
            // The 3,500,000 total is 1,000,000 + 2,500,000. The same-kind refund of 7 on 01/15 is
            // left out.
            QTest::newRow(QByteArray(e + "start and end dates included, refund lines never").constData())
                << engine << kCapital << "1394/01/01" << "1394/01/31" << QStringList{"آغاز", "پايان"} << "3,500,000";
            QTest::newRow(QByteArray(e + "one day on the end date").constData())
                << engine << kCapital << "1394/01/31" << "1394/01/31" << QStringList{"پايان"} << "2,500,000";
            // Only the current deposit of 17 on 01/10 is selected. The current refund of 9 and the
            // 02/01 deposit of 19 are not.
            QTest::newRow(QByteArray(e + "the other budget kind").constData())
                << engine << kCurrent << "1394/01/01" << "1394/01/31" << QStringList{"جاري"} << "17";
            QTest::newRow(QByteArray(e + "kind typed with Arabic kaf selects nothing").constData())
                << engine << QStringLiteral("تملك") << "1394/01/01" << "1394/01/31" << QStringList() << "";
            // Nothing in 1395, so the list is empty and the total placeholder holds empty text.
            QTest::newRow(QByteArray(e + "empty period shows no total").constData())
                << engine << kCapital << "1395/01/01" << "1395/12/29" << QStringList() << "";
        }
    }

    void selection()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, listed);
        QFETCH(QString, total);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        QCOMPARE(receipt.accept({ReceiptAnnouncement::Kind::Paper, QString(), kind, start, end}),
                 ReceiptAnnouncement::Outcome::ShowLetter);
        QCOMPARE(companies(receipt.rows()), listed);
        // The total placeholder must exist even when the total is empty.
        const auto placed = receipt.placeholders().constFind(ReceiptAnnouncement::kTotalPlaceholder);
        QVERIFY(placed != receipt.placeholders().cend());
        QCOMPARE(*placed, Placeholder::literal(total));
        // A complete request shows no message.
        QVERIFY(o->messages.shown.isEmpty());
    }

    // The letter as laid out: the head's values and the grid's plain digits.
    void letter_data()
    {
        addEngineColumn();
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(engine.toUtf8().constData()) << engine;
    }

    void letter()
    {
        QFETCH(QString, engine);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        // The end date alone names the month and the year.
        QCOMPARE(receipt.accept({ReceiptAnnouncement::Kind::Paper, QString(), kCapital, QStringLiteral("1394/01/01"),
                                 QStringLiteral("1394/02/31")}),
                 ReceiptAnnouncement::Outcome::ShowLetter);
        // Only some fields are read: each one the letter shows must be.
        const QStringList shown = letterFields();
        QVERIFY(shown.contains(QStringLiteral("onvan_sherkat")));
        for (const QString &field : shown) {
            // Every field the template shows must be a column of the rows and marked read.
            const int column = receipt.rows().fieldIndex(field);
            QVERIFY2(column >= 0 && receipt.rows().isRead(column), qPrintable(field));
        }

        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        // Copies every placeholder the announcement set into the book's copy of the template.
        for (auto it = receipt.placeholders().cbegin(); it != receipt.placeholders().cend(); ++it)
            QVERIFY(book.setPlaceholder(ReceiptAnnouncement::kTemplate, it.key(), it.value()).ok());
        ReportPages pages;
        // The organisation's fields are passed as their own source, apart from the rows.
        const Status st = book.layout(ReceiptAnnouncement::kTemplate, receipt.rows(), fieldsOf(o->ws().organisation()), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(pages.count(), 1);
        const ReportPage &page = pages.page(0);
        // The range ends at 1394/02/31, so the month and year come from month 02 of 1394. Only the
        // two capital deposits of month 01 fall in range, so the total stays 3,500,000.
        QCOMPARE(page.texts(ReceiptAnnouncement::kMonthPlaceholder), QStringList{QStringLiteral("ارديبهشت")});
        QCOMPARE(page.texts(ReceiptAnnouncement::kYearPlaceholder), QStringList{QStringLiteral("1394")});
        QCOMPARE(page.texts(ReceiptAnnouncement::kKindPlaceholder), QStringList{QStringLiteral("(تملک)")});
        QCOMPARE(page.texts(ReceiptAnnouncement::kTotalPlaceholder), QStringList{QStringLiteral("3,500,000")});
        QCOMPARE(page.texts(ReceiptAnnouncement::kProvincePlaceholder), QStringList{ReceiptOffice::kProvince});
        // Grid cells print plain digits, while the total is grouped.
        QCOMPARE(page.texts(QStringLiteral("cell:mablagh_sep")),
                 (QStringList{QStringLiteral("1000000"), QStringLiteral("2500000")}));
        QVERIFY(page.texts().contains(QStringLiteral("17150"))); // cod_dastagh after its label
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The kind goes into an int column and is cast back to the enum in badInput.
        const int paper = int(ReceiptAnnouncement::Kind::Paper);
        const int excel = int(ReceiptAnnouncement::Kind::Spreadsheet);
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8() + ": ";
            QTest::newRow(QByteArray(e + "empty budget kind").constData()) << engine << paper << "" << "1394/01/01" << "1394/01/31" << ""
                                                   << ReceiptTexts::kIncomplete;
            // This row gives the path "x", so the missing start date is the only gap.
            QTest::newRow(QByteArray(e + "empty start date").constData()) << engine << excel << kCapital << "" << "1394/01/31" << "x"
                                                  << ReceiptTexts::kIncomplete;
            QTest::newRow(QByteArray(e + "empty end date").constData()) << engine << paper << kCapital << "1394/01/01" << "" << ""
                                                << ReceiptTexts::kIncomplete;
            // The missing-path message is compared as its literal text.
            QTest::newRow(QByteArray(e + "Excel with an empty path").constData()) << engine << excel << kCapital << "1394/01/01" << "1394/01/31"
                                                          << "" << QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد");
        }
    }

    void badInput()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(QString, budget);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, path);
        QFETCH(QString, message);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        const QStringList before = o->dump(kStoredFields);
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        QTemporaryDir dir;
        // An empty path stays empty; any other path is placed inside the temporary folder.
        const QString target = path.isEmpty() ? path : dir.filePath(path);
        const auto outcome = receipt.accept({ReceiptAnnouncement::Kind(kind), target, budget, start, end});
        QVERIFY(outcome != ReceiptAnnouncement::Outcome::ShowLetter && outcome != ReceiptAnnouncement::Outcome::Exported);
        QCOMPARE(o->messages.texts(), QStringList{message});
        // Same dump as before, so nothing was written back to the lines.
        QCOMPARE(o->dump(kStoredFields), before);
        QVERIFY(opener.opened.isEmpty());
        // The folder stays empty: no file or subfolder was made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void exportTwice_data()
    {
        addEngineColumn();
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(engine.toUtf8().constData()) << engine;
    }

    // Twice in a row: the same file, and the data as after the first run.
    void exportTwice()
    {
        REQUIRE_XLRD();
        QFETCH(QString, engine);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        QTemporaryDir dir;
        // The folder "out" does not exist yet, and the export adds ".xls".
        const QString path = dir.filePath(QStringLiteral("out/receipt"));
        const ReceiptAnnouncement::Request request{ReceiptAnnouncement::Kind::Spreadsheet, path, kCapital,
                                                   QStringLiteral("1394/01/01"), QStringLiteral("1394/01/31")};
        QCOMPARE(receipt.accept(request), ReceiptAnnouncement::Outcome::Exported);
        QCOMPARE(o->messages.texts(), QStringList());
        const QStringList afterOnce = o->dump(kStoredFields);
        QFile file(path + QStringLiteral(".xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray first = file.readAll();
        file.close();
        // The same request again must give identical bytes, unchanged stored fields, and a second
        // open of the same file.
        QCOMPARE(receipt.accept(request), ReceiptAnnouncement::Outcome::Exported);
        QCOMPARE(o->dump(kStoredFields), afterOnce);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first);
        QCOMPARE(opener.opened, (QStringList{file.fileName(), file.fileName()}));

        // Only the two listed lines got their fixed values.
        const QString commas = QStringLiteral("a=,|b=,|c=,|d=,|e=,|f=,|");
        QCOMPARE(afterOnce[0], commas + QStringLiteral("sal_bestankari=1394|mablagh_sep=1000000"));
        QCOMPARE(afterOnce[1], commas + QStringLiteral("sal_bestankari=NULL|mablagh_sep=2500000"));
        // Relies on dump listing lines in the order addPeriod added them: indices 2 to 7 are the
        // six unlisted lines.
        for (int unlisted : {2, 3, 4, 5, 6, 7})
            QVERIFY2(afterOnce[unlisted].startsWith(QStringLiteral("a=NULL|")), qPrintable(afterOnce[unlisted]));

        QString why;
        const auto book = XlsReadBack::workbook(file.fileName(), &why);
        QVERIFY2(book, qPrintable(why));
        QCOMPARE((*book)[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet 1")});
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 2);
        QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), 11);
        const QJsonValue empty;
        // Comma cells are text in General format; number cells use kIntegerFormat.
        const QJsonObject comma{{"t", "s"}, {"v", ","}, {"f", "General"}};
        auto number = [](const char *v) {
            return QJsonValue(QJsonObject{{"t", "n"}, {"v", v}, {"f", ReceiptAnnouncement::kIntegerFormat}});
        };
        auto text = [](const QString &v) { return QJsonValue(QJsonObject{{"t", "s"}, {"v", v}, {"f", "General"}}); };
        const QJsonArray rows = (*book)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows[0].toArray(), (QJsonArray{number("501"), comma, number("1394"), comma, number("3"), comma,
                                                number("1000000"), comma, comma, comma, text(QStringLiteral("آغاز"))}));
        QCOMPARE(rows[1].toArray(), (QJsonArray{empty, comma, empty, comma, empty, comma, number("2500000"), comma,
                                                comma, comma, text(QStringLiteral("پايان"))}));
    }

    // A deposit line past what a double holds: the file's column G keeps
    // every digit the paper letter prints; other amounts stay numbers.
    void wideAmounts_data()
    {
        // Supplies the engine, amount and asText columns that the QFETCHes below read.
        XlsReadBack::wideAmountRows(TestDatabase::engines());
    }

    void wideAmounts()
    {
        REQUIRE_XLRD();
        QFETCH(QString, engine);
        QFETCH(qlonglong, amount);
        QFETCH(bool, asText);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        // A capital deposit dated 01/20 with the wide amount, so three lines are listed.
        QVERIFY(o->addLine({{"tarikh", "1394/01/20"}, {"sep_est", 1}, {"noe_seporde", kCapital},
                            {"onvan_sherkat", "بزرگ"}, {"mablagh_sep", amount}, {"sh_bestankari", 777}}) > 0);
        // The wide line is expected last even though its date falls between the others, so rows
        // are not in date order here.
        const QStringList digits = {QStringLiteral("1000000"), QStringLiteral("2500000"), QString::number(amount)};
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        ReceiptAnnouncement::Request request{ReceiptAnnouncement::Kind::Paper, QString(), kCapital,
                                             QStringLiteral("1394/01/01"), QStringLiteral("1394/01/31")};

        QCOMPARE(receipt.accept(request), ReceiptAnnouncement::Outcome::ShowLetter);
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        for (auto it = receipt.placeholders().cbegin(); it != receipt.placeholders().cend(); ++it)
            QVERIFY(book.setPlaceholder(ReceiptAnnouncement::kTemplate, it.key(), it.value()).ok());
        ReportPages pages;
        const Status laid = book.layout(ReceiptAnnouncement::kTemplate, receipt.rows(), fieldsOf(o->ws().organisation()), &pages);
        QVERIFY2(laid.ok(), qPrintable(laid.message()));
        QCOMPARE(pages.page(0).texts(QStringLiteral("cell:mablagh_sep")), digits);

        QTemporaryDir dir;
        request.kind = ReceiptAnnouncement::Kind::Spreadsheet;
        // The same request is reused as a spreadsheet export into the temporary folder.
        request.path = dir.filePath(QStringLiteral("receipt"));
        QCOMPARE(receipt.accept(request), ReceiptAnnouncement::Outcome::Exported);
        QCOMPARE(o->messages.texts(), QStringList());
        QString why;
        const auto read = XlsReadBack::workbook(request.path + QStringLiteral(".xls"), &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE((*read)[QStringLiteral("problems")].toArray(), QJsonArray());
        // Three rows and eleven columns.
        QCOMPARE((*read)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 3, 0, 11}));
        const QJsonArray rows = (*read)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 3);
        // mablagh_sep's place among the export fields is pinned to 6, which is column G.
        const int g = int(ReceiptAnnouncement::exportFields().indexOf(QStringLiteral("mablagh_sep")));
        QCOMPARE(g, 6);
        // Column G in the letter's order: the same digits as on paper.
        QStringList written;
        for (const QJsonValue &row : rows)
            written << row[g][QStringLiteral("v")].toString();
        QCOMPARE(written, digits);
        // Cell type "s" when asText, otherwise "n". Either way it holds every digit and uses the
        // integer format, and a text cell is also aligned right.
        QJsonObject expected{{"t", asText ? "s" : "n"}, {"v", QString::number(amount)},
                             {"f", ReceiptAnnouncement::kIntegerFormat}};
        if (asText)
            expected.insert(QStringLiteral("a"), QStringLiteral("right"));
        QCOMPARE(rows[2][g].toObject(), expected);
        // sh_bestankari 777 of the same line stays a plain number.
        QCOMPARE(rows[2][0].toObject(),
                 (QJsonObject{{"t", "n"}, {"v", "777"}, {"f", ReceiptAnnouncement::kIntegerFormat}}));
        // The first line's 1000000 stays a number whatever the wide row does.
        QCOMPARE(rows[0][g][QStringLiteral("t")].toString(), QStringLiteral("n"));
    }

    void unwritablePath_data()
    {
        addEngineColumn();
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(engine.toUtf8().constData()) << engine;
    }

    // A folder that cannot be made (a file stands in its place): the
    // message, no file and none of the export's values stored.
    void unwritablePath()
    {
        QFETCH(QString, engine);
        auto o = office(engine);
        if (!o)
            QSKIP("engine not available");
        addPeriod(*o);
        const QStringList before = o->dump(kStoredFields);
        QTemporaryDir dir;
        // An empty file named blocker, so a folder of that name cannot be created.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingFileOpener opener;
        ReceiptAnnouncement receipt(o->ws(), opener);
        QVERIFY(receipt.open().ok());
        QCOMPARE(receipt.accept({ReceiptAnnouncement::Kind::Spreadsheet, dir.filePath(QStringLiteral("blocker/receipt")),
                                 kCapital, QStringLiteral("1394/01/01"), QStringLiteral("1394/01/31")}),
                 ReceiptAnnouncement::Outcome::Failed);
        // Exactly one message, and it is an error.
        QCOMPARE(o->messages.shown.size(), 1);
        QCOMPARE(o->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QCOMPARE(o->dump(kStoredFields), before);
        QVERIFY(opener.opened.isEmpty());
        // The row source shows the stored state again.
        QCOMPARE(receipt.rows().count(), 2);
        QVERIFY(receipt.rows().value(QStringLiteral("a")).isNull());
    }
};

// No widgets are used here, so no GUI application is created.
QTEST_GUILESS_MAIN(TestReceiptAnnouncement)
#include "tst_receiptannouncement.moc"
