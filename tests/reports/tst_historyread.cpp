/*
 * Checks, once per database engine, how the change history reads to an auditor. makeHistory
 * records a fixed series of inserts, updates and a delete by two logged-in users through
 * RecordSet. Each test then either opens ChangeHistory with a Criteria, or drives HistoryScreen
 * through its modal-run callback, and compares captions, displayed values, filtering, the paper
 * layout, the command-line tool's output and the .xls export. init creates a fresh office for each
 * engine row and cleanup drops it, so every test starts from a new database. changes() folds the
 * history's per-field rows into one "table action contract" string per change, and the expected
 * lists are written in that form.
 */
#include "audit.h"
#include "datagrid.h"
#include "exportpathbox.h"
#include "fileopener.h"
#include "history.h"
#include "historycaptions.h"
#include "historycommand.h"
#include "historyscreen.h"
#include "historytexts.h"
#include "linestexts.h"
#include "receiptoffice.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportpages.h"
#include "reporttemplate.h"
#include "sessionregistry.h"
#include "textfit.h"
#include "workstation.h"
#include "xlsreadback.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using Criteria = ChangeHistory::Criteria;
// Registers Criteria as a metatype so filters_data can use it as a data column and filters can
// read it back with QFETCH.
Q_DECLARE_METATYPE(Criteria)

namespace {

// Names as the office types them: Arabic-form yeh and kaf in the user's
// name and the line's company, Persian forms in the company list.
const QString kAli = QStringLiteral("علي");
const QString kReza = QStringLiteral("رضا");
// The company value stored on line A, kept in the Arabic letter forms, while the company table row
// is inserted with kKavirPersian.
const QString kKavirArabic = QStringLiteral("شركت كوير");
const QString kKavirPersian = QStringLiteral("شرکت کویر");

// "table action contract" of each change the rows show, once per change.
QStringList changes(RecordSet &rows)
{
    QStringList out;
    // Starts at -1 so that the first row opens a change unless its log id is itself -1.
    int lastLog = -1;
    for (int r = 0; r < rows.count(); ++r) {
        // Reads field f of row r by name, as text.
        auto v = [&](const QString &f) { return rows.valueAt(r, rows.fieldIndex(f)).toString(); };
        // Only a row whose log id equals the previous row's is skipped, so one change's field rows
        // must come back next to each other to count once.
        if (v(ChangeHistory::kLogId).toInt() == lastLog)
            continue;
        lastLog = v(ChangeHistory::kLogId).toInt();
        // For example "riz_seporde update 100". The company row has no contract, which gives
        // "sherkat insert " with a trailing space, as filters_data expects.
        out << QStringList{v(ChangeHistory::kTable), v(ChangeHistory::kAction), v(ChangeHistory::kContract)}.join(u' ');
    }
    return out;
}

// Collects the display text of every row in one column of the model, top to bottom.
QStringList gridColumn(const QAbstractItemModel *model, int column)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

} // namespace

// The history as an auditor reads it: one caption per field, values as the
// screens show them, long values wrapped on paper, the narrowing criteria
// on the screen and the tool, and the .xls of what the screen shows.
class TestHistoryRead : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReceiptOffice> m_office;

    // Valid only between init and cleanup, because cleanup resets m_office.
    Workstation &ws() { return m_office->ws(); }

    // Makes name the current user, with the permission "all" set to True and the station PC1. The
    // changes that follow are logged under this name, which the user filter rows depend on.
    void logIn(const QString &name)
    {
        ws().user().set(name, 1, {{QStringLiteral("all"), QStringLiteral("True")}}, QStringLiteral("PC1"), false);
    }

    // Appends one row and returns its new ID. It returns -1 at the first failing step (open,
    // append, any setValue, post), so a caller's "> 0" check fails.
    int add(const QString &table, const ReceiptOffice::Values &values)
    {
        RecordSet rows(ws().db(), table);
        if (!rows.open().ok() || !rows.append().ok())
            return -1;
        for (const auto &[field, value] : values) {
            if (!rows.setValue(field, value).ok())
                return -1;
        }
        return rows.post().ok() ? rows.value(QStringLiteral("ID")).toInt() : -1;
    }

    // Finds the row by ID, sets one field and posts it. The && chain stops at the first failure,
    // so a missing id never reaches edit or post.
    bool edit(const QString &table, int id, const QString &field, const QVariant &value)
    {
        RecordSet rows(ws().db(), table);
        return rows.open().ok() && rows.locate(QStringLiteral("ID"), id) && rows.edit().ok()
               && rows.setValue(field, value).ok() && rows.post().ok();
    }

    // علي: insert line A (contract 100, Kavir), update its amount;
    // رضا: insert the company Kavir, insert line B (contract 200, another
    // company), update its kind; علي: delete line A.
    void makeHistory()
    {
        logIn(kAli);
        // Line A's insert sets four fields. changes() still counts it once, because all four rows
        // share one log id.
        const int a = add(QStringLiteral("riz_seporde"), {{"gharardad", "100"}, {"onvan_sherkat", kKavirArabic},
                                                          {"sep_est", 1}, {"mablagh_sep", 1000}});
        QVERIFY(a > 0);
        // 1234567 is picked so that its grouped form "1,234,567" can be looked for on the screen,
        // on paper and in the export.
        QVERIFY(edit(QStringLiteral("riz_seporde"), a, QStringLiteral("mablagh_sep"), 1234567));
        logIn(kReza);
        // The company is inserted between A's update and B's insert. That places "sherkat insert "
        // third in every expected list that includes it.
        QVERIFY(add(QStringLiteral("sherkat"), {{"onvan_sherkat", kKavirPersian}}) > 0);
        // Line B sets mablagh_est, not mablagh_sep, so the field filter on the deposit amount
        // never lists B's insert.
        const int b = add(QStringLiteral("riz_seporde"), {{"gharardad", "200"}, {"onvan_sherkat", "آسفالت"},
                                                          {"sep_est", 2}, {"mablagh_est", 5}});
        QVERIFY(b > 0);
        // This is the only change touching tozihat, so filtering by that field name expects B's
        // update alone.
        QVERIFY(edit(QStringLiteral("riz_seporde"), b, QStringLiteral("tozihat"), LinesTexts::kDepositKinds[0]));
        logIn(kAli);
        RecordSet rows(ws().db(), QStringLiteral("riz_seporde"));
        // After this delete, line A exists only in the log. The company filter still finds its
        // update through the insert and delete.
        QVERIFY(rows.open().ok() && rows.locate(QStringLiteral("ID"), a) && rows.remove().ok());
    }

private Q_SLOTS:
    // Global data: every test function runs once per engine, and init reads the engine with
    // QFETCH_GLOBAL.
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
        // On failure create leaves its reason in why, and QVERIFY2 prints it.
        m_office = ReceiptOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
    }

    void cleanup() { m_office.reset(); }

    // No two fields of an audited table read alike, and none of the lines' shows its stored name.
    // Log-ins and log-outs are kept under the session registry's table: the
    // screen's and the tool's table filter take it by name and by caption.
    void sessionLogIsAHistoryTable()
    {
        QVERIFY(HistoryCaptions::historyTables().contains(SessionRegistry::kTable));
        // auditedTable maps both the stored table name and its caption back to the stored name.
        QCOMPARE(HistoryCaptions::auditedTable(SessionRegistry::kTable), SessionRegistry::kTable);
        QCOMPARE(HistoryCaptions::auditedTable(HistoryCaptions::table(SessionRegistry::kTable)), SessionRegistry::kTable);
    }

    void oneCaptionPerField_data()
    {
        QTest::addColumn<QString>("table");
        // One row per audited table, named after the table.
        for (const QString &t : Auditor::auditedTables())
            QTest::newRow(t.toUtf8()) << t;
    }

    void oneCaptionPerField()
    {
        QFETCH(QString, table);
        // The columns come from the live database's record, so every column the table really has
        // is checked, not only those with a caption.
        const QSqlRecord record = ws().db().handle().record(table);
        QVERIFY(!record.isEmpty());
        QHash<QString, QString> fieldOf; // caption -> field
        for (int i = 0; i < record.count(); ++i) {
            const QString field = record.fieldName(i);
            const QString caption = HistoryCaptions::field(table, field);
            // A repeated caption fails and names both fields and the shared caption.
            QVERIFY2(!fieldOf.contains(caption),
                     qPrintable(QStringLiteral("%1 and %2 both read «%3»").arg(fieldOf.value(caption), field, caption)));
            fieldOf.insert(caption, field);
        }
        // For the lines table, the three kind-like fields are pinned to their three distinct
        // captions.
        if (table == u"riz_seporde") {
            QCOMPARE(HistoryCaptions::field(table, QStringLiteral("sep_est")), HistoryTexts::kLineKindField);
            QCOMPARE(HistoryCaptions::field(table, QStringLiteral("tozihat")), LinesTexts::kKindCaption);
            QCOMPARE(HistoryCaptions::field(table, QStringLiteral("noe_seporde")), HistoryTexts::kBudgetKindField);
        }
    }

    void shownValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Line kinds 1 and 2 read as names. Any other stored kind, such as 0, stays as stored.
        QTest::newRow("deposit line") << "riz_seporde" << "sep_est" << "1" << HistoryTexts::kLineDeposit;
        QTest::newRow("refund line") << "riz_seporde" << "sep_est" << "2" << HistoryTexts::kLineRefund;
        QTest::newRow("other line kind") << "riz_seporde" << "sep_est" << "0" << "0";
        // Amount fields are grouped by thousands: 1234567 reads 1,234,567.
        QTest::newRow("line amount") << "riz_seporde" << "mablagh_sep" << "1234567" << "1,234,567";
        // Eighteen nines are more than a double holds exactly (2^53 is about 9.0e15), so this row
        // fails if grouping goes through a double.
        QTest::newRow("18 digits") << "riz_seporde" << "mablagh_est" << "999999999999999999"
                                   << "999,999,999,999,999,999";
        QTest::newRow("register total") << "seporde" << "mablagh_seporde" << "5000" << "5,000";
        QTest::newRow("zero stays") << "seporde" << "mablagh_esterdad" << "0" << "0";
        // Empty text, non-numeric text, a number in a field that is not an amount, and the same
        // field name in another table all come back as stored.
        QTest::newRow("nothing stays nothing") << "riz_seporde" << "mablagh_sep" << "" << "";
        QTest::newRow("not a number stays") << "riz_seporde" << "mablagh_sep" << "12a" << "12a";
        QTest::newRow("a number that is no amount") << "riz_seporde" << "sh_bestankari" << "1234567" << "1234567";
        QTest::newRow("same name in another table") << "masolin" << "sep_est" << "1" << "1";
    }

    void shownValue()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(HistoryCaptions::value(table, field, stored), shown);
        // Builds a FieldChange with the same stored text as old and new value. Both sides must
        // read exactly as HistoryCaptions::value gives them.
        const Auditor::FieldChange read = ChangeHistory::shown(table, {field, stored, stored});
        QCOMPARE(read.oldValue, shown);
        QCOMPARE(read.newValue, shown);
    }

    // The screen's grid and the printed list show the amounts in groups and the line's kind by name.
    void amountsGroupedOnScreenAndPaper()
    {
        makeHistory();
        ReportBook book;
        // The screen lays out its printed list from this same book, which is why layout below is
        // passed the book.
        HistoryScreen screen(ws(), book);
        QStringList grid;
        QStringList printed;
        // showAll runs this callback in place of the dialog's loop, so grid and printed are filled
        // before the checks that follow it.
        screen.setModalRun([&](QDialog &) {
            const QAbstractItemModel *model = screen.grid()->model();
            // Only grid columns 9 and 10 are read. The grouped amounts and kind names are expected
            // there.
            for (int c : {9, 10})
                grid << gridColumn(model, c);
            ReportPages pages;
            // A failed QVERIFY here only leaves the callback. The checks after showAll then fail
            // on the missing texts.
            QVERIFY(screen.history().layout(book, &pages).ok());
            for (int p = 0; p < pages.count(); ++p)
                printed << pages.page(p).texts();
        });
        screen.showAll();
        // "1,000" comes from A's insert, "1,234,567" from A's update, and the two kind names from
        // sep_est 1 (A) and 2 (B).
        for (const QString &text : {QStringLiteral("1,000"), QStringLiteral("1,234,567"), HistoryTexts::kLineDeposit,
                                    HistoryTexts::kLineRefund}) {
            QVERIFY2(grid.contains(text), qPrintable(text + u' ' + grid.join(u'|')));
            QVERIFY2(printed.contains(text), qPrintable(text + u' ' + printed.join(u'|')));
        }
        // The ungrouped digits must not appear anywhere on either side.
        QVERIFY(!grid.contains(QStringLiteral("1234567")));
        QVERIFY(!printed.contains(QStringLiteral("1234567")));
    }

    // A long subject wraps in its cell at a readable size, its row grown for it.
    void longSubjectWraps_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("115 letters") << 115;
        QTest::newRow("the column's 150 letters") << 150;
    }

    void longSubjectWraps()
    {
        QFETCH(int, length);
        logIn(kAli);
        QString subject;
        const QStringList words{QStringLiteral("احداث"), QStringLiteral("ساختمان"), QStringLiteral("اداري"),
                                QStringLiteral("شهرستان"), QStringLiteral("و"), QStringLiteral("محوطه سازي")};
        // Repeats the words, each followed by a space, until the text is at least length long.
        for (int i = 0; subject.size() < length; ++i)
            subject += words[i % words.size()] + u' ';
        // Cuts the text to length, then trims. If the cut lands on a space, the subject is one
        // letter shorter than length.
        subject = subject.left(length).trimmed();
        // A seporde row with only a contract and the subject, which gives a single logged insert
        // to look for.
        const int id = add(QStringLiteral("seporde"), {{"gharardad", "100"}, {"mozo_gharardad", subject}});
        QVERIFY(id > 0);
        ChangeHistory history(ws());
        Criteria c;
        // Table and id narrow the history to that one row's change.
        c.rowTable = QStringLiteral("seporde");
        c.rowId = id;
        QVERIFY(history.open(c).ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(history.layout(book, &pages).ok());
        ReportTemplate *t = nullptr;
        // The template's data band height is the normal row height that the wrapped row must
        // exceed.
        QVERIFY(book.get(ChangeHistory::kTemplate, &t).ok());
        int found = 0;
        for (int p = 0; p < pages.count(); ++p) {
            for (const DrawOp &op : pages.page(p).ops) {
                // Only a text op holding the whole subject counts. If the subject were split into
                // several ops, found would not be 1.
                if (op.kind != DrawOp::Kind::Text || op.text != subject)
                    continue;
                ++found;
                // The 1e-9 margin lets a size equal to TextFit::kSmallestPx pass despite
                // floating-point rounding.
                QVERIFY2(op.style.px >= TextFit::kSmallestPx - 1e-9, qPrintable(QString::number(op.style.px)));
                QVERIFY(op.wrap);
                // A box taller than the data band shows the row grew to fit the wrapped text.
                QVERIFY(op.box.height() > t->band(ReportBand::Data).height);
            }
        }
        QCOMPARE(found, 1);
        QStringList overflows;
        for (const TextOverflow &o : pages.overflows())
            overflows << o.name + QStringLiteral(": ") + o.text.left(40);
        QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QStringLiteral(" | "))));
    }

    // Each criterion on the logic and through the screen's boxes.
    void filters_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QStringList>("expected");
        const QString insertA = QStringLiteral("riz_seporde insert 100");
        const QString updateA = QStringLiteral("riz_seporde update 100");
        const QString company = QStringLiteral("sherkat insert ");
        const QString insertB = QStringLiteral("riz_seporde insert 200");
        const QString updateB = QStringLiteral("riz_seporde update 200");
        const QString deleteA = QStringLiteral("riz_seporde delete 100");
        // Builds a Criteria by passing a default one to the given filler.
        auto make = [](auto fill) {
            Criteria c;
            fill(c);
            return c;
        };
        // Line A is gone: its update is known as Kavir's by its insert and delete.
        QTest::newRow("company, letters of either form")
            << make([](Criteria &c) { c.company = kKavirPersian; }) << QStringList{insertA, updateA, company, deleteA};
        // A company text found on no change gives an empty list, not every change.
        QTest::newRow("company of no change") << make([](Criteria &c) { c.company = QStringLiteral("كوير"); })
                                              << QStringList{};
        // An action may be given as its displayed text or as its stored word.
        QTest::newRow("action as shown") << make([](Criteria &c) { c.action = HistoryTexts::kDelete; })
                                         << QStringList{deleteA};
        QTest::newRow("action as stored") << make([](Criteria &c) { c.action = QStringLiteral("update"); })
                                          << QStringList{updateA, updateB};
        QTest::newRow("table") << make([](Criteria &c) { c.table = QStringLiteral("sherkat"); })
                               << QStringList{company};
        // The deposit amount caption names mablagh_sep. A's insert, update and delete carry it.
        // B's insert only set mablagh_est.
        QTest::newRow("field by caption") << make([](Criteria &c) { c.field = LinesTexts::kDepositAmountCaption; })
                                          << QStringList{insertA, updateA, deleteA};
        QTest::newRow("field by name") << make([](Criteria &c) { c.field = QStringLiteral("tozihat"); })
                                       << QStringList{updateB};
        // The user text in other letter forms still matches the first user's three changes.
        QTest::newRow("user, letters of either form") << make([](Criteria &c) { c.user = QStringLiteral("علی"); })
                                                      << QStringList{insertA, updateA, deleteA};
        // One letter, part of the second user's name only, matches that user's three changes.
        QTest::newRow("user, a part") << make([](Criteria &c) { c.user = QStringLiteral("ض"); })
                                      << QStringList{company, insertB, updateB};
        // Criteria combine: insert changes tied to Kavir, which are A's insert and the company
        // insert.
        QTest::newRow("company and action") << make([](Criteria &c) {
            c.company = kKavirArabic;
            c.action = HistoryTexts::kInsert;
        }) << QStringList{insertA, company};
    }

    void filters()
    {
        QFETCH(Criteria, criteria);
        QFETCH(QStringList, expected);
        makeHistory();
        ChangeHistory history(ws());
        QVERIFY(history.open(criteria).ok());
        QCOMPARE(changes(history.rows()), expected);
        // With a field criterion, rows of the change's other fields must be gone. namesField
        // accepts the field by name or by caption.
        if (!criteria.field.isEmpty()) {
            // Only the named field's rows.
            const int f = history.rows().fieldIndex(ChangeHistory::kField);
            for (int r = 0; r < history.rows().count(); ++r)
                QVERIFY(HistoryCaptions::namesField(QStringLiteral("riz_seporde"),
                                                    history.rows().valueAt(r, f).toString(), criteria.field));
        }

        ReportBook book;
        HistoryScreen screen(ws(), book);
        QStringList shown;
        // The same criteria are typed into the screen's boxes, and the screen must show the same
        // changes as the logic.
        screen.setModalRun([&](QDialog &) {
            screen.companyBox()->setText(criteria.company);
            screen.actionBox()->setCurrentText(criteria.action);
            screen.tableBox()->setCurrentText(criteria.table);
            screen.fieldBox()->setCurrentText(criteria.field);
            screen.userBox()->setText(criteria.user);
            screen.showButton()->click();
            // The grid must show every history row, not one per change.
            QCOMPARE(screen.grid()->model()->rowCount(), history.rows().count());
            shown = changes(screen.history().rows());
        });
        screen.showAll();
        QCOMPARE(shown, expected);
    }

    // The tool takes the same criteria.
    void toolFilters_data()
    {
        QTest::addColumn<QStringList>("options");
        // -1 means the count is taken from ChangeHistory with the same criteria.
        QTest::addColumn<int>("rows"); // printed rows after the header
        QTest::newRow("company") << QStringList{"--company", kKavirPersian} << -1;
        QTest::newRow("action") << QStringList{"--action", HistoryTexts::kDelete} << -1;
        // Three: one mablagh_sep row each for A's insert, update and delete.
        QTest::newRow("field") << QStringList{"--field", "mablagh_sep"} << 3;
        QTest::newRow("user") << QStringList{"--user", "علی"} << -1;
    }

    void toolFilters()
    {
        QFETCH(QStringList, options);
        QFETCH(int, rows);
        makeHistory();
        Criteria c;
        // Only the criterion named by the first option is set; the rest stay empty.
        c.company = options[0] == u"--company" ? options[1] : QString();
        c.action = options[0] == u"--action" ? options[1] : QString();
        c.field = options[0] == u"--field" ? options[1] : QString();
        c.user = options[0] == u"--user" ? options[1] : QString();
        if (rows < 0) {
            ChangeHistory history(ws());
            QVERIFY(history.open(c).ok());
            rows = history.rows().count();
            QVERIFY(rows > 0);
        }
        QStringList arguments{QStringLiteral("history"), QStringLiteral("--connection"),
                              m_office->data().connection().text()};
        arguments << options;
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        QCOMPARE(runHistoryCommand(arguments, out, err), 0);
        out.flush();
        // SkipEmptyParts drops the empty piece after the final newline. The first line is the
        // header, hence rows + 1.
        const QStringList printed = outText.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), rows + 1);
        if (options[0] == u"--field") {
            for (const QString &line : printed.mid(1))
                QCOMPARE(line.split(u'\t').value(8), QStringLiteral("mablagh_sep"));
        }
    }

    // The Excel button writes the grid as shown, captions first.
    void exportWritesWhatIsShown()
    {
        REQUIRE_XLRD();
        makeHistory();
        QTemporaryDir dir;
        // The path is in a folder that does not exist yet and has no extension. The opened and
        // read-back file is path plus ".xls".
        const QString path = dir.filePath(QStringLiteral("sub/history"));
        ReportBook book;
        HistoryScreen screen(ws(), book);
        RecordingFileOpener opener;
        screen.setFileOpener(opener);
        QList<QStringList> grid;
        screen.setModalRun([&](QDialog &) {
            // The first click, before any path is set, must show kNoPath as the first message.
            screen.exportButton()->click(); // no path yet
            screen.companyBox()->setText(kKavirPersian);
            screen.showButton()->click();
            const QAbstractItemModel *model = screen.grid()->model();
            QStringList captions;
            for (int c = 0; c < model->columnCount(); ++c)
                captions << model->headerData(c, Qt::Horizontal).toString();
            // Captions go first, then each row's cells in grid order, matching the sheet's layout.
            grid << captions;
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                grid << cells;
            }
            screen.pathBox()->setPath(path);
            screen.exportButton()->click();
        });
        screen.showAll();
        // value(0) yields an empty string when no message was shown, so the compare fails instead
        // of crashing.
        QCOMPARE(m_office->messages.texts().value(0), HistoryTexts::kNoPath);
        QCOMPARE(opener.opened, QStringList{path + QStringLiteral(".xls")});
        QString why;
        const auto book2 = XlsReadBack::workbook(path + QStringLiteral(".xls"), &why);
        QVERIFY2(book2, qPrintable(why));
        const QJsonArray rows = book2->value(QStringLiteral("rows")).toArray();
        QList<QStringList> read;
        for (const QJsonValue &row : rows) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << (cell.isNull() ? QString() : cell.toObject().value(QStringLiteral("v")).toString());
            read << cells;
        }
        // At least the caption row plus two changes. Kavir's filter also has to keep the grouped
        // update amount.
        QVERIFY(grid.size() > 2);
        QVERIFY(std::any_of(grid.cbegin(), grid.cend(),
                            [](const QStringList &row) { return row.contains(QStringLiteral("1,234,567")); }));
        QCOMPARE(read, grid);
    }
};

// QTEST_MAIN is used here because HistoryScreen needs widgets.
QTEST_MAIN(TestHistoryRead)
#include "tst_historyread.moc"
