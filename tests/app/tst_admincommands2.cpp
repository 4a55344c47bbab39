/*
 * Runs the admin tool's report and export commands in-process against a small ReceiptOffice for
 * each engine. init inserts three deposits into seporde and five lines through addLine, keeping
 * the line ids in m_ids so the tests can tick lines by id. Reports are written as PDFs and read
 * back with QPdfDocument. Exports are written as .xls files and read back through XlsReadBack. The
 * values the commands write back into the lines are read with stored(). Every command goes through
 * run(), which appends the connection and captures the output in m_output.
 */
#include "../foundation/xlsreadback.h"
#include "admincommands.h"
#include "receiptoffice.h"
#include "receipttexts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <QFile>
#include <QPdfDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The two deposit kinds, taken from ReceiptTexts so the tests filter with the program's own
// strings.
const QString kCapital = ReceiptTexts::kCapital;
const QString kCurrent = ReceiptTexts::kCurrent;
const QString kAria = QStringLiteral("ساختمان آريا");
// Contains an apostrophe, so commands that filter by company are tried with a quote in the value.
const QString kNeil = QStringLiteral("O'Neil راه");

} // namespace

// deposit-admin report search|contract-status|company-status|receipt|refund-request
// and export receipt|refund-request on a small office of each engine: PDFs read back
// by Qt PDF, .xls files by xlrd, and the values the commands store.
class TestAdminCommands2 : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for each test, so ticks and write-backs from one test never reach the
    // next.
    std::unique_ptr<ReceiptOffice> m_office;
    // One folder for the whole run, with files written under fixed names, so a test that checks a
    // file's absence removes it first.
    QTemporaryDir m_dir;
    QString m_output;
    // Ids of the five lines in the order init adds them, indexed m_ids[0] to m_ids[4].
    QList<int> m_ids;

    int run(QStringList arguments)
    {
        // The connection goes last, after the command's own options.
        arguments << QStringLiteral("--connection") << m_office->data().connection().text();
        return runAdminCommand(arguments, &m_output);
    }

    // Whether the text shows the amount; inside right-to-left text the PDF
    // text comes back in visual order, the digit groups reversed ("000,030,1").
    static bool showsAmount(const QString &text, const QString &amount)
    {
        // For 1,030,000, the groups 1, 030, 000 reversed give 000,030,1. An amount without commas,
        // such as 30000, reverses to itself.
        QStringList groups = amount.split(u',');
        std::reverse(groups.begin(), groups.end());
        return text.contains(amount) || text.contains(groups.join(u','));
    }

    static QString pdfText(const QString &path)
    {
        // Joins the text of every page. A file that fails to load gives a marker containing no
        // amount, so checks for shown amounts fail and checks for absent ones pass.
        QPdfDocument pdf;
        if (pdf.load(path) != QPdfDocument::Error::None)
            return QStringLiteral("<unreadable>");
        QString text;
        for (int p = 0; p < pdf.pageCount(); ++p)
            text += pdf.getAllText(p).text();
        return text;
    }

    bool addDeposit(const QString &kind, const QString &contract, const QString &date, const QString &company,
                    qlonglong amount)
    {
        // Inserts a deposit with mablagh_esterdad at 0; refundPastTheDeposit later checks how that
        // column changes.
        return m_office->db()
            .exec(QStringLiteral("insert into seporde (noe_seporde, gharardad, t_gharardad, onvan_sherkat, "
                                 "mablagh_seporde, mablagh_esterdad) values (?, ?, ?, ?, ?, ?)"),
                  {kind, contract, date, company, amount, qlonglong(0)})
            .ok();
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
        m_office = ReceiptOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        // Contract 100 is 1,030,000 and contract 300 is 777,000, both of kind kCapital. Contract
        // 200 is 2,500,000 of kind kCurrent.
        QVERIFY(addDeposit(kCapital, QStringLiteral("100"), QStringLiteral("1393/01/15"), kAria, 1030000));
        QVERIFY(addDeposit(kCurrent, QStringLiteral("200"), QStringLiteral("1393/05/01"), kNeil, 2500000));
        QVERIFY(addDeposit(kCapital, QStringLiteral("300"), QStringLiteral("1394/02/01"), QStringLiteral("تاسيسات"),
                           777000));
        // m_ids[0] is 1,000,000 for contract 100, m_ids[1] is a 400,000 mablagh_est for 100,
        // m_ids[2] is 2,500,000 for 200, m_ids[3] is 777,000 for 300 with no t_gharardad, and
        // m_ids[4] is another 30,000 for 100.
        const QList<ReceiptOffice::Values> lines = {
            {{"gharardad", "100"}, {"t_gharardad", "1393/01/15"}, {"onvan_sherkat", kAria}, {"tarikh", "1394/01/05"},
             {"sep_est", 1}, {"noe_seporde", kCapital}, {"mablagh_sep", 1000000}, {"sh_bestankari", 501}},
            {{"gharardad", "100"}, {"t_gharardad", "1393/01/15"}, {"onvan_sherkat", kAria}, {"tarikh", "1394/01/20"},
             {"sep_est", 2}, {"noe_seporde", kCapital}, {"mablagh_est", 400000}},
            {{"gharardad", "200"}, {"t_gharardad", "1393/05/01"}, {"onvan_sherkat", kNeil}, {"tarikh", "1394/01/10"},
             {"sep_est", 1}, {"noe_seporde", kCurrent}, {"mablagh_sep", 2500000}, {"sh_bestankari", 601}},
            {{"gharardad", "300"}, {"onvan_sherkat", "تاسيسات"}, {"tarikh", "1394/02/03"}, {"sep_est", 1},
             {"noe_seporde", kCapital}, {"mablagh_sep", 777000}, {"sh_bestankari", 701}},
            {{"gharardad", "100"}, {"t_gharardad", "1393/01/15"}, {"onvan_sherkat", kAria}, {"tarikh", "1394/01/25"},
             {"sep_est", 1}, {"noe_seporde", kCapital}, {"mablagh_sep", 30000}, {"sh_bestankari", 502}},
        };
        m_ids.clear();
        for (const auto &line : lines)
            m_ids << m_office->addLine(line);
        // addLine returns -1 for a line it could not add.
        QVERIFY(!m_ids.contains(-1));
    }

    void cleanup() { m_office.reset(); }

    void writesEachReport_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        const QString report = QStringLiteral("report");
        // kCapital deposits in ascending amount, 777,000 then 1,030,000, with the total 1,807,000.
        // The kCurrent 2,500,000 must not appear.
        QTest::newRow("search by kind, ordered")
            << QStringList{report, QStringLiteral("search"), QStringLiteral("--kind"), kCapital,
                           QStringLiteral("--order"), QStringLiteral("mablagh_seporde")}
            << QStringList{QStringLiteral("777,000"), QStringLiteral("1,030,000"), QStringLiteral("1,807,000")}
            << QStringList{QStringLiteral("2,500,000")};
        // Contract dates 1393/01/15 and 1393/05/01 fall in the range; 1394/02/01 does not.
        QTest::newRow("search by contract date")
            << QStringList{report, QStringLiteral("search"), QStringLiteral("--from"), QStringLiteral("1393/01/01"),
                           QStringLiteral("--to"), QStringLiteral("1393/12/29")}
            << QStringList{QStringLiteral("1,030,000"), QStringLiteral("2,500,000")}
            << QStringList{QStringLiteral("777,000")};
        QTest::newRow("search by company")
            << QStringList{report, QStringLiteral("search"), QStringLiteral("--company"), kNeil}
            << QStringList{QStringLiteral("2,500,000")}
            << QStringList{QStringLiteral("1,030,000"), QStringLiteral("777,000")};
        // Contract 100: 1,030,000 deposited, 400,000 refunded, 630,000 left.
        QTest::newRow("contract status")
            << QStringList{report, QStringLiteral("contract-status"), QStringLiteral("--contract"), QStringLiteral("100")}
            << QStringList{QStringLiteral("1,030,000"), QStringLiteral("400,000"), QStringLiteral("630,000")}
            << QStringList{QStringLiteral("2,500,000"), QStringLiteral("777,000")};
        // Neither 1,000,000 nor 777,000 may appear, so only kNeil's figures are listed.
        QTest::newRow("company status with an apostrophe")
            << QStringList{report, QStringLiteral("company-status"), QStringLiteral("--company"), kNeil}
            << QStringList{QStringLiteral("2,500,000")}
            << QStringList{QStringLiteral("1,000,000"), QStringLiteral("777,000")};
        // kCapital lines dated 1394/01/01 to 1394/01/31 are 1,000,000 and 30,000. They are shown
        // without separators, and their total is shown as 1,030,000. The 777,000 line is dated
        // 1394/02/03 and is left out.
        QTest::newRow("receipt")
            << QStringList{report, QStringLiteral("receipt"), QStringLiteral("--kind"), kCapital, QStringLiteral("--from"),
                           QStringLiteral("1394/01/01"), QStringLiteral("--to"), QStringLiteral("1394/01/31")}
            << QStringList{QStringLiteral("1000000"), QStringLiteral("30000"), QStringLiteral("1,030,000")}
            << QStringList{QStringLiteral("777000"), QStringLiteral("2500000")};
    }

    void writesEachReport()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        // Named after the data tag, so each row writes its own PDF.
        const QString path = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        QCOMPARE(run(arguments << QStringLiteral("--out") << path), 0);
        // The output names the file it wrote.
        QVERIFY2(m_output.contains(path), qPrintable(m_output));
        const QString text = pdfText(path);
        for (const QString &s : shown)
            QVERIFY2(showsAmount(text, s), qPrintable(s + QStringLiteral(" missing from: ") + text));
        for (const QString &s : absent)
            QVERIFY2(!showsAmount(text, s), qPrintable(s + QStringLiteral(" found in: ") + text));
    }

    void searchOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("amounts");
        // Deposit amounts in ascending order.
        QTest::newRow("deposit amount") << QStringLiteral("mablagh_seporde")
                                        << QStringList{QStringLiteral("777,000"), QStringLiteral("1,030,000"),
                                                       QStringLiteral("2,500,000")};
        // Insertion order: contracts 100, 200, 300.
        QTest::newRow("ID") << QStringLiteral("ID")
                            << QStringList{QStringLiteral("1,030,000"), QStringLiteral("2,500,000"),
                                           QStringLiteral("777,000")};
        // Persian alphabetical order, Persian names before Latin ones: تاسيسات, ساختمان آريا, O'Neil راه.
        QTest::newRow("company") << QStringLiteral("onvan_sherkat")
                                 << QStringList{QStringLiteral("777,000"), QStringLiteral("1,030,000"),
                                                QStringLiteral("2,500,000")};
    }

    // Every row listed, in the order asked for.
    void searchOrder()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, amounts);
        const QString path = m_dir.filePath(QStringLiteral("order.pdf"));
        QCOMPARE(run({QStringLiteral("report"), QStringLiteral("search"), QStringLiteral("--order"), order,
                      QStringLiteral("--out"), path}),
                 0);
        const QString text = pdfText(path);
        // Each amount must appear after the previous one. A missing amount gives -1, which fails
        // even the first check, because last starts at -1.
        qsizetype last = -1;
        for (const QString &amount : amounts) {
            const qsizetype at = text.indexOf(amount);
            QVERIFY2(at > last, qPrintable(amount + QStringLiteral(" out of place in: ") + text));
            last = at;
        }
    }

    // The letter of the two ticked lines with their total; the letter number
    // and date are stored in those two lines only. (Contract 100 had 400,000
    // of its 1,030,000 refunded: refunding the deposit of 1,000,000 is past
    // what is left, and is said to be meant.)
    void refundRequestLetter()
    {
        const QString path = m_dir.filePath(QStringLiteral("refund.pdf"));
        // Ticks m_ids[0] (1,000,000, contract 100) and m_ids[3] (777,000, contract 300), whose
        // total is 1,777,000.
        const QString ticks = QStringLiteral("%1,%2").arg(m_ids[0]).arg(m_ids[3]);
        QCOMPARE(run({QStringLiteral("report"), QStringLiteral("refund-request"), QStringLiteral("--kind"), kCapital,
                      QStringLiteral("--number"), QStringLiteral("55"), QStringLiteral("--date"),
                      QStringLiteral("1395/02/05"), QStringLiteral("--tick"), ticks, QStringLiteral("--beyond-deposit"),
                      QStringLiteral("yes"), QStringLiteral("--out"), path}),
                 0);
        const QString text = pdfText(path);
        for (const QString &shown : {QStringLiteral("1,000,000"), QStringLiteral("777,000"), QStringLiteral("1,777,000")})
            QVERIFY2(showsAmount(text, shown), qPrintable(shown + QStringLiteral(" missing from: ") + text));
        QVERIFY2(!showsAmount(text, QStringLiteral("2,500,000")), qPrintable(text));
        // The number and date are written to the ticked lines; the unticked m_ids[2] has no
        // sh_name.
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("sh_name")).toString(), QStringLiteral("55"));
        QCOMPARE(m_office->stored(m_ids[3], QStringLiteral("t_name")).toString(), QStringLiteral("1395/02/05"));
        QVERIFY(!m_office->stored(m_ids[2], QStringLiteral("sh_name")).isValid());
        // Ticked lines get tik "ok" and unticked ones stay empty.
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("tik")).toString(), QStringLiteral("ok"));
        QCOMPARE(m_office->stored(m_ids[2], QStringLiteral("tik")).toString(), QString());
    }

    void exportsReceipt()
    {
        // A subfolder not made beforehand, given without an extension; the command writes path
        // plus .xls.
        const QString path = m_dir.filePath(QStringLiteral("out/receipt"));
        QCOMPARE(run({QStringLiteral("export"), QStringLiteral("receipt"), QStringLiteral("--kind"), kCapital,
                      QStringLiteral("--from"), QStringLiteral("1394/01/01"), QStringLiteral("--to"),
                      QStringLiteral("1394/01/31"), QStringLiteral("--path"), path}),
                 0);
        const QString file = path + QStringLiteral(".xls");
        QVERIFY2(m_output.contains(file), qPrintable(m_output));
        // The export's write-back marks the listed lines only.
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("a")).toString(), QStringLiteral(","));
        QCOMPARE(m_office->stored(m_ids[4], QStringLiteral("a")).toString(), QStringLiteral(","));
        QVERIFY(!m_office->stored(m_ids[3], QStringLiteral("a")).isValid());
        // Only the readback below needs xlrd; the database checks above come before it.
        REQUIRE_XLRD();
        QString why;
        const auto book = XlsReadBack::workbook(file, &why);
        QVERIFY2(book, qPrintable(why));
        // Two rows, one per listed line, with no extra header row.
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 2);
        const QJsonArray rows = (*book)[QStringLiteral("rows")].toArray();
        // A cell's value as text from the JSON readback: rows, then columns, then the v field.
        auto cell = [&](int row, int column) {
            return rows[row].toArray()[column].toObject()[QStringLiteral("v")].toString();
        };
        // Column 0 holds sh_bestankari, column 6 the amount and column 10 the company.
        QCOMPARE(cell(0, 0), QStringLiteral("501"));
        QCOMPARE(cell(0, 6), QStringLiteral("1000000"));
        QCOMPARE(cell(0, 10), kAria);
        QCOMPARE(cell(1, 0), QStringLiteral("502"));
        QCOMPARE(cell(1, 6), QStringLiteral("30000"));
    }

    // A refund past what is left of its deposit, through the tool: recorded
    // only when the command says it is meant, with the refund line and the
    // contract's refunded total; otherwise the question is answered no,
    // the command fails and nothing is stored, not even the ticks.
    void refundPastTheDeposit_data()
    {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("not said") << QStringList() << 1;
        QTest::newRow("said not to") << QStringList{QStringLiteral("--beyond-deposit"), QStringLiteral("no")} << 1;
        QTest::newRow("said to") << QStringList{QStringLiteral("--beyond-deposit"), QStringLiteral("yes")} << 0;
        // An answer the tool does not recognise is an argument error, exit 2.
        QTest::newRow("an answer the tool does not know")
            << QStringList{QStringLiteral("--beyond-deposit"), QStringLiteral("maybe")} << 2;
    }

    void refundPastTheDeposit()
    {
        QFETCH(QStringList, option);
        QFETCH(int, exitCode);
        const QString path = m_dir.filePath(QStringLiteral("past.pdf"));
        // Removed first, since every test and row shares m_dir.
        QFile::remove(path);
        // The line count before the run, to tell whether a refund line was added.
        const int lines = m_office->count();
        // Ticks m_ids[0], 1,000,000 of contract 100, which has only 630,000 left.
        QCOMPARE(run(QStringList{QStringLiteral("report"), QStringLiteral("refund-request"), QStringLiteral("--kind"),
                                 kCapital, QStringLiteral("--tick"), QString::number(m_ids[0]),
                                 QStringLiteral("--out"), path}
                     + option),
                 exitCode);
        QString refunded;
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("select mablagh_esterdad from seporde where gharardad = '100'"), {},
                          [&](const QSqlQuery &q) { refunded = q.value(0).toString(); })
                    .ok());
        // When recorded, there is one new line and the contract's refunded total goes from 0 to
        // 1,400,000: the 400,000 already refunded plus 1,000,000.
        if (exitCode == 0) {
            QCOMPARE(m_office->count(), lines + 1);
            QCOMPARE(refunded.toLongLong(), 1400000);
            QVERIFY(QFile::exists(path));
            // What was said to be meant is still told.
            QVERIFY2(m_output.contains(QStringLiteral("630,000")), qPrintable(m_output));
            return;
        }
        // Exit 1 means the question was put and answered no, so the remaining 630,000 was shown.
        // For exit 2, the output is not checked for it.
        if (exitCode == 1)
            QVERIFY2(m_output.contains(QStringLiteral("630,000")), qPrintable(m_output));
        // Nothing stored: no new line, the refunded total still 0, no PDF and no tick.
        QCOMPARE(m_office->count(), lines);
        QCOMPARE(refunded.toLongLong(), 0);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("tik")).toString(), QString());
    }

    void exportsRefundRequest()
    {
        const QString path = m_dir.filePath(QStringLiteral("refund"));
        // Ticks m_ids[2] (2,500,000, kCurrent) and m_ids[4] (30,000, kCapital) under --kind
        // kCurrent. Both appear in the export, and the unticked 777,000 does not.
        const QString ticks = QStringLiteral("%1,%2").arg(m_ids[2]).arg(m_ids[4]);
        QCOMPARE(run({QStringLiteral("export"), QStringLiteral("refund-request"), QStringLiteral("--kind"), kCurrent,
                      QStringLiteral("--number"), QStringLiteral("77"), QStringLiteral("--tick"), ticks,
                      QStringLiteral("--path"), path}),
                 0);
        const QString file = path + QStringLiteral(".xls");
        QVERIFY2(m_output.contains(file), qPrintable(m_output));
        QCOMPARE(m_office->stored(m_ids[2], QStringLiteral("sh_name")).toString(), QStringLiteral("77"));
        QCOMPARE(m_office->stored(m_ids[4], QStringLiteral("sh_name")).toString(), QStringLiteral("77"));
        QVERIFY(!m_office->stored(m_ids[0], QStringLiteral("sh_name")).isValid());
        // The history names the tool as the one who changed the ticked lines.
        QStringList users;
        // Distinct users in the history for m_ids[2] in riz_seporde: exactly deposit-admin and
        // nothing else.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("select distinct \"user\" from audit_log where table_name = ? and row_id = ?"),
                          {QStringLiteral("riz_seporde"), m_ids[2]},
                          [&](const QSqlQuery &q) { users << q.value(0).toString(); })
                    .ok());
        QCOMPARE(users, QStringList{QStringLiteral("deposit-admin")});
        REQUIRE_XLRD();
        QString why;
        const auto book = XlsReadBack::workbook(file, &why);
        QVERIFY2(book, qPrintable(why));
        QCOMPARE((*book)[QStringLiteral("nrows")].toInt(), 2);
        const QString rows = QString::fromUtf8(QJsonDocument((*book)[QStringLiteral("rows")].toArray()).toJson());
        QVERIFY2(rows.contains(QStringLiteral("2500000")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral("30000")), qPrintable(rows));
        // Quoted so that 601 must appear as a whole JSON string, not as digits inside another
        // value.
        QVERIFY2(rows.contains(QStringLiteral("\"601\"")), qPrintable(rows));
        QVERIFY2(!rows.contains(QStringLiteral("777000")), qPrintable(rows));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("--out");
        // No row may create bad.pdf; badInput checks that it is absent afterwards.
        const QString pdf = m_dir.filePath(QStringLiteral("bad.pdf"));
        // A missing required option is exit 2, and the message names that option.
        QTest::newRow("receipt without kind")
            << QStringList{QStringLiteral("report"), QStringLiteral("receipt"), QStringLiteral("--from"),
                           QStringLiteral("1394/01/01"), QStringLiteral("--to"), QStringLiteral("1394/01/31"), out, pdf}
            << 2 << QStringLiteral("--kind");
        QTest::newRow("contract status without contract")
            << QStringList{QStringLiteral("report"), QStringLiteral("contract-status"), out, pdf} << 2
            << QStringLiteral("--contract");
        QTest::newRow("export without path")
            << QStringList{QStringLiteral("export"), QStringLiteral("receipt"), QStringLiteral("--kind"), kCapital,
                           QStringLiteral("--from"), QStringLiteral("1394/01/01"), QStringLiteral("--to"),
                           QStringLiteral("1394/01/31")}
            << 2 << QStringLiteral("--path");
        QTest::newRow("unknown order")
            << QStringList{QStringLiteral("report"), QStringLiteral("search"), QStringLiteral("--order"),
                           QStringLiteral("mablagh"), out, pdf}
            << 2 << QStringLiteral("--order");
        // A tick id that is not a number.
        QTest::newRow("letters in tick")
            << QStringList{QStringLiteral("report"), QStringLiteral("refund-request"), QStringLiteral("--kind"),
                           kCapital, QStringLiteral("--tick"), QStringLiteral("1,x"), out, pdf}
            << 2 << QStringLiteral("--tick");
        // --from given alone asks for --to.
        QTest::newRow("from without to")
            << QStringList{QStringLiteral("report"), QStringLiteral("search"), QStringLiteral("--from"),
                           QStringLiteral("1393/01/01"), out, pdf}
            << 2 << QStringLiteral("--to");
        // A well-formed tick of a line not in the list gets exit 1, and the message names the id.
        QTest::newRow("tick of an unlisted line")
            << QStringList{QStringLiteral("report"), QStringLiteral("refund-request"), QStringLiteral("--kind"),
                           kCapital, QStringLiteral("--tick"), QStringLiteral("9999"), out, pdf}
            << 1 << QStringLiteral("9999");
        // An empty kind passes argument checks, exits 1 and shows the program's kIncomplete text.
        QTest::newRow("receipt of an empty kind")
            << QStringList{QStringLiteral("report"), QStringLiteral("receipt"), QStringLiteral("--kind"), QString(),
                           QStringLiteral("--from"), QStringLiteral("1394/01/01"), QStringLiteral("--to"),
                           QStringLiteral("1394/01/31"), out, pdf}
            << 1 << ReceiptTexts::kIncomplete;
        // An empty contract exits 1 with a message carrying the tool's prefix.
        QTest::newRow("empty contract")
            << QStringList{QStringLiteral("report"), QStringLiteral("contract-status"), QStringLiteral("--contract"),
                           QString(), out, pdf}
            << 1 << QStringLiteral("deposit-admin: ");
    }

    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(run(arguments), code);
        QVERIFY2(m_output.contains(message), qPrintable(m_output));
        // Whatever the failure, no PDF is left behind.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("bad.pdf"))));
        // The connection string is never echoed.
        QVERIFY2(!m_output.contains(m_office->data().connection().text()), qPrintable(m_output));
        // Argument errors also print the usage text, which names report refund-request.
        if (code == 2)
            QVERIFY2(m_output.contains(QStringLiteral("report refund-request")), qPrintable(m_output));
    }
};

QTEST_MAIN(TestAdminCommands2)
#include "tst_admincommands2.moc"
