/*
 * Drives the deposit register window through its own keys and boxes, one QtTest slot per
 * behaviour. init builds a fresh SQLite-backed DepositOffice for each slot, with a LinesScreen and
 * a RegisterScreen over the office's ws(), and cleanup tears them down in reverse order. drive
 * replaces the screen's modal loop with a lambda that shows the dialog, waits until it is active,
 * runs the checks and hides it, so run or showRow returns once the checks are done. Keys go to
 * whichever widget holds focus, as a user's keystrokes would. Results are read back from the
 * widgets and from the database through the office's count and stored.
 */
#include "amount.h"
#include "commandbar.h"
#include "companypick.h"
#include "datagrid.h"
#include "datefield.h"
#include "depositoffice.h"
#include "linesscreen.h"
#include "registerscreen.h"
#include "registertexts.h"
#include "reportpreview.h"
#include "rowarrival.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Company name given to most contracts and typed into the company box; it is also the expected
// tail of the lines window's title.
const QString kCompany = QStringLiteral("شركت ساختماني نمونه");

// Reads the Active Base colour from a box's palette, the colour that focusHighlight compares with
// the screen's lock, open and focus colours.
QColor base(QLineEdit *box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

// What only the register's window does: its bars and boxes per mode, the
// keys, the Enter order, the focus highlight, the F1 buttons and the shrink
// while the lines show, the company pick and the printed list.
class TestRegisterScreen : public QObject
{
    Q_OBJECT

private:
    // The screen holds m_lines by reference, and both screens are built over the office's ws(), so
    // the screen must go first and the office last; cleanup resets them in that order.
    std::unique_ptr<DepositOffice> m_office;
    std::unique_ptr<LinesScreen> m_lines;
    std::unique_ptr<RegisterScreen> m_screen;

    // Runs the register with `body` in place of its modal loop.
    void drive(const std::function<void(RegisterScreen &)> &body, std::optional<int> onRow = std::nullopt)
    {
        // Stays false if the screen never reaches its dialog loop. A QVERIFY that fails inside the
        // lambda returns from the lambda before setting it, so the check after the run reports the
        // failure instead of skipping the body silently.
        bool ran = false;
        m_screen->setDialogRun([&](QDialog &dialog) {
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            ran = true;
            body(*m_screen);
            // Hiding lets the replaced loop return like a closed modal. Bodies that close the
            // screen themselves, such as Escape in browse mode, leave it hidden already.
            dialog.hide();
        });
        // With a row id, showRow opens the register on that row (showRowForTheSearch passes the id
        // of S2 and expects grid row 2); without one, run opens it as usual.
        if (onRow)
            m_screen->showRow(*onRow);
        else
            m_screen->run();
        QVERIFY(ran);
    }

    static void key(RegisterScreen &s, Qt::Key k)
    {
        // Falls back to the screen when nothing has focus, so the key is still delivered to the
        // window.
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : static_cast<QWidget *>(&s), k);
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window over Register, whose SQL runs on every engine in tst_register and tst_depositreports.
        m_office = DepositOffice::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_office, qPrintable(why));
        m_lines = std::make_unique<LinesScreen>(m_office->ws());
        // Built after m_lines, because it keeps a reference to that lines screen for its lines
        // button.
        m_screen = std::make_unique<RegisterScreen>(m_office->ws(), *m_lines);
    }

    void cleanup()
    {
        m_screen.reset();
        m_lines.reset();
        m_office.reset();
    }

    // Browse mode locks the boxes and leaves the grid live; F5 opens a blank new row in edit mode
    // and F6 edits the current one. Escape cancels an edit, and a second Escape in browse mode
    // closes both the window and the register.
    void barsAndBoxesFollowTheMode()
    {
        m_office->addContract(QStringLiteral("12"), kCompany, qlonglong(1500000));
        drive([](RegisterScreen &s) {
            QCOMPARE(s.size(), QSize(RegisterScreen::kWidth, RegisterScreen::kHeight));
            QCOMPARE(s.windowTitle(), RegisterTexts::kHeading);
            QVERIFY(!s.bar()->isEditing());
            QVERIFY(s.contractBox()->isReadOnly());
            QVERIFY(!s.companyButton()->isEnabled());
            QVERIFY(s.grid()->isEnabled());
            QCOMPARE(s.contractBox()->text(), QStringLiteral("12"));
            // The stored 1500000 is shown with thousands separators, so the total box holds a
            // formatted text rather than the raw number.
            QCOMPARE(s.depositTotalBox()->text(), QStringLiteral("1,500,000"));

            key(s, Qt::Key_F5);
            QCOMPARE(s.reg().mode(), Register::Mode::Edit);
            QVERIFY(s.bar()->isEditing());
            QVERIFY(!s.grid()->isEnabled());
            QVERIFY(!s.contractBox()->isReadOnly());
            QVERIFY(!s.descriptionBox()->isReadOnly());
            QVERIFY(s.depositTotalBox()->isReadOnly());
            QVERIFY(s.refundTotalBox()->isReadOnly());
            QVERIFY(s.companyButton()->isEnabled() && s.depositLinesButton()->isEnabled());
            // The budget kind combo is editable, so focus may sit on the combo or on its inner
            // line edit.
            QVERIFY(s.budgetKindBox()->hasFocus() || s.budgetKindBox()->lineEdit()->hasFocus());
            QVERIFY(s.contractBox()->text().isEmpty());

            key(s, Qt::Key_Escape); // cancels in edit mode
            QCOMPARE(s.reg().mode(), Register::Mode::Browse);
            QVERIFY(!s.bar()->isEditing());
            QCOMPARE(s.contractBox()->text(), QStringLiteral("12"));

            key(s, Qt::Key_F6);
            QCOMPARE(s.reg().mode(), Register::Mode::Edit);
            key(s, Qt::Key_Escape);
            key(s, Qt::Key_Escape); // leaves in browse mode
            QVERIFY(!s.isVisible());
            QVERIFY(!s.reg().isOpen());
        });
    }

    void enterOrderAndSave()
    {
        drive([](RegisterScreen &s) {
            key(s, Qt::Key_F5);
            s.budgetKindBox()->setEditText(RegisterTexts::kBudgetCurrent);
            s.contractBox()->setText(QStringLiteral("1402/8"));
            s.companyBox()->setText(kCompany);
            s.descriptionBox()->setText(QStringLiteral("بدون شرح"));
            // Focus starts in the budget kind box after F5, so the first Return moves it to the
            // contract box; each further Return is expected to land on the next box in this list.
            const QList<QWidget *> expected = {s.contractBox(), s.dateBox(),        s.subjectBox(),
                                               s.companyBox(),  s.depositTotalBox(), s.refundTotalBox(),
                                               s.descriptionBox()};
            for (QWidget *next : expected) {
                key(s, Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), next);
            }
            // Enter in the empty date box completed it to today's date.
            QCOMPARE(s.dateBox()->text(), QStringLiteral("1395/02/05"));
            key(s, Qt::Key_Return); // in the description: saves
            QCOMPARE(s.reg().mode(), Register::Mode::Browse);
            // The save progress may still be showing or may already have reached 100 when the
            // check runs, and either state counts as finished.
            QVERIFY(s.saveProgress()->isVisible() || s.saveProgress()->value() == 100);
        });
        // The row is matched on the typed values together with the date that Enter filled in, so
        // exactly one match shows that each box reached its column.
        QCOMPARE(m_office->count(QStringLiteral("seporde"), QStringLiteral("gharardad = ? AND t_gharardad = ? AND "
                                                                           "noe_seporde = ? AND tozihat = ?"),
                                 {QStringLiteral("1402/8"), QStringLiteral("1395/02/05"), RegisterTexts::kBudgetCurrent,
                                  QStringLiteral("بدون شرح")}),
                 1);
        // A save that was refused would have shown a message, so an empty list means the save went
        // through without a prompt.
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    // The first contracts show at once and the rest arrive while the user
    // works: a row changed and a new row saved before they arrive leave the
    // register as it is once every contract is there, each row once.
    void savesWhileContractsArrive()
    {
        {
            // Commits 450 contracts in one transaction, more than RowArrival shows at once, so the
            // grid is still reading when the edits below are made.
            Transaction tx(m_office->db());
            for (int i = 0; i < 450; ++i)
                QVERIFY(m_office->addContract(QString::number(100 + i), kCompany) > 0);
            QVERIFY(tx.commit().ok());
        }
        // Holds back the rows after the first batch, so the update and the insert both happen
        // while the grid is still reading.
        RowArrival::setHeld(true);
        drive([&](RegisterScreen &s) {
            QAbstractItemModel *model = s.grid()->model();
            QCOMPARE(model->rowCount(), RowArrival::kFirstRows);
            QVERIFY(s.grid()->isReading());
            // F6 edits the current row, which is the first contract, "100"; F2 saves it and leaves
            // the register on that row.
            key(s, Qt::Key_F6);
            s.subjectBox()->setText(QStringLiteral("تغيير در ميانه"));
            key(s, Qt::Key_F2);
            QCOMPARE(s.reg().mode(), Register::Mode::Browse);
            QCOMPARE(s.contractBox()->text(), QStringLiteral("100"));
            key(s, Qt::Key_F5);
            s.budgetKindBox()->setEditText(RegisterTexts::kBudgetCapital);
            s.contractBox()->setText(QStringLiteral("9000"));
            s.dateBox()->setText(QStringLiteral("1395/02/05"));
            s.companyBox()->setText(kCompany);
            key(s, Qt::Key_F2);
            QCOMPARE(s.reg().mode(), Register::Mode::Browse);
            QCOMPARE(s.contractBox()->text(), QStringLiteral("9000"));
            // Lets the held rows arrive. The checks that follow show they neither duplicate the
            // two saved rows nor move the current row off "9000".
            RowArrival::setHeld(false);
            QTRY_VERIFY(!s.grid()->isReading());
            // 450 contracts plus the one inserted give 451. The new row sits last, at zero-based
            // index 450, with its contract in column 1.
            QCOMPARE(model->rowCount(), 451);
            QCOMPARE(s.reg().rows().totalCount(), 451);
            QCOMPARE(s.contractBox()->text(), QStringLiteral("9000"));
            QCOMPARE(model->index(450, 1).data().toString(), QStringLiteral("9000"));
        });
        // Released again outside drive, because a check that fails inside the body returns before
        // the body's own release and would leave rows held.
        RowArrival::setHeld(false);
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 451);
        QCOMPARE(m_office->count(QStringLiteral("seporde"), QStringLiteral("mozo_gharardad = ?"),
                                 {QStringLiteral("تغيير در ميانه")}),
                 1);
        // Exactly one row for 9000 shows that the late arrivals did not store the inserted
        // contract a second time.
        QCOMPARE(m_office->count(QStringLiteral("seporde"), QStringLiteral("gharardad = '9000'")), 1);
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    // In browse mode the boxes take the application palette's Button colour. In edit mode the open
    // boxes take kOpenColour and the focused box takes kFocusColour, applied on the highlight
    // timer's tick, hence the timed waits. Cancelling restores the locked colour without a wait.
    void focusHighlight()
    {
        m_office->addContract(QStringLiteral("12"), kCompany);
        drive([](RegisterScreen &s) {
            const QColor locked = QApplication::palette().color(QPalette::Active, QPalette::Button);
            QCOMPARE(base(s.contractBox()), locked);
            key(s, Qt::Key_F6);
            s.contractBox()->setFocus();
            // Every box is painted at one tick of the highlight, which comes within two intervals.
            QTRY_COMPARE_WITH_TIMEOUT(base(s.contractBox()), RegisterScreen::kFocusColour,
                                      2 * RegisterScreen::kHighlightMs);
            QCOMPARE(base(s.subjectBox()), RegisterScreen::kOpenColour);
            QCOMPARE(base(s.depositTotalBox()), RegisterScreen::kOpenColour);
            s.depositTotalBox()->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(base(s.depositTotalBox()), RegisterScreen::kFocusColour,
                                      2 * RegisterScreen::kHighlightMs);
            // Once focus moves on, the box that held it drops back to the open colour.
            QCOMPARE(base(s.contractBox()), RegisterScreen::kOpenColour);
            key(s, Qt::Key_Escape);
            // Compared at once rather than polled: the locked colour is back as soon as Escape
            // cancels.
            QCOMPARE(base(s.contractBox()), locked);
            QCOMPARE(base(s.depositTotalBox()), locked);
        });
    }

    // An empty date gives the incomplete-entry message, and an eleven-character date gives a
    // message that names the contract date column.
    void refusedSaveKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("contract date missing") << QString() << RegisterTexts::kIncomplete;
        QTest::newRow("date of eleven characters") << QStringLiteral("1393/02/055") << RegisterTexts::kContractDateColumn;
    }

    // A refused F2 keeps the register in edit mode with the typed text intact, including the
    // apostrophe in the contract. Exactly one Inform message is shown and nothing is stored.
    void refusedSaveKeepsWhatWasTyped()
    {
        QFETCH(QString, date);
        QFETCH(QString, message);
        drive([&](RegisterScreen &s) {
            key(s, Qt::Key_F5);
            s.budgetKindBox()->setEditText(RegisterTexts::kBudgetCapital);
            s.contractBox()->setText(QStringLiteral("5'5"));
            s.dateBox()->setText(date);
            s.companyBox()->setText(kCompany);
            key(s, Qt::Key_F2);
            QCOMPARE(s.reg().mode(), Register::Mode::Edit);
            QVERIFY(s.bar()->isEditing());
            QCOMPARE(s.contractBox()->text(), QStringLiteral("5'5"));
            QCOMPARE(s.dateBox()->text(), date);
            key(s, Qt::Key_Escape);
        });
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
        QVERIFY2(m_office->messages.shown[0].text.contains(message), qPrintable(m_office->messages.shown[0].text));
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 0);
    }

    // F6, then the lines button opens the lines window modally; while it runs, the register
    // shrinks to under 50×50. There, F5, an amount of 2,500 and F2 add a line. Back in the
    // register, the size is restored and the total is 100 + 2,500 = 2,600, still unsaved in edit
    // mode until F2 stores it.
    void linesShrinkTheWindowAndWriteTheTotal()
    {
        // The returned id is used afterwards to read the stored deposit total of this very row.
        const int id = m_office->addContract(QStringLiteral("20"), kCompany, qlonglong(100));
        m_office->addLines({{QStringLiteral("20"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(100)}});
        QSize whileLines;
        QString title;
        m_lines->setDialogRun([&](QDialog &d) {
            d.show();
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // Captured while the lines dialog is active, which is the only time the register is
            // shrunk.
            whileLines = m_screen->size();
            title = m_lines->titleLabel()->text();
            QTest::keyClick(&d, Qt::Key_F5);
            m_lines->amountBox()->setText(QStringLiteral("2,500"));
            // F2 goes to the amount box because that is where the lines window takes its save key
            // while the amount is being typed.
            QTest::keyClick(m_lines->amountBox(), Qt::Key_F2);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        drive([&](RegisterScreen &s) {
            key(s, Qt::Key_F6);
            s.depositLinesButton()->click();
            // Waits until the register is active again after the lines window closes, before
            // checking its restored size.
            QVERIFY(QTest::qWaitForWindowActive(&s));
            QCOMPARE(s.size(), QSize(RegisterScreen::kWidth, RegisterScreen::kHeight));
            QCOMPARE(s.depositTotalBox()->text(), QStringLiteral("2,600"));
            QCOMPARE(s.reg().mode(), Register::Mode::Edit);
            key(s, Qt::Key_F2);
        });
        // Prints the captured size in the failure message so a partial shrink can be seen.
        QVERIFY2(whileLines.width() < 50 && whileLines.height() < 50, qPrintable(QStringLiteral("%1x%2")
                                                                                 .arg(whileLines.width())
                                                                                 .arg(whileLines.height())));
        // The title joins a fixed heading, the contract and the company name, with the spacing
        // compared exactly.
        QCOMPARE(title, QStringLiteral("ريز مبالغ سپرده قرارداد  20 ") + kCompany);
        QCOMPARE(Amount::fromVariant(m_office->stored(QStringLiteral("seporde"), id, QStringLiteral("mablagh_seporde"))),
                 std::optional<qint64>(2600));
    }

    // Adds two companies with codes 7 and 12. The picker's own loop types a fragment that only the
    // second name contains and presses Enter. F1 with focus outside the company box does nothing;
    // in the company box it fills in the name, writes code 12 to the current row and gives focus
    // back to the box.
    void companyPickWritesTheRow()
    {
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (7, ?), (12, ?)"),
                          {QStringLiteral("راه سازان"), QStringLiteral("ساختمان البرز")})
                    .ok());
        CompanyPick pick(m_office->ws());
        pick.setModalRun([&](QDialog &d) {
            d.show();
            pick.nameBox()->setText(QStringLiteral("البرز"));
            QTest::keyClick(pick.nameBox(), Qt::Key_Return);
        });
        // Passes a pointer to the local picker, which stays alive until the end of this slot and
        // so outlasts drive.
        m_screen->setCompanyPick(&pick);
        drive([](RegisterScreen &s) {
            key(s, Qt::Key_F5);
            key(s, Qt::Key_F1); // beside no box that picks: nothing
            QVERIFY(s.companyBox()->text().isEmpty());
            s.companyBox()->setFocus();
            key(s, Qt::Key_F1); // the contractor's "F1"
            QCOMPARE(s.companyBox()->text(), QStringLiteral("ساختمان البرز"));
            QCOMPARE(s.reg().rows().value(QStringLiteral("cod_sherkat")).toInt(), 12);
            QVERIFY(s.companyBox()->hasFocus());
            key(s, Qt::Key_Escape);
        });
    }

    void deleteAsksAndKeepsLines()
    {
        m_office->addContract(QStringLiteral("30"), kCompany);
        m_office->addLines({{QStringLiteral("30"), kCompany, 1, QStringLiteral("1393/02/01"), QString(), qlonglong(9)}});
        // The two delete questions use these answers in order: the first gets No, the second Yes.
        m_office->messages.answers = {false, true};
        drive([](RegisterScreen &s) {
            key(s, Qt::Key_F7); // No
            QCOMPARE(s.reg().rows().count(), 1);
            key(s, Qt::Key_F7); // Yes
            QCOMPARE(s.reg().rows().count(), 0);
            QVERIFY(s.contractBox()->text().isEmpty());
        });
        // Both F7 presses asked the same question, one for each answer.
        QCOMPARE(m_office->messages.texts(), QStringList(2, RegisterTexts::kDeleteQuestion));
        QCOMPARE(m_office->count(QStringLiteral("seporde")), 0);
        // Deleting the deposit leaves its line in riz_seporde, so the lines table still counts 1.
        QCOMPARE(m_office->count(QStringLiteral("riz_seporde")), 1);
    }

    // Four contracts S0 to S3. drive opens the register on the id of S2, which is row 2 with the
    // grid focused; showRow called while the window is running moves to S3.
    void showRowForTheSearch()
    {
        QList<int> ids;
        for (int i = 0; i < 4; ++i)
            ids << m_office->addContract(QStringLiteral("S%1").arg(i), kCompany);
        drive(
            [&](RegisterScreen &s) {
                QCOMPARE(s.contractBox()->text(), QStringLiteral("S2"));
                QVERIFY(s.grid()->hasFocus());
                QCOMPARE(s.grid()->currentIndex().row(), 2);
                // Handed another row while running: it moves there.
                s.showRow(ids[3]);
                QCOMPARE(s.contractBox()->text(), QStringLiteral("S3"));
                QVERIFY(s.grid()->hasFocus());
            },
            ids[2]);
    }

    // In browse mode, F9 calls the search hook once and F12 builds the printed list, caught by the
    // preview hook as one landscape page. F2 belongs to the edit bar, which is hidden here, so it
    // changes nothing.
    void keysOfTheBrowseBar()
    {
        m_office->addContract(QStringLiteral("40"), kCompany, qlonglong(2500));
        int searched = 0;
        m_screen->setSearch([&] { ++searched; });
        QList<int> pageCounts;
        QList<bool> landscape;
        m_screen->setPreviewRun([&](ReportPreview &preview) {
            pageCounts << preview.pageCount();
            const QSizeF page = preview.document().pagePointSize(0);
            // Landscape is read from the first page's point size: wider than tall.
            landscape << (page.width() > page.height());
        });
        drive([](RegisterScreen &s) {
            key(s, Qt::Key_F9);
            key(s, Qt::Key_F12);
            // Keys of the hidden bar are dead.
            key(s, Qt::Key_F2);
            QCOMPARE(s.reg().mode(), Register::Mode::Browse);
        });
        QCOMPARE(searched, 1);
        QCOMPARE(pageCounts, QList<int>{1});
        QCOMPARE(landscape, QList<bool>{true});
        QVERIFY(m_office->messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestRegisterScreen)
#include "tst_registerscreen.moc"
