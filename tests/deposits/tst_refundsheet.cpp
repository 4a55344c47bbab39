/*
 * Tests RefundSheet, which computes the figures of a refund sheet for one refund line, writes the
 * account and bank into the refund lines it counted, and hands its result to DepositReports for
 * the printed page. For each deposit kind, compute sums the contract's deposits, the refunds dated
 * before the line and those on its date, then derives refunded and remaining. writtenLines lists
 * the lines that received the account. The tests cover the counting rules, an undated line, a
 * write that fails partway, the path through the DepositLines view, and the finished page and its
 * PDF text. initTestCase_data repeats them for each engine.
 */
#include "depositlines.h"
#include "depositoffice.h"
#include "depositreports.h"
#include "linestexts.h"
#include "pdfexport.h"
#include "refundsheet.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QtTest>

namespace {

const QString kContract = QStringLiteral("1402/9");
const QString kCompany = QStringLiteral("شركت سپهر 'پارس'");
// The PDF text must show the middle digits of this account.
const QString kAccount = QStringLiteral("0105-778899-1");
const QString kBank = QStringLiteral("ملي ايران");
const QString kDate = QStringLiteral("1393/05/10");

// Returns the kind text at index k; lines of kind(k) are counted in data.rows[k].
const QString &kind(int k)
{
    return LinesTexts::kDepositKinds[k];
}

} // namespace

// The refund sheet: what counts where, which lines receive the account and
// bank, and the page it prints; on every engine of the run.
class TestRefundSheet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DepositOffice> m_office;
    QList<int> m_ids; // of the lines added by addCase(), in order

    // The document's case: the line L of 1393/05/10 (m_ids[1]) among refund
    // lines of 1393/03/01, 1393/05/10 (two) and 1393/06/01, and deposits.
    void addCase()
    {
        // Refunds of 1000 (before L), 2000 and 3000 (on L's date, kinds 0 and 2) and 6500 (after).
        // Deposits of 10000 (kind 0), 4000 (kind 2) and 999 under a kind not in the list. A refund
        // of 80 belongs to another contract.
        m_ids = m_office->addLines({
            {kContract, kCompany, 2, QStringLiteral("1393/03/01"), kind(0), qlonglong(1000)},
            {kContract, kCompany, 2, kDate, kind(0), qlonglong(2000)},
            {kContract, kCompany, 2, kDate, kind(2), qlonglong(3000)},
            {kContract, kCompany, 2, QStringLiteral("1393/06/01"), kind(0), qlonglong(6500)},
            {kContract, kCompany, 1, QStringLiteral("1393/01/10"), kind(0), qlonglong(10000)},
            {kContract, kCompany, 1, QStringLiteral("1393/07/01"), kind(2), qlonglong(4000)},
            {kContract, kCompany, 1, QStringLiteral("1393/01/10"), QStringLiteral("سپرده ديگر"), qlonglong(999)},
            {QStringLiteral("other"), kCompany, 2, kDate, kind(0), qlonglong(80)},
        });
        QCOMPARE(m_ids.size(), 8);
    }

    // Reads L's stored fields and adds the account and bank a user would enter. A failed read only
    // warns, which leaves the later asserts to fail.
    RefundLine lineL()
    {
        RefundLine l;
        const Status st = RefundSheet::readLine(m_office->db(), m_ids[1], &l);
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        l.account = kAccount;
        l.bank = kBank;
        return l;
    }

    // The stored account of each addCase line in m_ids order, with an empty string where nothing
    // was written.
    QStringList accounts()
    {
        QStringList out;
        for (int id : std::as_const(m_ids))
            out << m_office->stored(QStringLiteral("riz_seporde"), id, QStringLiteral("shoamre_hesab")).toString();
        return out;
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
        m_office = DepositOffice::create(engine, &why);
        QVERIFY2(m_office, qPrintable(why));
    }

    void cleanup() { m_office.reset(); }

    void theDocumentsCase()
    {
        addCase();
        RefundSheet sheet(m_office->db());
        RefundSheetData data;
        const Status st = sheet.compute(lineL(), &data);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(data.printed);

        // Kind 0: deposit 10000, earlier 1000, current 2000, refunded 1000 + 2000 = 3000,
        // remaining 10000 − 3000 = 7000.
        const RefundFigures &commitments = data.rows[0];
        QCOMPARE(commitments.deposit, qint64(10000));
        QCOMPARE(commitments.earlier, qint64(1000)); // "قبل": the line of 1393/03/01
        QCOMPARE(commitments.current, qint64(2000)); // "فعلی": L itself; 1393/06/01 counts nowhere
        QCOMPARE(commitments.refunded, qint64(3000));
        QCOMPARE(commitments.remaining, qint64(7000));
        // Kind 2: earlier 0 and current 3000 give refunded 3000, and the 4000 deposit of
        // 1393/07/01 leaves 4000 − 3000 = 1000.
        const RefundFigures &insurance = data.rows[2];
        QCOMPARE(insurance.deposit, qint64(4000)); // deposits count whatever their date
        QCOMPARE(insurance.earlier, qint64(0));
        QCOMPARE(insurance.current, qint64(3000)); // the second line of 1393/05/10
        QCOMPARE(insurance.remaining, qint64(1000));
        // Kinds with no lines stay at zero in every figure.
        for (int k : {1, 3, 4, 5}) {
            QCOMPARE(data.rows[k].deposit, qint64(0));
            QCOMPARE(data.rows[k].refunded, qint64(0));
        }

        // Only the three counted refund lines received the account and bank.
        QCOMPARE(accounts(), (QStringList{kAccount, kAccount, kAccount, QString(), QString(), QString(), QString(),
                                          QString()}));
        // The bank is written together with the account: it is set on a counted line and still
        // null on the refund after L's date.
        QCOMPARE(m_office->stored(QStringLiteral("riz_seporde"), m_ids[2], QStringLiteral("bank")).toString(), kBank);
        QVERIFY(m_office->stored(QStringLiteral("riz_seporde"), m_ids[3], QStringLiteral("bank")).isNull());
        // Sorted because the test does not rely on the order in which compute lists the lines.
        QList<int> written = data.writtenLines;
        std::sort(written.begin(), written.end());
        QCOMPARE(written, (QList<int>{m_ids[0], m_ids[1], m_ids[2]}));
    }

    void unpaddedDateCountsNowhere()
    {
        addCase();
        // The same day as L written without padding; the figures stay those of the base case and
        // the line receives no account.
        const QList<int> odd =
            m_office->addLines({{kContract, kCompany, 2, QStringLiteral("1393/5/10"), kind(0), qlonglong(500)}});
        RefundSheet sheet(m_office->db());
        RefundSheetData data;
        QVERIFY(sheet.compute(lineL(), &data).ok());
        QCOMPARE(data.rows[0].earlier, qint64(1000));
        QCOMPARE(data.rows[0].current, qint64(2000));
        QVERIFY(!data.writtenLines.contains(odd[0]));
        QVERIFY(m_office->stored(QStringLiteral("riz_seporde"), odd[0], QStringLiteral("shoamre_hesab")).isNull());
    }

    void remainingMayBeNegative()
    {
        // A deposit of 100 against refunds of 120 (earlier) and 180 (on the line's date): refunded
        // 300, remaining 100 − 300 = −200, kept negative.
        m_ids = m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/01/01"), kind(5), qlonglong(100)},
                                    {kContract, kCompany, 2, QStringLiteral("1393/02/01"), kind(5), qlonglong(120)},
                                    {kContract, kCompany, 2, kDate, kind(5), qlonglong(180)}});
        RefundLine l;
        QVERIFY(RefundSheet::readLine(m_office->db(), m_ids[2], &l).ok());
        RefundSheetData data;
        QVERIFY(RefundSheet(m_office->db()).compute(l, &data).ok());
        QCOMPARE(data.rows[5].refunded, qint64(300));
        QCOMPARE(data.rows[5].remaining, qint64(-200));
    }

    void lineWithoutDateDoesNothing()
    {
        addCase();
        RefundLine l = lineL();
        // Without a date compute still succeeds, but nothing is printed and no account is written.
        l.date.clear();
        RefundSheetData data;
        QVERIFY(RefundSheet(m_office->db()).compute(l, &data).ok());
        QVERIFY(!data.printed);
        QVERIFY(data.writtenLines.isEmpty());
        QCOMPARE(accounts(), QStringList(8, QString()));
    }

    void allLinesWrittenOrNone()
    {
        addCase();
        // The test depends on this workstation keeping history.
        QVERIFY(m_office->ws().keepsHistory());
        // The history of the second write cannot be stored: nothing stays.
        QVERIFY(breakHistoryWrites(m_office->db()) >= 0);
        RefundSheetData data;
        // compute fails, nothing is printed and all eight account cells stay empty, so the write
        // that succeeded before the failure does not remain either.
        const Status st = RefundSheet(m_office->ws().db()).compute(lineL(), &data);
        QVERIFY(!st.ok());
        QVERIFY(!data.printed);
        QCOMPARE(accounts(), QStringList(8, QString()));
    }

    void throughTheLinesView()
    {
        addCase();
        DepositLines lines(m_office->ws());
        // Opened in refund mode on the contract; locate makes L current, and refundSheet takes
        // that line with the given account and bank.
        QVERIFY(lines.open(LineKind::Refund, {kContract, kCompany, QStringLiteral("1393/01/15"), QStringLiteral("تملک")}).ok());
        QVERIFY(lines.rows().locate(QStringLiteral("ID"), m_ids[1]));
        RefundSheetData data;
        QVERIFY(lines.refundSheet(kAccount, kBank, &data).ok());
        QVERIFY(data.printed);
        QCOMPARE(data.rows[0].current, qint64(2000));
        // The view shows the stored state again, on the same line.
        QCOMPARE(lines.rows().value(QStringLiteral("ID")).toInt(), m_ids[1]);
        QCOMPARE(lines.rows().value(QStringLiteral("shoamre_hesab")).toString(), kAccount);

        // A line being edited is not printed from.
        QVERIFY(lines.beginEdit().ok());
        // refundSheet refuses while the edit started by beginEdit is open.
        QVERIFY(!lines.refundSheet(kAccount, kBank, &data).ok());
    }

    void printedSheet()
    {
        addCase();
        RefundSheetData data;
        QVERIFY(RefundSheet(m_office->db()).compute(lineL(), &data).ok());
        ReportBook book;
        DepositReports reports(book, m_office->db());
        // The four names fill the official:N cells in order, and the last string fills
        // siteCaption.
        RefundSigners signers{{QStringLiteral("رضا احمدي"), QStringLiteral("مريم كريمي"), QStringLiteral("علي رضايي"),
                               QStringLiteral("حسن محمدي")},
                              QStringLiteral("اداره كل نمونه")};
        ReportPages pages;
        const Status st = reports.refundSheet(data, signers, fieldsOf(m_office->ws().organisation()), &pages);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.pageSize, QSizeF(210, 297));
        const ReportPage &page = pages.page(0);
        QCOMPARE(page.texts(QStringLiteral("heading")), QStringList{QStringLiteral(" برگ استرداد سپرده - تملک")});
        QCOMPARE(page.texts(QStringLiteral("company")), QStringList{kCompany});
        // Number and date each set apart (FSI … PDI), so the number keeps its place in the line.
        QCOMPARE(page.texts(QStringLiteral("contract")),
                 QStringList{u'\u2068' + kContract + u'\u2069' + QStringLiteral("  \u20681393/01/15\u2069")});
        QCOMPARE(page.texts(QStringLiteral("account")), QStringList{kAccount});
        QCOMPARE(page.texts(QStringLiteral("bank")), QStringList{kBank});
        // Cell names pair a figure with the sheet row counted from 1: row 1 shows rows[0] and row
        // 3 shows rows[2], with the figures computed above.
        QCOMPARE(page.texts(QStringLiteral("current:1")), QStringList{QStringLiteral("2,000")});
        QCOMPARE(page.texts(QStringLiteral("earlier:1")), QStringList{QStringLiteral("1,000")});
        QCOMPARE(page.texts(QStringLiteral("refunded:1")), QStringList{QStringLiteral("3,000")});
        QCOMPARE(page.texts(QStringLiteral("remaining:1")), QStringList{QStringLiteral("7,000")});
        QCOMPARE(page.texts(QStringLiteral("current:3")), QStringList{QStringLiteral("3,000")});
        QCOMPARE(page.texts(QStringLiteral("earlier:3")), QStringList{QString()}); // a zero leaves the cell empty
        QCOMPARE(page.texts(QStringLiteral("deposit:4")), QStringList{QString()});
        QCOMPARE(page.texts(QStringLiteral("official:4")), QStringList{QStringLiteral("حسن محمدي")});
        QCOMPARE(page.texts(QStringLiteral("siteCaption")), QStringList{QStringLiteral("اداره كل نمونه")});
        // Every row label of the sheet appears somewhere on the page.
        for (const QString &label : LinesTexts::kSheetRows)
            QVERIFY2(page.texts().contains(label), qPrintable(label));

        // The PDF as a reader sees it.
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        QVERIFY(PdfExport::write(pages, ReportFonts::load(), &buffer).ok());
        // Rewinds so that the loader reads the written bytes from their start.
        buffer.seek(0);
        QPdfDocument pdf;
        pdf.load(&buffer);
        QCOMPARE(pdf.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.getAllText(0).text();
        for (const QString &figure : {QStringLiteral("10,000"), QStringLiteral("2,000"), QStringLiteral("1,000"),
                                      QStringLiteral("7,000"), QStringLiteral("778899"), kBank})
            QVERIFY2(text.contains(figure), qPrintable(figure));
        QVERIFY(!text.contains(QStringLiteral("6,500"))); // the refund after the line's date
        QVERIFY(!text.contains(QStringLiteral("999")));   // a deposit of no known kind
    }
};

QTEST_MAIN(TestRefundSheet)
#include "tst_refundsheet.moc"
