/*
 * Checks the rules of Register, the logic behind the deposit register screen, once for every
 * engine TestDatabase::engines() lists. initTestCase_data gives each test one row per engine, and
 * init builds a fresh DepositOffice for that engine so no test sees another's rows. Each test
 * drives Register through open, locate, beginNew or beginEdit, setText and save. It then reads the
 * table back through the office's stored and count helpers. DepositLines is opened on the
 * register's current key with a callback into Register::setTotal, so line totals reach the
 * register. Tests with a second workstation cover concurrent edits, deletions and line additions.
 */
#include "amount.h"
#include "audit.h"
#include "changedelsewhere.h"
#include "depositlines.h"
#include "depositoffice.h"
#include "register.h"
#include "registertexts.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Fixed texts: kKind fills noe_seporde in every complete row, and kCompany is the default company
// for contracts and lines alike.
const QString kKind = QStringLiteral("تملک");
const QString kCompany = QStringLiteral("شركت ساختماني نمونه");

// Reads a stored total through Amount::fromVariant. When that gives no value, -1 is returned, so a
// total that cannot be read fails every comparison with a real expected figure.
qint64 amountOf(const QVariant &v)
{
    return Amount::fromVariant(v).value_or(-1);
}

} // namespace

// The register's rules, driven on the logic class, on every engine of the run.
class TestRegister : public QObject
{
    Q_OBJECT

private:
    // Created in init for the current engine row and reset in cleanup. Helpers and tests reach the
    // workstation and database through it.
    std::unique_ptr<DepositOffice> m_office;

    // A register opened on the current rows.
    std::unique_ptr<Register> opened()
    {
        // The register works on the office's own workstation. Tests that need a second clerk build
        // a second Register on another workstation.
        auto reg = std::make_unique<Register>(m_office->ws());
        const Status st = reg->open();
        // A failing open is only logged, and the register is still returned. The test's next check
        // on it, such as locate or beginEdit, then reports the failure.
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return reg;
    }

    // Calls setText once per pair, in the hash's unspecified order. A refused field fails the test
    // with its key as the message. QVERIFY2 here returns only from this helper, after recording
    // the failure.
    static void type(Register &reg, const QHash<QString, QString> &texts)
    {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QVERIFY2(reg.setText(it.key(), it.value()).ok(), qPrintable(it.key()));
    }

    // The four fields whose absence requiredFields shows makes save refuse the row. Tests pass
    // their own contract and company so the pending row's key matches the lines they added.
    static QHash<QString, QString> complete(const QString &contract = QStringLiteral("1402/15"),
                                            const QString &company = kCompany)
    {
        return {{QStringLiteral("noe_seporde"), kKind},
                {QStringLiteral("gharardad"), contract},
                {QStringLiteral("t_gharardad"), QStringLiteral("1393/02/05")},
                {QStringLiteral("onvan_sherkat"), company}};
    }

    // The lines screen's logic opened on the register's pending row.
    static std::unique_ptr<DepositLines> linesOf(Workstation &ws, Register &reg, LineKind kind)
    {
        // The lambda holds the register by reference, so the register must outlive the returned
        // lines object. Each test declares its register first so it is destroyed last.
        auto lines = std::make_unique<DepositLines>(ws);
        // The callback hands every total the lines compute to the register's setTotal. This is how
        // a figure such as 700 + 300 = 1000 shows up in reg->total before the row is saved.
        const Status st = lines->open(kind, reg.currentKey(),
                                      [&reg](LineKind k, qint64 total) { return reg.setTotal(k, total); });
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return lines;
    }

    // A contract with one deposit line of 100, opened for edit in the
    // register, and a line of 50 saved from there: the lines store the
    // contract's total, 150. No register on failure.
    std::unique_ptr<Register> lineSavedFromTheRegister(const QString &contract, int *id)
    {
        *id = m_office->addContract(contract, kCompany, qlonglong(100));
        // A line row is contract, company, kind (1 for deposit lines and 2 for refund lines, as
        // the tests read them), date, an empty text and the amount. The contract's stored total of
        // 100 thus equals the sum of its lines.
        m_office->addLines({{contract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(100)}});
        auto reg = opened();
        // Both the locate and the edit must succeed, or the caller's QVERIFY(reg) fails on the
        // null result.
        if (!reg->locate(*id) || !reg->beginEdit().ok())
            return nullptr;
        auto lines = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        LineEntry entry;
        entry.date = QStringLiteral("1393/02/20");
        entry.amount = QStringLiteral("50");
        if (!lines->beginNew().ok() || !lines->save(entry).saved)
            return nullptr;
        // The lines are closed before returning, so the caller holds only the register, still in
        // edit, with 150 pushed through the callback.
        lines->close();
        return reg;
    }

private Q_SLOTS:
    // Global data: every test function below runs once per row, that is once per engine, and init
    // reads the row with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    // A failed create fails the test with the reason create wrote into why.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_office = DepositOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
    }

    void cleanup() { m_office.reset(); }

    // One row per required field; each row leaves that one field out.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("contract date missing") << QStringLiteral("t_gharardad");
        QTest::newRow("budget kind missing") << QStringLiteral("noe_seporde");
        QTest::newRow("contract number missing") << QStringLiteral("gharardad");
        QTest::newRow("contractor missing") << QStringLiteral("onvan_sherkat");
    }

    // A field outside the required four is typed as well, to show that a refusal keeps everything
    // already typed.
    void requiredFields()
    {
        QFETCH(QString, missing);
        auto reg = opened();
        QVERIFY(reg->beginNew().ok());
        QHash<QString, QString> texts = complete();
        texts.remove(missing);
        texts.insert(QStringLiteral("mozo_gharardad"), QStringLiteral("آسفالت"));
        type(*reg, texts);

        // A missing field is a notice, not a database error. The register stays in Edit with its
        // texts, and seporde stays empty.
        const Register::SaveResult r = reg->save();
        QVERIFY(!r.saved);
        QCOMPARE(r.notice, RegisterTexts::kIncomplete);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(reg->mode(), Register::Mode::Edit);
        QCOMPARE(reg->text(QStringLiteral("mozo_gharardad")), QStringLiteral("آسفالت"));
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 0);
    }

    // A date typed without leading zeros, 1393/2/5, is accepted. It is stored and shown exactly as
    // typed, not padded to 1393/02/05.
    void dateStoredAsTyped()
    {
        auto reg = opened();
        QVERIFY(reg->beginNew().ok());
        QHash<QString, QString> texts = complete();
        texts[QStringLiteral("t_gharardad")] = QStringLiteral("1393/2/5");
        type(*reg, texts);
        const Register::SaveResult r = reg->save();
        QVERIFY2(r.saved && r.notice.isEmpty() && r.error.isEmpty(), qPrintable(r.notice + r.error));
        QCOMPARE(reg->mode(), Register::Mode::Browse);
        // After a save of a new row the register's current row is the stored one, so its ID reads
        // the new key.
        const int id = reg->rows().value(QStringLiteral("ID")).toInt();
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("t_gharardad")).toString(),
                 QStringLiteral("1393/2/5"));
        QCOMPARE(reg->text(QStringLiteral("t_gharardad")), QStringLiteral("1393/2/5"));
    }

    // Each row gives the field, the text typed into it, and the column caption the refusal notice
    // must contain. The contract number is 21 characters and the subject 151.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("date of eleven characters")
            << QStringLiteral("t_gharardad") << QStringLiteral("1393/02/055") << RegisterTexts::kContractDateColumn;
        QTest::newRow("contract date of month 13")
            << QStringLiteral("t_gharardad") << QStringLiteral("1405/13/01") << RegisterTexts::kContractDateColumn;
        QTest::newRow("contract date of Mehr 31")
            << QStringLiteral("t_gharardad") << QStringLiteral("1405/07/31") << RegisterTexts::kContractDateColumn;
        QTest::newRow("contract number too long")
            << QStringLiteral("gharardad") << QStringLiteral("123456789012345678901") << RegisterTexts::kContractColumn;
        QTest::newRow("subject too long") << QStringLiteral("mozo_gharardad") << QString(151, u'ب')
                                          << RegisterTexts::kSubjectColumn;
    }

    void refusedInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        // An existing contract is edited rather than a new one entered. This checks that a refused
        // edit leaves the stored row as it was.
        const int id = m_office->addContract(QStringLiteral("77"), kCompany);
        auto reg = opened();
        QVERIFY(reg->locate(id));
        QVERIFY(reg->beginEdit().ok());
        type(*reg, {{field, typed}});
        const Register::SaveResult r = reg->save();
        QVERIFY(!r.saved);
        QVERIFY2(r.notice.contains(named), qPrintable(r.notice));
        QCOMPARE(reg->mode(), Register::Mode::Edit);
        // The refused text stays in the field, so the clerk can correct it rather than retype it.
        QCOMPARE(reg->text(field), typed);
        // Nothing of the edit reached the table.
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("gharardad")).toString(),
                 QStringLiteral("77"));
        // Both columns are checked on every row, whichever field the row typed into;
        // mozo_gharardad was never set and must still be null.
        QVERIFY(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mozo_gharardad")).isNull());
    }

    void apostrophesWork()
    {
        // The single quotes in both key values must reach the database as data. The search and the
        // save use them unchanged.
        const QString contract = QStringLiteral("12'3");
        const QString company = QStringLiteral("شركت 'نمونه' O'Neil");
        // The third line has contract 12, a prefix of 12'3 with the same company. It must not be
        // counted, so exactly two lines are found, totalling 700 + 300 = 1000.
        m_office->addLines({{contract, company, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(700)},
                            {contract, company, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(300)},
                            {QStringLiteral("12"), company, 1, QStringLiteral("1393/02/03"), QString(), qlonglong(5)}});
        auto reg = opened();
        QVERIFY(reg->beginNew().ok());
        type(*reg, complete(contract, company));
        // The lines open on a new row that is not yet saved, keyed by what was typed. Their total
        // reaches the register before the save.
        auto lines = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        QVERIFY(lines->isOpen());
        QCOMPARE(lines->rows().count(), 2);
        QCOMPARE(reg->total(LineKind::Deposit), qint64(1000));
        QVERIFY(reg->save().saved);
        const int id = reg->rows().value(QStringLiteral("ID")).toInt();
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("gharardad")).toString(), contract);
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("onvan_sherkat")).toString(), company);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 qint64(1000));
    }

    void deletingKeepsLines()
    {
        const int id = m_office->addContract(QStringLiteral("55"), kCompany, qlonglong(900));
        m_office->addLines({{QStringLiteral("55"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(400)},
                            {QStringLiteral("55"), kCompany, 1, QStringLiteral("1393/02/09"), QString(), qlonglong(500)},
                            {QStringLiteral("55"), kCompany, 2, QStringLiteral("1393/03/01"), QString(), qlonglong(60)}});
        auto reg = opened();
        QVERIFY(reg->locate(id));
        // Removing the contract deletes only the seporde row; all three lines stay in riz_seporde.
        QVERIFY(reg->removeCurrent().ok());
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 0);
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 3);

        // A new row with the same key shows those lines again and takes their totals.
        QVERIFY(reg->beginNew().ok());
        type(*reg, complete(QStringLiteral("55")));
        // The new row takes its totals from the lines: 900 deposit and 60 refund. The refund total
        // can only have come from the line, since the deleted row never stored it.
        auto deposits = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        QCOMPARE(deposits->rows().count(), 2);
        auto refunds = linesOf(m_office->ws(), *reg, LineKind::Refund);
        QCOMPARE(refunds->rows().count(), 1);
        QVERIFY(reg->save().saved);
        const int again = reg->rows().value(QStringLiteral("ID")).toInt();
        // The new row gets a key of its own, not the deleted row's.
        QVERIFY(again != id);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), again, QStringLiteral("mablagh_seporde"))),
                 qint64(900));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), again, QStringLiteral("mablagh_esterdad"))),
                 qint64(60));
    }

    // Changing gharardad from 31 to 32 does not move the line. It stays under 31, as the count
    // with the gharardad filter shows.
    void changedContractOrphansLines()
    {
        const int id = m_office->addContract(QStringLiteral("31"), kCompany, qlonglong(500));
        m_office->addLines({{QStringLiteral("31"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(500)}});
        auto reg = opened();
        QVERIFY(reg->locate(id));
        QVERIFY(reg->beginEdit().ok());
        type(*reg, {{QStringLiteral("gharardad"), QStringLiteral("32")}});
        QVERIFY(reg->save().saved);
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde"), QStringLiteral("gharardad = ?"), {QStringLiteral("31")}),
                 1);

        // Opening the lines under the new number finds none, so the callback pushes 0 into the
        // register. The save then overwrites the stored 500 with 0.
        QVERIFY(reg->beginEdit().ok());
        auto lines = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        QCOMPARE(lines->rows().count(), 0);
        QCOMPARE(lines->total(), qint64(0));
        QCOMPARE(reg->total(LineKind::Deposit), qint64(0));
        QVERIFY(reg->save().saved);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 qint64(0));
    }

    // After a line of 50 is saved from the edit, the lines have stored 150 in the row themselves.
    void cancelledRegisterKeepsStoredTotal()
    {
        int id = -1;
        auto reg = lineSavedFromTheRegister(QStringLiteral("40"), &id);
        QVERIFY(reg);
        QCOMPARE(reg->total(LineKind::Deposit), qint64(150));
        // Cancelling the register's edit does not undo what the lines wrote: the table keeps both
        // lines and the total of 150. The register's own total goes back to the 100 it read before
        // the edit.
        reg->cancel();

        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 2);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 qint64(150));
        QCOMPARE(reg->total(LineKind::Deposit), qint64(100));

        // Opening the lines again and saving the row brings the total up to date.
        QVERIFY(reg->beginEdit().ok());
        // Opening the lines pushes their total of 150 back into the register, so the next save
        // writes 150 again.
        auto lines = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        QVERIFY(reg->save().saved);
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 qint64(150));
    }

    // A line saved from the register's edit stores the contract's total with
    // its own history row; the register's save that follows writes the same
    // total and must not record a change from the figure it read before.
    void totalStoredByTheLinesIsNotRecordedAgain()
    {
        int id = -1;
        auto reg = lineSavedFromTheRegister(QStringLiteral("41"), &id);
        QVERIFY(reg);
        // A second field is changed so that the register's save writes a history row of its own.
        QVERIFY(reg->setText(QStringLiteral("tozihat"), QStringLiteral("تمديد")).ok());
        QVERIFY(reg->save().saved);

        QStringList recorded;
        // The log rows are read in ID order, with the column name quoted through the engine's
        // dialect so one statement serves every engine.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("SELECT changes FROM audit_log WHERE table_name = 'seporde' AND row_id = ? ORDER BY %1")
                              .arg(m_office->db().dialect().quote(QStringLiteral("ID"))),
                          {id},
                          [&](const QSqlQuery &q) {
                              // Each changes text decodes into field changes, recorded as field,
                              // old value, ">" and new value. An empty old value gives "tozihat >"
                              // followed by the text.
                              for (const Auditor::FieldChange &c : Auditor::decode(q.value(0).toString()))
                                  recorded << c.field + u' ' + c.oldValue + u'>' + c.newValue;
                          })
                    .ok());
        // Exactly two entries: the lines' 100>150 and the register's tozihat change. A second
        // mablagh_seporde entry would show the register recording 100>150 again.
        QCOMPARE(recorded, (QStringList{QStringLiteral("mablagh_seporde 100>150"), QStringLiteral("tozihat >تمديد")}));
    }

    void eighteenDigitTotalsExact()
    {
        // 400000000000000001 + 500000000000000002 = 900000000000000003. That is beyond the
        // integers a double holds exactly, so any pass through floating point would change the
        // last digit.
        m_office->addLines(
            {{QStringLiteral("90"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(400000000000000001LL)},
             {QStringLiteral("90"), kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(500000000000000002LL)}});
        auto reg = opened();
        QVERIFY(reg->beginNew().ok());
        type(*reg, complete(QStringLiteral("90")));
        auto lines = linesOf(m_office->ws(), *reg, LineKind::Deposit);
        // The exact sum is checked in the register before the save, in the table after it, and in
        // the register again afterwards.
        QCOMPARE(reg->total(LineKind::Deposit), qint64(900000000000000003LL));
        QVERIFY(reg->save().saved);
        const int id = reg->rows().value(QStringLiteral("ID")).toInt();
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 qint64(900000000000000003LL));
        QCOMPARE(reg->total(LineKind::Deposit), qint64(900000000000000003LL));
    }

    // A contract date stored before the dates were checked still saves as
    // it is while another field is edited.
    void storedImpossibleDateStillSaves()
    {
        const int id = m_office->addContract(QStringLiteral("78"), kCompany);
        // The impossible date is written straight to the table, past the register's checks.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE seporde SET t_gharardad = ? WHERE \"ID\" = ?"),
                                    {QStringLiteral("1393/13/40"), id})
                    .ok());
        auto reg = opened();
        QVERIFY(reg->locate(id));
        QVERIFY(reg->beginEdit().ok());
        // Only mozo_gharardad is typed. The save succeeds and the stored date comes back
        // unchanged, so the date check does not block an edit that leaves the date alone.
        type(*reg, {{QStringLiteral("mozo_gharardad"), QStringLiteral("آسفالت")}});
        const Register::SaveResult r = reg->save();
        QVERIFY2(r.saved, qPrintable(r.notice + r.error));
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("t_gharardad")).toString(),
                 QStringLiteral("1393/13/40"));
    }

    // Lines whose sum passes eighteen digits (stored by another workstation
    // or before the check) never make a total past the column's limit: the
    // row is not saved, with the lines screen's message, and keeps its total.
    void totalPastTheLimitIsNotStored()
    {
        // The contract starts with a stored total of 5, and the edit begins before any line
        // exists.
        const int id = m_office->addContract(QStringLiteral("91"), kCompany, qlonglong(5));
        auto reg = opened();
        QVERIFY(reg->locate(id));
        QVERIFY(reg->beginEdit().ok());
        // These lines are added after the edit began. Their sum, 999999999999999999 + 1 =
        // 1000000000000000000, has nineteen digits.
        m_office->addLines(
            {{QStringLiteral("91"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(999999999999999999LL)},
             {QStringLiteral("91"), kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(1)}});
        // The register itself is handed the largest eighteen-digit figure, which it accepts. The
        // save is refused all the same, naming the deposit total column and 18, and the stored 5
        // stays.
        QVERIFY(reg->setTotal(LineKind::Deposit, 999999999999999999LL).ok());
        const Register::SaveResult r = reg->save();
        QVERIFY(!r.saved);
        const QString message = r.notice + r.error;
        QVERIFY2(message.contains(RegisterTexts::kDepositTotalColumn) && message.contains(QStringLiteral("18")),
                 qPrintable(message));
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))), qint64(5));
    }

    void databaseErrorLeavesEditAndNothingWritten()
    {
        const int id = m_office->addContract(QStringLiteral("66"), kCompany);
        auto reg = opened();
        QVERIFY(reg->locate(id));
        QVERIFY(reg->beginEdit().ok());
        type(*reg, {{QStringLiteral("gharardad"), QStringLiteral("67")},
                    {QStringLiteral("tozihat"), QStringLiteral("تمديد")}});
        // The test needs the workstation to keep history; otherwise the broken history writes
        // would never be reached.
        QVERIFY(m_office->ws().keepsHistory());
        // The change history cannot be written: the change must not be either.
        const int logged = breakHistoryWrites(m_office->db());
        QVERIFY(logged >= 0);

        // The row write and its history write succeed or fail together. The table keeps 66, no log
        // row is added, and the register stays in Edit with both typed texts.
        const Register::SaveResult r = reg->save();
        QVERIFY(!r.saved);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(reg->mode(), Register::Mode::Edit);
        QCOMPARE(reg->text(QStringLiteral("gharardad")), QStringLiteral("67"));
        QCOMPARE(reg->text(QStringLiteral("tozihat")), QStringLiteral("تمديد"));
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("gharardad")).toString(),
                 QStringLiteral("66"));
        QCOMPARE(m_office->count(QStringLiteral("audit_log")), logged);
    }

    // Two clerks edit the same contract, each on a workstation of its own;
    // the first saves, then the second.
    void sameRowSavedByTwoWorkstations_data()
    {
        QTest::addColumn<QString>("firstField");
        QTest::addColumn<QString>("secondField");
        // When false, both columns are first filled with the same text, so the two clerks change a
        // value that already existed.
        QTest::addColumn<bool>("startsEmpty"); // the fields hold nothing when both read the row
        QTest::addColumn<bool>("refused");
        const QString description = QStringLiteral("tozihat");
        // The same field changed by both is refused. Different fields are both kept, and a field
        // empty when read still counts as changed by the first.
        QTest::newRow("same field") << description << description << false << true;
        QTest::newRow("different fields") << description << QStringLiteral("mozo_gharardad") << false << false;
        QTest::newRow("empty field filled by both") << description << description << true << true;
        QTest::newRow("contract number by both") << QStringLiteral("gharardad") << QStringLiteral("gharardad") << false
                                                 << true;
    }

    void sameRowSavedByTwoWorkstations()
    {
        QFETCH(QString, firstField);
        QFETCH(QString, secondField);
        QFETCH(bool, startsEmpty);
        QFETCH(bool, refused);
        const int id = m_office->addContract(QStringLiteral("81"), kCompany);
        // The UPDATE has no WHERE clause; it reaches only this contract because the table holds no
        // other row.
        if (!startsEmpty)
            QVERIFY(m_office->db()
                        .exec(QStringLiteral("UPDATE seporde SET tozihat = ?, mozo_gharardad = ?"),
                              {QStringLiteral("قبلي"), QStringLiteral("قبلي")})
                        .ok());
        // The second workstation shows its messages through this object.
        ScriptedMessages secondMessages;
        QString why;
        auto second = m_office->anotherWorkstation(secondMessages, &why);
        QVERIFY2(second, qPrintable(why));
        auto first = opened();
        Register other(second->ws());
        QVERIFY(other.open().ok());
        // Both registers read the row and enter edit before either saves, so the second works from
        // the row as it stood before the first save.
        for (Register *reg : {first.get(), &other}) {
            QVERIFY(reg->locate(id));
            QVERIFY(reg->beginEdit().ok());
        }
        type(*first, {{firstField, QStringLiteral("82 اول")}});
        QVERIFY(first->save().saved);
        type(other, {{secondField, QStringLiteral("83 دوم")}});
        const Register::SaveResult r = other.save();

        // With different fields the second save merges: both typed texts are stored.
        if (!refused) {
            QVERIFY2(r.saved && r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, firstField).toString(), QStringLiteral("82 اول"));
            QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, secondField).toString(), QStringLiteral("83 دوم"));
            return;
        }
        QVERIFY(!r.saved);
        // The refusal starts with the changed-elsewhere message and names the second clerk's field
        // by its caption, with the text that was not saved.
        QVERIFY2(r.error.startsWith(ChangedElsewhere::kMessage), qPrintable(r.error));
        QVERIFY2(r.error.contains(ChangedElsewhere::kTypedValue.arg(Register::captionOf(secondField), QStringLiteral("83 دوم"))),
                 qPrintable(r.error));
        // The first change stands, and the second register shows it, out of edit.
        QCOMPARE(m_office->stored(QStringLiteral("seporde"), id, firstField).toString(), QStringLiteral("82 اول"));
        // After the refusal the second register leaves edit and shows the first clerk's value on
        // the same contract.
        QCOMPARE(other.mode(), Register::Mode::Browse);
        QCOMPARE(other.text(firstField), QStringLiteral("82 اول"));
        QCOMPARE(other.rows().value(QStringLiteral("ID")).toInt(), id);
    }

    void rowDeletedWhileEditedElsewhere()
    {
        const int id = m_office->addContract(QStringLiteral("84"), kCompany);
        ScriptedMessages secondMessages;
        QString why;
        auto second = m_office->anotherWorkstation(secondMessages, &why);
        QVERIFY2(second, qPrintable(why));
        Register other(second->ws());
        QVERIFY(other.open().ok());
        QVERIFY(other.locate(id));
        // The second clerk is already editing when the first removes the row.
        QVERIFY(other.beginEdit().ok());
        auto first = opened();
        QVERIFY(first->locate(id));
        QVERIFY(first->removeCurrent().ok());

        type(other, {{QStringLiteral("tozihat"), QStringLiteral("دير")}});
        // This refusal is not the changed-elsewhere one. The test looks for its own text in the
        // error, and the register stays in Edit with the typed text.
        const Register::SaveResult r = other.save();
        QVERIFY(!r.saved);
        QVERIFY2(r.error.contains(QStringLiteral("ديگر وجود ندارد")), qPrintable(r.error));
        QVERIFY(!r.error.startsWith(ChangedElsewhere::kMessage));
        QCOMPARE(other.mode(), Register::Mode::Edit);
        QCOMPARE(other.text(QStringLiteral("tozihat")), QStringLiteral("دير"));
        // The failed save does not recreate the deleted row.
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 0);
    }

    // Two clerks add a line to the same contract at once, each through the
    // register on a workstation of its own, and then save the register in
    // either order: the stored totals are the sums of all the lines.
    void linesAddedAtOnceByTwoWorkstations_data()
    {
        // The kind is passed as an int and cast to LineKind: 1 gives deposit lines and 2 refund
        // lines.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("laterLineSavedFirst");
        QTest::newRow("deposits, later line's register saved first") << 1 << true;
        QTest::newRow("deposits, earlier line's register saved first") << 1 << false;
        QTest::newRow("refunds, later line's register saved first") << 2 << true;
        QTest::newRow("refunds, earlier line's register saved first") << 2 << false;
    }

    void linesAddedAtOnceByTwoWorkstations()
    {
        QFETCH(int, kind);
        QFETCH(bool, laterLineSavedFirst);
        const LineKind lineKind = LineKind(kind);
        const QString totalField = LineKinds::totalField(lineKind);
        const int id = m_office->addContract(QStringLiteral("90"), kCompany, qlonglong(100));
        // One line of 100 of the tested kind. For refunds, the table's refund total is also set to
        // 100, so the stored total matches the lines.
        m_office->addLines({{QStringLiteral("90"), kCompany, kind, QStringLiteral("1393/02/01"), QString(), qlonglong(100)}});
        if (lineKind == LineKind::Refund)
            QVERIFY(m_office->db().exec(QStringLiteral("UPDATE seporde SET mablagh_esterdad = 100")).ok());
        ScriptedMessages secondMessages;
        QString why;
        auto second = m_office->anotherWorkstation(secondMessages, &why);
        QVERIFY2(second, qPrintable(why));
        auto first = opened();
        Register other(second->ws());
        QVERIFY(other.open().ok());
        for (Register *reg : {first.get(), &other}) {
            QVERIFY(reg->locate(id));
            QVERIFY(reg->beginEdit().ok());
        }
        // Both open the lines before either adds one.
        auto firstLines = linesOf(m_office->ws(), *first, lineKind);
        auto otherLines = linesOf(second->ws(), other, lineKind);
        LineEntry entry;
        entry.date = QStringLiteral("1393/02/20");
        entry.amount = QStringLiteral("30");
        QVERIFY(firstLines->beginNew().ok());
        QVERIFY(firstLines->save(entry).saved);
        entry.amount = QStringLiteral("7");
        QVERIFY(otherLines->beginNew().ok());
        QVERIFY(otherLines->save(entry).saved);
        // The first register has 100 + 30 = 130. The second's line of 7 does not reach it until
        // its own save.
        QCOMPARE(first->total(lineKind), qint64(130));

        // By default the second register, whose line of 7 was saved later, saves first; a false
        // row swaps the order.
        QList<Register *> order{&other, first.get()};
        if (!laterLineSavedFirst)
            std::swap(order[0], order[1]);
        for (Register *reg : order) {
            const Register::SaveResult r = reg->save();
            QVERIFY2(r.saved && r.error.isEmpty(), qPrintable(r.error));
            // The register shows the stored figure.
            QCOMPARE(reg->total(lineKind), qint64(137));
        }
        QCOMPARE(amountOf(m_office->stored(QStringLiteral("seporde"), id, totalField)), qint64(137));
        // The other total was not written by either: it stays as it was.
        const LineKind otherKind = lineKind == LineKind::Deposit ? LineKind::Refund : LineKind::Deposit;
        // The other kind's total was never written. The deposit total on a refund row still holds
        // 100 from addContract. The refund total on a deposit row was never set and stays null.
        const QVariant untouched = m_office->stored(QStringLiteral("seporde"), id, LineKinds::totalField(otherKind));
        if (lineKind == LineKind::Deposit)
            QVERIFY(untouched.isNull());
        else
            QCOMPARE(amountOf(untouched), qint64(100));
        // The second workstation showed no message during any of this.
        QVERIFY(secondMessages.shown.isEmpty());
    }

    void locatesByIdForTheSearch()
    {
        QList<int> ids;
        for (int i = 0; i < 5; ++i)
            ids << m_office->addContract(QStringLiteral("C%1").arg(i), kCompany);
        auto reg = opened();
        // A freshly opened register stands on its first row.
        QCOMPARE(reg->rows().position(), 0);
        QVERIFY(reg->locate(ids[3]));
        QCOMPARE(reg->text(QStringLiteral("gharardad")), QStringLiteral("C3"));
        // The five ids just added are the only rows, so 99999 is not found. A failed locate leaves
        // the register on the row it was on.
        QVERIFY(!reg->locate(99999));
        QCOMPARE(reg->text(QStringLiteral("gharardad")), QStringLiteral("C3"));
    }

    void companyPickWritesNameAndCode()
    {
        auto reg = opened();
        QVERIFY(reg->beginNew().ok());
        // Picking a company sets both the visible name and cod_sherkat in one call.
        QVERIFY(reg->setCompany(QStringLiteral("شركت آبادگران"), 17).ok());
        QCOMPARE(reg->text(QStringLiteral("onvan_sherkat")), QStringLiteral("شركت آبادگران"));
        QCOMPARE(reg->rows().value(QStringLiteral("cod_sherkat")).toInt(), 17);
        // Accepted while no company was visible: both are emptied.
        QVERIFY(reg->setCompany(QString(), std::nullopt).ok());
        QVERIFY(reg->text(QStringLiteral("onvan_sherkat")).isEmpty());
        QVERIFY(reg->rows().value(QStringLiteral("cod_sherkat")).isNull());
    }
};

// Runs the tests without a GUI application. The moc output is included because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestRegister)
#include "tst_register.moc"
