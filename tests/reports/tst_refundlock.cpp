/*
 * Checks the database hold of the refund request when two workstations share one office database,
 * on every engine the run offers. setUp adds three deposit lines and a second TestWorkstation.
 * That workstation shares the data, the clock and default settings, but has its own message
 * collector. tick finds a grid row by ID and ticks it. The tests open requests on both sides and
 * compare the refusal texts, the stored tik values and the line counts. RefundLock::expireForTest
 * ages a hold so that the other side can take it over.
 */
#include "fileopener.h"
#include "receiptoffice.h"
#include "refundlock.h"
#include "refundrequest.h"
#include "refundtexts.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QtTest>

// Two workstations on one database and the refund request: one makes
// requests at a time, and one that lost its hold stores nothing.
class TestRefundLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReceiptOffice> m_office;
    // The second workstation's messages, kept apart from the office's, so the texts each side
    // shows can be checked separately.
    ScriptedMessages m_otherMessages;
    std::unique_ptr<TestWorkstation> m_other;
    RecordingFileOpener m_opener;
    // IDs of the three lines setUp adds; -1 marks a failed add.
    QList<int> m_ids;

    bool setUp(const QString &engine)
    {
        QString why;
        m_office = ReceiptOffice::create(engine, &why);
        if (!m_office)
            return false;
        m_ids.clear();
        for (int i = 0; i < 3; ++i) {
            // Contracts 100, 101 and 102 with amounts 1000, 2000 and 3000, so every line is
            // distinct.
            m_ids << m_office->addLine({{"gharardad", QString::number(100 + i)}, {"onvan_sherkat", "آريا"},
                                        {"sep_est", 1}, {"noe_seporde", RefundTexts::kCapital},
                                        {"mablagh_sep", 1000 * (i + 1)}});
        }
        // Shares the office's data and clock, so both workstations see the same rows and the same
        // time.
        m_other = TestWorkstation::create(m_office->data(), m_office->clock, m_otherMessages, SiteSettings(), &why);
        return m_other && !m_ids.contains(-1);
    }

    // Searches only the rows the request's grid currently lists; returns false if the ID is not
    // there or the tick fails.
    static bool tick(RefundRequest &request, int id)
    {
        RecordSet &rows = request.rows();
        const int column = rows.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < rows.count(); ++r) {
            if (rows.valueAt(r, column).toInt() == id)
                return request.setTicked(r, true).ok();
        }
        return false;
    }

    static void engineRows()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(engine.toUtf8().constData()) << engine;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_other.reset();
        m_office.reset();
    }

    // While one workstation has the request open, another is told where
    // and touches nothing; once it is closed the other gets it.
    void oneWorkstationAtATime_data() { engineRows(); }
    void oneWorkstationAtATime()
    {
        QFETCH(QString, engine);
        QVERIFY(setUp(engine));
        RefundRequest mine(m_office->ws(), m_opener);
        QVERIFY(mine.open().ok());
        QVERIFY(tick(mine, m_ids[0]));

        RefundRequest theirs(m_other->ws(), m_opener);
        // The refusal names the holder's computer and the user recorded as making the change.
        const Status refused = theirs.open();
        QVERIFY(!refused.ok());
        QCOMPARE(refused.message(), RefundTexts::kHeldElsewhere.arg(m_office->ws().computerName(),
                                                                     m_office->ws().changedBy()));
        QVERIFY(!theirs.isHeld());
        // Their opening cleared nothing.
        QCOMPARE(m_office->stored(m_ids[0], QStringLiteral("tik")).toString(), RefundRequest::kTicked);
        QVERIFY(tick(mine, m_ids[1]));

        mine.close();
        // Once the first side has closed, the other side's open succeeds and clears the tick the
        // first side left behind.
        QVERIFY(theirs.open().ok());
        QVERIFY(m_office->stored(m_ids[0], QStringLiteral("tik")).isNull());
        // And back: now the first one is told.
        QVERIFY(!mine.open().ok());
        theirs.close();
        QVERIFY(mine.open().ok());
    }

    // A workstation that ended without letting go (its lease ran out) is
    // taken over; whatever it then tries is refused and stores nothing,
    // and the letter of the one that took over stands on its own lines only.
    void takenOverStoresNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        for (const QString &engine : TestDatabase::engines()) {
            for (const char *action : {"tick", "add", "letter", "file"})
                QTest::newRow(qPrintable(engine + u' ' + QLatin1String(action))) << engine << QString::fromLatin1(action);
        }
    }
    void takenOverStoresNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        QVERIFY(setUp(engine));
        RefundRequest stale(m_office->ws(), m_opener);
        QVERIFY(stale.open().ok());
        QVERIFY(tick(stale, m_ids[0]));

        RefundRequest fresh(m_other->ws(), m_opener);
        QVERIFY(!fresh.open().ok());
        // Ages the first workstation's hold; before this call, the second side's open is refused.
        QVERIFY(RefundLock::expireForTest(m_office->db(), 1).ok());
        QVERIFY(fresh.open().ok());
        QVERIFY(tick(fresh, m_ids[1]));
        // The number of refund lines before the stale action; the action must add none.
        const int refundsBefore = m_office->count(QStringLiteral("sep_est = 2"));

        Status st;
        if (action == u"tick") {
            RecordSet &rows = stale.rows();
            const int column = rows.fieldIndex(QStringLiteral("ID"));
            for (int r = 0; r < rows.count(); ++r) {
                if (rows.valueAt(r, column).toInt() == m_ids[2])
                    st = stale.setTicked(r, true);
            }
        } else if (action == u"add") {
            // nullptr means the names of the chosen lines are not wanted back.
            st = stale.addChosen(nullptr);
        } else {
            RefundRequest::Request r;
            r.budgetKind = RefundTexts::kCapital;
            r.letterNumber = QStringLiteral("A-1");
            r.letterDate = QStringLiteral("1395/02/05");
            if (action == u"file") {
                r.kind = RefundRequest::Kind::Spreadsheet;
                // A temporary path unique to this process; no .xls file may appear beside it.
                r.path = QDir::temp().filePath(QStringLiteral("refundlock-%1").arg(QCoreApplication::applicationPid()));
            }
            QCOMPARE(stale.accept(r), RefundRequest::Outcome::Failed);
            // accept returns only an outcome, so the message the office showed last is wrapped in
            // a Status and checked like the other actions.
            st = Status::failure(m_office->messages.shown.isEmpty() ? QString() : m_office->messages.shown.last().text);
            if (action == u"file")
                QVERIFY(!QFile::exists(r.path + QStringLiteral(".xls")));
        }
        QVERIFY(!st.ok());
        QVERIFY2(st.message().startsWith(RefundTexts::kTakenOver), qPrintable(st.message()));
        QVERIFY(!stale.isHeld());
        // The refused stale action left no tick, no refund line and no letter number.
        QVERIFY(m_office->stored(m_ids[2], QStringLiteral("tik")).isNull());
        QCOMPARE(m_office->count(QStringLiteral("sep_est = 2")), refundsBefore);
        QCOMPARE(m_office->count(QStringLiteral("sh_name = 'A-1'")), 0);

        // The one that took over still works, on its own lines.
        RefundRequest::Request letter;
        letter.budgetKind = RefundTexts::kCapital;
        letter.letterNumber = QStringLiteral("B-1");
        letter.letterDate = QStringLiteral("1395/02/05");
        // The workstation that took over records its letter on the line it ticked, as a single
        // stored letter number.
        QCOMPARE(fresh.accept(letter), RefundRequest::Outcome::ShowLetter);
        fresh.finishLetter();
        QCOMPARE(m_office->count(QStringLiteral("sh_name = 'B-1'")), 1);
        QCOMPARE(m_office->stored(m_ids[1], QStringLiteral("sh_name")).toString(), QStringLiteral("B-1"));
    }

    // A database an earlier version made has no lock table: the program
    // still opens, and the refund request says what to run.
    void olderDatabaseSaysWhatToRun()
    {
        QVERIFY(setUp(QStringLiteral("sqlite")));
        // Dropping the lock table after setUp makes the database look like one made by an earlier
        // version.
        QVERIFY(m_office->db().exec(QStringLiteral("DROP TABLE refund_lock")).ok());
        QString why;
        ScriptedMessages messages;
        // A new workstation on the same data still starts without the lock table; only the refund
        // request's open reports it.
        auto again = TestWorkstation::create(m_office->data(), m_office->clock, messages, SiteSettings(), &why);
        QVERIFY2(again, qPrintable(why));
        RefundRequest request(again->ws(), m_opener);
        const Status st = request.open();
        QCOMPARE(st.message(), RefundTexts::kNoLockTable);
    }
};

QTEST_MAIN(TestRefundLock)
#include "tst_refundlock.moc"
