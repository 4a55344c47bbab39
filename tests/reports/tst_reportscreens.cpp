/*
 * Exercises SearchScreen, CompanyPick, ContractPick and StatusDialog as windows over one SQLite
 * Office. init() seeds that office with three seporde rows and one company. Each dialog's modal
 * loop is replaced through setModalRun with driving(), and previews go through setPreviewRun to
 * lambdas that only inspect them. driving() shows the dialog, waits until it is active, runs the
 * test's steps and rejects the dialog if it is still open, so run() returns once the steps end.
 * Tests check enabling, palette colours, focus, keys, filter and order strings, hand-over signals
 * and the messages the office recorded.
 */
#include "companypick.h"
#include "contractpick.h"
#include "datagrid.h"
#include "office.h"
#include "reportpreview.h"
#include "rowarrival.h"
#include "searchscreen.h"
#include "statusdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The notice expected when a user without the v_anbar right asks to show the form.
const QString kRefused = QStringLiteral("سطح دستيابي شما محدود است");

// Runs `steps` in place of a dialog's modal loop, with the dialog shown and active.
ModalRun driving(std::function<void(QDialog &)> steps)
{
    // steps is moved into the lambda, so the returned ModalRun can still call it after driving()
    // has returned.
    return [steps = std::move(steps)](QDialog &d) {
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        steps(d);
        // Steps that close the dialog themselves are left alone; otherwise reject() closes it so
        // run() always ends.
        if (d.isVisible())
            d.reject();
    };
}

} // namespace

// The deposit search window and the two status dialogs: what only the
// windows do (enabling, colours, keys, buttons, hand-over, previews).
class TestReportScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Office> m_office;

    // Inserts one seporde row of noe_seporde تملک and mablagh_seporde 1000; returns false if the
    // statement fails.
    bool addDeposit(const QString &contract, const QString &date, const QString &company)
    {
        return m_office->db()
            .exec(QStringLiteral("INSERT INTO seporde (noe_seporde, gharardad, t_gharardad, onvan_sherkat,"
                                 " mablagh_seporde) VALUES (?, ?, ?, ?, ?)"),
                  {QStringLiteral("تملک"), contract, date, company, 1000})
            .ok();
    }

    void logIn(const QString &name, const QString &right)
    {
        // Sets the current user, with the v_anbar right given as the string "True" or "False", or
        // empty.
        m_office->ws().user().set(name, 3, {{QStringLiteral("v_anbar"), right}}, QStringLiteral("pc"), false);
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: windows whose SQL runs on every engine in tst_depositsearch and tst_statusreport.
        m_office = Office::create(QString(), &why);
        QVERIFY2(m_office, qPrintable(why));
        // Contract 12 twice (1391 and 1393) and 30 once; البرز appears in two of the names, and
        // ساختمان البرز is also the one company for the pick.
        QVERIFY(addDeposit(QStringLiteral("12"), QStringLiteral("1391/02/01"), QStringLiteral("راه سازان")));
        QVERIFY(addDeposit(QStringLiteral("30"), QStringLiteral("1392/02/01"), QStringLiteral("ساختمان البرز")));
        QVERIFY(addDeposit(QStringLiteral("12"), QStringLiteral("1393/02/01"), QStringLiteral("البرز نو")));
        QVERIFY(m_office->addCompany(4, QStringLiteral("ساختمان البرز")));
    }
    // Destroys the office after each test, so every test starts from init()'s three rows.
    void cleanup() { m_office.reset(); }

    // The first contracts show at once and the rest arrive while the user
    // types: a company typed before they arrive narrows them all, as it does
    // once every contract is there.
    void companyTypedWhileContractsArriveNarrowsThemAll()
    {
        Transaction tx(m_office->db());
        for (int i = 0; i < 450; ++i) {
            QVERIFY(addDeposit(QString::number(100 + i), QStringLiteral("1394/01/01"),
                               i % 3 == 0 ? QStringLiteral("البرز شمال") : QStringLiteral("راه سازان")));
        }
        QVERIFY(tx.commit().ok());
        // Every third of the 450 new rows (150) is البرز شمال; with init's ساختمان البرز and البرز
        // نو that makes 152 matches among 453 rows.
        const int wanted = 150 + 2; // the new ones of البرز and the two of init()
        SearchScreen screen(m_office->ws());
        // Held before run(), so the grid stops at its first batch when the screen opens.
        RowArrival::setHeld(true);
        screen.setModalRun(driving([&](QDialog &) {
            QCOMPARE(screen.grid()->model()->rowCount(), RowArrival::kFirstRows);
            QVERIFY(screen.grid()->isReading());
            screen.companyTick()->click();
            for (QChar c : QStringLiteral("البرز"))
                screen.companyBox()->insert(c); // typed letter by letter
            // With only the first batch present, fewer than all 152 matches show.
            QVERIFY(screen.grid()->model()->rowCount() < wanted);
            RowArrival::setHeld(false);
            QTRY_VERIFY(!screen.grid()->isReading());
            QCOMPARE(screen.grid()->model()->rowCount(), wanted);
            // totalCount counts every row read, 450 plus init's 3, not only the filtered ones.
            QCOMPARE(screen.search().rows().totalCount(), 453);
            // The same filter over the rows once all are there.
            screen.searchButton()->click();
            QCOMPARE(screen.grid()->model()->rowCount(), wanted);
        }));
        screen.run();
        // A failed QVERIFY returns only from the lambda, so the hold is released here as well.
        RowArrival::setHeld(false);
    }

    void ticksEnableTheirInputsAndPaintThem()
    {
        SearchScreen screen(m_office->ws());
        screen.setModalRun(driving([&](QDialog &) {
            // Before any tick, the deposit and refund ticks, the contract box and the pick button
            // are disabled.
            QVERIFY(!screen.depositTick()->isEnabled());
            QVERIFY(!screen.refundTick()->isEnabled());
            QVERIFY(screen.kindBox()->isEnabled()); // usable before its tick
            QVERIFY(!screen.contractBox()->isEnabled());
            QVERIFY(!screen.pickButton()->isEnabled());
            QCOMPARE(screen.contractBox()->palette().color(QPalette::Base), screen.closedColour());

            // Ticking the contract enables and focuses its box and paints it in the open colour.
            screen.contractTick()->click();
            QVERIFY(screen.contractBox()->isEnabled());
            QVERIFY(screen.contractBox()->hasFocus());
            QCOMPARE(screen.contractBox()->palette().color(QPalette::Base), screen.openColour());
            // Typing sets an exact filter on gharardad; 12 matches two rows.
            QTest::keyClicks(screen.contractBox(), "12");
            QCOMPARE(screen.search().rows().filter(), QStringLiteral("gharardad = '12'"));
            QCOMPARE(screen.grid()->model()->rowCount(), 2);

            // Unticking empties the box, disables it, repaints it closed, and drops the filter
            // back to all three rows.
            screen.contractTick()->click();
            QCOMPARE(screen.contractBox()->text(), QString());
            QVERIFY(!screen.contractBox()->isEnabled());
            QCOMPARE(screen.contractBox()->palette().color(QPalette::Base), screen.closedColour());
            QCOMPARE(screen.grid()->model()->rowCount(), 3);

            // The kind box takes text before its tick, but unticking empties and disables it.
            screen.kindTick()->click();
            screen.kindBox()->setEditText(QStringLiteral("تملک"));
            screen.kindTick()->click();
            QCOMPARE(screen.kindBox()->currentText(), QString());
            QVERIFY(!screen.kindBox()->isEnabled());

            // Only the company tick enables the pick button.
            screen.companyTick()->click();
            QVERIFY(screen.pickButton()->isEnabled());
        }));
        screen.run();
    }

    void theDateRangeAppliesOnEnterInTheToDate()
    {
        SearchScreen screen(m_office->ws());
        screen.setModalRun(driving([&](QDialog &) {
            // Ticking the date focuses the from box; Return there moves focus on to the to box.
            screen.dateTick()->click();
            QVERIFY(screen.fromBox()->hasFocus());
            QTest::keyClicks(screen.fromBox(), "92/01/01");
            QTest::keyClick(screen.fromBox(), Qt::Key_Return);
            QVERIFY(screen.toBox()->hasFocus());
            QTest::keyClicks(screen.toBox(), "93/12/29");
            QCOMPARE(screen.grid()->model()->rowCount(), 3); // typing alone does not narrow
            QTest::keyClick(screen.toBox(), Qt::Key_Return);
            // Return in the to box applies the range from 92/01/01 to 93/12/29: the 1391 row falls
            // before it, so two rows remain.
            QCOMPARE(screen.grid()->model()->rowCount(), 2);
            // Unticking removes the range, and all three rows return.
            screen.dateTick()->click();
            QCOMPARE(screen.grid()->model()->rowCount(), 3);
        }));
        screen.run();
    }

    void reopeningShowsTheSameCriteria()
    {
        SearchScreen screen(m_office->ws());
        screen.setModalRun(driving([&](QDialog &) {
            screen.companyTick()->click();
            screen.companyBox()->setText(QStringLiteral("البرز"));
            QCOMPARE(screen.grid()->model()->rowCount(), 2);
        }));
        // The same screen runs a second time; its tick, box text and filter must survive the close
        // of the first run.
        screen.run();
        screen.setModalRun(driving([&](QDialog &) {
            QVERIFY(screen.companyTick()->isChecked());
            QVERIFY(screen.companyBox()->isEnabled());
            QCOMPARE(screen.companyBox()->text(), QStringLiteral("البرز"));
            QCOMPARE(screen.grid()->model()->rowCount(), 2);
        }));
        screen.run();
    }

    void showFormHandsTheRowOverOnlyWithTheRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<int>("id"); // -2: refused
        // The maintenance name gets through with an empty right; contract 30's row is handed over
        // as id 2.
        QTest::newRow("maintenance name") << QStringLiteral("مدير سيستم") << QString() << QStringLiteral("30") << 2;
        QTest::newRow("right granted") << QStringLiteral("كاربر") << QStringLiteral("True") << QStringLiteral("30") << 2;
        // Contract 99 matches no row: -1 is handed over, and the dialog still closes.
        QTest::newRow("no row visible") << QStringLiteral("كاربر") << QStringLiteral("True") << QStringLiteral("99") << -1;
        QTest::newRow("no right") << QStringLiteral("كاربر") << QStringLiteral("False") << QStringLiteral("30") << -2;
    }

    void showFormHandsTheRowOverOnlyWithTheRight()
    {
        QFETCH(QString, name);
        QFETCH(QString, right);
        QFETCH(QString, contract);
        QFETCH(int, id);
        logIn(name, right);
        SearchScreen screen(m_office->ws());
        // Counts openDepositRequested emissions and keeps the id each one carried.
        QSignalSpy handed(&screen, &SearchScreen::openDepositRequested);
        bool stayed = false;
        screen.setModalRun(driving([&](QDialog &d) {
            screen.contractTick()->click();
            screen.contractBox()->setText(contract);
            screen.showFormButton()->click();
            // Read inside the steps, before driving() rejects a still-open dialog.
            stayed = d.isVisible();
        }));
        screen.run();
        // -2 marks refusal: the dialog stays open, nothing is handed over, and only the refusal
        // notice is shown.
        if (id == -2) {
            QVERIFY(stayed);
            QCOMPARE(handed.count(), 0);
            QCOMPARE(m_office->messages.texts(), QStringList{kRefused});
        } else {
            QVERIFY(!stayed);
            QCOMPARE(handed.count(), 1);
            QCOMPARE(handed.first().first().toInt(), id);
        }
    }

    void orderMenuAndPrint()
    {
        SearchScreen screen(m_office->ws());
        int previewPages = 0;
        // Takes the preview's page count instead of showing it.
        screen.setPreviewRun([&](ReportPreview &preview) { previewPages = preview.pageCount(); });
        screen.setModalRun(driving([&](QDialog &) {
            const QList<QAction *> items = screen.grid()->orderMenu()->actions();
            // Seven order actions; the fourth, index 3, orders by onvan_sherkat.
            QCOMPARE(items.size(), 7);
            QCOMPARE(items.first()->text(), QStringLiteral("بترتيب - نوع سپرده"));
            items[3]->trigger(); // by company
            QCOMPARE(screen.search().rows().order(), QStringLiteral("onvan_sherkat"));
            // Under that order, row 0 of column 3 is البرز نو.
            QCOMPARE(screen.grid()->model()->index(0, 3).data().toString(), QStringLiteral("البرز نو"));
            screen.printButton()->click();
        }));
        screen.run();
        // The three rows fit on one page, and printing raised no message.
        QCOMPARE(previewPages, 1);
        QCOMPARE(m_office->messages.texts(), QStringList());
    }

    void companyPickFillsTheBox()
    {
        SearchScreen screen(m_office->ws());
        CompanyPick pick(m_office->ws());
        // Hands the screen this pick, whose modal loop is driven by the lambda below.
        screen.setCompanyPick(&pick);
        pick.setModalRun(driving([&](QDialog &) {
            // Return in the pick's grid chooses its current row.
            QTest::keyClick(pick.grid(), Qt::Key_Return);
        }));
        screen.setModalRun(driving([&](QDialog &) {
            screen.companyTick()->click();
            // F1 in the company box opens the pick; its choice fills the box and narrows the grid
            // to the one matching row.
            QTest::keyClick(screen.companyBox(), Qt::Key_F1);
            QCOMPARE(screen.companyBox()->text(), QStringLiteral("ساختمان البرز"));
            QCOMPARE(screen.grid()->model()->rowCount(), 1);
        }));
        screen.run();
    }

    void statusDialogStaysOpenAndKeepsItsText()
    {
        StatusDialog dialog(m_office->ws(), StatusReport::Kind::Contract);
        ContractPick pick(m_office->ws());
        dialog.setContractPick(&pick);
        // Return in the contract pick's grid chooses its current row.
        pick.setModalRun(driving([&](QDialog &) { QTest::keyClick(pick.grid(), Qt::Key_Return); }));
        int previews = 0;
        dialog.setPreviewRun([&](ReportPreview &preview) {
            ++previews;
            QCOMPARE(preview.pageCount(), 1);
        });
        dialog.setModalRun(driving([&](QDialog &d) {
            // Return with an empty box raises the enter-contract notice and no preview.
            QTest::keyClick(dialog.box(), Qt::Key_Return);
            QCOMPARE(m_office->messages.texts(), QStringList{QStringLiteral("لطفا شماره قرارداد را وارد کنيد")});
            QCOMPARE(previews, 0);
            // F1 opens the contract pick, whose choice fills the box with 12.
            QTest::keyClick(dialog.box(), Qt::Key_F1);
            QCOMPARE(dialog.box()->text(), QStringLiteral("12"));
            // Return now previews once, leaves the dialog open and filters the lines on gharardad
            // '12'.
            QTest::keyClick(dialog.box(), Qt::Key_Return);
            QCOMPARE(previews, 1);
            QVERIFY(d.isVisible());
            QCOMPARE(dialog.report().lines()->filter(), QStringLiteral("gharardad = '12'"));
            // Only cancel closes the dialog.
            dialog.cancelButton()->click();
            QVERIFY(!d.isVisible());
        }));
        dialog.run();
        // Run again: the box still holds 12, and accept previews a second time.
        dialog.setModalRun(driving([&](QDialog &) {
            QCOMPARE(dialog.box()->text(), QStringLiteral("12"));
            dialog.acceptButton()->click();
            QCOMPARE(previews, 2);
        }));
        dialog.run();
    }
};

// QTEST_MAIN runs each private slot as a test.
QTEST_MAIN(TestReportScreens)
#include "tst_reportscreens.moc"
