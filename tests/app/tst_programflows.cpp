/*
 * Runs the program's data-entry and export flows end to end through a ProgramDriver and checks the
 * results in the database and in the files written. Each slot starts a program as the all-rights
 * account with startAsManager and registers nested whenShown handlers for the screens a command
 * will open. It then clicks the command's button, so each handler runs inside that click as its
 * window shows. The static helpers imitate a clerk's input: choosing combo items, pressing keys at
 * the focus widget, clicking browse-bar captions and ticking grid cells. cleanup destroys the
 * program after every slot, so each slot starts its own.
 */
#include "bankpanel.h"
#include "datebox.h"
#include "commandbar.h"
#include "companypick.h"
#include "datagrid.h"
#include "exportpathbox.h"
#include "linesscreen.h"
#include "linestexts.h"
#include "mainwindow.h"
#include "programdriver.h"
#include "receiptscreen.h"
#include "refundrequest.h"
#include "refundscreen.h"
#include "refundtexts.h"
#include "registerscreen.h"
#include "registertexts.h"
#include "reportpreview.h"
#include "saveprogress.h"
#include "searchscreen.h"
#include "workstation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

// The register, its lines, the search and the two letters, used from the
// main window through their widgets as a clerk does, each checked
// afterwards in the database and the files written.
class TestProgramFlows : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramDriver> m_program;

    // Data column for the slots that run once per engine; each row is named after its engine.
    static void addEngines()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    // A program on a fresh database with the demo data, the all-rights account logged in.
    bool startAsManager(const QString &engine)
    {
        QString why;
        m_program = ProgramDriver::start(engine, &why);
        // start's reason is only warned here, and the false return makes the calling slot's
        // QVERIFY fail.
        if (!m_program) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // The result is the log-in's; m_program stays set even if log-in fails, and cleanup resets
        // it.
        return m_program->logIn(QStringLiteral("مدير"), QStringLiteral("1234"));
    }

    // Runs sql with binds and returns column 0 of the last row the callback saw. With no rows, or
    // when the statement fails and only a warning is given, the result is a null QVariant, so
    // toInt gives 0.
    QVariant stored(const QString &sql, const QVariantList &binds = {})
    {
        QVariant out;
        const Status st = m_program->db().exec(sql, binds, [&](const QSqlQuery &q) { out = q.value(0); });
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return out;
    }

    // Joins the text of every page in page order; a preview with no pages gives an empty string.
    static QString pdfText(ReportPreview &preview)
    {
        QString text;
        for (int p = 0; p < preview.pageCount(); ++p)
            text += preview.document().getAllText(p).text();
        return text;
    }

    // Picks an item of a combo box as a clerk does: focus, open, the item's text.
    static void choose(QComboBox *box, const QString &text)
    {
        box->setFocus();
        const int index = box->findText(text);
        // findText matches exactly. A missing item fails with the text as the reason, but QVERIFY
        // returns only from this helper, so the caller goes on.
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }

    // A key as a clerk presses it: to the widget that has the focus.
    static void press(int key)
    {
        // The waiting box after a save closes itself within a few ms; a clerk's next key comes after it.
        (void)QTest::qWaitFor([] {
            // The wait ends as soon as no modal window is on top, or the one on top is not a
            // SaveProgress; after 2000 ms the key is sent anyway, because the result is ignored.
            const QWidget *modal = QApplication::activeModalWidget();
            return !modal || !modal->inherits("SaveProgress");
        }, 2000);
        QWidget *target = QApplication::focusWidget();
        if (!target) {
            // Nothing has the focus (the offscreen platform does not give it
            // back after a small window closed): the top window's own focus.
            QWidget *top = QApplication::activeModalWidget();
            // With no focus widget and no modal window the key has no target, so the test fails
            // here.
            QVERIFY(top);
            top->activateWindow();
            target = top->focusWidget() ? top->focusWidget() : top;
        }
        // Keys sent to an inactive window may not be delivered, so the window is activated and
        // waited on first.
        if (!target->window()->isActiveWindow()) {
            target->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(target->window()));
        }
        ProgramDriver::key(target, key);
    }

    // The receipt announcement's kind and period, typed as a clerk does (the dates completed by Enter).
    static void fillReceiptPeriod(ReceiptScreen &s)
    {
        // Takes the first budget kind. Each date box gets six digits, and Enter completes them, as
        // the register's date box does in registerAndLines.
        s.budgetKindBox()->setFocus();
        s.budgetKindBox()->setCurrentIndex(0);
        ProgramDriver::type(s.startBox(), QStringLiteral("010105"));
        ProgramDriver::key(s.startBox(), Qt::Key_Return);
        ProgramDriver::type(s.endBox(), QStringLiteral("300905"));
        ProgramDriver::key(s.endBox(), Qt::Key_Return);
    }

    // A command of a screen's browse bar clicked, by its caption.
    static void clickBar(CommandBar *bar, const QString &caption)
    {
        // Looks only at the browse bar's push buttons and clicks the first whose text equals
        // caption exactly; if none matches, the helper fails with the caption.
        for (QPushButton *b : bar->browseBar()->findChildren<QPushButton *>())
            if (b->text() == caption) {
                ProgramDriver::click(b);
                return;
            }
        QFAIL(qPrintable(caption));
    }

    // Ticks the grid rows as a clerk does: the cell made current, Space.
    static void tick(QTableView *grid, int row, int column)
    {
        // The cell is made current and scrolled into view before Space, so the tick lands on that
        // row. Space toggles the tick, and refundRequest relies on that to untick rows.
        const QModelIndex index = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
        QTest::keyClick(grid, Qt::Key_Space);
    }

private Q_SLOTS:
    void cleanup()
    {
        // The program is destroyed after every slot, pass or fail, so the next slot starts its
        // own.
        m_program.reset();
    }

    // A new contract, two deposit lines and a refund line, the totals in the
    // register, and the refund sheet of the refund line.
    void registerAndLines_data() { addEngines(); }
    void registerAndLines()
    {
        QFETCH(QString, engine);
        QVERIFY(startAsManager(engine));
        const QString contract = QStringLiteral("1405/900");
        const QString company = QStringLiteral("شرکت ساختمانی آزمون");
        // The company goes straight into the database under code 901, so the company pick below
        // can find it by part of its name.
        QVERIFY(m_program->db()
                    .exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)"),
                          {901, company})
                    .ok());

        // The whole register session runs in this handler, inside the menu click near the end of
        // the slot.
        ProgramDriver::whenShown<RegisterScreen>([&](RegisterScreen &s) {
            QVERIFY(s.grid()->model()->rowCount() > 0);
            // F5 starts a new register row, and the bar must be editing after it.
            press(Qt::Key_F5);
            QVERIFY(s.bar()->isEditing());
            choose(s.budgetKindBox(), RegisterTexts::kBudgetCurrent);
            // Enter on the budget kind must move the focus to the contract box.
            ProgramDriver::key(s.budgetKindBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), s.contractBox());
            ProgramDriver::type(s.contractBox(), contract);
            ProgramDriver::key(s.contractBox(), Qt::Key_Return);
            // Six digits, which Enter completes to the full date form that the next check expects.
            ProgramDriver::type(s.dateBox(), QStringLiteral("150905"));
            ProgramDriver::key(s.dateBox(), Qt::Key_Return);
            QCOMPARE(s.dateBox()->text(), QStringLiteral("1405/09/15"));
            ProgramDriver::type(s.subjectBox(), QStringLiteral("ساخت پل روستاي «نو»"));
            ProgramDriver::key(s.subjectBox(), Qt::Key_Return);
            // The contractor from the company pick: F1, the name typed, Enter.
            ProgramDriver::whenShown<CompanyPick>([&](CompanyPick &pick) {
                ProgramDriver::type(pick.nameBox(), QStringLiteral("آزمون"));
                ProgramDriver::key(pick.nameBox(), Qt::Key_Return);
            });
            s.companyBox()->setFocus();
            ProgramDriver::key(s.companyBox(), Qt::Key_F1);
            QCOMPARE(s.companyBox()->text(), company);

            // Two deposit lines.
            ProgramDriver::whenShown<LinesScreen>([&](LinesScreen &l) {
                // Each pair is an amount and a credit number. The total expected below is their
                // sum, 1500000 + 250000 = 1,750,000, shown with thousands separators.
                for (const auto &[amount, credit] : {std::pair{"1500000", "7001"}, std::pair{"250000", "7002"}}) {
                    clickBar(l.bar(), LinesTexts::kNew);
                    QVERIFY(l.bar()->isEditing());
                    ProgramDriver::type(l.dateBox(), QStringLiteral("160905"));
                    ProgramDriver::key(l.dateBox(), Qt::Key_Return);
                    choose(l.kindBox(), l.kindBox()->itemText(0));
                    ProgramDriver::type(l.amountBox(), QString::fromLatin1(amount));
                    ProgramDriver::type(l.creditNumberBox(), QString::fromLatin1(credit));
                    ProgramDriver::click(l.bar()->saveButton());
                    // If the bar is still editing after Save, the save was refused; the message
                    // texts become the failure reason.
                    QVERIFY2(!l.bar()->isEditing(), qPrintable(m_program->messages().texts().join(u'|')));
                }
                QCOMPARE(l.grid()->model()->rowCount(), 2);
                QCOMPARE(l.totalBox()->text(), QStringLiteral("1,750,000"));
                ProgramDriver::snapshot(l, QStringLiteral("lines.png"));
            });
            ProgramDriver::click(s.depositLinesButton());
            // Once the lines window's click has returned, the register shows the lines' total.
            QCOMPARE(s.depositTotalBox()->text(), QStringLiteral("1,750,000"));
            // F2 saves the register row; a bar still editing means the save was refused.
            press(Qt::Key_F2);
            QVERIFY2(!s.bar()->isEditing(), qPrintable(m_program->messages().texts().join(u'|')));
            ProgramDriver::snapshot(s, QStringLiteral("register.png"));

            // A refund line, then its refund sheet from the bank panel.
            // (After a save the offscreen platform leaves no window active, so
            // the window's own keys are not delivered: the bars' buttons are clicked.)
            clickBar(s.bar(), RegisterTexts::kEdit);
            ProgramDriver::whenShown<LinesScreen>([&](LinesScreen &l) {
                clickBar(l.bar(), LinesTexts::kNew);
                ProgramDriver::type(l.dateBox(), QStringLiteral("200905"));
                ProgramDriver::key(l.dateBox(), Qt::Key_Return);
                choose(l.kindBox(), l.kindBox()->itemText(0));
                ProgramDriver::type(l.amountBox(), QStringLiteral("1500000"));
                ProgramDriver::type(l.creditNumberBox(), QStringLiteral("7001"));
                ProgramDriver::click(l.bar()->saveButton());
                QVERIFY2(!l.bar()->isEditing(), qPrintable(m_program->messages().texts().join(u'|')));
                clickBar(l.bar(), LinesTexts::kPrint); // the bank panel
                QVERIFY(l.bankPanel()->isVisible());
                ProgramDriver::type(l.bankPanel()->accountBox(), QStringLiteral("0105-2233"));
                l.bankPanel()->bankBox()->setFocus();
                l.bankPanel()->bankBox()->setEditText(QStringLiteral("ملت"));
                bool previewed = false;
                // previewed records that this handler ran during the sheet button's click.
                ProgramDriver::whenShown<ReportPreview>([&](ReportPreview &p) {
                    QVERIFY(p.pageCount() >= 1);
                    const QString text = pdfText(p);
                    // (Text read back from the PDF comes in visual order: the account's parts swap.)
                    QVERIFY2(text.contains(QStringLiteral("2233")) && text.contains(QStringLiteral("ملت"))
                                 && text.contains(QStringLiteral("شرکت ساختمانی آزمون")),
                             qPrintable(text));
                    ProgramDriver::snapshot(p, QStringLiteral("refund-sheet.png"));
                    previewed = true;
                });
                ProgramDriver::click(l.bankPanel()->sheetButton());
                QVERIFY(previewed);
            });
            // The refund total equals the single refund line's amount.
            ProgramDriver::click(s.refundLinesButton());
            QCOMPARE(s.refundTotalBox()->text(), QStringLiteral("1,500,000"));
            press(Qt::Key_F2);
            QVERIFY2(!s.bar()->isEditing(), qPrintable(m_program->messages().texts().join(u'|')));
        });
        // This click runs every handler above. A QVERIFY inside a lambda leaves only that lambda,
        // so the currentTestFailed check below stops the slot.
        ProgramDriver::click(m_program->menuButton(Shell::Command::DepositRegister));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(ProgramDriver::openWindows(m_program->screens().main()).isEmpty());

        // Each query below reads one value of the new contract; the deposit lines are counted with
        // sep_est = 1 and the refund line is read with sep_est = 2.
        const QString where = QStringLiteral(" WHERE gharardad = ?");
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM seporde") + where, {contract}).toInt(), 1);
        QCOMPARE(stored(QStringLiteral("SELECT onvan_sherkat FROM seporde") + where, {contract}).toString(), company);
        QCOMPARE(stored(QStringLiteral("SELECT t_gharardad FROM seporde") + where, {contract}).toString(),
                 QStringLiteral("1405/09/15"));
        // The sums stored on the register row equal the totals the screen showed.
        QCOMPARE(stored(QStringLiteral("SELECT mablagh_seporde FROM seporde") + where, {contract}).toLongLong(),
                 1750000LL);
        QCOMPARE(stored(QStringLiteral("SELECT mablagh_esterdad FROM seporde") + where, {contract}).toLongLong(),
                 1500000LL);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM riz_seporde") + where + QStringLiteral(" AND sep_est = 1"),
                        {contract})
                     .toInt(),
                 2);
        QCOMPARE(stored(QStringLiteral("SELECT shoamre_hesab FROM riz_seporde") + where
                            + QStringLiteral(" AND sep_est = 2"),
                        {contract})
                     .toString(),
                 QStringLiteral("0105-2233"));
        QCOMPARE(stored(QStringLiteral("SELECT bank FROM riz_seporde") + where + QStringLiteral(" AND sep_est = 2"),
                        {contract})
                     .toString(),
                 QStringLiteral("ملت"));
    }

    // Bad input in the register: the screen's own message, the row stays in edit, nothing stored.
    void registerBadInput_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("date");
        QTest::newRow("contract left empty") << QString() << QStringLiteral("1405/09/15");
        // The date has one digit too many.
        QTest::newRow("date too long") << QStringLiteral("1405/901") << QStringLiteral("1405/09/150");
    }
    void registerBadInput()
    {
        QFETCH(QString, contract);
        QFETCH(QString, date);
        QVERIFY(startAsManager(QStringLiteral("sqlite")));
        // Row count before the attempt; an equal count afterwards shows nothing was stored.
        const int before = stored(QStringLiteral("SELECT COUNT(*) FROM seporde")).toInt();
        ProgramDriver::whenShown<RegisterScreen>([&](RegisterScreen &s) {
            press(Qt::Key_F5);
            choose(s.budgetKindBox(), RegisterTexts::kBudgetCurrent);
            // The contract is typed without Enter, so the focus is moved to the date box by hand.
            ProgramDriver::type(s.contractBox(), contract);
            s.dateBox()->setFocus();
            ProgramDriver::type(s.dateBox(), date);
            ProgramDriver::type(s.companyBox(), QStringLiteral("شرکت"));
            // F2 from the company box tries to save. The bad input must keep the row editing, keep
            // the contract text and show exactly one message.
            ProgramDriver::key(s.companyBox(), Qt::Key_F2);
            QVERIFY(s.bar()->isEditing());
            QCOMPARE(s.contractBox()->text(), contract);
            QCOMPARE(m_program->messages().shown.size(), 1);
            // Escape cancels the new row, leaving the bar out of editing.
            press(Qt::Key_Escape); // cancel
            QVERIFY(!s.bar()->isEditing());
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::DepositRegister));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM seporde")).toInt(), before);
        QVERIFY(m_program->screens().main()->isVisible());
    }

    // The search narrowed by kind and company, then "نمايش فرم": the register on the found contract.
    void searchShowsTheForm_data() { addEngines(); }
    void searchShowsTheForm()
    {
        QFETCH(QString, engine);
        QVERIFY(startAsManager(engine));
        QString contract;
        QString company;
        QString kind;
        // Takes the first contract in ID order: the callback sees every row but keeps only the
        // first. ID is quoted through the engine's dialect.
        QVERIFY(m_program->db()
                    .exec(QStringLiteral("SELECT gharardad, onvan_sherkat, noe_seporde FROM seporde ORDER BY ")
                              + m_program->db().dialect().quote(QStringLiteral("ID")),
                          {},
                          [&](const QSqlQuery &q) {
                              if (contract.isEmpty()) {
                                  contract = q.value(0).toString();
                                  company = q.value(1).toString();
                                  kind = q.value(2).toString();
                              }
                          })
                    .ok());
        QString shownContract;
        ProgramDriver::whenShown<SearchScreen>([&](SearchScreen &s) {
            const int all = s.grid()->model()->rowCount();
            QVERIFY(all > 1);
            // Each filter's tick turns it on before its box is filled; together the three must
            // narrow the grid to one row.
            ProgramDriver::click(s.kindTick());
            choose(s.kindBox(), kind);
            ProgramDriver::click(s.companyTick());
            ProgramDriver::type(s.companyBox(), company);
            ProgramDriver::click(s.contractTick());
            ProgramDriver::type(s.contractBox(), contract);
            ProgramDriver::click(s.searchButton());
            QTRY_COMPARE(s.grid()->model()->rowCount(), 1);
            // The register opened from the search must show the found contract in browse mode, not
            // editing.
            ProgramDriver::whenShown<RegisterScreen>([&](RegisterScreen &r) {
                shownContract = r.contractBox()->text();
                QVERIFY(!r.bar()->isEditing());
            });
            ProgramDriver::click(s.showFormButton());
            // Waits until the register handler has run.
            QTRY_VERIFY(!shownContract.isEmpty());
        });
        ProgramDriver::click(m_program->toolboxButton(Shell::Command::Search));
        QTRY_VERIFY(ProgramDriver::openWindows(m_program->screens().main()).isEmpty());
        QCOMPARE(shownContract, contract);
        QVERIFY2(m_program->messages().shown.isEmpty(), qPrintable(m_program->messages().texts().join(u'|')));
    }

    // The receipt announcement: the letter's preview, then the .xls with its write-back.
    void receiptAnnouncement_data() { addEngines(); }
    void receiptAnnouncement()
    {
        QFETCH(QString, engine);
        QVERIFY(startAsManager(engine));
        // The export adds .xls to the path typed here, as the checks below expect.
        const QString xls = m_program->filePath(QStringLiteral("receipt"));
        int pages = 0;
        ProgramDriver::whenShown<ReceiptScreen>([&](ReceiptScreen &s) {
            fillReceiptPeriod(s);
            ProgramDriver::whenShown<ReportPreview>([&](ReportPreview &p) {
                pages = p.pageCount();
                ProgramDriver::snapshot(p, QStringLiteral("receipt-letter.png"));
            });
            // Accept without the spreadsheet choice produces the letter preview.
            ProgramDriver::click(s.acceptButton());
            QVERIFY(pages >= 1);

            // The same period to a spreadsheet file.
            ProgramDriver::click(s.pathBox()->spreadsheetButton());
            s.pathBox()->pathEdit()->setFocus();
            ProgramDriver::type(s.pathBox()->pathEdit(), xls);
            ProgramDriver::click(s.acceptButton());
            QVERIFY(s.isVisible()); // the dialog stays open
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::ReceiptAnnouncement));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(QFile::exists(xls + QStringLiteral(".xls")), qPrintable(m_program->messages().texts().join(u'|')));
        // opener records the paths the program asked to open; only the written file is expected.
        QCOMPARE(m_program->opener().opened, QStringList{xls + QStringLiteral(".xls")});
        QFile file(xls + QStringLiteral(".xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1")); // a compound file, as .xls is
        // The write-back leaves a non-empty value in column a of at least one line.
        QVERIFY(stored(QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE a IS NOT NULL AND a <> ''")).toInt() > 0);
    }

    // The refund request: rows ticked, added, accepted; the letter, then the .xls with its write-back.
    void refundRequest_data() { addEngines(); }
    void refundRequest()
    {
        QFETCH(QString, engine);
        QVERIFY(startAsManager(engine));
        // Refund lines are counted before and after; both the letter and the file add to them.
        const QString refunds = QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE sep_est = 2");
        const int refundsBefore = stored(refunds).toInt();
        const QString xls = m_program->filePath(QStringLiteral("refunds"));
        int pages = 0;
        QString letter;
        ProgramDriver::whenShown<RefundScreen>([&](RefundScreen &s) {
            // At least four rows are needed: two for the letter and two more for the file.
            QVERIFY(s.grid()->model()->rowCount() >= 4);
            s.budgetKindBox()->setFocus();
            s.budgetKindBox()->setCurrentIndex(0);
            ProgramDriver::type(s.letterNumberBox(), QStringLiteral("12/345"));
            ProgramDriver::type(s.letterDateBox(), QStringLiteral("1405/09/22"));
            // Rows 0 and 1 are ticked in column 0, and Add must move them into the chosen list.
            tick(s.grid(), 0, 0);
            tick(s.grid(), 1, 0);
            ProgramDriver::click(s.addButton());
            QCOMPARE(s.chosenList()->count() > 0, true);
            ProgramDriver::whenShown<ReportPreview>([&](ReportPreview &p) {
                pages = p.pageCount();
                letter = pdfText(p);
                ProgramDriver::snapshot(p, QStringLiteral("refund-letter.png"));
            });
            ProgramDriver::click(s.acceptButton());
            // pages of at least 1 shows that the preview handler ran during the accept; otherwise
            // the shown messages give the reason.
            QVERIFY2(pages >= 1, qPrintable(m_program->messages().texts().join(u'|')));

            // Two other lines to a spreadsheet file, under the next letter number
            // (ticks survive an accept: the first two are unticked by hand).
            s.letterNumberBox()->clear();
            // A new letter number, so the file's lines can be told apart from the letter's in the
            // database.
            ProgramDriver::type(s.letterNumberBox(), QStringLiteral("12/346"));
            tick(s.grid(), 0, 0);
            tick(s.grid(), 1, 0);
            // Rows 0 and 1 are now unticked, and rows 2 and 3 become ticked for the file.
            tick(s.grid(), 2, 0);
            tick(s.grid(), 3, 0);
            ProgramDriver::click(s.addButton());
            ProgramDriver::click(s.pathBox()->spreadsheetButton());
            s.pathBox()->pathEdit()->setFocus();
            ProgramDriver::type(s.pathBox()->pathEdit(), xls);
            ProgramDriver::click(s.acceptButton());
            QVERIFY(s.isVisible());
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::RefundRequest));
        QVERIFY(!QTest::currentTestFailed());
        // One of the lines ticked for the first letter is of the other budget kind: the one notice naming it.
        QCOMPARE(m_program->messages().shown.size(), 1);
        QCOMPARE(m_program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
        // arg fills in the capital kind and an empty second argument; startsWith compares the
        // notice with that text.
        QVERIFY2(m_program->messages().shown[0].text.startsWith(
                     RefundTexts::kOtherBudgetKind.arg(RefundTexts::kCapital, QString())),
                 qPrintable(m_program->messages().texts().join(u'|')));
        // Four refund lines are added in all: two for the letter and two for the file.
        QCOMPARE(stored(refunds).toInt(), refundsBefore + 4);
        // The letter's number and date are stored on the lines it lists.
        const QString lettered = QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE sh_name = ? AND t_name = ?");
        // Each letter number is stored, with its date, on exactly the two lines it covered.
        QCOMPARE(stored(lettered, {QStringLiteral("12/345"), QStringLiteral("1405/09/22")}).toInt(), 2);
        QCOMPARE(stored(lettered, {QStringLiteral("12/346"), QStringLiteral("1405/09/22")}).toInt(), 2);
        QVERIFY(!letter.isEmpty());
        QCOMPARE(m_program->opener().opened, QStringList{xls + QStringLiteral(".xls")});
        QFile file(xls + QStringLiteral(".xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
        // The export's write-back: the separator columns of the two lines in the file.
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE sh_name = ? AND a IS NOT NULL AND a <> ''"),
                        {QStringLiteral("12/346")})
                     .toInt(),
                 2);
    }

    // Bad input in the letters and the lines: the screen's own message, the program goes on, nothing stored.
    void lettersAndLinesBadInput()
    {
        QVERIFY(startAsManager(QStringLiteral("sqlite")));
        const QString linesCount = QStringLiteral("SELECT COUNT(*) FROM riz_seporde");
        const int before = stored(linesCount).toInt();
        const QString written = QStringLiteral("SELECT COUNT(*) FROM riz_seporde WHERE a IS NOT NULL AND a <> ''");
        const int writtenBefore = stored(written).toInt();

        // An .xls path below a file: no folder can be made there, not even by root.
        QFile blocker(m_program->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // blocker is a plain file, so this path lies inside a file; the export must fail with one
        // message that names it.
        const QString unwritable = m_program->filePath(QStringLiteral("blocker/receipt"));
        ProgramDriver::whenShown<ReceiptScreen>([&](ReceiptScreen &s) {
            fillReceiptPeriod(s);
            ProgramDriver::click(s.pathBox()->spreadsheetButton());
            s.pathBox()->pathEdit()->setFocus();
            ProgramDriver::type(s.pathBox()->pathEdit(), unwritable);
            ProgramDriver::click(s.acceptButton());
            QVERIFY(s.isVisible());
            QCOMPARE(m_program->messages().shown.size(), 1);
            QVERIFY2(m_program->messages().shown[0].text.contains(QStringLiteral("blocker")),
                     qPrintable(m_program->messages().shown[0].text));
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::ReceiptAnnouncement));
        QVERIFY(!QTest::currentTestFailed());
        // After the failed export nothing is written, nothing is opened and no write-back happens.
        QVERIFY(!QFile::exists(unwritable + QStringLiteral(".xls")));
        QVERIFY(m_program->opener().opened.isEmpty());
        QCOMPARE(stored(written).toInt(), writtenBefore);

        // Letters in a line's amount.
        m_program->messages().shown.clear();
        // Edit on the register's current row, then depositLinesButton, opens that row's lines.
        ProgramDriver::whenShown<RegisterScreen>([&](RegisterScreen &s) {
            clickBar(s.bar(), RegisterTexts::kEdit);
            ProgramDriver::whenShown<LinesScreen>([&](LinesScreen &l) {
                clickBar(l.bar(), LinesTexts::kNew);
                ProgramDriver::type(l.dateBox(), QStringLiteral("160905"));
                ProgramDriver::key(l.dateBox(), Qt::Key_Return);
                // An amount with a letter in it. Save must be refused with one message that names
                // the amount's caption.
                ProgramDriver::type(l.amountBox(), QStringLiteral("12a00"));
                ProgramDriver::click(l.bar()->saveButton());
                QVERIFY(l.bar()->isEditing()); // the line stays in edit
                QCOMPARE(m_program->messages().shown.size(), 1);
                QVERIFY2(m_program->messages().shown[0].text.contains(LinesTexts::kDepositAmountCaption),
                         qPrintable(m_program->messages().shown[0].text));
                // Cancel on the lines bar and then on the register bar leaves nothing stored,
                // which the line count after the click checks.
                ProgramDriver::click(l.bar()->cancelButton());
            });
            ProgramDriver::click(s.depositLinesButton());
            ProgramDriver::click(s.bar()->cancelButton());
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::DepositRegister));
        // The handlers' QVERIFYs only leave their lambdas, so a failure inside them is caught
        // here.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(stored(linesCount).toInt(), before);
        QVERIFY(m_program->screens().main()->isVisible());
    }
};

QTEST_MAIN(TestProgramFlows)
#include "tst_programflows.moc"
