/*
 * Exercises RefundRequest against an office database on each engine the run offers, with
 * SQLite-only cases for letter kinds, accounts and dates. setUpOffice stores five fixture lines
 * and opens a request; the helpers tick and read its grid rows by ID. addContract and storedTotal
 * write and read register rows in seporde directly, through the engine's dialect. The tests drive
 * setFilters, addChosen, accept and finishLetter. They check the stored fields through dump and
 * stored, the messages the office collected, the letter as laid out by a ReportBook, and the .xls
 * file read back through XlsReadBack.
 */
#include "amount.h"
#include "fileopener.h"
#include "receiptoffice.h"
#include "refundrequest.h"
#include "refundtexts.h"
#include "register.h"
#include "reportbook.h"
#include "reportpages.h"
#include "workstation.h"
#include "xlsreadback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The refund request on every engine of the run: ticks, the grid filter,
// the refund lines of the add button, the letter and the .xls export.
class TestRefundRequest : public QObject
{
    Q_OBJECT

private:
    const QString kCapital = RefundTexts::kCapital;
    const QString kCurrent = RefundTexts::kCurrent;
    // Fields that accept writes for a letter; dump of these shows which lines received the letter
    // number.
    const QStringList kLetterFields = {QStringLiteral("sh_name"), QStringLiteral("t_name"), QStringLiteral("tik")};
    // Fields a spreadsheet accept fills in, compared before and after to prove what an export
    // wrote or left alone.
    const QStringList kExportFields = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                       QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                       QStringLiteral("sal_bestankari"), QStringLiteral("mablagh_sep_kol"),
                                       QStringLiteral("sh_name"), QStringLiteral("t_name")};

    std::unique_ptr<ReceiptOffice> m_office;
    QList<int> m_ids;
    RecordingFileOpener m_opener;
    // Created by setUpOffice after the lines exist, and reset before the office in cleanup.
    std::unique_ptr<RefundRequest> m_request;

    // Four deposits and one earlier refund line; lines 0 and 1 share contract, depositor and amount.
    bool setUpOffice(const QString &engine)
    {
        QString why;
        m_office = ReceiptOffice::create(engine, &why);
        if (!m_office)
            return false;
        const QList<ReceiptOffice::Values> lines = {
            {{"gharardad", "100"}, {"t_gharardad", "1393/01/15"}, {"onvan_sherkat", "ساختمان آريا"}, {"sep_est", 1},
             {"noe_seporde", kCapital}, {"mablagh_sep", 1000000}, {"sh_bestankari", 501}, {"sal_bestankari", 94},
             {"radif_bestankari", 3}},
            {{"gharardad", "100"}, {"t_gharardad", "1393/01/15"}, {"onvan_sherkat", "ساختمان آريا"}, {"sep_est", 1},
             {"noe_seporde", kCapital}, {"mablagh_sep", 1000000}, {"sh_bestankari", 502}},
            {{"gharardad", "200"}, {"t_gharardad", "1393/05/01"}, {"onvan_sherkat", "O'Neil راه"}, {"sep_est", 1},
             {"noe_seporde", kCurrent}, {"mablagh_sep", 2500000}, {"sh_bestankari", 601}, {"sal_bestankari", 1393}},
            {{"gharardad", "300"}, {"onvan_sherkat", "تاسيسات"}, {"sep_est", 1}, {"noe_seporde", kCapital},
             {"mablagh_sep", 7}, {"sh_name", "قبلي"}},
            {{"gharardad", "300"}, {"onvan_sherkat", "تاسيسات"}, {"sep_est", 2}, {"noe_seporde", kCapital},
             {"mablagh_est", 7}},
        };
        m_ids.clear();
        for (const auto &line : lines)
            m_ids << m_office->addLine(line);
        // addLine returns -1 on a failed insert, and the tests then skip the engine as
        // unavailable.
        if (m_ids.contains(-1))
            return false;
        m_request = std::make_unique<RefundRequest>(m_office->ws(), m_opener);
        // open loads the grid and takes the hold; every test that uses the fixture depends on it
        // succeeding.
        return m_request->open().ok();
    }

    // Ticks the grid row of a line by its ID.
    bool tick(int id, bool on = true)
    {
        // Only rows the current filter lists can be ticked this way.
        RecordSet &rows = m_request->rows();
        const int column = rows.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < rows.count(); ++r) {
            if (rows.valueAt(r, column).toInt() == id)
                return m_request->setTicked(r, on).ok();
        }
        return false;
    }

    // IDs in the grid's current order, after whatever filter is set.
    QList<int> visibleIds()
    {
        QList<int> out;
        RecordSet &rows = m_request->rows();
        const int column = rows.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < rows.count(); ++r)
            out << rows.valueAt(r, column).toInt();
        return out;
    }

    static void engineRows()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(engine.toUtf8().constData()) << engine;
    }

    // A register row of a contract with its totals as stored; its ID (-1 on failure).
    int addContract(const QString &contract, const QString &company, const QVariant &deposited,
                    const QVariant &refunded)
    {
        int id = -1;
        const QStringList fields = {QStringLiteral("noe_seporde"), QStringLiteral("gharardad"),
                                    QStringLiteral("t_gharardad"), QStringLiteral("onvan_sherkat"),
                                    QStringLiteral("mablagh_seporde"), QStringLiteral("mablagh_esterdad")};
        // A null of qlonglong type, bound wherever a total is passed as an empty QVariant.
        const QVariant none(QMetaType::fromType<qlonglong>());
        // The dialect builds the engine's insert that hands back the new key, which is read from
        // the first column of the result.
        const Status st = m_office->db().exec(
            m_office->db().dialect().insertReturningKey(QStringLiteral("seporde"), fields),
            {kCapital, contract, QStringLiteral("1393/01/15"), company, deposited.isNull() ? none : deposited,
             refunded.isNull() ? none : refunded},
            [&](const QSqlQuery &q) { id = q.value(0).toInt(); });
        return st.ok() ? id : -1;
    }

    // A register total as stored, "NULL" when empty.
    QString storedTotal(int id, const QString &field)
    {
        QVariant v;
        (void)m_office->db().exec(QStringLiteral("SELECT %1 FROM seporde WHERE %2 = ?")
                                      .arg(field, m_office->db().dialect().quote(QStringLiteral("ID"))),
                                  {id}, [&](const QSqlQuery &q) { v = q.value(0); });
        // Amount::fromVariant reads the stored value; a value it cannot read shows as -1.
        return v.isNull() ? QStringLiteral("NULL") : QString::number(Amount::fromVariant(v).value_or(-1));
    }

    // The notice naming ticked lines of another budget kind than the request's.
    static QString otherKindNotice(const QString &kind, const QStringList &lines)
    {
        // The kind comes first, then the named lines, one per line.
        return RefundTexts::kOtherBudgetKind.arg(kind, lines.join(u'\n'));
    }

    // Null when the request has set no placeholder with that name.
    const Placeholder *placed(const QString &name) const
    {
        const auto it = m_request->placeholders().constFind(name);
        return it == m_request->placeholders().cend() ? nullptr : &*it;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_request.reset();
        m_office.reset();
        m_opener.opened.clear();
    }

    void gridFilter_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("creditNumber");
        QTest::addColumn<QString>("depositor");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("message");
        // With every box empty, the filter is only the sep_est condition, which ends every valid
        // filter.
        QTest::newRow("all boxes empty") << "" << "" << "" << "sep_est = 1" << "";
        // The parts come in the order credit entry number, depositor, amount, and are joined with
        // "and".
        QTest::newRow("credit entry number") << "" << "501" << "" << "sh_bestankari = 501 and sep_est = 1" << "";
        // Persian digits are read as 501, the same as the Latin entry above.
        QTest::newRow("Persian digits") << "" << "۵۰۱" << "" << "sh_bestankari = 501 and sep_est = 1" << "";
        // The apostrophe is doubled and the depositor is wrapped in * wildcards for like, written
        // with two spaces before like.
        QTest::newRow("depositor with an apostrophe")
            << "" << "" << "O'Neil" << "onvan_sherkat  like '*O''Neil*' and sep_est = 1" << "";
        // Grouping commas are dropped: 2,500,000 becomes 2500000, compared with mablagh_sep.
        QTest::newRow("amount tests the deposit amount") << "2,500,000" << "" << "" << "mablagh_sep = 2500000 and sep_est = 1" << "";
        QTest::newRow("all three in order")
            << "7" << "12" << "آريا" << "sh_bestankari = 12 and onvan_sherkat  like '*آريا*' and mablagh_sep = 7 and sep_est = 1"
            << "";
        // A box that is not a number yields its own message and no filter text.
        QTest::newRow("letters in the credit entry number") << "" << "12ab" << "" << "" << RefundTexts::kCreditNumberNotNumber;
        QTest::newRow("letters in the amount") << "ده" << "" << "" << "" << RefundTexts::kAmountNotNumber;
    }

    void gridFilter()
    {
        QFETCH(QString, amount);
        QFETCH(QString, creditNumber);
        QFETCH(QString, depositor);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        QString text;
        // gridFilter is static, so building the filter text needs no office.
        const Status st = RefundRequest::gridFilter({amount, creditNumber, depositor}, &text);
        QCOMPARE(st.ok(), message.isEmpty());
        // On failure the message is compared and the text ignored; on success it is the other way
        // round.
        QCOMPARE(st.ok() ? text : st.message(), st.ok() ? filter : message);
    }

    void filtersNarrowTheGrid_data() { engineRows(); }
    void filtersNarrowTheGrid()
    {
        QFETCH(QString, engine);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        // Refund lines are never listed.
        QCOMPARE(visibleIds(), (QList<int>{m_ids[0], m_ids[1], m_ids[2], m_ids[3]}));
        QVERIFY(m_request->setFilters({QStringLiteral("1000000"), QString(), QString()}).ok());
        QCOMPARE(visibleIds(), (QList<int>{m_ids[0], m_ids[1]}));
        QVERIFY(m_request->setFilters({QString(), QString(), QStringLiteral("o'neil")}).ok());
        QCOMPARE(visibleIds(), QList<int>{m_ids[2]});
        // A box that cannot be a number leaves the grid as it was.
        const Status st = m_request->setFilters({QString(), QStringLiteral("abc"), QString()});
        QCOMPARE(st.message(), RefundTexts::kCreditNumberNotNumber);
        QCOMPARE(visibleIds(), QList<int>{m_ids[2]});
    }

    void addTwiceRecordsOnce_data() { engineRows(); }
    void addTwiceRecordsOnce()
    {
        QFETCH(QString, engine);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]) && tick(m_ids[1]) && tick(m_ids[2]) && tick(m_ids[3]));
        QVERIFY(tick(m_ids[1], false));
        QVERIFY(tick(m_ids[1]));
        // Hidden by the filter, still picked.
        QVERIFY(m_request->setFilters({QString(), QString(), QStringLiteral("تاسيسات")}).ok());
        const int before = m_office->count();
        QStringList chosen;
        // The names come back in the fixture's order, including lines hidden by the current
        // filter.
        QVERIFY(m_request->addChosen(&chosen).ok());
        QCOMPARE(chosen, (QStringList{"ساختمان آريا", "ساختمان آريا", "O'Neil راه", "تاسيسات"}));
        // A second add with the same ticks lists the same four lines and adds no further refund
        // lines.
        QVERIFY(m_request->addChosen(&chosen).ok());
        QCOMPARE(chosen.size(), 4);
        // Contract 100 shares one refund line; contract 300 already had its own.
        QCOMPARE(m_office->count(), before + 2);
        // mid(before) skips the lines that existed before, so only the new refund lines are
        // compared.
        const QStringList refunds = m_office->dump({"gharardad", "t_gharardad", "onvan_sherkat", "noe_seporde",
                                                    "sep_est", "mablagh_est", "tarikh"}).mid(before);
        // Lines that share contract, depositor and amount give one refund line of that amount, not
        // their sum: contract 100 gets 1000000, not 2000000. tarikh stays NULL.
        QCOMPARE(refunds, (QStringList{
            "gharardad=100|t_gharardad=1393/01/15|onvan_sherkat=ساختمان آريا|noe_seporde=تملک|sep_est=2|mablagh_est=1000000|tarikh=NULL",
            "gharardad=200|t_gharardad=1393/05/01|onvan_sherkat=O'Neil راه|noe_seporde=هزينه ای|sep_est=2|mablagh_est=2500000|tarikh=NULL"}));
        // Back to the grid filter, which lists no refund line.
        QCOMPARE(visibleIds(), QList<int>{m_ids[3]});
    }

    // The add button's refund lines count in their contracts' refunded
    // totals at once: the register rows hold them, and the register shows
    // them when it reads its rows again. Deposit totals stay as they were.
    void addStoresTheRefundedTotals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("ticked"); // indexes of the fixture's lines
        QTest::addColumn<QStringList>("refunded"); // mablagh_esterdad of contracts 100, 200, 300 afterwards
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8() + ": ";
            QTest::newRow(QByteArray(e + "one deposit").constData())
                << engine << QList<int>{2} << QStringList{"NULL", "2500000", "7"};
            QTest::newRow(QByteArray(e + "two deposits sharing one refund line").constData())
                << engine << QList<int>{0, 1} << QStringList{"1000000", "NULL", "7"};
            QTest::newRow(QByteArray(e + "every deposit, one refunded before").constData())
                << engine << QList<int>{0, 1, 2, 3} << QStringList{"1000000", "2500000", "7"};
        }
    }

    void addStoresTheRefundedTotals()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, refunded);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        // Contract 100 deposited 2,000,000 with no refunded total; contract 300 already shows 7
        // refunded.
        const QList<int> contracts = {addContract("100", "ساختمان آريا", qlonglong(2000000), QVariant()),
                                      addContract("200", "O'Neil راه", qlonglong(2500000), QVariant()),
                                      addContract("300", "تاسيسات", qlonglong(7), qlonglong(7))};
        QVERIFY(!contracts.contains(-1));
        for (int i : std::as_const(ticked))
            QVERIFY(tick(m_ids[i]));
        // addChosen updates the register rows directly, as storedTotal reads them back straight
        // after.
        QVERIFY(m_request->addChosen(nullptr).ok());
        QStringList stored;
        for (int id : contracts)
            stored << storedTotal(id, QStringLiteral("mablagh_esterdad"));
        QCOMPARE(stored, refunded);
        // Deposit totals are left as they were.
        QCOMPARE(storedTotal(contracts[0], QStringLiteral("mablagh_seporde")), QStringLiteral("2000000"));
        QCOMPARE(storedTotal(contracts[1], QStringLiteral("mablagh_seporde")), QStringLiteral("2500000"));
        // A fresh Register reads the rows again; a NULL total reads as zero.
        Register reg(m_office->ws());
        QVERIFY(reg.open().ok());
        for (int i = 0; i < contracts.size(); ++i) {
            QVERIFY(reg.locate(contracts[i]));
            QCOMPARE(reg.total(LineKind::Refund), refunded[i] == u"NULL" ? 0 : refunded[i].toLongLong());
        }
        // No question was asked: none of these refunds goes beyond what is left.
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    // A ticked deposit whose refund would take more than is left of it
    // (of its deposit kind, and of its contract) is recorded only once the
    // user says so; the question names what is left. "No" records nothing.
    void refundBeyondTheDepositAsks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("earlier"); // refund lines stored before, see below
        QTest::addColumn<QList<int>>("ticked"); // indexes of the fixture's lines; 5 is a deposit of "سپرده بيمه"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("asked"); // the question's line; empty: no question
        QTest::addColumn<int>("added");      // refund lines recorded
        // The question names a contract by its number and depositor, joined with " - ".
        const QString contract200 = QStringLiteral("200 - O'Neil راه");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8() + ": ";
            QTest::newRow(QByteArray(e + "fully refunded in two parts, No").constData())
                << engine << "two parts" << QList<int>{2} << false
                << RefundTexts::kBeyondLine.arg(contract200, "2,500,000", "0") << 0;
            QTest::newRow(QByteArray(e + "fully refunded in two parts, Yes").constData())
                << engine << "two parts" << QList<int>{2} << true
                << RefundTexts::kBeyondLine.arg(contract200, "2,500,000", "0") << 1;
            // 500,000 refunded out of 2,500,000 leaves 2,000,000, which the question shows.
            QTest::newRow(QByteArray(e + "partly refunded").constData())
                << engine << "part" << QList<int>{2} << false
                << RefundTexts::kBeyondLine.arg(contract200, "2,500,000", "2,000,000") << 0;
            QTest::newRow(QByteArray(e + "nothing refunded yet").constData())
                << engine << "" << QList<int>{2} << false << QString() << 1;
            // The insurance deposit is refunded (in two parts); the contract's other deposit is not.
            QTest::newRow(QByteArray(e + "its deposit kind refunded, another left").constData())
                << engine << "insurance" << QList<int>{5} << false
                << RefundTexts::kBeyondLine.arg(contract200 + QStringLiteral(" - سپرده بيمه"), "400,000", "0") << 0;
            // Contract 100 had 1,500,000 of its 2,000,000 refunded: its two
            // deposits of 1,000,000 share one refund line, which is too much.
            QTest::newRow(QByteArray(e + "two ticked deposits past what is left").constData())
                << engine << "contract 100" << QList<int>{0, 1} << false
                << RefundTexts::kBeyondLine.arg(QStringLiteral("100 - ساختمان آريا"), "1,000,000", "500,000") << 0;
        }
    }

    void refundBeyondTheDepositAsks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, earlier);
        QFETCH(QList<int>, ticked);
        QFETCH(bool, answer);
        QFETCH(QString, asked);
        QFETCH(int, added);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        const QString company = QStringLiteral("O'Neil راه");
        const QString insurance = QStringLiteral("سپرده بيمه");
        auto refund = [&](const QString &contract, const QString &name, qlonglong amount, const QString &kind) {
            ReceiptOffice::Values v = {{"gharardad", contract}, {"onvan_sherkat", name}, {"sep_est", 2},
                                       {"noe_seporde", kCurrent}, {"mablagh_est", amount}};
            if (!kind.isEmpty())
                v.append({"tozihat", kind});
            return m_office->addLine(v) > 0;
        };
        // Line 5: another deposit of contract 200, of the insurance kind.
        m_ids << m_office->addLine({{"gharardad", "200"}, {"onvan_sherkat", company}, {"sep_est", 1},
                                    {"noe_seporde", kCurrent}, {"tozihat", insurance}, {"mablagh_sep", 400000}});
        if (earlier == u"two parts")
            QVERIFY(refund("200", company, 1500000, QString()) && refund("200", company, 1000000, QString()));
        else if (earlier == u"part")
            QVERIFY(refund("200", company, 500000, QString()));
        else if (earlier == u"insurance")
            QVERIFY(refund("200", company, 300000, insurance) && refund("200", company, 100000, insurance));
        else if (earlier == u"contract 100")
            QVERIFY(refund("100", QStringLiteral("ساختمان آريا"), 1500000, QString()));
        // A register row of contract 200 whose refunded total is 1234; a declined question must
        // leave that value untouched.
        const int contract = addContract("200", company, qlonglong(2900000), qlonglong(1234));
        QVERIFY(m_request->open().ok());
        for (int i : std::as_const(ticked))
            QVERIFY(tick(m_ids[i]));
        const int before = m_office->count();
        // The scripted answer to the one question expected.
        m_office->messages.answers = {answer};
        QStringList chosen;
        const Status st = m_request->addChosen(&chosen);

        QCOMPARE(m_office->count(), before + added);
        if (asked.isEmpty()) {
            QVERIFY(m_office->messages.shown.isEmpty());
            QVERIFY2(st.ok(), qPrintable(st.message()));
            return;
        }
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Question);
        // The question is the beyond-deposit text around the line, followed on a new line by the
        // prompt to record anyway.
        QCOMPARE(m_office->messages.shown[0].text, RefundTexts::kBeyondDeposit.arg(asked) + u'\n' + RefundTexts::kRecordBeyond);
        if (answer) {
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QCOMPARE(chosen.size(), ticked.size());
            return;
        }
        // Declined: nothing recorded, the register's total as it was, no error to show.
        QVERIFY(st.isCancelled());
        QVERIFY(chosen.isEmpty());
        // After a declined question, neither the returned names nor the request's own chosen list
        // keep anything.
        QVERIFY(m_request->chosen().isEmpty());
        QCOMPARE(storedTotal(contract, QStringLiteral("mablagh_esterdad")), QStringLiteral("1234"));
    }

    // Every ticked line is in the letter, whatever its budget kind; lines of
    // another kind than the letter's are named to the user. The two forms
    // of yeh are one kind.
    void letterNamesLinesOfAnotherKind_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("named");
        // A line is named by a fixed prefix, then contract, depositor and amount with grouping
        // commas, then its kind after " : ".
        const QString current = QStringLiteral("قرارداد 200 - O'Neil راه - 2,500,000 : ") + kCurrent;
        const QString capital = QStringLiteral("قرارداد 100 - ساختمان آريا - 1,000,000 : ") + kCapital;
        QTest::newRow("capital letter with a current deposit") << QList<int>{0, 2} << kCapital << QStringList{current};
        QTest::newRow("current letter with a capital deposit") << QList<int>{0, 2} << kCurrent << QStringList{capital};
        // When every ticked line matches the letter's kind, nothing is named.
        QTest::newRow("every line of the letter's kind") << QList<int>{0, 1, 3} << kCapital << QStringList();
        QTest::newRow("kind typed with the Arabic yeh") << QList<int>{2} << QStringLiteral("هزينه اي") << QStringList();
        // A kind that no line has: the ticked capital line is named.
        QTest::newRow("a kind of the office's own")
            << QList<int>{0} << QStringLiteral("ساير") << QStringList{capital};
    }

    void letterNamesLinesOfAnotherKind()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, kind);
        QFETCH(QStringList, named);
        if (!setUpOffice(QStringLiteral("sqlite")))
            QSKIP("engine not available");
        for (int i : std::as_const(ticked))
            QVERIFY(tick(m_ids[i]));
        // A paper letter with no path; the fields run kind, path, budget kind, letter number and
        // letter date.
        QCOMPARE(m_request->accept({RefundRequest::Kind::Paper, QString(), kind, QStringLiteral("ن-3"),
                                    QStringLiteral("1395/02/05")}),
                 RefundRequest::Outcome::ShowLetter);
        // While the letter is shown, the grid holds only the ticked lines.
        QCOMPARE(m_request->rows().count(), ticked.size());
        m_request->finishLetter();
        // A single notice that names every line of another kind, or no message at all.
        QCOMPARE(m_office->messages.texts(), named.isEmpty() ? QStringList() : QStringList{otherKindNotice(kind, named)});
        for (int i : std::as_const(ticked))
            QCOMPARE(m_office->stored(m_ids[i], QStringLiteral("sh_name")).toString(), QStringLiteral("ن-3"));
    }

    void reopenClearsEveryTick_data() { engineRows(); }
    void reopenClearsEveryTick()
    {
        QFETCH(QString, engine);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]));
        // Unticking a line that was never ticked still succeeds.
        QVERIFY(tick(m_ids[2], false));
        // Another workstation ticks a line a moment before.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE riz_seporde SET tik = ? WHERE \"ID\" = ?"),
                                    {QStringLiteral("ok"), m_ids[3]}).ok());
        // A second open of the same request clears every stored tick, both this workstation's and
        // the one written above.
        QVERIFY(m_request->open().ok());
        for (int id : std::as_const(m_ids))
            QVERIFY2(m_office->stored(id, QStringLiteral("tik")).toString().isEmpty(), qPrintable(QString::number(id)));
        // The reloaded grid shows no row as ticked; isTicked decides from the stored value.
        const int tik = m_request->rows().fieldIndex(QStringLiteral("tik"));
        for (int r = 0; r < m_request->rows().count(); ++r)
            QVERIFY(!RefundRequest::isTicked(m_request->rows().valueAt(r, tik)));
    }

    // A ticked line hidden by the filter still prints; only ticked lines get the letter number.
    void letter_data() { engineRows(); }
    void letter()
    {
        QFETCH(QString, engine);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]) && tick(m_ids[2]));
        QVERIFY(m_request->setFilters({QString(), QString(), QStringLiteral("آريا")}).ok());
        const RefundRequest::Request request{RefundRequest::Kind::Paper, QString(), kCapital, QStringLiteral("ن-7"),
                                             QStringLiteral("1395/02/05")};
        // Counts the audit_log rows of a riz_seporde line; -1 if the query returns nothing.
        auto history = [this](int id) {
            int n = -1;
            (void)m_office->db().exec(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE table_name = ? AND row_id = ?"),
                                      {QStringLiteral("riz_seporde"), id}, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
            return n;
        };
        const int historyBefore = history(m_ids[0]);
        QCOMPARE(m_request->accept(request), RefundRequest::Outcome::ShowLetter);
        // The letter number is a recorded change of the line.
        QCOMPARE(history(m_ids[0]), historyBefore + 1);
        QCOMPARE(m_office->messages.texts(),
                 QStringList{otherKindNotice(kCapital, {QStringLiteral("قرارداد 200 - O'Neil راه - 2,500,000 : ") + kCurrent})});
        // During the letter, the grid holds the two ticked lines whatever the filter.
        QCOMPARE(visibleIds(), (QList<int>{m_ids[0], m_ids[2]}));

        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        // The placeholders the request set are copied into a fresh book before layout.
        for (auto it = m_request->placeholders().cbegin(); it != m_request->placeholders().cend(); ++it)
            QVERIFY(book.setPlaceholder(RefundRequest::kTemplate, it.key(), it.value()).ok());
        ReportPages pages;
        const Status st = book.layout(RefundRequest::kTemplate, m_request->rows(), fieldsOf(m_office->ws().organisation()), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        const ReportPage &page = pages.page(0);
        // The total of the two printed lines: 1,000,000 + 2,500,000 = 3,500,000.
        QCOMPARE(page.texts(RefundRequest::kTotalPlaceholder), QStringList{QStringLiteral("3,500,000")});
        QCOMPARE(page.texts(RefundRequest::kKindPlaceholder), QStringList{QStringLiteral("( تملک )")});
        // For a capital letter, the account placeholder prints the organisation's capital account.
        QCOMPARE(page.texts(RefundRequest::kAccountPlaceholder), QStringList{ReceiptOffice::kCapitalAccount});
        QCOMPARE(page.texts(RefundRequest::kProvincePlaceholder), QStringList{ReceiptOffice::kProvince});
        QCOMPARE(page.texts(QStringLiteral("cell:mablagh_sep")), (QStringList{"1,000,000", "2,500,000"}));
        QCOMPARE(page.texts(QStringLiteral("cell:sh_name")), (QStringList{"ن-7", "ن-7"}));
        QCOMPARE(page.texts(QStringLiteral("cell:sh_bestankari")), (QStringList{"501", "601"}));
        QVERIFY(page.texts().contains(QStringLiteral("17150")));

        m_request->finishLetter();
        QCOMPARE(visibleIds(), (QList<int>{m_ids[0], m_ids[1]}));
        // The unticked line the grid listed keeps its letter number empty.
        QCOMPARE(m_office->dump(kLetterFields), (QStringList{
            "sh_name=ن-7|t_name=1395/02/05|tik=ok", "sh_name=NULL|t_name=NULL|tik=NULL",
            "sh_name=ن-7|t_name=1395/02/05|tik=ok", "sh_name=قبلي|t_name=NULL|tik=NULL",
            "sh_name=NULL|t_name=NULL|tik=NULL"}));
    }

    void account_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("account");
        QTest::newRow("capital budget") << QStringList{kCapital} << "sh_hesab_tamalok";
        QTest::newRow("current budget") << QStringList{kCurrent} << "sh_hesab_hazinei";
        // A kind with no account of its own keeps the placeholder set by the previous letter.
        QTest::newRow("another kind keeps the previous account") << QStringList{kCurrent, "ساير"} << "sh_hesab_hazinei";
        // As the first letter, such a kind sets no account placeholder at all.
        QTest::newRow("another kind at first refers to nothing") << QStringList{"ساير"} << "";
    }

    void account()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QString, account);
        if (!setUpOffice(QStringLiteral("sqlite")))
            QSKIP("engine not available");
        for (const QString &kind : kinds) {
            // Each letter is finished before the next one, and the placeholder carries over
            // between them.
            QCOMPARE(m_request->accept({RefundRequest::Kind::Paper, QString(), kind, QString(), QString()}),
                     RefundRequest::Outcome::ShowLetter);
            m_request->finishLetter();
        }
        const Placeholder *p = placed(RefundRequest::kAccountPlaceholder);
        if (account.isEmpty())
            QVERIFY(!p);
        else
            QCOMPARE(p ? *p : Placeholder::literal(QString()), Placeholder::organisationField(account));
    }

    void exportTwice_data() { engineRows(); }
    void exportTwice()
    {
        REQUIRE_XLRD();
        QFETCH(QString, engine);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]) && tick(m_ids[2]));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("refund"));
        const RefundRequest::Request request{RefundRequest::Kind::Spreadsheet, path, kCurrent, QStringLiteral("ن-8"),
                                             QStringLiteral("1395/02/06")};
        QCOMPARE(m_request->accept(request), RefundRequest::Outcome::Exported);
        QCOMPARE(m_office->messages.texts(),
                 QStringList{otherKindNotice(kCurrent, {QStringLiteral("قرارداد 100 - ساختمان آريا - 1,000,000 : ") + kCapital})});
        const QStringList afterOnce = m_office->dump(kExportFields);
        QCOMPARE(afterOnce[0], QStringLiteral("a=,|b=,|c=,|d=,|e=,|f=,|sal_bestankari=1394|mablagh_sep_kol=1000000|sh_name=ن-8|t_name=1395/02/06"));
        QCOMPARE(afterOnce[1], QStringLiteral("a=NULL|b=NULL|c=NULL|d=NULL|e=NULL|f=NULL|sal_bestankari=NULL|mablagh_sep_kol=NULL|sh_name=NULL|t_name=NULL"));
        QCOMPARE(afterOnce[2], QStringLiteral("a=,|b=,|c=,|d=,|e=,|f=,|sal_bestankari=1393|mablagh_sep_kol=2500000|sh_name=ن-8|t_name=1395/02/06"));
        QFile file(path + QStringLiteral(".xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray first = file.readAll();
        file.close();
        // A second export with the same request leaves the stored values and the file bytes
        // unchanged, and hands the file to the opener again.
        QCOMPARE(m_request->accept(request), RefundRequest::Outcome::Exported);
        QCOMPARE(m_office->dump(kExportFields), afterOnce);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first);
        QCOMPARE(m_opener.opened.size(), 2);
        // The grid is back on its own filter, ticks kept.
        QCOMPARE(visibleIds(), (QList<int>{m_ids[0], m_ids[1], m_ids[2], m_ids[3]}));
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("tik")).toString(), QStringLiteral("ok"));

        QString why;
        const auto book = XlsReadBack::workbook(file.fileName(), &why);
        QVERIFY2(book, qPrintable(why));
        // One sheet, two rows for the two ticked lines, and thirteen columns.
        QCOMPARE((*book)[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sheet 1")});
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 2);
        QCOMPARE((*book)[QStringLiteral("ncols")].toInt(), 13);
        // Comma separator cells alternate with values: the letter number and date as text, then
        // numbers.
        const QJsonObject comma{{"t", "s"}, {"v", ","}, {"f", "General"}};
        auto number = [](const char *v) {
            return QJsonValue(QJsonObject{{"t", "n"}, {"v", v}, {"f", RefundRequest::kIntegerFormat}});
        };
        auto text = [](const QString &v) { return QJsonValue(QJsonObject{{"t", "s"}, {"v", v}, {"f", "General"}}); };
        const QJsonArray rows = (*book)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows[0].toArray(), (QJsonArray{text("ن-8"), comma, text("1395/02/06"), comma, number("501"), comma,
                                                number("1394"), comma, number("3"), comma, number("1000000"), comma,
                                                number("1000000")}));
        QCOMPARE(rows[1].toArray(), (QJsonArray{text("ن-8"), comma, text("1395/02/06"), comma, number("601"), comma,
                                                number("1393"), comma, QJsonValue(), comma, number("2500000"), comma,
                                                number("2500000")}));
    }

    // A ticked line past what a double holds: columns K and M keep every
    // digit the paper letter prints; other amounts stay numbers.
    void wideAmounts_data()
    {
        // The rows give engine, amount and asText for each case.
        XlsReadBack::wideAmountRows(TestDatabase::engines());
    }

    void wideAmounts()
    {
        REQUIRE_XLRD();
        QFETCH(QString, engine);
        QFETCH(qlonglong, amount);
        QFETCH(bool, asText);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        // The wide line is added after setUpOffice, so the request is reopened to list it.
        const int wide = m_office->addLine({{"gharardad", "400"}, {"onvan_sherkat", "بزرگ"}, {"sep_est", 1},
                                            {"noe_seporde", kCapital}, {"mablagh_sep", amount}, {"sh_bestankari", 777}});
        QVERIFY(wide > 0);
        QVERIFY(m_request->open().ok());
        QVERIFY(tick(m_ids[2]) && tick(wide));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("refund"));
        QCOMPARE(m_request->accept({RefundRequest::Kind::Spreadsheet, path, kCapital, QStringLiteral("ن-8"),
                                    QStringLiteral("1395/02/06")}),
                 RefundRequest::Outcome::Exported);
        QCOMPARE(m_office->messages.texts(),
                 QStringList{otherKindNotice(kCapital, {QStringLiteral("قرارداد 200 - O'Neil راه - 2,500,000 : ") + kCurrent})});

        QString why;
        const auto read = XlsReadBack::workbook(path + QStringLiteral(".xls"), &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE((*read)[QStringLiteral("problems")].toArray(), QJsonArray());
        // The reader reports rows 0 to 2 and columns 0 to 13, with no problems.
        QCOMPARE((*read)[QStringLiteral("dimensions")].toArray(), (QJsonArray{0, 2, 0, 13}));
        const QJsonArray rows = (*read)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 2);
        // Columns K and M of the comment above are indexes 10 and 12 of the export fields.
        const int k = int(RefundRequest::exportFields().indexOf(QStringLiteral("mablagh_sep")));
        const int m = int(RefundRequest::exportFields().indexOf(QStringLiteral("mablagh_sep_kol")));
        QCOMPARE(k, 10);
        QCOMPARE(m, 12);
        // A too-wide amount is written as a right-aligned text cell that keeps the integer format;
        // otherwise it is a number.
        QJsonObject expected{{"t", asText ? "s" : "n"}, {"v", QString::number(amount)},
                             {"f", RefundRequest::kIntegerFormat}};
        if (asText)
            expected.insert(QStringLiteral("a"), QStringLiteral("right"));
        QCOMPARE(rows[1][k].toObject(), expected);
        QCOMPARE(rows[1][m].toObject(), expected);
        // Its credit entry number 777 stays a plain number.
        QCOMPARE(rows[1][4].toObject(), (QJsonObject{{"t", "n"}, {"v", "777"}, {"f", RefundRequest::kIntegerFormat}}));
        const QJsonObject ordinary{{"t", "n"}, {"v", "2500000"}, {"f", RefundRequest::kIntegerFormat}};
        QCOMPARE(rows[0][k].toObject(), ordinary);
        QCOMPARE(rows[0][m].toObject(), ordinary);

        // The paper letter of the same lines: its digits, grouped in threes, are the file's.
        QCOMPARE(m_request->accept({RefundRequest::Kind::Paper, QString(), kCapital, QStringLiteral("ن-8"),
                                    QStringLiteral("1395/02/06")}),
                 RefundRequest::Outcome::ShowLetter);
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        for (auto it = m_request->placeholders().cbegin(); it != m_request->placeholders().cend(); ++it)
            QVERIFY(book.setPlaceholder(RefundRequest::kTemplate, it.key(), it.value()).ok());
        ReportPages pages;
        const Status laid = book.layout(RefundRequest::kTemplate, m_request->rows(), fieldsOf(m_office->ws().organisation()), &pages);
        QVERIFY2(laid.ok(), qPrintable(laid.message()));
        // With the grouping commas removed, the printed amounts equal the file's values, row by
        // row.
        QStringList printed = pages.page(0).texts(QStringLiteral("cell:mablagh_sep"));
        for (QString &text : printed)
            text.remove(u',');
        QStringList written;
        for (const QJsonValue &row : rows)
            written << row[k][QStringLiteral("v")].toString();
        QCOMPARE(printed, written);
        m_request->finishLetter();
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("messages");
        const int paper = int(RefundRequest::Kind::Paper);
        const int excel = int(RefundRequest::Kind::Spreadsheet);
        // The message expected for an empty spreadsheet path, given literally.
        const QString noPath = QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد");
        for (const QString &engine : TestDatabase::engines()) {
            const QByteArray e = engine.toUtf8() + ": ";
            QTest::newRow(QByteArray(e + "empty budget kind").constData())
                << engine << paper << "" << "" << QStringList{RefundTexts::kIncomplete};
            QTest::newRow(QByteArray(e + "Excel with an empty path").constData())
                << engine << excel << kCapital << "" << QStringList{noPath};
            QTest::newRow(QByteArray(e + "Excel with an unwritable path").constData())
                << engine << excel << kCapital << "blocker/refund" << QStringList{"<error>"};
        }
    }

    // Nothing is written: no letter number, no export values, no file.
    void badInput()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(QString, budget);
        QFETCH(QString, path);
        QFETCH(QStringList, messages);
        if (!setUpOffice(engine))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]) && tick(m_ids[2]));
        const QStringList before = m_office->dump(kExportFields);
        QTemporaryDir dir;
        // Created empty, so that the path blocker/refund runs through a file.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // An empty path stays empty; any other path is placed inside the temporary directory.
        const RefundRequest::Request request{RefundRequest::Kind(kind), path.isEmpty() ? path : dir.filePath(path),
                                             budget, QStringLiteral("ن-9"), QStringLiteral("1395/02/07")};
        const auto outcome = m_request->accept(request);
        QVERIFY(outcome == RefundRequest::Outcome::Incomplete || outcome == RefundRequest::Outcome::Failed);
        QCOMPARE(m_office->messages.shown.size(), 1);
        // The system's error text varies, so only the message kind is checked.
        if (messages.first() == QStringLiteral("<error>"))
            QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        else
            QCOMPARE(m_office->messages.texts(), messages);
        QCOMPARE(m_office->dump(kExportFields), before);
        QVERIFY(m_opener.opened.isEmpty());
        // No file was created beside the blocker.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocker"});
        // The grid is back on its filter and shows the stored state.
        QCOMPARE(visibleIds().size(), 4);
        // The current row shows no letter number, so nothing of the failed accept was stored.
        QVERIFY(m_request->rows().value(QStringLiteral("sh_name")).isNull());
    }

    // The warning, and the letter is made anyway with the date as typed.
    void shortLetterDate()
    {
        if (!setUpOffice(QStringLiteral("sqlite")))
            QSKIP("engine not available");
        QVERIFY(tick(m_ids[0]));
        // A short date warns but does not stop the letter.
        QCOMPARE(m_request->accept({RefundRequest::Kind::Paper, QString(), kCapital, QStringLiteral("1"),
                                    QStringLiteral("95/2/5")}),
                 RefundRequest::Outcome::ShowLetter);
        QCOMPARE(m_office->messages.texts(), QStringList{RefundTexts::kBadLetterDate});
        // The date is stored exactly as typed, not completed.
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("t_name")).toString(), QStringLiteral("95/2/5"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRefundRequest)
#include "tst_refundrequest.moc"
