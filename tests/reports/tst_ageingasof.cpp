#include "ageing.h"
#include "ageingcommand.h"
#include "ageingscreen.h"
#include "ageingtexts.h"
#include "datagrid.h"
#include "datebox.h"
#include "fileopener.h"
#include "office.h"
#include "recordsetmodel.h"
#include "reportbook.h"

#include <QFile>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kKavir = QStringLiteral("شرکت کوير");
const QString kCommitment = QStringLiteral("سپرده تعهدات");

// "contract|<1|1-2|2-5|>5|unreadable|held" of each row.
QStringList held(const QList<AgeingReport::Row> &rows)
{
    QStringList out;
    for (const AgeingReport::Row &r : rows) {
        QStringList cells{r.contract};
        for (qint64 v : r.held)
            cells << QString::number(v);
        cells << QString::number(r.total);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// The ageing report taken on an earlier day (a year's end): what was held
// then, the lines entered after it left out, by the report, the tool and
// the window.
class TestAgeingAsOf : public QObject
{
    Q_OBJECT

public:
    explicit TestAgeingAsOf(QString engine) : m_engine(std::move(engine)) {}

private:
    const QString m_engine;
    std::unique_ptr<Office> m_office;

    bool add(const QString &contract, int sepEst, qint64 amount, const QString &date)
    {
        const QString amountField = sepEst == 1 ? QStringLiteral("mablagh_sep") : QStringLiteral("mablagh_est");
        return m_office->db()
            .exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, sep_est, tarikh, tozihat, "
                                 "noe_seporde, ")
                      + amountField + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {contract, kKavir, sepEst, date, kCommitment, QStringLiteral("تملک"), amount})
            .ok();
    }

    // Today (the clock) is 1395/02/05. Contract 1 on 1394/12/29 held 1000
    // less the 100 refunded by then; 5000 came and 300 went back after it.
    // Contract 2 began after the year's end.
    void fill()
    {
        QVERIFY(add("1", 1, 1000, "1393/06/01"));
        QVERIFY(add("1", 2, 100, "1394/12/29")); // on the day: subtracted
        QVERIFY(add("1", 2, 300, "1395/01/10")); // after: not subtracted
        QVERIFY(add("1", 1, 5000, "1395/01/15")); // after: not counted
        QVERIFY(add("2", 1, 700, "1395/02/01"));
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        m_office = Office::create(QString(), &why, m_engine);
        QVERIFY2(m_office, qPrintable(why));
    }
    void cleanup() { m_office.reset(); }

    void heldOnTheDay_data()
    {
        QTest::addColumn<QString>("asOf");
        QTest::addColumn<QStringList>("rows");
        // Today: every line, 1000 + 5000 - 400 (the refunds take the oldest first).
        QTest::newRow("today") << QString() << QStringList{"1|5000|600|0|0|0|5600", "2|700|0|0|0|0|700"};
        QTest::newRow("year's end") << QStringLiteral("1394/12/29") << QStringList{"1|0|900|0|0|0|900"};
        // Aged on the day chosen: a year later the 1393 deposit is two years old.
        QTest::newRow("a day before the refund") << QStringLiteral("1394/12/28") << QStringList{"1|0|1000|0|0|0|1000"};
        QTest::newRow("before everything") << QStringLiteral("1393/05/31") << QStringList{};
    }
    void heldOnTheDay()
    {
        QFETCH(QString, asOf);
        QFETCH(QStringList, rows);
        fill();
        AgeingReport report(m_office->ws());
        QVERIFY(report.setAsOfDate(asOf).ok());
        QVERIFY(report.run().ok());
        QCOMPARE(held(report.rows()), rows);
        QCOMPARE(report.asOfDate(), asOf.isEmpty() ? QStringLiteral("1395/02/05") : asOf);
        QVERIFY(report.criteriaText().contains(report.asOfDate()));
    }

    void badDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no such month") << QStringLiteral("1394/13/01");
        QTest::newRow("not a date") << QStringLiteral("year end");
        QTest::newRow("Esfand 30 of a common year") << QStringLiteral("1394/12/30");
    }
    void badDate()
    {
        QFETCH(QString, text);
        AgeingReport report(m_office->ws());
        QVERIFY(report.setAsOfDate(QStringLiteral("1394/12/29")).ok());
        const Status st = report.setAsOfDate(text);
        QCOMPARE(st.message(), AgeingTexts::kBadAsOfDate.arg(text));
        QCOMPARE(report.chosenAsOfDate(), QStringLiteral("1394/12/29")); // the date held stays
    }

    void commandAsOf_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("found");   // in the PDF's first page, or the error
        QTest::addColumn<QString>("missing"); // not in the PDF
        // The tool's today is the computer's. Contract 2 (700) began after the year's end.
        QTest::newRow("year's end") << QStringList{"--as-of", "1394/12/29"} << 0 << QStringLiteral("900")
                                    << QStringLiteral("700");
        QTest::newRow("today") << QStringList{} << 0 << QStringLiteral("700") << QStringLiteral("1394/12/29");
        QTest::newRow("bad date") << QStringList{"--as-of", "1394/12/30"} << 2
                                  << AgeingTexts::kBadAsOfDate.arg("1394/12/30") << QString();
    }
    void commandAsOf()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, found);
        QFETCH(QString, missing);
        fill();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ageing.pdf"));
        QString output;
        QString errors;
        QTextStream out(&output);
        QTextStream err(&errors);
        QStringList arguments{QStringLiteral("report"), QStringLiteral("ageing"), QStringLiteral("--connection"),
                              m_office->data().connection().text(), QStringLiteral("--out"), pdf};
        arguments << extra;
        QCOMPARE(runAgeingCommand(arguments, out, err), code);
        err.flush();
        if (code != 0) {
            QVERIFY2(errors.contains(found), qPrintable(errors));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QPdfDocument doc;
        QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
        const QString text = doc.getAllText(0).text();
        QVERIFY2(text.contains(found), qPrintable(text));
        QVERIFY2(!text.contains(missing), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("1394/12/29")) || text.contains(QStringLiteral("29/12/1394")),
                 !extra.isEmpty()); // the heading names the day
    }

    // The window's date box: empty is today; a date takes the report to that day.
    void screenAsOf()
    {
        fill();
        ReportBook book(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        RecordingFileOpener opener;
        AgeingScreen screen(m_office->ws(), book, opener);
        QVERIFY(screen.asOfBox()->text().isEmpty());
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        QVERIFY(screen.grid());
        QCOMPARE(screen.grid()->model()->rowCount(), 2);
        QCOMPARE(screen.report().asOfDate(), QStringLiteral("1395/02/05"));

        screen.asOfBox()->setText(QStringLiteral("1394/12/29"));
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        QCOMPARE(screen.grid()->model()->rowCount(), 1);
        QCOMPARE(held(screen.report().rows()), QStringList{"1|0|900|0|0|0|900"});
        QVERIFY(m_office->messages.shown.isEmpty());

        screen.asOfBox()->setText(QStringLiteral("1394/13/01"));
        QTest::mouseClick(screen.showButton(), Qt::LeftButton);
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown.first().text, AgeingTexts::kBadAsOfDate.arg("1394/13/01"));
    }
};

// On each engine of the run: the date is compared in each engine's reading.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    for (const QString &engine : TestDatabase::engines()) {
        qInfo("engine: %s", qPrintable(engine));
        TestAgeingAsOf test(engine);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
#include "tst_ageingasof.moc"
