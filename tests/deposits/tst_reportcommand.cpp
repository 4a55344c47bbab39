/*
 * Runs the admin tool's report command in-process through runAdminCommand, once for each engine
 * that TestDatabase::engines() lists, and reads the PDFs it writes back with QPdfDocument. init
 * stores one contract and three deposit lines, with apostrophes in both the contract and the
 * company name; the third line has no date. writesEachReport checks that each report fits on one
 * page and shows the expected amounts. The other slots check that the account is stored only on
 * the chosen line and that bad arguments leave no file.
 */
#include "admincommands.h"
#include "depositoffice.h"
#include "linestexts.h"

#include <QPdfDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both names hold apostrophes, so the contract and company given to the lines report must pass
// through as typed.
const QString kContract = QStringLiteral("O'12");
const QString kCompany = QStringLiteral("شركت 'نيك' راه");

} // namespace

// deposit-admin report register|lines|refund-sheet: the deposit screens'
// printed outputs written to PDF without a screen, read back by Qt PDF.
class TestReportCommand : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DepositOffice> m_office;
    QTemporaryDir m_dir;
    // Collects the command's messages, which are printed when a check on the exit code fails.
    QString m_output;

    int run(const QStringList &arguments)
    {
        return runAdminCommand(arguments, &m_output);
    }

    // Concatenates the text of every page and reports the page count. A file that does not load
    // gives zero pages, so the one-page check also catches a missing PDF.
    QString pdfText(const QString &path, int *pages)
    {
        QPdfDocument pdf;
        pdf.load(path);
        *pages = pdf.pageCount();
        QString text;
        for (int p = 0; p < pdf.pageCount(); ++p)
            text += pdf.getAllText(p).text();
        return text;
    }

private Q_SLOTS:
    // Global data rows: every test slot runs once for each engine.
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
        m_office = DepositOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
        m_office->addContract(kContract, kCompany, qlonglong(987654));
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/01/10"), LinesTexts::kDepositKinds[0],
                             qlonglong(987654)},
                            {kContract, kCompany, 2, QStringLiteral("1393/04/01"), LinesTexts::kDepositKinds[0],
                             qlonglong(120000)},
                            {kContract, kCompany, 2, QString(), LinesTexts::kDepositKinds[0], qlonglong(5)}});
    }

    void cleanup() { m_office.reset(); }

    void writesEachReport_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("register") << QStringList{QStringLiteral("register")}
                                  << QStringList{QStringLiteral("987,654"), QStringLiteral("1395/02/05")};
        QTest::newRow("lines with apostrophes")
            << QStringList{QStringLiteral("lines"), QStringLiteral("--contract"), kContract, QStringLiteral("--company"),
                           kCompany}
            << QStringList{QStringLiteral("987,654"), QStringLiteral("1393/01/10")};
        QTest::newRow("refund sheet") << QStringList{QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                                                     QStringLiteral("2"), QStringLiteral("--account"),
                                                     QStringLiteral("778899"), QStringLiteral("--bank"),
                                                     LinesTexts::kBanks[1]}
                                      << QStringList{QStringLiteral("987,654"), QStringLiteral("120,000"),
                                                     QStringLiteral("867,654"), QStringLiteral("778899")};
    }

    void writesEachReport()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
        // Removes the previous row's file, so the page and text checks read only this run's
        // output.
        QFile::remove(path);
        const int code = run(QStringList{QStringLiteral("report")} + arguments
                             + QStringList{QStringLiteral("--connection"), m_office->connection(),
                                           QStringLiteral("--out"), path});
        QVERIFY2(code == 0, qPrintable(m_output));
        int pages = 0;
        const QString text = pdfText(path, &pages);
        QCOMPARE(pages, 1);
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    void refundSheetWritesTheCountedLines()
    {
        const QString path = m_dir.filePath(QStringLiteral("sheet.pdf"));
        QCOMPARE(run({QStringLiteral("report"), QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                      QStringLiteral("2"), QStringLiteral("--account"), QStringLiteral("778899"),
                      QStringLiteral("--connection"), m_office->connection(), QStringLiteral("--out"), path}),
                 0);
        QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), 2, QStringLiteral("shoamre_hesab")).toString(),
                 QStringLiteral("778899"));
        QVERIFY(m_office->stored(QStringLiteral("riz_seporde"), 3, QStringLiteral("shoamre_hesab")).isNull());
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("line without a date") << QStringList{QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                                                            QStringLiteral("3")};
        QTest::newRow("no such line") << QStringList{QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                                                     QStringLiteral("99")};
        QTest::newRow("lines without a company")
            << QStringList{QStringLiteral("lines"), QStringLiteral("--contract"), kContract};
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        const QString path = m_dir.filePath(QStringLiteral("refused.pdf"));
        const int code = run(QStringList{QStringLiteral("report")} + arguments
                             + QStringList{QStringLiteral("--connection"), m_office->connection(),
                                           QStringLiteral("--out"), path});
        QVERIFY(code != 0);
        QVERIFY(!m_output.isEmpty());
        // A refused report must leave no file at the output path.
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
