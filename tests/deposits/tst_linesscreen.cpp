/*
 * GUI tests of LinesScreen, the window that lists one contract's deposit or refund lines. drive
 * installs a dialog runner that shows the window, waits until it is active and runs the test body
 * against the live widgets. It also passes run a callback that records each contract total the
 * screen writes back. Keystrokes go to whichever widget has focus, so the tests follow the
 * screen's own Enter order. Assertions read the grid model, the boxes and labels, the rows stored
 * by the office, the messages it showed, and the preview texts collected through setPreviewRun.
 */
#include "amount.h"
#include "bankpanel.h"
#include "commandbar.h"
#include "datagrid.h"
#include "depositoffice.h"
#include "linesscreen.h"
#include "linestexts.h"
#include "reportpreview.h"
#include "workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kContract = QStringLiteral("1402/31");
// The single quote in the company name has to pass through the screen's queries and its title
// unchanged.
const QString kCompany = QStringLiteral("شركت 'كوثر' بنا");

// Every test opens the screen on this key, which matches the lines added with kContract and
// kCompany.
ContractKey contractKey()
{
    return {kContract, kCompany, QStringLiteral("1393/01/15"), QStringLiteral("تملک")};
}

} // namespace

// What only the lines window does: its title, captions and columns per
// mode, the keys and the Enter order, the popup menu, the bank panel and
// the printed outputs through the preview.
class TestLinesScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DepositOffice> m_office;
    std::unique_ptr<LinesScreen> m_screen;
    // Totals handed to the run callback, in order: the tests expect one on opening and one more
    // after each save or deletion.
    QList<qint64> m_written;
    QStringList m_layouts; // keyboard layouts the screen asked for

    // Runs the screen in the given mode; run calls the runner set here to show its dialog, so body
    // runs while the window is shown and active, and hiding the dialog ends the run. ran proves
    // that the runner was reached.
    void drive(LineKind kind, const std::function<void(LinesScreen &)> &body)
    {
        bool ran = false;
        m_screen->setDialogRun([&](QDialog &dialog) {
            dialog.show();
            dialog.activateWindow();
            // A failing QVERIFY here returns only from the lambda; QTest still records the
            // failure, and ran stays false, so the check after run fails as well.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            ran = true;
            body(*m_screen);
            dialog.hide();
        });
        // Stands in for the caller's store of the contract total: it records the total and always
        // reports success.
        m_screen->run(kind, contractKey(), [this](LineKind, qint64 total) {
            m_written << total;
            return Status::success();
        });
        QVERIFY(ran);
    }

    // Sends the key to the focused widget, as a user's keypress would, and falls back to the
    // screen when nothing has focus.
    static void key(LinesScreen &s, Qt::Key k)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : static_cast<QWidget *>(&s), k);
    }

    // Reads column c of every grid row as displayed text, so amounts come back with their grouping
    // commas.
    static QStringList column(const LinesScreen &s, int c)
    {
        QStringList out;
        const QAbstractItemModel *model = s.grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window whose SQL runs on every engine in tst_depositlines, tst_depositreports, tst_refundsheet.
        m_office = DepositOffice::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_office, qPrintable(why));
        m_screen = std::make_unique<LinesScreen>(m_office->ws());
        m_written.clear();
        m_layouts.clear();
        // The rule given to the screen only records each layout it asks for, so the test can check
        // the requests.
        m_screen->setKeyboardRule(KeyboardRule([this](const QString &layout) { m_layouts << layout; }));
    }

    void cleanup()
    {
        m_screen.reset();
        m_office.reset();
    }

    void modes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("deposit mode") << int(LineKind::Deposit) << LinesTexts::kDepositTitle
                                      << LinesTexts::kDepositAmountCaption
                                      << QStringList{QStringLiteral("1,000,000"), QStringLiteral("250")};
        QTest::newRow("refund mode") << int(LineKind::Refund) << LinesTexts::kRefundTitle
                                     << LinesTexts::kRefundAmountCaption << QStringList{QStringLiteral("40")};
    }

    void modes()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QFETCH(QStringList, amounts);
        // Two deposit lines (kind 1) of 1,000,000 and 250 around one refund line (kind 2) of 40.
        // Deposit mode must show the first two and a total of 1,000,250; refund mode must show
        // only 40.
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(1000000)},
                            {kContract, kCompany, 2, QStringLiteral("1393/02/02"), QString(), qlonglong(40)},
                            {kContract, kCompany, 1, QStringLiteral("1393/02/03"), QString(), qlonglong(250)}});
        drive(LineKind(kind), [&](LinesScreen &s) {
            // The title is the mode's title text followed directly by the contract number, then a
            // space and the company.
            QCOMPARE(s.titleLabel()->text(), title + kContract + u' ' + kCompany);
            QCOMPARE(s.amountLabel()->text(), caption);
            QCOMPARE(s.grid()->model()->headerData(2, Qt::Horizontal).toString(), caption);
            QCOMPARE(column(s, 2), amounts);
            // The row with kind 1 is the deposit row, so it expects the sum of both deposit lines.
            QCOMPARE(s.totalBox()->text(), kind == 1 ? QStringLiteral("1,000,250") : QStringLiteral("40"));
            QVERIFY(!s.bankPanel()->isVisible());
            // Browse mode: the boxes locked and painted, the list focused.
            QVERIFY(!s.amountBox()->isEnabled());
            QCOMPARE(s.amountBox()->palette().color(QPalette::Disabled, QPalette::Base), LinesScreen::kLockedBox);
            QVERIFY(s.grid()->hasFocus());
            QVERIFY(!s.bar()->isEditing());
        });
        // With no change made, only the total from opening is written.
        QCOMPARE(m_written, QList<qint64>{kind == 1 ? 1000250 : 40});
        // The organisation's "xp" asks for the Persian layout on opening.
        QVERIFY(m_layouts.contains(KeyboardRule::kPersianLayout));
    }

    void newLineThroughTheEnterOrder()
    {
        drive(LineKind::Deposit, [](LinesScreen &s) {
            // F5 starts a new line: the bar goes into editing, focus moves to the date box and the
            // grid is disabled.
            key(s, Qt::Key_F5);
            QVERIFY(s.bar()->isEditing());
            QVERIFY(s.dateBox()->hasFocus());
            QVERIFY(!s.grid()->isEnabled());
            // "1502" is day 15 and month 02; Enter completes it with the fiscal year to
            // 1395/02/15.
            s.dateBox()->setText(QStringLiteral("1502"));
            key(s, Qt::Key_Return); // completes ddmm with the fiscal year
            QCOMPARE(s.dateBox()->text(), QStringLiteral("1395/02/15"));
            // The kind box is an editable combo box, so focus may sit on its inner line edit.
            QVERIFY(s.kindBox()->hasFocus() || s.kindBox()->lineEdit()->hasFocus());
            s.kindBox()->setEditText(LinesTexts::kDepositKinds[1]);
            key(s, Qt::Key_Return);
            QVERIFY(s.amountBox()->hasFocus());
            // The typed separators are accepted and the amount is stored as 3000000.
            QTest::keyClicks(s.amountBox(), "3,000,000");
            const QList<QLineEdit *> boxes = {s.creditNumberBox(), s.creditRowBox(), s.creditYearBox(),
                                              s.documentBox()};
            // Enter moves through credit number, credit row, credit year and document number in
            // that order, and each box is checked for focus before it is typed into.
            const QStringList typed = {"4411", "3", "93", "A-7"};
            for (int i = 0; i < boxes.size(); ++i) {
                key(s, Qt::Key_Return);
                QVERIFY(boxes[i]->hasFocus());
                QTest::keyClicks(boxes[i], qPrintable(typed[i]));
            }
            key(s, Qt::Key_Return); // in the document number: saves
            QVERIFY(!s.bar()->isEditing());
            QCOMPARE(s.totalBox()->text(), QStringLiteral("3,000,000"));
            // Saving widens the two-digit credit year 93 to 1393 in the box, and the stored row
            // also holds 1393.
            QCOMPARE(s.creditYearBox()->text(), QStringLiteral("1393"));
            QCOMPARE(column(s, 1), QStringList{LinesTexts::kDepositKinds[1]});
        });
        // 0 is the empty contract's total on opening; 3000000 is the total after the save.
        QCOMPARE(m_written, (QList<qint64>{0, 3000000}));
        // Exactly one stored row has the completed date, the widened credit year and the document
        // number, with sep_est 1.
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde"),
                                 QStringLiteral("tarikh = ? AND sal_bestankari = 1393 AND sanad = ? AND sep_est = 1"),
                                 {QStringLiteral("1395/02/15"), QStringLiteral("A-7")}),
                 1);
    }

    void refusedAmountKeepsWhatWasTyped()
    {
        drive(LineKind::Refund, [](LinesScreen &s) {
            key(s, Qt::Key_F5);
            s.kindBox()->setEditText(LinesTexts::kDepositKinds[0]);
            // "12ab" breaks the amount rule, so F2 leaves the screen in editing, with the amount
            // and the chosen kind still as typed.
            s.amountBox()->setText(QStringLiteral("12ab"));
            key(s, Qt::Key_F2);
            QVERIFY(s.bar()->isEditing());
            QCOMPARE(s.amountBox()->text(), QStringLiteral("12ab"));
            QCOMPARE(s.kindBox()->currentText(), LinesTexts::kDepositKinds[0]);
            key(s, Qt::Key_Escape); // cancels
            QVERIFY(!s.bar()->isEditing());
            // Cancelling the refused new line leaves the grid with no rows.
            QCOMPARE(s.grid()->model()->rowCount(), 0);
        });
        // The refusal shows exactly one message, which names the refund amount caption, and
        // nothing reaches riz_seporde.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QVERIFY(m_office->messages.shown[0].text.contains(LinesTexts::kRefundAmountCaption));
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 0);
    }

    void f2InBrowseStoresTheLineAgain()
    {
        const QList<int> ids =
            m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(10)}});
        // Puts a two-digit credit year straight into the table, so the test can see how F2 treats
        // an existing line.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE riz_seporde SET sal_bestankari = 92")).ok());
        drive(LineKind::Deposit, [](LinesScreen &s) {
            QCOMPARE(s.creditYearBox()->text(), QStringLiteral("92"));
            // F2 in browse mode saves the current line again without entering editing, and it
            // widens 92 to 1392 as a new entry would.
            key(s, Qt::Key_F2);
            QVERIFY(!s.bar()->isEditing());
            QCOMPARE(s.creditYearBox()->text(), QStringLiteral("1392"));
            key(s, Qt::Key_F9); // bound to a search entry that does nothing
        });
        // The widened year reaches the stored row, and no message is shown on the way.
        QCOMPARE(Amount::fromVariant(m_office->stored(QStringLiteral("riz_seporde"), ids[0],
                                                      QStringLiteral("sal_bestankari"))),
                 std::optional<qint64>(1392));
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    void deletionShowsTheNewTotal()
    {
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(10)},
                            {kContract, kCompany, 1, QStringLiteral("1393/02/02"), QString(), qlonglong(20)}});
        // The queued answer true accepts the delete question that F7 asks.
        m_office->messages.answers = {true};
        drive(LineKind::Deposit, [](LinesScreen &s) {
            key(s, Qt::Key_F7);
            // F7 removes the current line, the first one of 10, which leaves 20 as the total.
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            QCOMPARE(s.totalBox()->text(), QStringLiteral("20"));
        });
        QCOMPARE(m_office->messages.texts(), QStringList{LinesTexts::kDeleteQuestion});
        // 30 is the total on opening and 20 the total after the deletion.
        QCOMPARE(m_written, (QList<qint64>{30, 20}));
    }

    void popupMenuOrders()
    {
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/05/01"), QString(), qlonglong(1)},
                            {kContract, kCompany, 1, QStringLiteral("1393/01/09"), QString(), qlonglong(2)},
                            {kContract, kCompany, 1, QStringLiteral("1393/03/01"), QString(), qlonglong(3)}});
        drive(LineKind::Deposit, [](LinesScreen &s) {
            QStringList entries;
            for (QAction *a : s.popupMenu()->actions())
                entries << a->text();
            // Rows first appear in the order they were added; triggering the second menu entry
            // reorders them so the dates ascend.
            QCOMPARE(entries, (QStringList{LinesTexts::kF1Entry, LinesTexts::kOrderByCode,
                                           LinesTexts::kOrderByCompany}));
            QCOMPARE(column(s, 0), (QStringList{QStringLiteral("1393/05/01"), QStringLiteral("1393/01/09"),
                                                QStringLiteral("1393/03/01")}));
            s.popupMenu()->actions()[1]->trigger();
            QCOMPARE(column(s, 0), (QStringList{QStringLiteral("1393/01/09"), QStringLiteral("1393/03/01"),
                                                QStringLiteral("1393/05/01")}));
        });
    }

    void printsTheDepositLines()
    {
        m_office->addLines({{kContract, kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(123456)}});
        QStringList texts;
        // The runner reads the text of the preview's first page instead of showing it, so each
        // print adds one string.
        m_screen->setPreviewRun([&](ReportPreview &p) { texts << p.document().getAllText(0).text(); });
        drive(LineKind::Deposit, [](LinesScreen &s) {
            // F12 in deposit mode prints without showing the bank panel.
            key(s, Qt::Key_F12);
            QVERIFY(!s.bankPanel()->isVisible());
        });
        QCOMPARE(texts.size(), 1);
        // The printed amount keeps its grouping commas.
        QVERIFY(texts[0].contains(QStringLiteral("123,456")));
    }

    void refundSheetFromTheBankPanel()
    {
        // One deposit of 90,000 and refunds of 11,000, 22,000, 33,000 and an undated 44,000, all
        // of the same kind; the sheet is printed for the refund of 1393/04/01.
        const QList<int> ids = m_office->addLines({
            {kContract, kCompany, 1, QStringLiteral("1393/01/01"), LinesTexts::kDepositKinds[3], qlonglong(90000)},
            {kContract, kCompany, 2, QStringLiteral("1393/02/01"), LinesTexts::kDepositKinds[3], qlonglong(11000)},
            {kContract, kCompany, 2, QStringLiteral("1393/04/01"), LinesTexts::kDepositKinds[3], qlonglong(22000)},
            {kContract, kCompany, 2, QStringLiteral("1393/06/01"), LinesTexts::kDepositKinds[3], qlonglong(33000)},
            {kContract, kCompany, 2, QString(), LinesTexts::kDepositKinds[3], qlonglong(44000)},
        });
        QStringList texts;
        m_screen->setPreviewRun([&](ReportPreview &p) { texts << p.document().getAllText(0).text(); });
        drive(LineKind::Refund, [&](LinesScreen &s) {
            // locate makes the line with that ID current in the view, and refresh makes the grid
            // show it.
            QVERIFY(s.lines().rows().locate(QStringLiteral("ID"), ids[2]));
            s.grid()->refresh();
            key(s, Qt::Key_F12);
            BankPanel *panel = s.bankPanel();
            QVERIFY(panel->isVisible());
            // The bank box holds 18 entries starting with kBanks[0]; the account and bank typed
            // here are what the sheet writes into the counted lines.
            QCOMPARE(panel->bankBox()->count(), 18);
            QCOMPARE(panel->bankBox()->itemText(0), LinesTexts::kBanks[0]);
            panel->accountBox()->setText(QStringLiteral("4455"));
            panel->bankBox()->setEditText(LinesTexts::kBanks[2]);
            panel->sheetButton()->click();
            // Printing leaves the view on the same line.
            QCOMPARE(s.lines().rows().value(QStringLiteral("ID")).toInt(), ids[2]);
            // A line without a date prints nothing.
            QVERIFY(s.lines().rows().locate(QStringLiteral("ID"), ids[4]));
            s.grid()->refresh();
            // The second click, on the undated line, prints nothing, so only one text is
            // collected.
            panel->sheetButton()->click();
            panel->cancelButton()->click();
            QVERIFY(!panel->isVisible());
        });
        QCOMPARE(texts.size(), 1);
        // Refunded is 11,000 + 22,000 = 33,000 and remaining is 90,000 − 33,000 = 57,000.
        for (const QString &figure : {QStringLiteral("90,000"), QStringLiteral("11,000"), QStringLiteral("22,000"),
                                      QStringLiteral("33,000"), QStringLiteral("57,000")})
            QVERIFY2(texts[0].contains(figure), qPrintable(figure)); // 33,000 is both refunded and remaining
        QVERIFY(!texts[0].contains(QStringLiteral("44,000")));
        QStringList accounts;
        for (int id : ids)
            accounts << m_office->stored(QStringLiteral("riz_seporde"), id, QStringLiteral("shoamre_hesab")).toString();
        // Only the two refunds counted on the sheet, of 1393/02/01 and 1393/04/01, received the
        // account; the deposit, the later refund and the undated line stayed empty.
        QCOMPARE(accounts, (QStringList{QString(), QStringLiteral("4455"), QStringLiteral("4455"), QString(), QString()}));
        QVERIFY(m_office->messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestLinesScreen)
#include "tst_linesscreen.moc"
