/*
 * Tests the change history on every database engine of the run. Each change posted through a
 * RecordSet on the workstation's connection leaves an audit_log row and one history row per
 * changed field, dated by the test clock and named by the logged-in user.
 * ChangeHistory::open(Criteria) reads them back as one RecordSet row per field, layout() prints
 * them, runHistoryCommand writes them as tab-separated text, and HistoryScreen shows them in a
 * dialog whose modal run each test replaces with a callback. makeHistory builds a fixed set of six
 * changes that the criteria, command and screen tests filter.
 */
#include "audit.h"
#include "companylist.h"
#include "datagrid.h"
#include "datebox.h"
#include "history.h"
#include "historycaptions.h"
#include "historycommand.h"
#include "historyscreen.h"
#include "historytexts.h"
#include "linestexts.h"
#include "organisationprofile.h"
#include "receiptoffice.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "reportbook.h"
#include "registertexts.h"
#include "reportpages.h"
#include "testdatabase.h"
#include "useraccounts.h"
#include "workstation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>

using Criteria = ChangeHistory::Criteria;
// Lets Criteria be a column type in the QTest data tables below.
Q_DECLARE_METATYPE(Criteria)

namespace {

// Two user names for the changes of makeHistory. Criteria on the user are matched against them.
const QString kAli = QStringLiteral("علي");
const QString kReza = QStringLiteral("رضا");

// "user date table action" of each recorded change the rows show, once per change, in row order.
QStringList changes(RecordSet &rows)
{
    // Keeps one entry per change. The field rows of one change share a log ID and are compared
    // with the row just before, so the entry for a change with two fields is written once only
    // while its rows are adjacent.
    QStringList out;
    int lastLog = -1;
    const int log = rows.fieldIndex(ChangeHistory::kLogId);
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.valueAt(r, log).toInt() == lastLog)
            continue;
        lastLog = rows.valueAt(r, log).toInt();
        auto v = [&](const QString &f) { return rows.valueAt(r, rows.fieldIndex(f)).toString(); };
        out << QStringList{v(ChangeHistory::kUser), v(ChangeHistory::kDate), v(ChangeHistory::kTable),
                           v(ChangeHistory::kAction)}
                   .join(u' ');
    }
    return out;
}

// "field old>new" of every row.
QStringList fieldRows(RecordSet &rows)
{
    // One entry per history row, so an insert of two fields gives two entries. An empty old value
    // leaves nothing before ">", for example "mablagh_sep >1000".
    QStringList out;
    for (int r = 0; r < rows.count(); ++r) {
        auto v = [&](const QString &f) { return rows.valueAt(r, rows.fieldIndex(f)).toString(); };
        out << v(ChangeHistory::kField) + u' ' + v(ChangeHistory::kOld) + u'>' + v(ChangeHistory::kNew);
    }
    return out;
}

// Finds a column by its header caption, or gives -1. In gridRows a -1 column yields an invalid
// index whose data reads as an empty string.
int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

// The grid's cells under these captions, "|"-joined, one text per row.
QStringList gridRows(const QAbstractItemModel *model, const QStringList &captions)
{
    // The captions are looked up again for each row, and cells join in the order of the captions
    // given.
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (const QString &caption : captions)
            cells << model->index(r, columnOf(model, caption)).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// The Gregorian date of a Jalali date string "yyyy/mm/dd".
QDate jalaliDay(const QString &date)
{
    // Reads fixed positions: four digits of year, then two of month and two of day after slashes.
    // Any other shape gives an invalid QDate.
    return QDate(date.left(4).toInt(), date.mid(5, 2).toInt(), date.mid(8, 2).toInt(),
                 QCalendar(QCalendar::System::Jalali));
}

// Saves a picture of the window when DEPOSIT_TEST_SHOTS names a folder.
void saveShot(QWidget &widget, const QString &name)
{
    // Does nothing when the variable is unset or empty, so the shots are made only on request.
    const QString folder = qEnvironmentVariable("DEPOSIT_TEST_SHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// The change history on every engine of the run: what a change leaves,
// the criteria, the rights, an older database, the printed list, the
// tool's command and the window.
class TestHistory : public QObject
{
    Q_OBJECT

private:
    // Owns the database, the test clock, the recorded messages and the workstation.
    std::unique_ptr<ReceiptOffice> m_office;

    Workstation &ws() { return m_office->ws(); }

    // Logs a user in with ID 1 on computer PC1. The "all" right defaults to "True", which the
    // history needs to open.
    void logIn(const QString &name, const QString &all = QStringLiteral("True"))
    {
        ws().user().set(name, 1, {{QStringLiteral("all"), all}}, QStringLiteral("PC1"), false);
    }

    // Moves the clock to a Jalali day ("yyyy/mm/dd"): changes are dated by the clock.
    bool setDate(const QString &date)
    {
        // The time of day is fixed at 09:30. Returning validity lets makeHistory fail on a badly
        // written date, since the clock is set even then.
        const QDate day = jalaliDay(date);
        m_office->clock.set(QDateTime(day, QTime(9, 30)));
        return day.isValid();
    }

    // Changes go through the workstation's connection, which keeps the history.
    int addLine(const ReceiptOffice::Values &values)
    {
        // Appends a riz_seporde row with the given field values. It gives -1 on any failed step,
        // otherwise the ID the row has after post().
        RecordSet rows(ws().db(), QStringLiteral("riz_seporde"));
        if (!rows.open().ok() || !rows.append().ok())
            return -1;
        for (const auto &[field, value] : values) {
            if (!rows.setValue(field, value).ok())
                return -1;
        }
        return rows.post().ok() ? rows.value(QStringLiteral("ID")).toInt() : -1;
    }

    bool edit(const QString &table, int id, const QString &field, const QVariant &value)
    {
        RecordSet rows(ws().db(), table);
        // The steps stop at the first failure, and the row is found by its ID before it is edited.
        return rows.open().ok() && rows.locate(QStringLiteral("ID"), id) && rows.edit().ok()
               && rows.setValue(field, value).ok() && rows.post().ok();
    }

    bool remove(const QString &table, int id)
    {
        RecordSet rows(ws().db(), table);
        // Finds the row by its ID and deletes it; false on any failed step.
        return rows.open().ok() && rows.locate(QStringLiteral("ID"), id) && rows.remove().ok();
    }

    int addCompany(const QString &name)
    {
        // Adds a sherkat row with only its name and gives its new ID, or -1.
        RecordSet rows(ws().db(), QStringLiteral("sherkat"));
        if (!rows.open().ok() || !rows.append().ok() || !rows.setValue(QStringLiteral("onvan_sherkat"), name).ok()
            || !rows.post().ok())
            return -1;
        return rows.value(QStringLiteral("ID")).toInt();
    }

    int logCount()
    {
        // Counts audit_log through m_office->db(). If the query fails the callback never runs and
        // the count stays -1, which no test expects.
        int n = -1;
        (void)m_office->db().exec(QStringLiteral("SELECT COUNT(*) FROM audit_log"), {},
                                  [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        return n;
    }

    // Six changes over three days by two users:
    //   1395/02/05 علي: insert A (contract 100), update A, insert B (contract 200)
    //   1395/03/10 رضا: insert a company, update A
    //   1395/04/01 علي: delete A
    int m_lineA = -1;
    // IDs of the rows makeHistory makes, -1 until it runs.
    int m_lineB = -1;
    int m_company = -1;
    // The order matters: logIn and setDate come before each group, because the user and the clock
    // at the time of posting name and date each change.
    void makeHistory()
    {
        logIn(kAli);
        QVERIFY(setDate(QStringLiteral("1395/02/05")));
        m_lineA = addLine({{"gharardad", "100"}, {"mablagh_sep", 1000}});
        QVERIFY(m_lineA > 0);
        QVERIFY(edit(QStringLiteral("riz_seporde"), m_lineA, QStringLiteral("mablagh_sep"), 2000));
        m_lineB = addLine({{"gharardad", "200"}, {"mablagh_sep", 5}});
        QVERIFY(m_lineB > 0);
        logIn(kReza);
        QVERIFY(setDate(QStringLiteral("1395/03/10")));
        m_company = addCompany(QStringLiteral("ساختمان آريا"));
        QVERIFY(m_company > 0);
        QVERIFY(edit(QStringLiteral("riz_seporde"), m_lineA, QStringLiteral("tozihat"), QStringLiteral("x")));
        logIn(kAli);
        QVERIFY(setDate(QStringLiteral("1395/04/01")));
        QVERIFY(remove(QStringLiteral("riz_seporde"), m_lineA));
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        // One global row per engine, which init reads with QFETCH_GLOBAL.
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_office = ReceiptOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        // Every test here needs the history tables, so a workstation without them stops the test
        // at once.
        QVERIFY(ws().keepsHistory());
    }

    void cleanup() { m_office.reset(); }

    // An insert of two fields and an update of one give three field rows but only two changes. The
    // third row, at position 2, is the update, with its old and new amount.
    void changeAppearsOnceWithItsValues()
    {
        logIn(kAli);
        const int id = addLine({{"gharardad", "100"}, {"mablagh_sep", 1000}});
        QVERIFY(id > 0);
        QVERIFY(edit(QStringLiteral("riz_seporde"), id, QStringLiteral("mablagh_sep"), 2500));

        ChangeHistory history(ws());
        Criteria c;
        c.rowTable = QStringLiteral("riz_seporde");
        c.rowId = id;
        QVERIFY(history.open(c).ok());
        RecordSet &rows = history.rows();
        QCOMPARE(fieldRows(rows), (QStringList{QStringLiteral("gharardad >100"), QStringLiteral("mablagh_sep >1000"),
                                               QStringLiteral("mablagh_sep 1000>2500")}));
        QCOMPARE(changes(rows), (QStringList{kAli + QStringLiteral(" 1395/02/05 riz_seporde insert"),
                                             kAli + QStringLiteral(" 1395/02/05 riz_seporde update")}));
        // Row 2 holds the update, the insert's two fields being rows 0 and 1.
        rows.setPosition(2);
        QCOMPARE(rows.value(ChangeHistory::kActionText).toString(), HistoryTexts::kUpdate);
        QCOMPARE(rows.value(ChangeHistory::kTime).toString(), QStringLiteral("09:30:00"));
        QCOMPARE(rows.value(ChangeHistory::kContract).toString(), QStringLiteral("100"));
        QCOMPARE(rows.value(ChangeHistory::kRowId).toInt(), id);
        QCOMPARE(rows.value(ChangeHistory::kComputer).toString(), ws().computerName());
        rows.setPosition(0);
        QCOMPARE(rows.value(ChangeHistory::kActionText).toString(), HistoryTexts::kInsert);
    }

    // A change with no fields (an insert of nothing, a delete of an empty row) still has its row.
    void changeWithoutFieldsHasOneRow()
    {
        // A kinds row is inserted with no value and deleted. Each change still has one row, with
        // empty field, old and new, which fieldRows writes as " >".
        RecordSet kinds(ws().db(), QStringLiteral("noe_seporde"));
        QVERIFY(kinds.open().ok());
        QVERIFY(kinds.append().ok());
        QVERIFY(kinds.post().ok());
        const int id = kinds.value(QStringLiteral("ID")).toInt();
        QVERIFY(kinds.remove().ok());

        ChangeHistory history(ws());
        Criteria c;
        c.rowTable = QStringLiteral("noe_seporde");
        c.rowId = id;
        QVERIFY(history.open(c).ok());
        QCOMPARE(fieldRows(history.rows()), (QStringList{QStringLiteral(" >"), QStringLiteral(" >")}));
        RecordSet &rows = history.rows();
        QCOMPARE(rows.valueAt(0, rows.fieldIndex(ChangeHistory::kActionText)).toString(), HistoryTexts::kInsert);
        QCOMPARE(rows.valueAt(1, rows.fieldIndex(ChangeHistory::kActionText)).toString(), HistoryTexts::kDelete);
    }

    // A change that fails inside its transaction leaves neither the change
    // nor any of its history: the row is gone (deleted by another
    // workstation), or the history itself cannot be written after the
    // change and its audit_log row were.
    void failedChangeLeavesNoHistory_data()
    {
        // Two ways of making the post fail after the row was read: another connection deletes
        // every line, so the update finds no row, or it makes the history writes fail.
        QTest::addColumn<QString>("breakWith");
        QTest::newRow("row deleted elsewhere") << QStringLiteral("DELETE FROM riz_seporde");
        QTest::newRow("history writes refused") << QString(); // breakHistoryWrites()
    }

    void failedChangeLeavesNoHistory()
    {
        QFETCH(QString, breakWith);
        const int id = addLine({{"gharardad", "100"}, {"mablagh_sep", 1000}});
        QVERIFY(id > 0);
        RecordSet rows(ws().db(), QStringLiteral("riz_seporde"));
        QVERIFY(rows.open().ok());
        QVERIFY(rows.locate(QStringLiteral("ID"), id));
        // Only the insert of addLine is logged so far.
        QCOMPARE(logCount(), 1);
        std::unique_ptr<Database> other = m_office->data().connectAgain();
        QVERIFY(other);
        // With no statement, breakHistoryWrites is run on the other connection, and the test
        // expects it to give 1.
        if (breakWith.isEmpty())
            QCOMPARE(breakHistoryWrites(*other), 1);
        else
            QVERIFY(other->exec(breakWith).ok());
        // The count is taken after the breaking step, so only what the failed post would add is
        // compared.
        const int before = logCount();
        QVERIFY(rows.edit().ok());
        QVERIFY(rows.setValue(QStringLiteral("mablagh_sep"), 7).ok());
        // The post fails, no audit row is added and no row holds the new amount 7: neither the
        // change nor its history is kept.
        QVERIFY(!rows.post().ok());
        QCOMPARE(logCount(), before);
        int changed = -1;
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE mablagh_sep = 7"), {},
                          [&](const QSqlQuery &q) { changed = q.value(0).toInt(); })
                    .ok());
        QCOMPARE(changed, 0);
    }

    // Expected changes in the order the history lists them, as changes() writes them. insertB
    // reads the same as insertA because only user, date, table and action are shown.
    void criteria_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QStringList>("expected");
        const QString ali = kAli + u' ';
        const QString reza = kReza + u' ';
        const QString insertA = ali + QStringLiteral("1395/02/05 riz_seporde insert");
        const QString updateA = ali + QStringLiteral("1395/02/05 riz_seporde update");
        const QString insertB = insertA;
        const QString company = reza + QStringLiteral("1395/03/10 sherkat insert");
        const QString notesA = reza + QStringLiteral("1395/03/10 riz_seporde update");
        const QString deleteA = ali + QStringLiteral("1395/04/01 riz_seporde delete");
        // Builds a Criteria whose fields are set by the lambda, so each data row sets only what it
        // tests.
        auto make = [](auto fill) {
            Criteria c;
            fill(c);
            return c;
        };
        QTest::newRow("everything") << Criteria{}
                                    << QStringList{insertA, updateA, insertB, company, notesA, deleteA};
        // Both bounds are inclusive: from 1395/03/10 keeps that day's two changes and the delete
        // after it.
        QTest::newRow("from is inclusive") << make([](Criteria &c) { c.fromDate = QStringLiteral("1395/03/10"); })
                                           << QStringList{company, notesA, deleteA};
        QTest::newRow("to is inclusive") << make([](Criteria &c) { c.toDate = QStringLiteral("1395/03/10"); })
                                         << QStringList{insertA, updateA, insertB, company, notesA};
        QTest::newRow("one day") << make([](Criteria &c) {
            c.fromDate = QStringLiteral("1395/03/10");
            c.toDate = QStringLiteral("1395/03/10");
        }) << QStringList{company, notesA};
        // Days between the changes select nothing.
        QTest::newRow("no day") << make([](Criteria &c) {
            c.fromDate = QStringLiteral("1395/03/11");
            c.toDate = QStringLiteral("1395/03/31");
        }) << QStringList{};
        QTest::newRow("user") << make([](Criteria &c) { c.user = kReza; }) << QStringList{company, notesA};
        // A user criterion matches part of the name: the first two letters of kAli match all four
        // of that user's changes.
        QTest::newRow("user is a part of the name") << make([](Criteria &c) { c.user = QStringLiteral("عل"); })
                                                    << QStringList{insertA, updateA, insertB, deleteA};
        QTest::newRow("table") << make([](Criteria &c) { c.table = QStringLiteral("sherkat"); })
                               << QStringList{company};
        // A table given by its caption finds the stored table name.
        QTest::newRow("table by caption") << make([](Criteria &c) { c.table = CompanyList::kTitle; })
                                          << QStringList{company};
        QTest::newRow("contract") << make([](Criteria &c) { c.contract = QStringLiteral("100"); })
                                  << QStringList{insertA, updateA, notesA, deleteA};
        // The contract is compared whole, so "10" does not match contract 100, and a quoted string
        // is taken as a value, matching nothing.
        QTest::newRow("contract is exact") << make([](Criteria &c) { c.contract = QStringLiteral("10"); })
                                           << QStringList{};
        QTest::newRow("quote is a value") << make([](Criteria &c) { c.contract = QStringLiteral("x' OR '1'='1"); })
                                          << QStringList{};
        QTest::newRow("user and dates") << make([](Criteria &c) {
            c.user = kAli;
            c.toDate = QStringLiteral("1395/03/31");
        }) << QStringList{insertA, updateA, insertB};
        // Only line A's changes, whoever made them. kReza's note on line A is included and the
        // company insert is not.
        QTest::newRow("one row") << make([](Criteria &c) {
            c.rowTable = QStringLiteral("riz_seporde");
            c.rowId = 1; // replaced by line A's ID
        }) << QStringList{insertA, updateA, notesA, deleteA};
        QTest::newRow("one row and a user") << make([](Criteria &c) {
            c.rowTable = QStringLiteral("riz_seporde");
            c.rowId = 1;
            c.user = kReza;
        }) << QStringList{notesA};
    }

    // Builds the fixed history and opens it with the data row's criteria. A row criterion has its
    // placeholder ID swapped for line A's real ID first.
    void criteria()
    {
        QFETCH(Criteria, criteria);
        QFETCH(QStringList, expected);
        makeHistory();
        if (criteria.hasRow())
            criteria.rowId = m_lineA;
        ChangeHistory history(ws());
        QVERIFY(history.open(criteria).ok());
        QCOMPARE(changes(history.rows()), expected);
    }

    // Rows come in the order of their time, not of their ID.
    void orderedByTime()
    {
        // The later change is made first, so it also has the lower ID. The earlier one, at
        // 08:15:05, must still be listed first.
        m_office->clock.set(QDateTime(QDate(2016, 4, 24), QTime(11, 0)));
        const int late = addLine({{"gharardad", "late"}});
        m_office->clock.set(QDateTime(QDate(2016, 4, 24), QTime(8, 15, 5)));
        const int early = addLine({{"gharardad", "early"}});
        QVERIFY(late > 0 && early > 0);
        ChangeHistory history(ws());
        QVERIFY(history.open({}).ok());
        RecordSet &rows = history.rows();
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.valueAt(0, rows.fieldIndex(ChangeHistory::kContract)).toString(), QStringLiteral("early"));
        QCOMPARE(rows.valueAt(0, rows.fieldIndex(ChangeHistory::kTime)).toString(), QStringLiteral("08:15:05"));
    }

    // A date must be four digits of year, two of month and two of day, with slashes, naming a real
    // Jalali day: month 7 has 30 days, so its day 31 is refused. The message names the box and the
    // text. A from-date after the to-date has its own message.
    void badCriteria_data()
    {
        using namespace HistoryTexts;
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("month 13") << QStringLiteral("1395/13/01") << QString() << kBadDate.arg(kFrom, "1395/13/01");
        QTest::newRow("day 31 of month 7") << QString() << QStringLiteral("1395/07/31")
                                           << kBadDate.arg(kTo, "1395/07/31");
        QTest::newRow("day 0") << QStringLiteral("1395/01/00") << QString() << kBadDate.arg(kFrom, "1395/01/00");
        QTest::newRow("two-digit year") << QStringLiteral("95/01/01") << QString() << kBadDate.arg(kFrom, "95/01/01");
        QTest::newRow("dashes") << QString() << QStringLiteral("1395-01-01") << kBadDate.arg(kTo, "1395-01-01");
        QTest::newRow("unpadded month") << QStringLiteral("1395/1/015") << QString()
                                        << kBadDate.arg(kFrom, "1395/1/015");
        QTest::newRow("letters") << QStringLiteral("1395/0a/01") << QString() << kBadDate.arg(kFrom, "1395/0a/01");
        QTest::newRow("from after to") << QStringLiteral("1395/02/06") << QStringLiteral("1395/02/05") << kFromAfterTo;
    }

    void badCriteria()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QVERIFY(addLine({{"gharardad", "100"}}) > 0);
        ChangeHistory history(ws());
        // Opening with no criteria reads the one insert, the rows a failed open must leave in
        // place.
        QVERIFY(history.open({}).ok());
        QCOMPARE(history.rows().count(), 1);
        Criteria c;
        c.fromDate = from;
        c.toDate = to;
        const Status st = history.open(c);
        QVERIFY(!st.ok());
        QCOMPARE(st.message(), message);
        QCOMPARE(history.rows().count(), 1); // the rows read before stay
    }

    // Valid dates for isDate: an empty text counts as no bound, and month 6 has 31 days while
    // month 7 has 30.
    void goodDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::newRow("empty") << QString();
        QTest::newRow("day 31 of month 6") << QStringLiteral("1395/06/31");
        QTest::newRow("day 30 of month 7") << QStringLiteral("1395/07/30");
        QTest::newRow("first day") << QStringLiteral("1400/01/01");
    }

    void goodDates()
    {
        QFETCH(QString, date);
        QVERIFY(ChangeHistory::isDate(date));
    }

    // The "all" right must read exactly "True". The maintenance name and the override password
    // open the history without it, and "true" in lower case is refused.
    void rights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("all");
        QTest::addColumn<bool>("overridePassword");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("all True") << kAli << QStringLiteral("True") << false << true;
        QTest::newRow("all true") << kAli << QStringLiteral("true") << false << false;
        QTest::newRow("all False") << kAli << QStringLiteral("False") << false << false;
        QTest::newRow("all empty") << kAli << QString() << false << false;
        QTest::newRow("maintenance") << CurrentUser::kMaintenanceName << QString() << false << true;
        QTest::newRow("override password") << kAli << QString() << true << true;
    }

    void rights()
    {
        QFETCH(QString, name);
        QFETCH(QString, all);
        QFETCH(bool, overridePassword);
        QFETCH(bool, allowed);
        ws().user().set(name, 1, {{QStringLiteral("all"), all}}, QStringLiteral("PC1"), overridePassword);
        // A refused opening gives CurrentUser::kRefused as its message.
        const Status st = ChangeHistory(ws()).mayOpen();
        QCOMPARE(st.ok(), allowed);
        if (!allowed)
            QCOMPARE(st.message(), CurrentUser::kRefused);
    }

    // An older database without the history tables: the program still
    // works, and the history says what is missing.
    void databaseWithoutHistory()
    {
        // Drops audit_log through the office's connection. A workstation created afterwards finds
        // no history and must still work.
        QVERIFY(m_office->db().exec(QStringLiteral("DROP TABLE audit_log")).ok());
        ScriptedMessages messages;
        QString why;
        auto station = TestWorkstation::create(m_office->data(), m_office->clock, messages, SiteSettings(), &why);
        QVERIFY2(station, qPrintable(why));
        Workstation &old = station->ws();
        QVERIFY(!old.keepsHistory());
        // The maintenance name holds every right, so what is refused below comes from the missing
        // history, not from rights.
        old.user().set(CurrentUser::kMaintenanceName, -1, {}, QStringLiteral("PC1"), false);

        ChangeHistory history(old);
        QCOMPARE(history.mayOpen().message(), HistoryTexts::kNoHistory);
        QCOMPARE(history.open({}).message(), HistoryTexts::kNoHistory);
        QCOMPARE(history.rows().count(), 0);

        // Saving a line still works on that workstation without the history tables.
        RecordSet lines(old.db(), QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        QVERIFY(lines.append().ok());
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("100")).ok());
        QVERIFY(lines.post().ok());

        ReportBook book;
        HistoryScreen screen(old, book);
        bool ran = false;
        screen.setModalRun([&](QDialog &) { ran = true; });
        // The screen reports kNoHistory through the messages and never runs its dialog.
        screen.showAll();
        QVERIFY(!ran);
        QCOMPARE(messages.texts(), QStringList{HistoryTexts::kNoHistory});
    }

    // One insert of two fields and 40 updates give 42 history rows, enough for at least two pages.
    // The heading names the contract, and the last page holds the last value "40" and the update's
    // action text.
    void printedList()
    {
        logIn(kAli);
        const int id = addLine({{"gharardad", "100"}, {"mablagh_sep", 1000}});
        QVERIFY(id > 0);
        for (int i = 1; i <= 40; ++i)
            QVERIFY(edit(QStringLiteral("riz_seporde"), id, QStringLiteral("tozihat"), QString::number(i)));
        ChangeHistory history(ws());
        Criteria c;
        c.contract = QStringLiteral("100");
        QVERIFY(history.open(c).ok());
        QCOMPARE(history.rows().count(), 42);
        ReportBook book;
        ReportPages pages;
        const Status st = history.layout(book, &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(pages.count() >= 2);
        QCOMPARE(pages.pageSize, QSizeF(297, 210));
        int rows = 0;
        for (const ReportPage &p : pages.all())
            rows += p.rowCount;
        QCOMPARE(rows, 42);
        const QString heading = pages.page(0).texts(QStringLiteral("heading")).join(u'|');
        QVERIFY2(heading.contains(HistoryTexts::kReportHeading) && heading.contains(QStringLiteral("100")),
                 qPrintable(heading));
        const QStringList last = pages.page(pages.count() - 1).texts();
        QVERIFY(last.contains(QStringLiteral("40")));
        QVERIFY(last.contains(QStringLiteral("42"))); // the row number of the last row
        QVERIFY(last.contains(HistoryTexts::kUpdate));
    }

    // lines counts the printed text lines, the header included. Contract 200 is line B's insert of
    // two fields, giving 1 + 2. The company insert on 1395/03/10 is one field, giving 1 + 1. kReza
    // made the company insert and the note on line A, one field each, giving 1 + 2. A failing case
    // expects exit code 2, its text on the error stream and nothing printed.
    void adminCommand_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("lines"); // printed lines with the header; -2: as many as the screen shows, and the header
        QTest::addColumn<QString>("error");
        QTest::newRow("everything") << QStringList{} << 0 << -2 << QString();
        QTest::newRow("contract") << QStringList{"--contract", "200"} << 0 << 1 + 2 << QString();
        QTest::newRow("dates and table") << QStringList{"--from", "1395/03/10", "--to", "1395/03/10", "--table",
                                                        "sherkat"}
                                         << 0 << 1 + 1 << QString();
        QTest::newRow("user") << QStringList{"--user", kReza} << 0 << 1 + 2 << QString();
        QTest::newRow("bad date") << QStringList{"--from", "1395/13/01"} << 2 << -1
                                  << HistoryTexts::kBadDate.arg(HistoryTexts::kFrom, "1395/13/01");
        QTest::newRow("from after to") << QStringList{"--from", "1395/04/01", "--to", "1395/03/01"} << 2 << -1
                                       << HistoryTexts::kFromAfterTo;
        QTest::newRow("unknown table") << QStringList{"--table", "Message"} << 2 << -1
                                       << HistoryTexts::kBadTable.arg("Message");
        QTest::newRow("unknown option") << QStringList{"--row", "1"} << 2 << -1 << QStringLiteral("--row");
        QTest::newRow("missing value") << QStringList{"--user"} << 2 << -1 << QStringLiteral("--user");
    }

    void adminCommand()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(int, lines);
        QFETCH(QString, error);
        makeHistory();
        QStringList arguments{QStringLiteral("history")};
        arguments << QStringLiteral("--connection") << m_office->data().connection().text() << options;
        // The arguments must be recognised as the history command before being run.
        QVERIFY(isHistoryCommand(arguments));
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        QCOMPARE(runHistoryCommand(arguments, out, err), exitCode);
        out.flush();
        err.flush();
        if (exitCode != 0) {
            QVERIFY2(errText.contains(error), qPrintable(errText));
            QVERIFY(outText.isEmpty());
            return;
        }
        const QStringList printed = outText.split(u'\n', Qt::SkipEmptyParts);
        // For -2 the count comes from ChangeHistory with no criteria, at least the six changes of
        // makeHistory, plus the header line.
        if (lines == -2) {
            ChangeHistory history(ws());
            QVERIFY(history.open({}).ok());
            QVERIFY(history.rows().count() >= 6);
            lines = history.rows().count() + 1;
        }
        QCOMPARE(printed.size(), lines);
        // Eleven columns, so every line has ten tabs: no printed value may hold a raw tab or line
        // break.
        QCOMPARE(printed[0], QStringLiteral("date\ttime\tuser\tcomputer\ttable_name\trow_id\taction\tcontract\tfield\t"
                                            "old_value\tnew_value"));
        for (const QString &line : printed)
            QCOMPARE(line.count(u'\t'), 10);
    }

    // A history row written directly through the workstation's auditor carries a tab and a line
    // end in its new value. The tool prints it escaped as "\t" and "\n", keeping the line whole.
    // The three lines are the header, the insert's gharardad and this update.
    void adminCommandValues()
    {
        logIn(kAli);
        const int id = addLine({{"gharardad", "100"}});
        // A one-line field takes no tab or line end any more: the change is
        // one stored before that, its history row written as a save writes it.
        const Auditor *auditor = ws().db().auditor();
        QVERIFY(auditor);
        QVERIFY(auditor
                    ->record(ws().db(), QStringLiteral("riz_seporde"), id, Auditor::Action::Update, QStringLiteral("100"),
                             {{QStringLiteral("tozihat"), QString(), QStringLiteral("a\tb\nc")}})
                    .ok());
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        QCOMPARE(runHistoryCommand({QStringLiteral("history"), QStringLiteral("--connection"),
                                    m_office->data().connection().text()},
                                   out, err),
                 0);
        out.flush();
        const QStringList printed = outText.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), 3);
        QCOMPARE(printed[2], QStringList({QStringLiteral("1395/02/05"), QStringLiteral("09:30:00"), kAli,
                                          ws().computerName(), QStringLiteral("riz_seporde"), QString::number(id),
                                          QStringLiteral("update"), QStringLiteral("100"), QStringLiteral("tozihat"),
                                          QString(), QStringLiteral("a\\tb\\nc")})
                                 .join(u'\t'));
    }

    // A change is dated by the clock when it is made: not by the fiscal year,
    // and not by the day the workstation started. Every change names who
    // made it, the start-up's own date stamp included.
    void historyIsDatedByTheClock_data()
    {
        // sal is the fiscal year stored in masolin, started the clock at start-up, changed the
        // clock at the edit, and date and time what the history must show. In each row the date
        // follows the clock at the change, whatever the fiscal year and the start-up day.
        QTest::addColumn<QString>("sal");
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QDateTime>("changed");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // 2026-12-13 is 1405/09/22; 2026-03-21 is 1405/01/01.
        QTest::newRow("fiscal year behind the calendar year")
            << "04" << QDateTime(QDate(2026, 12, 14), QTime(8, 0)) << QDateTime(QDate(2026, 12, 14), QTime(10, 0))
            << "1405/09/23" << "10:00:00";
        QTest::newRow("past midnight since start-up")
            << "05" << QDateTime(QDate(2026, 12, 13), QTime(23, 58)) << QDateTime(QDate(2026, 12, 14), QTime(0, 1))
            << "1405/09/23" << "00:01:00";
        QTest::newRow("first day of a year the fiscal year has not reached")
            << "04" << QDateTime(QDate(2026, 3, 20), QTime(17, 0)) << QDateTime(QDate(2026, 3, 21), QTime(9, 15))
            << "1405/01/01" << "09:15:00";
    }

    void historyIsDatedByTheClock()
    {
        QFETCH(QString, sal);
        QFETCH(QDateTime, started);
        QFETCH(QDateTime, changed);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // This line is added through m_office rather than the workstation, so its only history on
        // riz_seporde is the edit below.
        const int id = m_office->addLine({{"gharardad", "100"}, {"mablagh_sep", 1000}}); // past the history
        QVERIFY(id > 0);
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE masolin SET sal = ?"), {sal}).ok());
        // The organisation is reloaded so the workstation reads the new fiscal year.
        QVERIFY(ws().organisation().reload().ok());
        // Start-up: the organisation row's stamp, before anyone logs in.
        m_office->clock.set(started);
        // The stamp is written before anyone logs in.
        QVERIFY(ws().writeDateStamp().ok());
        // A clerk's change, later.
        m_office->clock.set(changed);
        logIn(kAli);
        QVERIFY(edit(QStringLiteral("riz_seporde"), id, QStringLiteral("mablagh_sep"), 2500));

        ChangeHistory history(ws());
        Criteria c;
        c.rowTable = QStringLiteral("riz_seporde");
        c.rowId = id;
        QVERIFY(history.open(c).ok());
        RecordSet &rows = history.rows();
        QCOMPARE(changes(rows), QStringList{kAli + u' ' + date + QStringLiteral(" riz_seporde update")});
        QCOMPARE(rows.value(ChangeHistory::kTime).toString(), time);
        // The printed list is dated the day it is printed.
        ReportBook book;
        ReportPages pages;
        QVERIFY(history.layout(book, &pages).ok());
        // The printed list is dated by the clock as well, so it carries the day of the edit.
        QCOMPARE(pages.page(pages.count() - 1).texts(QStringLiteral("date")), QStringList{date});

        // No change without a name: the stamp is the program's own.
        ChangeHistory everything(ws());
        QVERIFY(everything.open({}).ok());
        RecordSet &all = everything.rows();
        QStringList users;
        // Every history row must name a user. The rows of masolin, the stamp's table, are
        // collected and must be exactly one, named Workstation::kSystemUser.
        for (int r = 0; r < all.count(); ++r) {
            const QString table = all.valueAt(r, all.fieldIndex(ChangeHistory::kTable)).toString();
            const QString user = all.valueAt(r, all.fieldIndex(ChangeHistory::kUser)).toString();
            QVERIFY2(!user.isEmpty(), qPrintable(table));
            if (table == u"masolin")
                users << user;
        }
        QCOMPARE(users, QStringList{Workstation::kSystemUser});

        // The tool finds the change on its day.
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        // The tool, given the edit's day as both bounds and the riz_seporde table, finds only the
        // edit.
        QCOMPARE(runHistoryCommand({QStringLiteral("history"), QStringLiteral("--from"), date, QStringLiteral("--to"),
                                    date, QStringLiteral("--table"), QStringLiteral("riz_seporde"),
                                    QStringLiteral("--connection"), m_office->data().connection().text()},
                                   out, err),
                 0);
        out.flush();
        const QStringList printed = outText.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), 2); // the caption row and the change
        QVERIFY2(printed[1].startsWith(date + u'\t' + time + u'\t' + kAli), qPrintable(printed[1]));
    }

    // A change nobody is named for is refused with its history row: nothing
    // of it is stored.
    void changeWithoutANameIsRefused_data()
    {
        // A user name that is empty or only blanks.
        QTest::addColumn<QString>("user");
        QTest::newRow("no name") << QString();
        QTest::newRow("blanks only") << QStringLiteral("  ");
    }

    void changeWithoutANameIsRefused()
    {
        QFETCH(QString, user);
        // A second connection with its own Auditor, whose context names the data row's user.
        std::unique_ptr<Database> other = m_office->data().connectAgain();
        QVERIFY(other->open().ok());
        const Auditor anonymous([user] {
            return AuditContext{user, QStringLiteral("PC9"), QStringLiteral("1405/09/23"),
                                QDateTime(QDate(2026, 12, 14), QTime(9, 0))};
        });
        other->setAuditor(&anonymous);
        RecordSet companies(*other, QStringLiteral("sherkat"));
        QVERIFY(companies.open().ok());
        QVERIFY(companies.append().ok());
        QVERIFY(companies.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("بي نام")).ok());
        // The post is refused with a message naming the history. Neither an audit_log row nor the
        // sherkat row is stored.
        const Status st = companies.post();
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("تاريخچه")), qPrintable(st.message()));
        QCOMPARE(logCount(), 0);
        int stored = -1;
        QVERIFY(m_office->db().exec(QStringLiteral("SELECT COUNT(*) FROM sherkat"), {},
                                    [&](const QSqlQuery &q) { stored = q.value(0).toInt(); }).ok());
        QCOMPARE(stored, 0);
        // Detaches the local Auditor before it goes out of scope.
        other->setAuditor(nullptr);
    }

    // Two workstations saving at the same time on the server: every change is recorded once.
    void concurrentWorkstations()
    {
        QFETCH_GLOBAL(QString, engine);
        // Only PostgreSQL runs this test; on every other engine it is skipped.
        if (engine != u"postgresql")
            QSKIP("two workstations saving at once are tried on PostgreSQL only");
        const int a = addLine({{"gharardad", "A"}});
        const int b = addLine({{"gharardad", "B"}});
        QVERIFY(a > 0 && b > 0);
        // Each of the two workers posts this many edits to its own line.
        constexpr int kEdits = 25;
        std::atomic<int> failures = 0;
        // Each worker opens its own workstation and connection and edits one line kEdits times
        // with the values 1 to kEdits. Any failure is counted in the atomic, because the test's
        // checks cannot run on a worker thread.
        auto worker = [&](int id, QString user) {
            ScriptedMessages messages;
            QString why;
            auto station = TestWorkstation::create(m_office->data(), m_office->clock, messages, SiteSettings(), &why);
            if (!station) {
                ++failures;
                return;
            }
            station->ws().user().set(user, 1, {}, QStringLiteral("PC"), false);
            RecordSet rows(station->ws().db(), QStringLiteral("riz_seporde"));
            if (!rows.open().ok() || !rows.locate(QStringLiteral("ID"), id)) {
                ++failures;
                return;
            }
            for (int i = 1; i <= kEdits; ++i) {
                if (!rows.edit().ok() || !rows.setValue(QStringLiteral("mablagh_sep"), i).ok() || !rows.post().ok())
                    ++failures;
            }
        };
        std::unique_ptr<QThread> one(QThread::create(worker, a, kAli));
        std::unique_ptr<QThread> two(QThread::create(worker, b, kReza));
        one->start();
        two->start();
        // Each thread gets up to two minutes before the test fails.
        QVERIFY(one->wait(120000));
        QVERIFY(two->wait(120000));
        QCOMPARE(failures.load(), 0);
        // Each line, filtered by its worker's user, must show every edit once in order. The first
        // old value is empty because the line was inserted without an amount, then "mablagh_sep
        // 1>2" and so on.
        for (const auto &[id, user] : {std::pair{a, kAli}, std::pair{b, kReza}}) {
            ChangeHistory history(ws());
            Criteria c;
            c.rowTable = QStringLiteral("riz_seporde");
            c.rowId = id;
            c.user = user;
            QVERIFY(history.open(c).ok());
            QStringList expected;
            for (int i = 1; i <= kEdits; ++i)
                expected << QStringLiteral("mablagh_sep %1>%2").arg(i == 1 ? QString() : QString::number(i - 1)).arg(i);
            QCOMPARE(fieldRows(history.rows()), expected);
        }
    }

    // Without the right both ways of opening the screen refuse before the dialog runs, each
    // showing kRefused.
    void screenRefuses()
    {
        logIn(kAli, QStringLiteral("False"));
        ReportBook book;
        HistoryScreen screen(ws(), book);
        bool ran = false;
        screen.setModalRun([&](QDialog &) { ran = true; });
        screen.showAll();
        screen.showRow(QStringLiteral("riz_seporde"), 1);
        QVERIFY(!ran);
        QCOMPARE(m_office->messages.texts(), (QStringList{CurrentUser::kRefused, CurrentUser::kRefused}));
    }

    // The checks run inside the modal run, while the dialog is shown. The full history of six
    // changes fills eleven columns.
    void screenShowsAndNarrows()
    {
        makeHistory();
        ReportBook book;
        HistoryScreen screen(ws(), book);
        int previews = 0;
        screen.setPreviewRun([&](ReportPreview &) { ++previews; });
        bool ran = false;
        screen.setModalRun([&](QDialog &dialog) {
            ran = true;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(screen.grid());
            QCOMPARE(screen.grid()->model()->rowCount(), screen.history().rows().count());
            QCOMPARE(changes(screen.history().rows()).size(), 6);
            QCOMPARE(screen.grid()->model()->columnCount(), 11);

            // Enter moves through the boxes and shows from the contract box.
            screen.fromBox()->setFocus();
            QTest::keyClicks(screen.fromBox(), QStringLiteral("1395/03/10"));
            QTest::keyClick(screen.fromBox(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(screen.toBox()));
            QTest::keyClicks(screen.toBox(), QStringLiteral("1395/03/10"));
            QTest::keyClick(screen.toBox(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(screen.userBox()));
            QTest::keyClick(screen.userBox(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(screen.tableBox()));
            screen.tableBox()->setCurrentText(QStringLiteral("sherkat"));
            QTest::keyClick(screen.tableBox(), Qt::Key_Return);
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(screen.contractBox()));
            QTest::keyClick(screen.contractBox(), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QCOMPARE(screen.grid()->model()->rowCount(), 1);
            const QModelIndex field = screen.grid()->model()->index(0, 8);
            QCOMPARE(field.data().toString(), CompanyList::kNameCaption);
            QCOMPARE(screen.grid()->model()->index(0, 6).data().toString(), HistoryTexts::kInsert);

            // Print hands the preview to the replaced preview run once.
            screen.printButton()->click();
            QCOMPARE(previews, 1);

            // A bad date is named and the rows stay.
            screen.toBox()->setText(QStringLiteral("1395/02/30x"));
            screen.showButton()->click();
            QCOMPARE(screen.grid()->model()->rowCount(), 1);
            QCOMPARE(m_office->messages.texts().value(0),
                     HistoryTexts::kBadDate.arg(HistoryTexts::kTo, QStringLiteral("1395/02/30x")));

            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        // The user must hold the right when the screen opens.
        logIn(kAli);
        screen.showAll();
        QVERIFY(ran);
    }

    // The printed heading names the criteria with the boxes' labels and the table by its caption.
    void heading_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QString>("expected"); // after the report's own heading and " - "
        auto make = [](auto fill) {
            Criteria c;
            fill(c);
            return c;
        };
        using namespace HistoryTexts;
        QTest::newRow("user and table by name") << make([](Criteria &c) {
            c.user = kReza;
            c.table = QStringLiteral("sherkat");
        }) << kUser + u' ' + kReza + QStringLiteral(" - ") + kTable + u' ' + CompanyList::kTitle;
        QTest::newRow("table by caption") << make([](Criteria &c) { c.table = CompanyList::kTitle; })
                                          << kTable + u' ' + CompanyList::kTitle;
        QTest::newRow("dates and contract") << make([](Criteria &c) {
            c.fromDate = QStringLiteral("1395/02/05");
            c.toDate = QStringLiteral("1395/04/01");
            c.contract = QStringLiteral("100");
        }) << kFrom + QStringLiteral(" 1395/02/05 - ") + kTo + QStringLiteral(" 1395/04/01 - ") + kContract
                  + QStringLiteral(" 100");
        QTest::newRow("one row") << make([](Criteria &c) {
            c.rowTable = QStringLiteral("riz_seporde");
            c.rowId = 1; // replaced by line A's ID
        }) << kRowPrefix.arg(QStringLiteral("%1"), LinesTexts::kDepositTitle.trimmed());
    }

    void heading()
    {
        // Replaces the placeholder row ID with line A's and fills the expected heading with the
        // same ID.
        QFETCH(Criteria, criteria);
        QFETCH(QString, expected);
        makeHistory();
        if (criteria.hasRow()) {
            criteria.rowId = m_lineA;
            expected = expected.arg(m_lineA);
        }
        ChangeHistory history(ws());
        QVERIFY(history.open(criteria).ok());
        ReportBook book;
        ReportPages pages;
        QVERIFY(history.layout(book, &pages).ok());
        QCOMPARE(pages.page(0).texts(QStringLiteral("heading")).join(u'|'),
                 HistoryTexts::kReportHeading + QStringLiteral(" - ") + expected);
    }

    // A change is shown with the captions of the screen that made it, on
    // the screen and on paper; the rows the tool prints keep the stored names.
    void captionsInGridAndPrint_data()
    {
        // The stored table and field, and the captions the grid and the print must show for them.
        // A field that no screen shows keeps its stored name.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tableCaption");
        QTest::addColumn<QString>("fieldCaption");
        QTest::newRow("register field") << QStringLiteral("seporde") << QStringLiteral("mozo_gharardad")
                                        << RegisterTexts::kHeading << RegisterTexts::kSubjectColumn;
        QTest::newRow("line field") << QStringLiteral("riz_seporde") << QStringLiteral("sh_bestankari")
                                    << LinesTexts::kDepositTitle.trimmed() << LinesTexts::kCreditNumberCaption;
        QTest::newRow("company") << QStringLiteral("sherkat") << CompanyList::kNameField << CompanyList::kTitle
                                 << CompanyList::kNameCaption;
        QTest::newRow("account") << QStringLiteral("user_pas") << UserAccounts::kName << UserAccounts::kCaption
                                 << UserAccounts::kNameColumn;
        QTest::newRow("profile, caption of a box") << QStringLiteral("masolin") << QStringLiteral("bank")
                                                   << OrganisationProfile::kTitle << QStringLiteral("نام بانک");
        QTest::newRow("field no screen shows") << QStringLiteral("seporde") << QStringLiteral("user_sabt")
                                               << RegisterTexts::kHeading << QStringLiteral("user_sabt");
    }

    void captionsInGridAndPrint()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, tableCaption);
        QFETCH(QString, fieldCaption);
        logIn(kAli);
        const QString value = QStringLiteral("321");
        int id = -1;
        {
            // Takes the table's last row, or appends one when it is empty. A new row is posted
            // first so it has an ID to edit. The scope ends this RecordSet before the edit opens
            // its own.
            RecordSet rows(ws().db(), table);
            QVERIFY(rows.open().ok());
            QVERIFY(rows.last() || rows.append().ok());
            if (!rows.hasCurrent() || rows.value(QStringLiteral("ID")).isNull())
                QVERIFY(rows.post().ok());
            id = rows.value(QStringLiteral("ID")).toInt();
        }
        QVERIFY(id > 0);
        QVERIFY(edit(table, id, field, value));

        ReportBook book;
        HistoryScreen screen(ws(), book);
        QStringList shown;
        QStringList printed;
        QString stored;
        screen.setModalRun([&](QDialog &dialog) {
            using namespace HistoryTexts;
            shown = gridRows(screen.grid()->model(), {kColTable, kColRecord, kColField, kColNew});
            ReportPages pages;
            QVERIFY(screen.history().layout(book, &pages).ok());
            printed = pages.page(0).texts();
            RecordSet &rows = screen.history().rows();
            // The history's last row, the edit, read from the stored rows, which keep the stored
            // names.
            stored = rows.valueAt(rows.count() - 1, rows.fieldIndex(ChangeHistory::kTable)).toString() + u'|'
                     + rows.valueAt(rows.count() - 1, rows.fieldIndex(ChangeHistory::kField)).toString();
            dialog.resize(HistoryScreen::kWidth, HistoryScreen::kHeight);
            saveShot(dialog, QStringLiteral("history-") + table + u'-' + field);
        });
        screen.showRow(table, id);
        QVERIFY(!shown.isEmpty());
        // The grid's last row shows the captions with the row ID and the new value.
        QCOMPARE(shown.last(), QStringList({tableCaption, QString::number(id), fieldCaption, value}).join(u'|'));
        QVERIFY2(printed.contains(tableCaption) && printed.contains(fieldCaption), qPrintable(printed.join(u'|')));
        QVERIFY(printed.contains(HistoryTexts::kColRecord)); // the ID's caption, as on the grid
        // The print uses the captions and never the stored table name.
        QVERIFY2(!printed.contains(table), qPrintable(printed.join(u'|')));
        QCOMPARE(stored, table + u'|' + field);
    }

    // The table box takes a table's caption (as its list offers it) or its stored name.
    void tableFilterByCaptionOrName_data()
    {
        // table is the stored name the typed text must select. Empty means the text must be
        // refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("table"); // empty: refused
        QTest::newRow("caption") << CompanyList::kTitle << QStringLiteral("sherkat");
        QTest::newRow("stored name") << QStringLiteral("sherkat") << QStringLiteral("sherkat");
        QTest::newRow("caption of the lines") << LinesTexts::kDepositTitle.trimmed() << QStringLiteral("riz_seporde");
        QTest::newRow("not an audited table") << QStringLiteral("Message") << QString();
    }

    void tableFilterByCaptionOrName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, table);
        makeHistory();
        ReportBook book;
        HistoryScreen screen(ws(), book);
        QStringList tables;
        int shownRows = -2;
        screen.setModalRun([&](QDialog &dialog) {
            // The box lists captions, with kTitle at index 3, after the empty entry for all
            // tables.
            QCOMPARE(screen.tableBox()->findText(CompanyList::kTitle), 3); // after the empty "all"
            screen.tableBox()->setFocus();
            screen.tableBox()->setCurrentText(typed);
            QTest::keyClick(screen.tableBox(), Qt::Key_Return);
            QTest::keyClick(screen.contractBox(), Qt::Key_Return);
            const QAbstractItemModel *m = screen.grid()->model();
            shownRows = m->rowCount();
            tables = gridRows(m, {HistoryTexts::kColTable});
            tables.removeDuplicates();
            saveShot(dialog, QStringLiteral("history-filter-") + QString::fromLatin1(QTest::currentDataTag()));
        });
        screen.showAll();
        // An unknown table is named in a message, and the whole history stays on the grid.
        if (table.isEmpty()) {
            QCOMPARE(m_office->messages.texts(), QStringList{HistoryTexts::kBadTable.arg(typed)});
            QVERIFY(shownRows > 1); // the whole history stays
            return;
        }
        QVERIFY(m_office->messages.shown.isEmpty());
        ChangeHistory byName(ws());
        Criteria c;
        c.table = table;
        QVERIFY(byName.open(c).ok());
        QVERIFY(byName.rows().count() >= 1);
        QCOMPARE(shownRows, byName.rows().count());
        // The grid shows as many rows as a ChangeHistory filtered by the stored name, and all of
        // them under the one table caption.
        QCOMPARE(tables, QStringList{HistoryCaptions::table(table)});
    }

    // A password is stored as a marker only; it reads once, as changed,
    // while the stored history keeps its markers.
    void passwordChangeShownOnce_data()
    {
        // change picks one of the account's three changes in the order they were made: 0 the
        // account made, 1 its password changed, 2 the account deleted. The stored history keeps
        // Auditor::kHidden in place of each password, while the screen shows kPasswordChanged on
        // the side that holds a password.
        QTest::addColumn<int>("change"); // 0: the account made, 1: its password changed, 2: the account deleted
        QTest::addColumn<QString>("oldShown");
        QTest::addColumn<QString>("newShown");
        QTest::addColumn<QString>("oldStored");
        QTest::addColumn<QString>("newStored");
        const QString changed = HistoryTexts::kPasswordChanged;
        const QString hidden = Auditor::kHidden;
        QTest::newRow("set with a new account") << 0 << QString() << changed << QString() << hidden;
        QTest::newRow("changed") << 1 << QString() << changed << hidden << hidden;
        QTest::newRow("gone with its account") << 2 << changed << QString() << hidden << QString();
    }

    void passwordChangeShownOnce()
    {
        QFETCH(int, change);
        QFETCH(QString, oldShown);
        QFETCH(QString, newShown);
        QFETCH(QString, oldStored);
        QFETCH(QString, newStored);
        logIn(kAli);
        RecordSet accounts(ws().db(), QStringLiteral("user_pas"));
        QVERIFY(accounts.open().ok());
        QVERIFY(accounts.append().ok());
        QVERIFY(accounts.setValue(UserAccounts::kName, QStringLiteral("مينا")).ok());
        QVERIFY(accounts.setValue(UserAccounts::kPassword, QStringLiteral("$argon2id$first")).ok());
        QVERIFY(accounts.post().ok());
        const int id = accounts.value(QStringLiteral("ID")).toInt();
        QVERIFY(edit(QStringLiteral("user_pas"), id, UserAccounts::kPassword, QStringLiteral("$argon2id$second")));
        QVERIFY(remove(QStringLiteral("user_pas"), id));

        ReportBook book;
        HistoryScreen screen(ws(), book);
        QStringList shown;
        QStringList stored;
        QStringList printed;
        screen.setModalRun([&](QDialog &dialog) {
            using namespace HistoryTexts;
            // The grid rows of the password column, and the stored field rows of the password
            // field.
            shown = gridRows(screen.grid()->model(), {kColField, kColOld, kColNew})
                        .filter(UserAccounts::kPasswordColumn + u'|');
            stored = fieldRows(screen.history().rows()).filter(UserAccounts::kPassword + u' ');
            ReportPages pages;
            QVERIFY(screen.history().layout(book, &pages).ok());
            printed = pages.page(0).texts();
            saveShot(dialog, QStringLiteral("history-password"));
        });
        screen.showRow(QStringLiteral("user_pas"), id);
        // Each of the three changes has one password row.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[change], QStringList({UserAccounts::kPasswordColumn, oldShown, newShown}).join(u'|'));
        QCOMPARE(stored[change], UserAccounts::kPassword + u' ' + oldStored + u'>' + newStored);
        QVERIFY(!printed.contains(Auditor::kHidden));
        // The print never shows the marker and reads kPasswordChanged once for each change.
        QCOMPARE(printed.count(HistoryTexts::kPasswordChanged), 3);
    }

    // Opened on one row, the screen shows only line B's insert, disables the table box and names
    // the row's ID in its label.
    void screenShowsOneRow()
    {
        makeHistory();
        ReportBook book;
        HistoryScreen screen(ws(), book);
        QStringList shown;
        screen.setModalRun([&](QDialog &) {
            shown = changes(screen.history().rows());
            QVERIFY(!screen.tableBox()->isEnabled());
            QVERIFY(screen.rowLabel()->text().contains(QString::number(m_lineB)));
        });
        screen.showRow(QStringLiteral("riz_seporde"), m_lineB);
        QCOMPARE(shown, QStringList{kAli + QStringLiteral(" 1395/02/05 riz_seporde insert")});
        QVERIFY(m_office->messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
