/*
 * Tests the DepositLines logic class, which lists, adds, edits and deletes the deposit or refund
 * lines of one contract, once for each database engine in the run. Each test gets a fresh
 * DepositOffice from init and seeds rows straight into riz_seporde (lines) and seporde (register).
 * It then opens the lines through opened(), whose callback records in m_written every total the
 * lines write into the register's pending row. It checks both what the logic class reports and
 * what the tables hold. Tests with two clerks open a second DepositLines over anotherWorkstation,
 * a separate connection to the same database.
 */
#include "amount.h"
#include "audit.h"
#include "changedelsewhere.h"
#include "depositlines.h"
#include "depositoffice.h"
#include "linestexts.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Contract and company of the key under test; seeded rows meant to be filtered out differ from
// them in at least one of the two.
const QString kCompany = QStringLiteral("شركت پيمانكاري البرز");
const QString kContract = QStringLiteral("1402/77");

// Reads a stored figure as a number whatever type the engine hands back.
qint64 amountOf(const QVariant &v)
{
    // An unreadable value becomes -1, so it fails every comparison with the non-negative figures
    // these tests expect instead of passing as 0.
    return Amount::fromVariant(v).value_or(-1);
}

} // namespace

// The lines of one contract, driven on the logic class, on every engine of the run.
class TestDepositLines : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for every test function and data row, so no rows carry over between them.
    std::unique_ptr<DepositOffice> m_office;
    // What the lines wrote into the register's pending row, in order.
    QList<qint64> m_written;

    // The date 1393/01/15 is what a saved line must get in t_gharardad, taken from this key and
    // not from the entry.
    ContractKey key() const { return {kContract, kCompany, QStringLiteral("1393/01/15"), QStringLiteral("تملک")}; }

    // Opens the lines over the office's workstation. The callback appends each written total to
    // m_written and reports success, so the register write never fails here. With a status pointer
    // the caller judges the open; without one a failing open is only warned. The object is
    // returned either way, because the overflow test inspects a view whose open failed.
    std::unique_ptr<DepositLines> opened(LineKind kind, Status *status = nullptr)
    {
        auto lines = std::make_unique<DepositLines>(m_office->ws());
        const Status st = lines->open(kind, key(), [this](LineKind, qint64 total) {
            m_written << total;
            return Status::success();
        });
        if (status)
            *status = st;
        else if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return lines;
    }

    // Reads a field of the row with the greatest ID, taken as the line just saved. The exec result
    // is ignored, so a failing query leaves id at -1.
    QVariant storedLine(const QString &field)
    {
        int id = -1;
        (void)m_office->db().exec(QStringLiteral("SELECT MAX(\"ID\") FROM riz_seporde"), {},
                                  [&](const QSqlQuery &q) { id = q.value(0).toInt(); });
        return m_office->stored(QStringLiteral("riz_seporde"), id, field);
    }

private Q_SLOTS:
    // Global data: every test function runs once per engine listed by TestDatabase::engines, and
    // each row is named after its engine.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    // A failed create aborts the test with the reason create wrote into why.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_office = DepositOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        // Cleared so that each test sees only the totals its own lines wrote.
        m_written.clear();
    }

    // Drops the office, with its workstation and database, before the next test builds its own.
    void cleanup() { m_office.reset(); }

    // The title has two spaces before the contract number, and the filter quotes contract and
    // company literally and ends in sep_est 1 or 2 by mode.
    void modes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::newRow("deposit mode") << int(LineKind::Deposit)
                                      << QStringLiteral("ريز مبالغ سپرده قرارداد  1402/77 شركت پيمانكاري البرز")
                                      << QStringLiteral("مبلغ سپرده")
                                      << QStringLiteral("gharardad = '1402/77' and onvan_sherkat = 'شركت پيمانكاري "
                                                        "البرز' and sep_est = 1");
        QTest::newRow("refund mode") << int(LineKind::Refund)
                                     << QStringLiteral("ريز مبالغ استرداد قرارداد  1402/77 شركت پيمانكاري البرز")
                                     << QStringLiteral("مبلغ استرداد")
                                     << QStringLiteral("gharardad = '1402/77' and onvan_sherkat = 'شركت پيمانكاري "
                                                       "البرز' and sep_est = 2");
    }

    void modes()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        // One deposit of 100 and two refunds of 30 and 20. Deposit mode (kind 1, as the filter's
        // sep_est = 1 shows) lists one row and writes 100; refund mode lists two and writes 30 +
        // 20 = 50.
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(100)},
                            {kContract, kCompany, 2, QStringLiteral("1393/03/01"), QString(), qlonglong(30)},
                            {kContract, kCompany, 2, QStringLiteral("1393/03/02"), QString(), qlonglong(20)}});
        auto lines = opened(LineKind(kind));
        QCOMPARE(lines->title(), title);
        QCOMPARE(lines->amountCaption(), caption);
        QCOMPARE(lines->filterText(), filter);
        QCOMPARE(lines->rows().count(), kind == 1 ? 1 : 2);
        // Opening writes its total exactly once.
        QCOMPARE(m_written, QList<qint64>{kind == 1 ? 100 : 50});
    }

    // Two clerks edit the same line, each on a workstation of its own; the
    // first saves, then the second.
    void sameLineSavedByTwoWorkstations_data()
    {
        // Each box holds "amount" or "document". The second clerk's save is refused when both
        // changed the same box, and kept when they changed different boxes.
        QTest::addColumn<QString>("firstBox");  // what the first changes: "amount" or "document"
        QTest::addColumn<QString>("secondBox"); // what the second changes
        QTest::addColumn<bool>("refused");
        QTest::newRow("same amount") << "amount" << "amount" << true;
        QTest::newRow("amount and document") << "amount" << "document" << false;
        // The document starts empty (NULL).
        QTest::newRow("empty document filled by both") << "document" << "document" << true;
    }

    // The first clerk's value is "2,500" and the second's "3,700", so the stored field shows whose
    // save landed.
    void sameLineSavedByTwoWorkstations()
    {
        QFETCH(QString, firstBox);
        QFETCH(QString, secondBox);
        QFETCH(bool, refused);
        // value(0, -1) gives -1 if addLines failed and returned no IDs.
        const int id = m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(),
                                            qlonglong(1000)}})
                           .value(0, -1);
        ScriptedMessages secondMessages;
        QString why;
        auto second = m_office->anotherWorkstation(secondMessages, &why);
        QVERIFY2(second, qPrintable(why));
        // Both open before either edits, so the second clerk holds the line as it was before the
        // first save.
        auto first = opened(LineKind::Deposit);
        DepositLines other(second->ws());
        QVERIFY(other.open(LineKind::Deposit, key()).ok());
        // Takes the entry by value and replaces the text of one box.
        auto change = [](LineEntry e, const QString &box, const QString &to) {
            (box == u"amount" ? e.amount : e.document) = to;
            return e;
        };
        QVERIFY(first->beginEdit().ok());
        QVERIFY(other.beginEdit().ok());
        QVERIFY(first->save(change(first->currentEntry(), firstBox, QStringLiteral("2,500"))).saved);
        // Saved from an entry read before the first save.
        const DepositLines::SaveResult r = other.save(change(other.currentEntry(), secondBox, QStringLiteral("3,700")));

        // mablagh_sep is the deposit amount column and sanad the document column.
        const QString firstField = firstBox == u"amount" ? QStringLiteral("mablagh_sep") : QStringLiteral("sanad");
        const QString secondField = secondBox == u"amount" ? QStringLiteral("mablagh_sep") : QStringLiteral("sanad");
        // Different boxes: both saves are kept. The amount is stored as the number 2500, without
        // its separator, while the document keeps the text "3,700" exactly as typed.
        if (!refused) {
            QVERIFY2(r.saved && r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), id, firstField).toString(), QStringLiteral("2500"));
            QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), id, secondField).toString(), QStringLiteral("3,700"));
            return;
        }
        // Same box: the second save is refused. The error opens with the changed-elsewhere message
        // and quotes the box caption with the value typed, so the clerk sees what was not stored.
        QVERIFY(!r.saved);
        QVERIFY2(r.error.startsWith(ChangedElsewhere::kMessage), qPrintable(r.error));
        const QString caption = secondBox == u"amount" ? LinesTexts::kDepositAmountCaption : LinesTexts::kDocumentCaption;
        QVERIFY2(r.error.contains(ChangedElsewhere::kTypedValue.arg(caption, QStringLiteral("3,700"))), qPrintable(r.error));
        // After the refusal the second clerk is back in Browse, and its current entry shows the
        // first clerk's stored value.
        QCOMPARE(other.mode(), DepositLines::Mode::Browse);
        QCOMPARE(firstBox == u"amount" ? other.currentEntry().amount : other.currentEntry().document, QStringLiteral("2,500"));
        const QVariant stored = m_office->stored(QStringLiteral("riz_seporde"), id, firstField);
        // An amount is compared as a number because engines return it in different types; a
        // document is compared as stored text.
        QCOMPARE(firstBox == u"amount" ? QString::number(amountOf(stored)) : stored.toString(),
                 firstBox == u"amount" ? QStringLiteral("2500") : QStringLiteral("2,500"));
    }

    void readsOnlyTheContract()
    {
        // Forty lines over contracts X0 to X6 of both kinds, plus one line of the key worth 11 and
        // one of the same contract under another company worth 13.
        QList<DepositOffice::Line> rows;
        for (int i = 0; i < 40; ++i)
            rows.append({QStringLiteral("X%1").arg(i % 7), kCompany, 1 + i % 2, QStringLiteral("1393/02/01"), QString(),
                         qlonglong(i)});
        rows.append({kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(11)});
        rows.append({kContract, QStringLiteral("ديگري"), 1, QStringLiteral("1393/02/01"), QString(), qlonglong(13)});
        QCOMPARE(m_office->addLines(rows).size(), rows.size());
        auto lines = opened(LineKind::Deposit);
        // Only the 11 line is read, so the filter matches on both contract and company, not on the
        // contract alone.
        QCOMPARE(lines->rows().totalCount(), 1);
        QCOMPARE(lines->rows().count(), 1);
        QCOMPARE(lines->total(), qint64(11));
    }

    // A contract with no lines still opens and writes a total of 0 once.
    void emptyContractWritesZero()
    {
        auto lines = opened(LineKind::Refund);
        QVERIFY(lines->isOpen());
        QCOMPARE(lines->rows().count(), 0);
        QCOMPARE(m_written, QList<qint64>{0});
    }

    void creditYear_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        // Two-digit years 93, 96 and 05 all end up in the 1300s. Four-digit and one-digit years
        // are stored as typed, and an empty box stays NULL.
        QTest::newRow("93 becomes 1393") << QStringLiteral("93") << QVariant(qlonglong(1393));
        // Today is 1395: a year of the future is of the last century.
        QTest::newRow("05 becomes 1305") << QStringLiteral("05") << QVariant(qlonglong(1305));
        QTest::newRow("96 becomes 1396") << QStringLiteral("96") << QVariant(qlonglong(1396));
        QTest::newRow("1393 unchanged") << QStringLiteral("1393") << QVariant(qlonglong(1393));
        QTest::newRow("9 unchanged") << QStringLiteral("9") << QVariant(qlonglong(9));
        QTest::newRow("empty stays empty") << QString() << QVariant();
    }

    // Saves a new deposit line with one typed credit year and checks everything written with it.
    void creditYear()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        auto lines = opened(LineKind::Deposit);
        QVERIFY(lines->beginNew().ok());
        LineEntry e;
        e.date = QStringLiteral("1393/02/05");
        e.kind = LinesTexts::kDepositKinds[0];
        e.amount = QStringLiteral("1,000");
        e.creditYear = typed;
        const DepositLines::SaveResult r = lines->save(e);
        QVERIFY2(r.saved, qPrintable(r.notice + r.error));
        // The year is stored as a number, so it is compared through amountOf.
        const QVariant year = storedLine(QStringLiteral("sal_bestankari"));
        QCOMPARE(year.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(amountOf(year), stored.toLongLong());
        // The key, the kind and the amount were written with the line.
        QCOMPARE(storedLine(QStringLiteral("gharardad")).toString(), kContract);
        QCOMPARE(storedLine(QStringLiteral("onvan_sherkat")).toString(), kCompany);
        QCOMPARE(storedLine(QStringLiteral("t_gharardad")).toString(), QStringLiteral("1393/01/15"));
        QCOMPARE(storedLine(QStringLiteral("sep_est")).toInt(), 1);
        // "1,000" is stored as 1000 in the deposit column, and the refund column stays NULL for a
        // deposit line.
        QCOMPARE(amountOf(storedLine(QStringLiteral("mablagh_sep"))), qint64(1000));
        QVERIFY(storedLine(QStringLiteral("mablagh_est")).isNull());
        // The new line's 1000 is the whole total, since the contract had no lines before.
        QCOMPARE(m_written.last(), qint64(1000));
    }

    // saveCurrent is called from Browse, without beginEdit, on a line whose stored year is still
    // two digits.
    void resaveFromBrowseWidensStoredYear()
    {
        const QList<int> ids =
            m_office->addLines({{kContract, kCompany, 2, QStringLiteral("1393/02/01"), QString(), qlonglong(75)}});
        // The UPDATE has no WHERE, so it touches every row; only the one seeded line is present.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("UPDATE riz_seporde SET sal_bestankari = 94, t_gharardad = NULL"))
                    .ok());
        auto lines = opened(LineKind::Refund);
        QCOMPARE(lines->currentEntry().creditYear, QStringLiteral("94"));
        // Saving unchanged widens 94 to 1394, refills t_gharardad from the key and leaves the
        // refund amount at 75.
        const DepositLines::SaveResult r = lines->saveCurrent();
        QVERIFY2(r.saved, qPrintable(r.notice + r.error));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("sal_bestankari"))),
                 qint64(1394));
        QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("t_gharardad")).toString(),
                 QStringLiteral("1393/01/15"));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("mablagh_est"))),
                 qint64(75));
    }

    void amountsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        // Grouping commas are dropped and Persian digits are read. Eighteen nines is the largest
        // amount accepted, while nineteen digits are refused in refusedInput.
        QTest::newRow("grouped") << QStringLiteral("12,500,000") << qint64(12500000);
        QTest::newRow("Persian digits") << QStringLiteral("۱۲۵۰۰") << qint64(12500);
        QTest::newRow("eighteen digits") << QStringLiteral("999999999999999999") << qint64(999999999999999999LL);
    }

    void amountsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        // Refund mode stores into mablagh_est and leaves mablagh_sep NULL.
        auto lines = opened(LineKind::Refund);
        QVERIFY(lines->beginNew().ok());
        LineEntry e;
        e.amount = typed;
        QVERIFY(lines->save(e).saved);
        QCOMPARE(amountOf(storedLine(QStringLiteral("mablagh_est"))), stored);
        QVERIFY(storedLine(QStringLiteral("mablagh_sep")).isNull());
        // The one new line is the whole total.
        QCOMPARE(lines->total(), stored);
    }

    // named is the caption the refusal notice must mention. The amount caption is the deposit one
    // because these tests open in Deposit mode.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("amount with letters") << QStringLiteral("amount") << QStringLiteral("12ab") << QStringLiteral("مبلغ سپرده");
        QTest::newRow("amount of nineteen digits")
            << QStringLiteral("amount") << QStringLiteral("1234567890123456789") << QStringLiteral("مبلغ سپرده");
        QTest::newRow("negative amount") << QStringLiteral("amount") << QStringLiteral("-5") << QStringLiteral("مبلغ سپرده");
        QTest::newRow("credit number with letters")
            << QStringLiteral("creditNumber") << QStringLiteral("۴۵الف") << LinesTexts::kCreditNumberCaption;
        QTest::newRow("date of eleven characters")
            << QStringLiteral("date") << QStringLiteral("1393/02/055") << LinesTexts::kDateCaption;
        QTest::newRow("date of month 13") << QStringLiteral("date") << QStringLiteral("1405/13/00") << LinesTexts::kDateCaption;
        QTest::newRow("date completed to day 90")
            << QStringLiteral("date") << QStringLiteral("1405/05/90") << LinesTexts::kDateCaption;
        // 1404 is a common year per the row's name, so its Esfand has no day 30.
        QTest::newRow("Esfand 30 of a common year")
            << QStringLiteral("date") << QStringLiteral("1404/12/30") << LinesTexts::kDateCaption;
    }

    void refusedInput()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        // Each case edits a stored deposit of 500, changing the kind box (stored in tozihat) along
        // with one bad box.
        const QList<int> ids =
            m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(500)}});
        auto lines = opened(LineKind::Deposit);
        QVERIFY(lines->beginEdit().ok());
        LineEntry e = lines->currentEntry();
        e.kind = LinesTexts::kDepositKinds[2];
        if (box == u"amount")
            e.amount = typed;
        else if (box == u"creditNumber")
            e.creditNumber = typed;
        else
            e.date = typed;
        // The refusal stores nothing: tozihat stays NULL even though the kind was valid, the
        // amount stays 500, and only the open's 500 was written to the register.
        const DepositLines::SaveResult r = lines->save(e);
        QVERIFY(!r.saved);
        QVERIFY2(r.notice.contains(named), qPrintable(r.notice));
        // The entry stays in Edit so the clerk can correct it. cancel then returns to Browse.
        QCOMPARE(lines->mode(), DepositLines::Mode::Edit);
        // Nothing of the entry was stored, not even the boxes that were right.
        QVERIFY(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("tozihat")).isNull());
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("mablagh_sep"))),
                 qint64(500));
        QCOMPARE(m_written, QList<qint64>{500});
        lines->cancel();
        QCOMPARE(lines->mode(), DepositLines::Mode::Browse);
    }

    void databaseErrorLeavesEdit()
    {
        auto lines = opened(LineKind::Deposit);
        // History writing is on, so each line save also writes the change history.
        QVERIFY(m_office->ws().keepsHistory());
        // The change history cannot be written: the line must not be either.
        QVERIFY(breakHistoryWrites(m_office->db()) >= 0);
        QVERIFY(lines->beginNew().ok());
        LineEntry e;
        e.date = QStringLiteral("1393/02/05");
        e.amount = QStringLiteral("4,000");
        // The history write fails inside the save, and the line is not kept either.
        const DepositLines::SaveResult r = lines->save(e);
        QVERIFY(!r.saved);
        QVERIFY(!r.error.isEmpty());
        // The save stays in Edit with the typed "4,000" kept. No line exists, and only the open's
        // 0 was written.
        QCOMPARE(lines->mode(), DepositLines::Mode::Edit);
        QCOMPARE(lines->currentEntry().amount, QStringLiteral("4,000"));
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 0);
        QCOMPARE(m_written, QList<qint64>{0});
    }

    void overflowingTotalReported_data()
    {
        QTest::addColumn<int>("lines");
        // Two lines of eighteen nines total 1999999999999999998, which is nineteen digits but
        // still fits a qint64. Ten lines total 9999999999999999990, which exceeds the qint64
        // maximum of 9223372036854775807.
        QTest::newRow("beyond eighteen digits") << 2;
        QTest::newRow("beyond 64 bits") << 10;
    }

    void overflowingTotalReported()
    {
        QFETCH(int, lines);
        QList<DepositOffice::Line> rows;
        for (int i = 0; i < lines; ++i)
            rows.append({kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(999999999999999999LL)});
        QCOMPARE(m_office->addLines(rows).size(), lines);
        Status st;
        // The status is passed in so the expected failing open is judged here rather than warned.
        auto view = opened(LineKind::Deposit, &st);
        QVERIFY(!st.ok());
        // The open reports the overflow naming the deposit amount caption.
        QVERIFY2(st.message().contains(QStringLiteral("مبلغ سپرده")), qPrintable(st.message()));
        // The lines still show; nothing was written into the register.
        QVERIFY(view->isOpen());
        QCOMPARE(view->rows().count(), lines);
        QVERIFY(m_written.isEmpty());
    }

    void totalPastTheLimitRefusedBeforeStoring_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("second line of eighteen nines") << QStringLiteral("new");
        QTest::newRow("line raised past the limit") << QStringLiteral("raised");
        QTest::newRow("other workstation's line meanwhile") << QStringLiteral("elsewhere");
    }

    // A line that would carry its contract's total past eighteen digits is
    // refused with the message and not stored, however the total gets there.
    void totalPastTheLimitRefusedBeforeStoring()
    {
        QFETCH(QString, how);
        // In the "new" and "raised" cases the first line holds eighteen nines. A 1 added to it
        // gives 10^18, one digit too many, and so does raising the 0 line to 7.
        const qint64 nines = 999999999999999999LL;
        const QList<int> ids = m_office->addLines(
            {{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(how == u"elsewhere" ? 5 : nines)},
             {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(0)}});
        auto lines = opened(LineKind::Deposit);
        LineEntry e;
        e.date = QStringLiteral("1393/02/05");
        e.amount = QStringLiteral("1");
        if (how == u"raised") {
            // Moves the current row to the seeded 0 line before editing it.
            QVERIFY(lines->rows().locate(QStringLiteral("ID"), ids[1])); // the line of 0
            QVERIFY(lines->beginEdit().ok());
            e = lines->currentEntry();
            e.amount = QStringLiteral("7");
        } else {
            QVERIFY(lines->beginNew().ok());
        }
        if (how == u"elsewhere") {
            // Stored past the screens after the entry began. With lines of 5 and 0, the typed
            // 999999999999999990 alone would total 999999999999999995, within the limit. Only the
            // row stored meanwhile pushes it over, so the check has to use the lines as the
            // database holds them now.
            m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/03"), QString(), qlonglong(nines)}});
            e.amount = QStringLiteral("999999999999999990");
        }
        const int before = m_office->count(QStringLiteral("riz_seporde"));
        const DepositLines::SaveResult r = lines->save(e);
        QVERIFY(!r.saved);
        const QString message = r.notice + r.error;
        // The message names the deposit amount and the 18-digit limit.
        QVERIFY2(message.contains(QStringLiteral("مبلغ سپرده")) && message.contains(QStringLiteral("18")),
                 qPrintable(message));
        QCOMPARE(lines->mode(), DepositLines::Mode::Edit);
        // No row was added, and the raised line keeps its 0.
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), before);
        if (how == u"raised")
            QCOMPARE(amountOf(m_office->stored(QStringLiteral("riz_seporde"), ids[1], QStringLiteral("mablagh_sep"))),
                     qint64(0));
        lines->cancel();
    }

    // A line stored with a date the calendar does not have still saves as
    // it is when another of its boxes is changed.
    void storedImpossibleDateStillSaves()
    {
        // Month 13 is a date that refusedInput shows is refused when typed. Here only the amount
        // changes, and the stored date is kept as it is.
        const QList<int> ids =
            m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/13/40"), QString(), qlonglong(500)}});
        auto lines = opened(LineKind::Deposit);
        QVERIFY(lines->beginEdit().ok());
        LineEntry e = lines->currentEntry();
        e.amount = QStringLiteral("600");
        const DepositLines::SaveResult r = lines->save(e);
        QVERIFY2(r.saved, qPrintable(r.notice + r.error));
        QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), ids[0], QStringLiteral("tarikh")).toString(),
                 QStringLiteral("1393/13/40"));
    }

    // Opening writes 300. Deleting the current line, the 100 one, leaves 200 and writes it. A new
    // line of 5 then makes 205.
    void deletionRecomputesTheTotal()
    {
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(100)},
                            {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(200)}});
        auto lines = opened(LineKind::Deposit);
        QCOMPARE(lines->total(), qint64(300));
        QVERIFY(lines->removeCurrent().ok());
        QCOMPARE(lines->rows().count(), 1);
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 1);
        QCOMPARE(lines->total(), qint64(200));
        QCOMPARE(m_written, (QList<qint64>{300, 200}));

        QVERIFY(lines->beginNew().ok());
        LineEntry e;
        e.amount = QStringLiteral("5");
        QVERIFY(lines->save(e).saved);
        QCOMPARE(lines->total(), qint64(205));
        QCOMPARE(m_written.last(), qint64(205));
    }

    // Whatever changes a line, the contract's totals are stored into every
    // register row of the contract at once, in the change's transaction,
    // from the lines as the database holds them; the screen's total and
    // what it writes into the register follow, and another contract's row
    // is left alone. No register save is needed.
    void totalsStoredWithTheLines_data()
    {
        QTest::addColumn<QString>("how"); // "new", "edit", "delete"; "new after another": a line stored elsewhere first
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("deposited");
        QTest::addColumn<qint64>("refunded");
        // Seeded lines are deposits of 100 and 200 and a refund of 30. Adding 50 gives 350.
        // Editing the current line, the 100, to 160 gives 160 + 200 = 360. Deleting it leaves 200.
        // A refund of 20 makes 50, and deleting the only refund leaves 0. A line of 7 stored
        // elsewhere before the save gives 300 + 7 + 50 = 357.
        QTest::newRow("deposit line added") << "new" << 1 << "50" << qint64(350) << qint64(30);
        QTest::newRow("deposit line raised") << "edit" << 1 << "160" << qint64(360) << qint64(30);
        QTest::newRow("deposit line deleted") << "delete" << 1 << "" << qint64(200) << qint64(30);
        QTest::newRow("refund line added") << "new" << 2 << "20" << qint64(300) << qint64(50);
        QTest::newRow("last refund line deleted") << "delete" << 2 << "" << qint64(300) << qint64(0);
        QTest::newRow("another workstation's line meanwhile") << "new after another" << 1 << "50" << qint64(357)
                                                              << qint64(30);
    }

    void totalsStoredWithTheLines()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(qint64, deposited);
        QFETCH(qint64, refunded);
        // Two register rows share the contract's lines; a third is another contract.
        const QList<int> rows = {m_office->addContract(kContract, kCompany, qlonglong(300)),
                                 m_office->addContract(kContract, kCompany, qlonglong(300))};
        const int other = m_office->addContract(QStringLiteral("1402/78"), kCompany, qlonglong(77));
        // Sets the refund of every register row to 30, including the other contract's row, which
        // is why that row is later expected to keep 30.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE seporde SET mablagh_esterdad = 30")).ok());
        QCOMPARE(m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(100)},
                                     {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(200)},
                                     {kContract, kCompany, 2, QStringLiteral("1393/03/01"), QString(), qlonglong(30)},
                                     {QStringLiteral("1402/78"), kCompany, 1, QStringLiteral("1393/02/01"), QString(),
                                      qlonglong(77)}})
                     .size(),
                 4);
        auto lines = opened(LineKind(kind));
        if (how == u"delete") {
            QVERIFY(lines->removeCurrent().ok());
        } else {
            QVERIFY((how == u"edit" ? lines->beginEdit() : lines->beginNew()).ok());
            if (how == u"new after another")
                m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/03"), QString(), qlonglong(7)}});
            LineEntry e = lines->currentEntry();
            e.amount = amount;
            const DepositLines::SaveResult r = lines->save(e);
            QVERIFY2(r.saved, qPrintable(r.notice + r.error));
        }
        // Both register rows of the contract carry the new totals.
        for (int id : rows) {
            QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                     deposited);
            QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_esterdad"))),
                     refunded);
        }
        // The other contract's row keeps its 77 and 30.
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), other, QStringLiteral("mablagh_seporde"))),
                 qint64(77));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), other, QStringLiteral("mablagh_esterdad"))),
                 qint64(30));
        // Each register row's change is in the history, under its own ID.
        const QString field = kind == 1 ? QStringLiteral("mablagh_seporde") : QStringLiteral("mablagh_esterdad");
        const qint64 was = kind == 1 ? 300 : 30;
        for (int id : rows) {
            QStringList recorded;
            QVERIFY(m_office->db()
                        .exec(QStringLiteral("SELECT changes FROM audit_log WHERE table_name = 'seporde' AND row_id = ?"),
                              {id},
                              [&](const QSqlQuery &q) {
                                  for (const Auditor::FieldChange &c : Auditor::decode(q.value(0).toString()))
                                      recorded << c.field + u' ' + c.oldValue + u'>' + c.newValue;
                              })
                        .ok());
            QCOMPARE(recorded, QStringList{QStringLiteral("%1 %2>%3").arg(field).arg(was).arg(kind == 1 ? deposited : refunded)});
        }
        // The screen's total box and the register's pending row show the stored figure.
        const qint64 shown = kind == 1 ? deposited : refunded;
        QCOMPARE(lines->total(), shown);
        // Both the screen's total and the pending-row write equal the stored figure.
        QCOMPARE(m_written.last(), shown);
    }

    // Another clerk changes a line this workstation shows, then this one
    // deletes it: a line changed in a field a save would check is not
    // deleted; the view and the total show it as stored now.
    void deleteAfterAnotherWorkstation_data()
    {
        // "amount" and "document" change the line through the other workstation's save; "deleted"
        // removes it there.
        QTest::addColumn<QString>("theirs"); // "amount", "document", "deleted"
        QTest::addColumn<bool>("refused");
        QTest::newRow("amount raised there") << "amount" << true;
        QTest::newRow("document typed there") << "document" << true;
        QTest::newRow("line deleted there") << "deleted" << false;
    }

    void deleteAfterAnotherWorkstation()
    {
        QFETCH(QString, theirs);
        QFETCH(bool, refused);
        // The register starts at 2500 for lines of 2000 and 500. The current line of mine is the
        // 2000 one.
        const int contract = m_office->addContract(kContract, kCompany, qlonglong(2500));
        const QList<int> ids = m_office->addLines(
            {{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(2000)},
             {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(500)}});
        ScriptedMessages secondMessages;
        QString why;
        auto second = m_office->anotherWorkstation(secondMessages, &why);
        QVERIFY2(second, qPrintable(why));
        auto mine = opened(LineKind::Deposit);
        QCOMPARE(mine->rows().value(QStringLiteral("ID")).toInt(), ids[0]);
        DepositLines other(second->ws());
        QVERIFY(other.open(LineKind::Deposit, key()).ok());
        if (theirs == u"deleted") {
            QVERIFY(other.removeCurrent().ok());
        } else {
            QVERIFY(other.beginEdit().ok());
            LineEntry e = other.currentEntry();
            (theirs == u"amount" ? e.amount : e.document) = QStringLiteral("2,500");
            QVERIFY(other.save(e).saved);
        }

        // Whatever happens to the delete, the totals are refreshed from the database. A raised
        // amount gives 2500 + 500 = 3000, a changed document leaves 2000 + 500 = 2500, and a
        // deletion there leaves 500.
        const Status st = mine->removeCurrent();
        const qint64 total = theirs == u"amount" ? 3000 : theirs == u"document" ? 2500 : 500;
        QCOMPARE(mine->total(), total);
        QCOMPARE(m_written.last(), total);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), contract, QStringLiteral("mablagh_seporde"))), total);
        // When the line was already deleted elsewhere, the delete succeeds and one line remains.
        if (!refused) {
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QCOMPARE(mine->rows().count(), 1);
            QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 1);
            return;
        }
        // A line changed elsewhere is refused with kNotDeleted and both lines remain.
        QCOMPARE(st.message(), ChangedElsewhere::kNotDeleted);
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 2);
        // Still on the line, as the other clerk stored it.
        QCOMPARE(mine->rows().value(QStringLiteral("ID")).toInt(), ids[0]);
        QCOMPARE(theirs == u"amount" ? mine->currentEntry().amount : mine->currentEntry().document, QStringLiteral("2,500"));
        // Deleted now that it is seen as it is.
        QVERIFY(mine->removeCurrent().ok());
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 1);
        QCOMPARE(mine->total(), qint64(500));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), contract, QStringLiteral("mablagh_seporde"))),
                 qint64(500));
    }

    void cancelStaysOnTheContractLines()
    {
        // Two lines of the contract (a refund of 100 and a deposit of 200) plus a refund of
        // another contract.
        m_office->addLines({{kContract, kCompany, 2, QStringLiteral("1393/02/01"), QString(), qlonglong(100)},
                            {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(200)},
                            {QStringLiteral("other"), kCompany, 2, QStringLiteral("1393/02/02"), QString(), qlonglong(7)}});
        auto lines = opened(LineKind::Refund);
        QVERIFY(lines->beginNew().ok());
        // Cancelling a new entry adds no row and returns to the one refund line of the contract.
        lines->cancel();
        QCOMPARE(lines->mode(), DepositLines::Mode::Browse);
        QCOMPARE(lines->rows().count(), 1);
        QCOMPARE(lines->rows().value(QStringLiteral("mablagh_est")).toLongLong(), qlonglong(100));
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 3);
    }

    void orderByDateKeptAfterSave()
    {
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/05/01"), QString(), qlonglong(1)},
                            {kContract, kCompany, 1, QStringLiteral("1393/01/01"), QString(), qlonglong(2)}});
        auto lines = opened(LineKind::Deposit);
        // Orders the rows by tarikh before adding a line dated between the two seeded ones.
        QVERIFY(lines->setOrder(QStringLiteral("tarikh")).ok());
        QVERIFY(lines->beginNew().ok());
        LineEntry e;
        e.date = QStringLiteral("1393/03/01");
        QVERIFY(lines->save(e).saved);
        QStringList dates;
        for (int r = 0; r < lines->rows().count(); ++r)
            dates << lines->rows().valueAt(r, lines->rows().fieldIndex(QStringLiteral("tarikh"))).toString();
        // After the save the rows are still in date order, and the current row is the line just
        // saved.
        QCOMPARE(dates, (QStringList{QStringLiteral("1393/01/01"), QStringLiteral("1393/03/01"),
                                     QStringLiteral("1393/05/01")}));
        QCOMPARE(lines->rows().value(QStringLiteral("tarikh")).toString(), QStringLiteral("1393/03/01"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDepositLines)
#include "tst_depositlines.moc"
