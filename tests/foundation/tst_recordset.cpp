/*
 * Drives the record set against a fresh database on each engine. Through initTestCase_data, each
 * test function runs once for every name TestDatabase::engines() lists. init builds a new database
 * for that run and cleanup drops it. Tests open RecordSet objects over tables and change rows with
 * append, edit, setValue, post and remove. They check the outcome through a second set, through a
 * second connection from connectAgain that the tests treat as another workstation, or through
 * plain SQL via countRows. The conflict tests keep one order: write the starting row, open this
 * set, let the other connection save or delete, then save or delete here and compare the stored
 * row with the ChangedElsewhere message.
 */
#include "amount.h"
#include "audit.h"
#include "changedelsewhere.h"
#include "recordset.h"
#include "schema.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

// Reading and writing through record sets, on every engine the run offers.
class TestRecordSet : public QObject
{
    Q_OBJECT

private:
    // Database for the current test function and engine row. It is set in init and released in
    // cleanup, so no rows carry over from one test to the next.
    std::unique_ptr<TestDatabase> m_t;

    // Counts rows by plain SQL outside any record set, so it sees what is stored rather than what
    // a set holds in memory. It returns -1 when the query fails or the callback never runs, and no
    // real count can equal that, so a failed count cannot pass a comparison with 0.
    int countRows(Database &db, const QString &table)
    {
        int n = -1;
        const Status st = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quote(table), {},
                                  [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        return st.ok() ? n : -1;
    }

    // Appends and posts one row holding the three fields the tests need, and returns at once if
    // append fails. The setValue results are dropped, so a refused value shows up only through the
    // Status that post returns.
    Status appendContract(RecordSet &rs, const QString &contract, qint64 amount)
    {
        if (Status st = rs.append(); !st.ok())
            return st;
        (void)rs.setValue(QStringLiteral("gharardad"), contract);
        (void)rs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("شركت نمونه"));
        (void)rs.setValue(QStringLiteral("mablagh_seporde"), qlonglong(amount));
        return rs.post();
    }

private Q_SLOTS:
    // Global data: each test function below runs once per engine, and QFETCH_GLOBAL reads that
    // row's engine name.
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
        // A new database per test function and data row. When the engine cannot be reached, why
        // receives the reason and QVERIFY2 prints it.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    // The negative row covers the sign. 9007199254740993 is 2^53 + 1, the first integer a double
    // cannot hold, so any pass through double would read back 9007199254740992 and fail the
    // comparison.
    void largestAmountSurvivesRoundTrip_data()
    {
        QTest::addColumn<qlonglong>("amount");
        QTest::newRow("18 nines") << qlonglong(999999999999999999LL);
        QTest::newRow("negative 18 nines") << qlonglong(-999999999999999999LL);
        QTest::newRow("above 2^53") << qlonglong(9007199254740993LL);
    }

    void largestAmountSurvivesRoundTrip()
    {
        QFETCH(qlonglong, amount);
        {
            // The writing set lives in its own scope and is gone before the second connection
            // reads, so the read cannot come from rows held in memory.
            RecordSet rs(m_t->db(), QStringLiteral("seporde"));
            QVERIFY(rs.open().ok());
            const Status st = appendContract(rs, QStringLiteral("1"), amount);
            QVERIFY2(st.ok(), qPrintable(st.message()));
            // A positive ID after post shows that the key the engine assigned was read back into
            // the set.
            QVERIFY(rs.value(QStringLiteral("ID")).toInt() > 0);
        }
        auto other = m_t->connectAgain();
        RecordSet rs(*other, QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.value(QStringLiteral("mablagh_seporde")).toLongLong(), amount);
        // The amount must also survive the round trip through Amount::format and Amount::parse as
        // text.
        const QString shown = Amount::format(amount);
        QCOMPARE(Amount::parse(shown), std::optional<qint64>(amount));
    }

    void sumOverflowIsReported()
    {
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        // Nine rows of 999999999999999999 total 8999999999999999991, which is below the qint64
        // maximum of 9223372036854775807, so this sum succeeds.
        for (int i = 0; i < 9; ++i)
            QVERIFY(appendContract(rs, QString::number(i), 999999999999999999LL).ok());
        qint64 total = 0;
        QVERIFY(rs.sum(QStringLiteral("mablagh_seporde"), &total).ok());
        QCOMPARE(total, 8999999999999999991LL);
        // A tenth row would make 9999999999999999990, past the qint64 maximum. So sum must fail,
        // name the field, and leave the 42 placed in total untouched.
        QVERIFY(appendContract(rs, QStringLiteral("x"), 999999999999999999LL).ok());
        total = 42;
        const Status st = rs.sum(QStringLiteral("mablagh_seporde"), &total);
        QVERIFY(!st.ok());
        QVERIFY(st.message().contains(QStringLiteral("mablagh_seporde")));
        QCOMPARE(total, qint64(42));
    }

    void postWritesOnlyChangedFields()
    {
        RecordSet mine(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(mine.open().ok());
        QVERIFY(appendContract(mine, QStringLiteral("7"), 5).ok());
        // Another workstation changes the subject after we read the row.
        auto other = m_t->connectAgain();
        // The other connection changes mozo_gharardad after mine read the row, and mine then types
        // only tozihat. If post wrote every field from its snapshot, the stale mozo_gharardad
        // would overwrite theirs, and the check below would fail.
        QVERIFY(other->exec(QStringLiteral("UPDATE seporde SET mozo_gharardad = ?"), {QStringLiteral("theirs")}).ok());
        QVERIFY(mine.edit().ok());
        QVERIFY(mine.setValue(QStringLiteral("tozihat"), QStringLiteral("it's mine")).ok());
        QVERIFY(mine.post().ok());
        RecordSet check(*other, QStringLiteral("seporde"));
        QVERIFY(check.open().ok());
        QCOMPARE(check.value(QStringLiteral("mozo_gharardad")).toString(), QStringLiteral("theirs"));
        QCOMPARE(check.value(QStringLiteral("tozihat")).toString(), QStringLiteral("it's mine"));
    }

    void postOfRowDeletedElsewhereFails()
    {
        RecordSet mine(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(mine.open().ok());
        QVERIFY(appendContract(mine, QStringLiteral("7"), 5).ok());
        auto other = m_t->connectAgain();
        QVERIFY(other->exec(QStringLiteral("DELETE FROM seporde")).ok());
        // setValue is called without edit(). The failed post must leave the set in Edit with the
        // typed value kept, as checked below.
        QVERIFY(mine.setValue(QStringLiteral("tozihat"), QStringLiteral("late")).ok());
        const Status st = mine.post();
        QVERIFY(!st.ok());
        QCOMPARE(mine.state(), RecordSet::State::Edit);
        // The failed post must not have inserted the row again: the table stays empty.
        QCOMPARE(countRows(m_t->db(), QStringLiteral("seporde")), 0);
        // Told as a deletion, not as a change by someone else.
        QVERIFY(!mine.changedElsewhere());
        QVERIFY2(!st.message().startsWith(ChangedElsewhere::kMessage), qPrintable(st.message()));
        QCOMPARE(mine.value(QStringLiteral("tozihat")).toString(), QStringLiteral("late"));
    }

    // Two workstations read the same row; the other one saves first, then
    // this one. A field both changed (from what this one read) is not
    // overwritten; changes to different fields both stand.
    void saveAfterAnotherWorkstation_data()
    {
        // Each data row gives the table, the field this workstation types, the other workstation's
        // field and value stored first, and whether this save is refused.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("mineField");
        QTest::addColumn<QVariant>("read");   // the field's value when both read the row
        QTest::addColumn<QString>("theirField");
        QTest::addColumn<QVariant>("theirs"); // what the other workstation stored
        QTest::addColumn<QVariant>("mine");   // what this one typed
        QTest::addColumn<QString>("typedShown"); // how the message shows it
        QTest::addColumn<bool>("refused");
        const QString s = QStringLiteral("seporde");
        const QString t = QStringLiteral("tozihat");
        // An invalid QVariant, which the rows use for a field that starts or ends up empty.
        const QVariant none;
        QTest::newRow("same field changed by both")
            << s << t << QVariant(QStringLiteral("قبلي")) << t << QVariant(QStringLiteral("مال آنها"))
            << QVariant(QStringLiteral("مال من")) << QStringLiteral("مال من") << true;
        QTest::newRow("different fields changed")
            << s << t << QVariant(QStringLiteral("قبلي")) << QStringLiteral("mozo_gharardad")
            << QVariant(QStringLiteral("مال آنها")) << QVariant(QStringLiteral("مال من")) << QString() << false;
        QTest::newRow("empty field changed by both") << s << t << none << t << QVariant(QStringLiteral("مال آنها"))
                                                     << QVariant(QStringLiteral("مال من")) << QStringLiteral("مال من")
                                                     << true;
        QTest::newRow("empty field changed here only") << s << t << none << QStringLiteral("mozo_gharardad")
                                                       << QVariant(QStringLiteral("مال آنها"))
                                                       << QVariant(QStringLiteral("مال من")) << QString() << false;
        // Emptying the field there still counts as a change from what this workstation read, so
        // the save here is refused.
        QTest::newRow("field emptied there, changed here")
            << s << t << QVariant(QStringLiteral("قبلي")) << t << none << QVariant(QStringLiteral("مال من"))
            << QStringLiteral("مال من") << true;
        // When this workstation types an empty value, the message shows kEmptyValue in place of
        // the typed text.
        QTest::newRow("field emptied here after a change there")
            << s << t << QVariant(QStringLiteral("قبلي")) << t << QVariant(QStringLiteral("مال آنها")) << none
            << ChangedElsewhere::kEmptyValue << true;
        // 999999999999999998 and …999 are one and the same double.
        const QString l = QStringLiteral("riz_seporde");
        const QString amount = QStringLiteral("mablagh_sep");
        // The read and stored values differ only past double precision, so the check must compare
        // whole integers to see the change. The typed value appears in the message with thousands
        // separators.
        QTest::newRow("18-digit amount changed by both")
            << l << amount << QVariant(qlonglong(999999999999999998LL)) << amount
            << QVariant(qlonglong(999999999999999999LL)) << QVariant(qlonglong(900000000000000001LL))
            << QStringLiteral("900,000,000,000,000,001") << true;
        // Only tozihat changed there. The amount still holds what was read, so typing 5 saves.
        QTest::newRow("18-digit amount changed here only")
            << l << amount << QVariant(qlonglong(999999999999999999LL)) << t << QVariant(QStringLiteral("مال آنها"))
            << QVariant(qlonglong(5)) << QString() << false;
        // Written by each save of the register from the lines, over what any snapshot read.
        QTest::newRow("register total changed by both")
            << s << QStringLiteral("mablagh_seporde") << QVariant(qlonglong(10)) << QStringLiteral("mablagh_seporde")
            << QVariant(qlonglong(20)) << QVariant(qlonglong(30)) << QString() << false;
        // An integer code: 4 was read, 5 is stored there and 6 is typed here. The message shows 6
        // plainly.
        QTest::newRow("code changed by both") << QStringLiteral("noe_seporde") << QStringLiteral("cod") << QVariant(4)
                                              << QStringLiteral("cod") << QVariant(5) << QVariant(6)
                                              << QStringLiteral("6") << true;
        // A log-in stores a new hash of the same password: never a reason to refuse.
        QTest::newRow("password hash changed by both")
            << QStringLiteral("user_pas") << QStringLiteral("password") << QVariant(QStringLiteral("hash-1"))
            << QStringLiteral("password") << QVariant(QStringLiteral("hash-2")) << QVariant(QStringLiteral("hash-3"))
            << QString() << false;
        // Cleared by the refund request over the whole table.
        QTest::newRow("selection mark changed by both")
            << QStringLiteral("riz_seporde") << QStringLiteral("tik") << QVariant(QStringLiteral("1"))
            << QStringLiteral("tik") << none << QVariant(QStringLiteral("2")) << QString() << false;
    }

    void saveAfterAnotherWorkstation()
    {
        QFETCH(QString, table);
        QFETCH(QString, mineField);
        QFETCH(QVariant, read);
        QFETCH(QString, theirField);
        QFETCH(QVariant, theirs);
        QFETCH(QVariant, mine);
        QFETCH(QString, typedShown);
        QFETCH(bool, refused);
        {
            // Writes the single starting row holding read in mineField. The set is closed at the
            // end of its scope, before both sides open.
            RecordSet first(m_t->db(), table);
            QVERIFY(first.open().ok());
            QVERIFY(first.append().ok());
            QVERIFY(first.setValue(mineField, read).ok());
            QVERIFY(first.post().ok());
        }
        // Both sets open on that one row before either changes it, so both hold the same snapshot.
        RecordSet mineRows(m_t->db(), table);
        QVERIFY(mineRows.open().ok());
        auto other = m_t->connectAgain();
        QVERIFY(other);
        RecordSet theirRows(*other, table);
        QVERIFY(theirRows.open().ok());
        // The other side's change is posted first.
        QVERIFY(theirRows.setValue(theirField, theirs).ok());
        QVERIFY(theirRows.post().ok());

        QVERIFY(mineRows.setValue(mineField, mine).ok());
        // Posted second, against a row that, in the refused cases, no longer holds what mineRows
        // read.
        const Status st = mineRows.post();
        RecordSet check(*other, table);
        QVERIFY(check.open().ok());
        QCOMPARE(check.count(), 1);
        if (!refused) {
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QVERIFY(!mineRows.changedElsewhere());
            // The stored field matches what mineRows holds, and a different field changed there is
            // kept. That shows post did not write it back from the snapshot.
            QCOMPARE(check.value(mineField), mineRows.value(mineField));
            if (theirField != mineField)
                QCOMPARE(check.value(theirField), theirRows.value(theirField));
            return;
        }
        QVERIFY(!st.ok());
        QVERIFY(mineRows.changedElsewhere());
        QVERIFY2(st.message().startsWith(ChangedElsewhere::kMessage), qPrintable(st.message()));
        // kTypedValue takes the field name and the shown typed value; with no captions set, the
        // raw field name appears.
        QVERIFY2(st.message().contains(ChangedElsewhere::kTypedValue.arg(mineField, typedShown)), qPrintable(st.message()));
        // Their change stands; this row shows it, out of edit.
        QCOMPARE(check.value(mineField), theirRows.value(mineField));
        QCOMPARE(mineRows.state(), RecordSet::State::Browse);
        QCOMPARE(mineRows.value(mineField), theirRows.value(mineField));
        // Saved again from what is stored now, it goes through.
        QVERIFY(mineRows.setValue(mineField, mine).ok());
        const Status again = mineRows.post();
        QVERIFY2(again.ok(), qPrintable(again.message()));
        // check was opened before this post, so it must be refreshed to see the new value.
        QVERIFY(check.refresh().ok());
        QCOMPARE(check.value(mineField), mineRows.value(mineField));
    }

    // The captions given name the typed fields in the message, a hidden
    // value (a picture) is not written out, and only the changed fields are named.
    void messageNamesTypedFieldsByCaption()
    {
        RecordSet mineRows(m_t->db(), QStringLiteral("masolin"));
        QVERIFY(mineRows.open().ok());
        QVERIFY(mineRows.append().ok());
        QVERIFY(mineRows.setValue(QStringLiteral("masol1"), QStringLiteral("الف")).ok());
        QVERIFY(mineRows.post().ok());
        // Captions are set after the row is stored and before the conflicting save; the message
        // uses them in place of field names.
        mineRows.setCaptions({{QStringLiteral("masol1"), QStringLiteral("مسئول")}, {QStringLiteral("image"), QStringLiteral("تصوير")}});
        auto other = m_t->connectAgain();
        // Only masol1 changes there. image is left untouched there but is typed here.
        QVERIFY(other->exec(QStringLiteral("UPDATE masolin SET masol1 = 'ب'")).ok());
        QVERIFY(mineRows.setValue(QStringLiteral("masol1"), QStringLiteral("ج")).ok());
        QVERIFY(mineRows.setValue(QStringLiteral("image"), QByteArray("\xFF\xD8\xFF", 3)).ok());
        const Status st = mineRows.post();
        QVERIFY(mineRows.changedElsewhere());
        const QStringList lines = st.message().split(u'\n');
        // The exact lines are the heading, masol1 under its caption with the typed text, and image
        // under its caption with Auditor::kHidden in place of its bytes.
        QCOMPARE(lines, (QStringList{ChangedElsewhere::kMessage, ChangedElsewhere::kTypedValue.arg(QStringLiteral("مسئول"), QStringLiteral("ج")),
                                     ChangedElsewhere::kTypedValue.arg(QStringLiteral("تصوير"), Auditor::kHidden)}));
        // After the refusal the set shows the stored row: their masol1, and image back to null
        // because the typed bytes were never stored.
        QCOMPARE(mineRows.value(QStringLiteral("masol1")).toString(), QStringLiteral("ب"));
        QVERIFY(mineRows.value(QStringLiteral("image")).isNull());
    }

    // Two workstations read the same row; the other one changes it, then
    // this one deletes it. As with a save, a field a save would check that
    // no longer holds what this snapshot read keeps the row: nothing is
    // deleted, the snapshot shows the row as stored now, and deleting it
    // again from there goes through.
    void removeAfterAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("read");   // the field's value when both read the row
        QTest::addColumn<QVariant>("theirs"); // what the other workstation stored; "deleted": it deleted the row
        QTest::addColumn<bool>("refused");
        const QString s = QStringLiteral("seporde");
        const QString l = QStringLiteral("riz_seporde");
        const QString t = QStringLiteral("tozihat");
        const QVariant none;
        QTest::newRow("amount raised there") << l << QStringLiteral("mablagh_sep") << QVariant(qlonglong(2000))
                                             << QVariant(qlonglong(2500)) << true;
        // The read and stored values cannot be told apart as doubles, yet the delete must still be
        // held back.
        QTest::newRow("18-digit amount changed there")
            << l << QStringLiteral("mablagh_sep") << QVariant(qlonglong(999999999999999998LL))
            << QVariant(qlonglong(999999999999999999LL)) << true;
        QTest::newRow("text changed there") << s << t << QVariant(QStringLiteral("قبلي")) << QVariant(QStringLiteral("مال آنها")) << true;
        QTest::newRow("text emptied there") << s << t << QVariant(QStringLiteral("قبلي")) << none << true;
        QTest::newRow("empty text filled there") << s << t << none << QVariant(QStringLiteral("مال آنها")) << true;
        QTest::newRow("code changed there") << QStringLiteral("noe_seporde") << QStringLiteral("cod") << QVariant(4)
                                            << QVariant(5) << true;
        // Fields no save checks: the delete goes through.
        QTest::newRow("selection mark changed there") << l << QStringLiteral("tik") << QVariant(QStringLiteral("ok"))
                                                      << QVariant(QStringLiteral("no")) << false;
        QTest::newRow("register total changed there") << s << QStringLiteral("mablagh_seporde") << QVariant(qlonglong(10))
                                                      << QVariant(qlonglong(20)) << false;
        // The string "deleted" makes the test body remove the row there instead of changing a
        // field.
        QTest::newRow("row deleted there") << s << t << QVariant(QStringLiteral("قبلي"))
                                           << QVariant(QStringLiteral("deleted")) << false;
    }

    void removeAfterAnotherWorkstation()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, read);
        QFETCH(QVariant, theirs);
        QFETCH(bool, refused);
        // Two equal rows are written. After a delete the other row remains, so a count of 1 shows
        // that exactly one row went, and locate shows which one.
        for (int i = 0; i < 2; ++i) {
            RecordSet first(m_t->db(), table);
            QVERIFY(first.open().ok());
            QVERIFY(first.append().ok());
            QVERIFY(first.setValue(field, read).ok());
            QVERIFY(first.post().ok());
        }
        RecordSet mine(m_t->db(), table);
        QVERIFY(mine.open().ok());
        QCOMPARE(mine.count(), 2);
        // Both freshly opened sets stand on the same first row; its ID names that row for the
        // checks below.
        const int id = mine.value(QStringLiteral("ID")).toInt();
        auto other = m_t->connectAgain();
        QVERIFY(other);
        RecordSet theirRows(*other, table);
        QVERIFY(theirRows.open().ok());
        if (theirs == QVariant(QStringLiteral("deleted"))) {
            QVERIFY(theirRows.remove().ok());
        } else {
            QVERIFY(theirRows.setValue(field, theirs).ok());
            QVERIFY(theirRows.post().ok());
        }

        // When the row was already deleted there, this delete still succeeds and leaves the other
        // row, unlike a post of a row deleted elsewhere.
        const Status st = mine.remove();
        RecordSet check(*other, table);
        QVERIFY(check.open().ok());
        if (!refused) {
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QVERIFY(!mine.changedElsewhere());
            QCOMPARE(check.count(), 1);
            QVERIFY(!check.locate(QStringLiteral("ID"), id));
            QCOMPARE(mine.count(), 1);
            QVERIFY(!mine.locate(QStringLiteral("ID"), id));
            return;
        }
        QVERIFY(!st.ok());
        // The whole message equals kNotDeleted, which must itself begin with kChangedByAnother.
        QCOMPARE(st.message(), ChangedElsewhere::kNotDeleted);
        QVERIFY(st.message().startsWith(ChangedElsewhere::kChangedByAnother));
        QVERIFY(mine.changedElsewhere());
        QCOMPARE(check.count(), 2);
        // Still on the row, as the other workstation stored it.
        QCOMPARE(mine.count(), 2);
        QCOMPARE(mine.state(), RecordSet::State::Browse);
        QCOMPARE(mine.value(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(mine.value(field), theirRows.value(field));
        // Deleting again goes through because the set now holds the row as stored, which matches
        // the check.
        const Status again = mine.remove();
        QVERIFY2(again.ok(), qPrintable(again.message()));
        QVERIFY(!mine.changedElsewhere());
        QVERIFY(check.refresh().ok());
        QCOMPARE(check.count(), 1);
        QVERIFY(!check.locate(QStringLiteral("ID"), id));
    }

    void cancelAndRemove()
    {
        RecordSet rs(m_t->db(), QStringLiteral("noe_seporde"));
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        QVERIFY(rs.setValue(QStringLiteral("cod"), 1).ok());
        // Cancelling an append drops the new row from the set, and nothing reaches the table.
        rs.cancel();
        QCOMPARE(rs.count(), 0);
        QCOMPARE(countRows(m_t->db(), QStringLiteral("noe_seporde")), 0);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(rs.append().ok());
            QVERIFY(rs.setValue(QStringLiteral("cod"), i).ok());
            QVERIFY(rs.setValue(QStringLiteral("onvan"), QStringLiteral("نوع %1").arg(i)).ok());
            QVERIFY(rs.post().ok());
        }
        // Removes the middle of codes 1 to 3; the current row then moves to the next one, code 3.
        QVERIFY(rs.locate(QStringLiteral("cod"), 2));
        QVERIFY(rs.remove().ok());
        QCOMPARE(rs.count(), 2);
        QCOMPARE(rs.value(QStringLiteral("cod")).toInt(), 3);
        // refresh rereads the table, which shows the delete was stored and not just dropped from
        // memory.
        QVERIFY(rs.refresh().ok());
        QCOMPARE(rs.count(), 2);
        QVERIFY(!rs.locate(QStringLiteral("cod"), 2));
    }

    void tooLongTextIsRefusedAndNothingWritten()
    {
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        // 21 copies of a non-ASCII character: the post must be refused, name the field and leave
        // the table empty.
        QVERIFY(rs.setValue(QStringLiteral("gharardad"), QString(21, u'۱')).ok());
        const Status st = rs.post();
        QVERIFY(!st.ok());
        QVERIFY(st.message().contains(QStringLiteral("gharardad")));
        QCOMPARE(countRows(m_t->db(), QStringLiteral("seporde")), 0);
    }

    // Every text field of every table: its full width of Persian text is
    // stored whole on every engine, one character more is refused with the
    // field named and nothing written.
    void everyTextWidthHolds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        // One row per text field with a positive width, across every table Schema::tables() lists.
        // Fields of width 0 get no row.
        for (const TableDef &t : Schema::tables()) {
            for (const FieldDef &f : t.fields) {
                if (f.type == FieldType::Text && f.width > 0)
                    QTest::newRow(qPrintable(QStringLiteral("%1.%2 (%3)").arg(t.name, f.name).arg(f.width)))
                        << t.name << f.name << f.width;
            }
        }
    }

    void everyTextWidthHolds()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, width);
        RecordSet rs(m_t->db(), table);
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        // width + 1 characters come first: refused, the field named, and the table still empty.
        QVERIFY(rs.setValue(field, QString(width + 1, u'ی')).ok());
        const Status st = rs.post();
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(field), qPrintable(st.message()));
        QCOMPARE(countRows(m_t->db(), table), 0);
        // The same appended row, still unsaved after the refusal, takes exactly the full width and
        // now posts.
        QVERIFY(rs.setValue(field, QString(width, u'ی')).ok());
        const Status stored = rs.post();
        QVERIFY2(stored.ok(), qPrintable(stored.message()));
        RecordSet check(m_t->db(), table);
        QVERIFY(check.open().ok());
        QCOMPARE(check.count(), 1);
        QCOMPARE(check.value(field).toString(), QString(width, u'ی'));
    }

    void badValueIsRefused()
    {
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        // Each setValue is refused on its own: a fraction for the amount, letters for a code, a
        // value for ID, and a field the table lacks.
        QVERIFY(!rs.setValue(QStringLiteral("mablagh_seporde"), QStringLiteral("12.5")).ok());
        QVERIFY(!rs.setValue(QStringLiteral("cod_sherkat"), QStringLiteral("abc")).ok());
        QVERIFY(!rs.setValue(QStringLiteral("ID"), 5).ok());
        QVERIFY(!rs.setValue(QStringLiteral("nosuch"), 5).ok());
    }

    void rolledBackTransactionWritesNothing()
    {
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        {
            // Transaction rolls back when it leaves scope without commit, so both rows posted
            // inside must vanish from the table.
            Transaction tx(m_t->db());
            QVERIFY(tx.started().ok());
            QVERIFY(appendContract(rs, QStringLiteral("1"), 1).ok());
            QVERIFY(appendContract(rs, QStringLiteral("2"), 2).ok());
            // no commit: the guard rolls back
        }
        QCOMPARE(countRows(m_t->db(), QStringLiteral("seporde")), 0);
        // rs still holds the two rows it posted; refresh rereads the table, which is now empty.
        QVERIFY(rs.refresh().ok());
        QCOMPARE(rs.count(), 0);
        {
            // This time commit runs before the guard leaves scope, so both rows stay.
            Transaction tx(m_t->db());
            QVERIFY(appendContract(rs, QStringLiteral("1"), 1).ok());
            QVERIFY(appendContract(rs, QStringLiteral("2"), 2).ok());
            QVERIFY(tx.commit().ok());
        }
        QCOMPARE(countRows(m_t->db(), QStringLiteral("seporde")), 2);
    }

    void companiesQueryFollowsRename()
    {
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (2, 'b c'), (1, 'a b')")).ok());
        RecordSet rs = RecordSet::companies(m_t->db());
        QVERIFY(rs.open().ok());
        QCOMPARE(rs.value(QStringLiteral("cod_sherkat")).toInt(), 1); // ordered by code
        // onvan_sherkat_like is derived from the name: 'a b' with its space removed gives 'ab'. It
        // cannot be set directly, and renaming to 'x y z' makes it 'xyz' once posted.
        QCOMPARE(rs.value(QStringLiteral("onvan_sherkat_like")).toString(), QStringLiteral("ab"));
        QVERIFY(!rs.setValue(QStringLiteral("onvan_sherkat_like"), QStringLiteral("x")).ok());
        QVERIFY(rs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("x y z")).ok());
        QVERIFY(rs.post().ok());
        QCOMPARE(rs.value(QStringLiteral("onvan_sherkat_like")).toString(), QStringLiteral("xyz"));
        // The filter uses * as its wildcard; after the rename exactly one row has xyz in the
        // derived field.
        QVERIFY(rs.setFilter(QStringLiteral("onvan_sherkat_like like '*xyz*'")).ok());
        QCOMPARE(rs.count(), 1);
        // A company appended through the same set also gets its derived field: 'n e w' gives
        // 'new'.
        QVERIFY(rs.append().ok());
        QVERIFY(rs.setValue(QStringLiteral("cod_sherkat"), 3).ok());
        QVERIFY(rs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("n e w")).ok());
        QVERIFY(rs.post().ok());
        QCOMPARE(rs.value(QStringLiteral("onvan_sherkat_like")).toString(), QStringLiteral("new"));
        QCOMPARE(countRows(m_t->db(), QStringLiteral("sherkat")), 3);
    }

    void otherColumnTypesRoundTrip()
    {
        const QDateTime at(QDate(1899, 12, 30), QTime(14, 5, 9));
        const QByteArray logo("\xFF\xD8\xFF\x00jpeg\x00bytes", 15);
        {
            RecordSet users(m_t->db(), QStringLiteral("user2"));
            QVERIFY(users.open().ok());
            QVERIFY(users.append().ok());
            QVERIFY(users.setValue(QStringLiteral("user"), QStringLiteral("مدير سيستم")).ok());
            // A field name with a hyphen, which the SQL has to quote.
            QVERIFY(users.setValue(QStringLiteral("computer-name"), QStringLiteral("PC-1")).ok());
            // Only the time part of this value is compared on read-back.
            QVERIFY(users.setValue(QStringLiteral("time_sabt"), at).ok());
            QVERIFY(users.post().ok());
            RecordSet org(m_t->db(), QStringLiteral("masolin"));
            QVERIFY(org.open().ok());
            QVERIFY(org.append().ok());
            QVERIFY(org.setValue(QStringLiteral("image"), logo).ok());
            QVERIFY(org.setValue(QStringLiteral("system"), QStringLiteral("xp")).ok());
            QVERIFY(org.post().ok());
        }
        RecordSet users(m_t->db(), QStringLiteral("user2"));
        QVERIFY(users.open().ok());
        QCOMPARE(users.value(QStringLiteral("computer-name")).toString(), QStringLiteral("PC-1"));
        QCOMPARE(users.value(QStringLiteral("time_sabt")).toDateTime().time(), at.time());
        // password was never set, so it must read back as null.
        QVERIFY(users.value(QStringLiteral("password")).isNull());
        RecordSet org(m_t->db(), QStringLiteral("masolin"));
        QVERIFY(org.open().ok());
        // The bytes come back whole, including the zero bytes inside them.
        QCOMPARE(org.value(QStringLiteral("image")).toByteArray(), logo);
    }

    // A filter that cannot be used names its field by the screen's caption.
    void filterMessageNamesTheCaption()
    {
        RecordSet rs(m_t->db(), QStringLiteral("sherkat"));
        rs.setCaptions({{QStringLiteral("cod_sherkat"), QStringLiteral("كد شركت")}});
        QVERIFY(rs.open().ok());
        // Comparing the integer cod_sherkat with non-numeric text cannot be used, so setFilter
        // refuses. The message shows the caption in guillemets and never the raw field name.
        const Status st = rs.setFilter(QStringLiteral("cod_sherkat = 'الف'"));
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("«كد شركت»")), qPrintable(st.message()));
        QVERIFY2(!st.message().contains(QStringLiteral("cod_sherkat")), qPrintable(st.message()));
    }

    // A date-time is stored as the workstation's wall time on every engine,
    // whatever zone the server keeps for its sessions (here one 14 hours
    // ahead of any workstation's), and reads back as it was written.
    void dateTimeIsTheWorkstationsWallTime()
    {
        QFETCH_GLOBAL(QString, engine);
        // Only PostgreSQL gets a session zone here; any other engine is read back below with
        // strftime.
        const bool server = engine == u"postgresql";
        if (server) {
            const QString name = m_t->connection().value(QStringLiteral("Initial Catalog"));
            // ALTER DATABASE ... SET timezone applies only to sessions opened afterwards, which is
            // why the connection below is new.
            QVERIFY(m_t->db().exec(QStringLiteral("ALTER DATABASE %1 SET timezone TO 'Pacific/Kiritimati'").arg(name)).ok());
        }
        auto db = m_t->connectAgain(); // a session made with the server's zone
        QVERIFY(db);
        const QDateTime written(QDate(2026, 12, 13), QTime(20, 1, 20));
        RecordSet rs(*db, QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        QVERIFY(rs.setValue(QStringLiteral("time_sabt"), written).ok());
        QVERIFY(rs.post().ok());

        QString stored;
        // The engine formats the stored value itself, so any shift by the session zone would show
        // as a different hour.
        const QString sql = server ? QStringLiteral("SELECT to_char(time_sabt, 'YYYY-MM-DD HH24:MI:SS') FROM seporde")
                                   : QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', time_sabt) FROM seporde");
        QVERIFY(m_t->db().exec(sql, {}, [&](const QSqlQuery &q) { stored = q.value(0).toString(); }).ok());
        QCOMPARE(stored, QStringLiteral("2026-12-13 20:01:20"));
        RecordSet again(*db, QStringLiteral("seporde"));
        QVERIFY(again.open().ok());
        // Reading back through the session in the server's zone must return the same wall time,
        // unshifted.
        QCOMPARE(again.value(QStringLiteral("time_sabt")).toDateTime(), written);
    }

    // Rows written by other programs, as the engine stores them, read back as
    // the program's own: numbers kept as text, text that looks like a number,
    // and values the field cannot hold.
    void valuesWrittenElsewhereReadBack_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("sqlValue");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("readable");
        // Each sqlValue is pasted into the INSERT as SQL text, so strings carry their own quotes
        // and NULL is bare.
        QTest::newRow("integer") << "sep_est" << "2" << QVariant(2) << true;
        QTest::newRow("text holding digits") << "gharardad" << "'0012'" << QVariant(QStringLiteral("0012")) << true;
        QTest::newRow("amount of 18 digits")
            << "mablagh_sep" << "999999999999999999" << QVariant(qlonglong(999999999999999999LL)) << true;
        QTest::newRow("null amount") << "mablagh_sep" << "NULL" << QVariant() << true;
        QTest::newRow("empty text") << "tozihat" << "''" << QVariant(QString()) << true;
        QTest::newRow("persian text") << "tozihat" << "'سپرده بيمه'" << QVariant(QStringLiteral("سپرده بيمه")) << true;
    }

    void valuesWrittenElsewhereReadBack()
    {
        QFETCH(QString, column);
        QFETCH(QString, sqlValue);
        QFETCH(QVariant, expected);
        QFETCH(bool, readable);
        // The column is quoted through the dialect; the value is written into the SQL as given,
        // not bound.
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO riz_seporde (%1) VALUES (%2)")
                              .arg(m_t->db().dialect().quote(column), sqlValue))
                    .ok());
        RecordSet rs(m_t->db(), QStringLiteral("riz_seporde"));
        const Status st = rs.open();
        QCOMPARE(st.ok(), readable);
        QCOMPARE(rs.count(), 1);
        const QVariant got = rs.value(column);
        // Nullness must match. Otherwise the values are compared as text, so 2 matches whatever
        // numeric type the read returns.
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got.toString(), expected.toString());
    }

    void integerColumnHoldingTextIsReported()
    {
        if (m_t->db().dialect().kind() != Dialect::Kind::Sqlite)
            QSKIP("only SQLite lets a number column hold text");
        // SQLite keeps 'one' as text in the integer sep_est. open must then fail and name the
        // column.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO riz_seporde (sep_est) VALUES ('one')")).ok());
        RecordSet rs(m_t->db(), QStringLiteral("riz_seporde"));
        const Status st = rs.open();
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("sep_est")), qPrintable(st.message()));
    }

    void narrowedColumnsReadOnlyWhatIsNamed()
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, tozihat, mablagh_sep, tik) "
                                         "VALUES ('12', 'سپرده بيمه', 500, 'ok')"))
                    .ok());
        RecordSet rs(m_t->db(), QStringLiteral("riz_seporde"));
        // setColumns checks the names against the table before open and refuses an unknown one.
        QVERIFY(!rs.setColumns({QStringLiteral("no_such_field")}).ok());
        QVERIFY(rs.setColumns({QStringLiteral("gharardad"), QStringLiteral("tik")}).ok());
        QVERIFY(rs.open().ok());
        QCOMPARE(rs.value(QStringLiteral("gharardad")).toString(), QStringLiteral("12"));
        QVERIFY(rs.value(QStringLiteral("tozihat")).isNull());
        // ID is read even though it was not named.
        QVERIFY(rs.value(QStringLiteral("ID")).toInt() > 0);
        // A field that was not read cannot be changed (its old value is unknown) ...
        QVERIFY(!rs.setValue(QStringLiteral("tozihat"), QStringLiteral("x")).ok());
        rs.cancel();
        // ... but a read field is stored and leaves the rest alone.
        QVERIFY(rs.setValue(QStringLiteral("tik"), QStringLiteral("no")).ok());
        QVERIFY(rs.post().ok());
        RecordSet all(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(all.open().ok());
        QCOMPARE(all.value(QStringLiteral("tik")).toString(), QStringLiteral("no"));
        // Fields that were not read keep their stored values, so post wrote only tik.
        QCOMPARE(all.value(QStringLiteral("tozihat")).toString(), QStringLiteral("سپرده بيمه"));
        QCOMPARE(all.value(QStringLiteral("mablagh_sep")).toLongLong(), 500);
        // The narrowed set can still delete its row.
        QVERIFY(rs.remove().ok());
        QCOMPARE(countRows(m_t->db(), QStringLiteral("riz_seporde")), 0);
    }

    // What is done while rows are still arriving gives what it gives once
    // they have all arrived: the same rows shown, in the same order, with
    // the same values, each row once, and the same rows stored.
    void rowsArrivingInPartsGiveTheSameRows_data()
    {
        QTest::addColumn<QString>("action");
        // Each action selects branches in run below. Each branch runs once on a set read in 7-row
        // parts and once on a set read whole.
        QTest::newRow("filter typed before the rest") << QStringLiteral("filter");
        QTest::newRow("filter typed between parts") << QStringLiteral("filter late");
        QTest::newRow("read condition and filter") << QStringLiteral("condition");
        QTest::newRow("order chosen") << QStringLiteral("order");
        QTest::newRow("late row located") << QStringLiteral("locate");
        QTest::newRow("early row edited") << QStringLiteral("edit");
        QTest::newRow("new row saved") << QStringLiteral("append");
        QTest::newRow("early row deleted") << QStringLiteral("remove");
        QTest::newRow("every row shown deleted") << QStringLiteral("remove all shown");
        // Where rows are stepped one by one, a part whose time has run out
        // ends short of its count, and the arrival must go on after it.
        QTest::newRow("parts cut short by their time") << QStringLiteral("filter cut");
        // A row another workstation adds after the opening is not part of
        // the snapshot, as it would not be of one read whole.
        QTest::newRow("row added elsewhere meanwhile") << QStringLiteral("added elsewhere");
    }

    void rowsArrivingInPartsGiveTheSameRows()
    {
        QFETCH(QString, action);
        const QStringList companies = {QStringLiteral("آريا"), QStringLiteral("راه سازان"), QStringLiteral("كيان")};
        auto fill = [&] {
            QVERIFY(m_t->db().exec(QStringLiteral("DELETE FROM seporde")).ok());
            // Fifty rows. i * 37 % 50 takes each value 0 to 49 once, because 37 and 50 share no
            // factor, so the amounts are 0 to 49 thousand in shuffled order while the companies
            // cycle by i % 3.
            for (int i = 0; i < 50; ++i) {
                QVERIFY(m_t->db()
                            .exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mablagh_seporde) "
                                                 "VALUES (?, ?, ?)"),
                                  {QString::number(1000 + i), companies[i % 3], qlonglong((i * 37) % 50) * 1000})
                            .ok());
            }
        };
        // Matches one of the three names, or the nine amounts 0 to 8000, so qualifying rows lie
        // across all 50.
        const QString filter = QStringLiteral("onvan_sherkat like '*ريا*' or mablagh_seporde < 9000");
        // The same action on a record set read in parts (`parts`) and on one
        // read whole (0); the rows shown and stored afterwards.
        auto run = [&](int parts, QList<QStringList> *shown, int *stored) {
            RecordSet rs(m_t->db(), QStringLiteral("seporde"));
            rs.setFirstRows(parts);
            if (action == u"condition")
                QVERIFY(rs.setReadCondition(QStringLiteral("mablagh_seporde >= 20000")).ok());
            QVERIFY(rs.open().ok());
            if (parts > 0) {
                // While partly read, totalCount counts only the rows so far, and sum refuses,
                // since a total over 7 of 50 rows would be short.
                QCOMPARE(rs.totalCount(), parts);
                QVERIFY(!rs.isComplete());
                qint64 total = 0;
                QVERIFY(!rs.sum(QStringLiteral("mablagh_seporde"), &total).ok());
            }
            // This row is inserted after open in both runs. The shown rows must match, so later
            // parts of the partly read set must not pick it up.
            if (action == u"added elsewhere")
                QVERIFY(m_t->db()
                            .exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mablagh_seporde) "
                                                 "VALUES ('3000', 'آريا', 1000)"))
                            .ok());
            if (action == u"filter late" && parts > 0)
                QVERIFY(rs.readMore(parts).ok());
            if (action.startsWith(u"filter") || action == u"condition")
                QVERIFY(rs.setFilter(filter).ok());
            if (action == u"order")
                QVERIFY(rs.setOrder(QStringLiteral("mablagh_seporde")).ok());
            if (action == u"locate")
                QVERIFY(rs.locate(QStringLiteral("gharardad"), QStringLiteral("1046")));
            if (action == u"edit" || action == u"remove")
                QVERIFY(rs.setPosition(2));
            if (action == u"edit") {
                QVERIFY(rs.edit().ok());
                QVERIFY(rs.setValue(QStringLiteral("tozihat"), QStringLiteral("ديرتر")).ok());
                QVERIFY(rs.post().ok());
            }
            if (action == u"append")
                QVERIFY(appendContract(rs, QStringLiteral("2000"), 5).ok());
            if (action == u"remove")
                QVERIFY(rs.remove().ok());
            if (action == u"remove all shown") {
                // Seven removals at position 0 delete every row of the first part, leaving the set
                // with none shown until more rows arrive.
                for (int i = 0; i < 7; ++i) {
                    QVERIFY(rs.setPosition(0));
                    QVERIFY(rs.remove().ok());
                }
            }
            const int at = rs.position();
            while (!rs.isComplete()) {
                if (action == u"filter cut")
                    QVERIFY(rs.readMore(40, QDeadlineTimer(0)).ok());
                else
                    QVERIFY(rs.readMore(5).ok());
            }
            // The row shown stays current; with none left, the first to arrive is.
            QCOMPARE(rs.position(), at >= 0 ? at : 0);
            shown->clear();
            for (int r = 0; r < rs.count(); ++r) {
                QStringList row;
                for (const char *field : {"gharardad", "onvan_sherkat", "mablagh_seporde", "tozihat"})
                    row << rs.valueAt(r, rs.fieldIndex(QLatin1String(field))).toString();
                *shown << row;
            }
            *stored = countRows(m_t->db(), QStringLiteral("seporde"));
        };
        QList<QStringList> arriving, whole;
        int storedArriving = 0, storedWhole = 0;
        fill();
        run(7, &arriving, &storedArriving);
        // Stops here if the partly read run failed, so a half-finished state is not compared.
        if (QTest::currentTestFailed())
            return;
        // The table is refilled, since the first run may have edited, added or deleted rows.
        fill();
        run(0, &whole, &storedWhole);
        QCOMPARE(arriving, whole);
        QCOMPARE(storedArriving, storedWhole);
        // Guards against both runs showing nothing, which would also compare equal.
        QVERIFY(!arriving.isEmpty());
    }

    void queryRowsAreReadOnly()
    {
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, mablagh_sep) VALUES ('12', 7)")).ok());
        TableDef def;
        def.name = QStringLiteral("totals");
        // The def names and types the query's result columns: SUM(mablagh_sep) is read back as
        // total.
        def.fields = {{QStringLiteral("gharardad"), FieldType::Text, 20}, {QStringLiteral("total"), FieldType::Decimal, 0}};
        // The ? is bound to the value 12 from the list.
        RecordSet rs = RecordSet::query(m_t->db(), def,
                                        QStringLiteral("SELECT gharardad, SUM(mablagh_sep) FROM riz_seporde "
                                                       "WHERE gharardad = ? GROUP BY gharardad"),
                                        {QStringLiteral("12")});
        QVERIFY(rs.open().ok());
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.value(QStringLiteral("total")).toLongLong(), 7);
        // A set built from a query can be read but can neither be edited nor take new rows.
        QVERIFY(!rs.edit().ok());
        QVERIFY(!rs.append().ok());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
