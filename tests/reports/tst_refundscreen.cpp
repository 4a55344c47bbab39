/*
 * Drives RefundScreen through its grid model, filter boxes, chosen list, and add and accept
 * buttons. init() stores two lines, builds the screen over the office's workstation, a ReportBook,
 * a recording file opener and a KeyboardRule, and replaces the report preview with a counter. It
 * then waits for the window to be active. cleanup() releases any held row arrival and destroys the
 * screen before the office. Each test reads results back through the model, the office's scripted
 * messages and the stored tik column.
 */
#include "exportpathbox.h"
#include "fileopener.h"
#include "keyboardrule.h"
#include "receiptoffice.h"
#include "refundgridmodel.h"
#include "refundscreen.h"
#include "refundtexts.h"
#include "reportbook.h"
#include "reportpreview.h"
#include "rowarrival.h"
#include "workstation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The refund request window: the check-box column, the filter boxes, the
// add button and accept. The rules themselves are tested on the logic.
class TestRefundScreen : public QObject
{
    Q_OBJECT

private:
    // Owns the database the screen reads through ws(); cleanup() resets it only after m_screen.
    std::unique_ptr<ReceiptOffice> m_office;
    std::unique_ptr<ReportBook> m_book;
    // Passed into the screen by reference; declared before m_screen, so it is destroyed after it.
    RecordingFileOpener m_opener;
    // Every layout the KeyboardRule callback is asked for, in order.
    QStringList m_layouts;
    std::unique_ptr<KeyboardRule> m_keyboard;
    std::unique_ptr<RefundScreen> m_screen;
    QList<int> m_ids;
    // Counts preview runs; reset in init() because the same object serves every test function.
    int m_previews = 0;

    // Reads the tik column of one line straight from the office, so tests see what was written
    // rather than what the grid shows.
    QVariant storedTik(int id) { return m_office->stored(id, QStringLiteral("tik")); }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window over RefundRequest, whose SQL runs on every engine in tst_refundrequest.
        m_office = ReceiptOffice::create(QStringLiteral("sqlite"), &why);
        // why carries the reason create() failed, so a setup failure prints it.
        QVERIFY2(m_office, qPrintable(why));
        // The first line starts with tik "ok" so the opening test can show it cleared; its
        // sh_bestankari 501 is the one the credit number tests type.
        m_ids = {m_office->addLine({{"gharardad", "100"}, {"onvan_sherkat", "آريا"}, {"sep_est", 1},
                                    {"mablagh_sep", 1000000}, {"sh_bestankari", 501}, {"tik", "ok"}}),
                 m_office->addLine({{"gharardad", "200"}, {"onvan_sherkat", "راه"}, {"sep_est", 1},
                                    {"mablagh_sep", 2500000}, {"sh_bestankari", 601}})};
        // DEPOSIT_SOURCE_DIR is a string macro joined at compile time with "/templates".
        m_book = std::make_unique<ReportBook>(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        // Records each layout the rule asks for in m_layouts.
        m_keyboard = std::make_unique<KeyboardRule>([this](const QString &layout) { m_layouts << layout; });
        m_screen = std::make_unique<RefundScreen>(m_office->ws(), *m_book, m_opener, *m_keyboard);
        m_previews = 0;
        // The preview is handed to this lambda, which only counts it; addAndAccept expects exactly
        // one run.
        m_screen->setPreviewRun([this](ReportPreview &) { ++m_previews; });
        m_screen->show();
        m_screen->activateWindow();
        // The key and mouse clicks in the tests need an active window; setup fails here if it
        // never becomes active.
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    }

    void cleanup()
    {
        // RowArrival's hold is static, so a test that failed while holding would otherwise carry
        // it into the next test.
        RowArrival::setHeld(false);
        // Screen first, since it was built over the office's workstation.
        m_screen.reset();
        m_office.reset();
        m_layouts.clear();
    }

    void openingClearsTicksAndCheckBoxStores()
    {
        QVERIFY(storedTik(m_ids[0]).toString().isEmpty());
        RefundGridModel *model = m_screen->gridModel();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex first = model->index(0, RefundGridModel::Tick);
        QCOMPARE(model->data(first, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A tick is written through to the store at once as "ok"; unticking writes "no" rather
        // than emptying it.
        QVERIFY(model->setData(first, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(storedTik(m_ids[0]).toString(), QStringLiteral("ok"));
        QCOMPARE(model->data(first, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model->setData(first, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(storedTik(m_ids[0]).toString(), QStringLiteral("no"));
        QCOMPARE(model->headerData(RefundGridModel::Amount, Qt::Horizontal).toString(), RefundTexts::kAmountColumn);
    }

    void lettersInCreditNumberBox()
    {
        // Only the letter raises the notice, and exactly one notice is expected for the two keys.
        QTest::keyClicks(m_screen->creditNumberFilter(), QStringLiteral("5x"));
        QCOMPARE(m_office->messages.texts(), QStringList{RefundTexts::kCreditNumberNotNumber});
        // "5" alone narrowed the grid before the letter came.
        QCOMPARE(m_screen->gridModel()->rowCount(), 0);
        // Backspace drops the letter, leaving "5"; "01" makes 501, the first line's sh_bestankari,
        // so one row shows.
        QTest::keyClick(m_screen->creditNumberFilter(), Qt::Key_Backspace);
        QTest::keyClicks(m_screen->creditNumberFilter(), QStringLiteral("01"));
        QCOMPARE(m_screen->gridModel()->rowCount(), 1);
    }

    void addAndAccept()
    {
        RefundGridModel *model = m_screen->gridModel();
        // Ticks row 1, the second line, which has sh_bestankari 601 and no tik.
        QVERIFY(model->setData(model->index(1, RefundGridModel::Tick), Qt::Checked, Qt::CheckStateRole));
        // The filter then hides the ticked line, yet add still takes it: the chosen list shows its
        // name.
        QTest::keyClicks(m_screen->creditNumberFilter(), QStringLiteral("501"));
        m_screen->addButton()->click();
        QCOMPARE(m_screen->chosenList()->count(), 1);
        QCOMPARE(m_screen->chosenList()->item(0)->text(), QStringLiteral("راه"));
        QCOMPARE(model->rowCount(), 1);
        // setEditText sets the budget kind without choosing an item from the box's list.
        m_screen->budgetKindBox()->setEditText(RefundTexts::kCapital);
        m_screen->acceptButton()->click();
        QCOMPARE(m_previews, 1);
        // The notice names the line as gharardad, onvan_sherkat and mablagh_sep joined by " - ",
        // with 2500000 grouped as 2,500,000.
        QCOMPARE(model->rowCount(), 1);
        // The ticked line has no budget kind: the one notice names it.
        QCOMPARE(m_office->messages.texts(),
                 QStringList{RefundTexts::kOtherBudgetKind.arg(
                     RefundTexts::kCapital, RefundTexts::kOtherBudgetKindLine.arg(QStringLiteral("200 - راه - 2,500,000"),
                                                                                 RefundTexts::kNoBudgetKind))});
    }

    // A refund past what is left of its deposit, declined: the question
    // only, no error box; nothing chosen or recorded.
    void declinedRefundPastTheDeposit()
    {
        // A sep_est 2 line of 600000 for gharardad 100: against the first line's 1,000,000 it
        // leaves 400,000, the figure the question must name.
        QVERIFY(m_office->addLine({{"gharardad", "100"}, {"onvan_sherkat", "آريا"}, {"sep_est", 2},
                                   {"mablagh_est", 600000}}) > 0);
        RefundGridModel *model = m_screen->gridModel();
        QVERIFY(model->setData(model->index(0, RefundGridModel::Tick), Qt::Checked, Qt::CheckStateRole));
        // Counted before add, to show that declining writes no line.
        const int lines = m_office->count();
        // The next question gets the answer no.
        m_office->messages.answers = {false};
        m_screen->addButton()->click();
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Question);
        QVERIFY2(m_office->messages.shown[0].text.contains(QStringLiteral("400,000")),
                 qPrintable(m_office->messages.shown[0].text));
        QCOMPARE(m_screen->chosenList()->count(), 0);
        QCOMPARE(m_office->count(), lines);
        QCOMPARE(model->rowCount(), 2);
    }

    // The first lines show at once and the rest arrive while the user works:
    // a depositor typed and a line ticked before they arrive give what they
    // give once every line is there.
    void filterAndTickWhileLinesArrive()
    {
        {
            // One transaction for the 450 inserts, committed before the screen reopens so it reads
            // them all.
            Transaction tx(m_office->db());
            for (int i = 0; i < 450; ++i) {
                // Every third line (i = 0, 3, …, 447) gets the كيان name, 150 of 450;
                // sh_bestankari runs from 700 to 1149, and tik starts as "no".
                QVERIFY(m_office->addLine({{"gharardad", QString::number(300 + i)},
                                           {"onvan_sherkat", i % 3 == 0 ? QStringLiteral("كيان") : QStringLiteral("راه")},
                                           {"sep_est", 1},
                                           {"mablagh_sep", 1000 + i},
                                           {"sh_bestankari", 700 + i},
                                           {"tik", "no"}})
                        > 0);
            }
            QVERIFY(tx.commit().ok());
        }
        m_screen->hide();
        // Held, the grid stops at its first batch, so the filter and tick land while the model is
        // still reading.
        RowArrival::setHeld(true);
        m_screen->show(); // opens again, with the new lines
        RefundGridModel *model = m_screen->gridModel();
        QCOMPARE(model->rowCount(), RowArrival::kFirstRows);
        QVERIFY(model->isReading());
        for (QChar c : QStringLiteral("كيان"))
            m_screen->depositorFilter()->insert(c); // typed letter by letter
        // The filter applies to the rows present so far: some matches, but fewer than all 150.
        QVERIFY(model->rowCount() > 0 && model->rowCount() < 150);
        const QModelIndex first = model->index(0, RefundGridModel::Tick);
        // Row 0 here is the i = 0 line, sh_bestankari 700.
        QVERIFY(model->setData(first, Qt::Checked, Qt::CheckStateRole));
        // Released, the remaining rows arrive and the filter counts every match.
        RowArrival::setHeld(false);
        QTRY_VERIFY(!model->isReading());
        QCOMPARE(model->rowCount(), 150);
        QCOMPARE(model->data(first, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Row 0 is still the 700 line, so the tick stayed on the same line while rows arrived.
        QCOMPARE(model->data(model->index(0, RefundGridModel::CreditNumber)).toString(), QStringLiteral("700"));
        // Only this tick is stored as ok; init's "ok" line was emptied at the opening.
        QCOMPARE(m_office->count(QStringLiteral("tik = 'ok'")), 1);
        QCOMPARE(m_office->count(QStringLiteral("tik = 'no'")), 0); // cleared at the opening
        // The same filter typed again once every line is there.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(m_screen->depositorFilter(), Qt::Key_Backspace);
        // Four backspaces remove the four letters; 452 is the 450 new lines plus init's two.
        QCOMPARE(model->rowCount(), 452);
        for (QChar c : QStringLiteral("كيان"))
            m_screen->depositorFilter()->insert(c); // typed letter by letter
        // Retyping over the full set gives the same 150 rows and keeps the tick.
        QCOMPARE(model->rowCount(), 150);
        QCOMPARE(model->data(first, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void depositorBoxSwitchesKeyboard()
    {
        // Cleared so that only the layout from this click is counted.
        m_layouts.clear();
        QTest::mouseClick(m_screen->depositorFilter(), Qt::LeftButton);
        QCOMPARE(m_layouts, QStringList{KeyboardRule::kPersianLayout});
    }
};

// QTEST_MAIN with widgets creates the QApplication the screen needs.
QTEST_MAIN(TestRefundScreen)
#include "tst_refundscreen.moc"
