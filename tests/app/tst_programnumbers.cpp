/*
 * Drives the assembled program through its screens to check how it handles digits typed in Persian
 * or Arabic-Indic form and how it shows large amounts. The secret tests start a fresh program for
 * each data row, feed passwords and the administration code in different digit forms, and then
 * check which log-ins succeed. The amount tests share one program that amountsProgram builds
 * lazily and seeds with two contracts and three deposit lines. Each grid row reads its cells
 * through look and its boxes through checkBox into a Seen record, and compares that record with
 * the expected text and widths. The shared program lives until cleanupTestCase, while cleanup runs
 * after every row.
 */
#include "accountsmodel.h"
#include "ageing.h"
#include "ageingscreen.h"
#include "ageingtexts.h"
#include "commandbar.h"
#include "datagrid.h"
#include "linesscreen.h"
#include "linestexts.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "passwordhash.h"
#include "program.h"
#include "programscreensfixture.h"
#include "refundgridmodel.h"
#include "refundscreen.h"
#include "registerscreen.h"
#include "registertexts.h"
#include "searchscreen.h"
#include "searchtexts.h"
#include "useraccountsscreen.h"
#include "workstation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <sodium.h>

using namespace ProgramScreens;

namespace {

// `text` with its ASCII digits in the form that starts at `zero`
// (U+06F0 Persian, U+0660 Arabic-Indic).
QString digitsFrom(char16_t zero, QString text)
{
    // The loop changes the by-value copy. Each ASCII digit is shifted by its offset from '0', so
    // with zero at 0x06F0 the digit 7 becomes U+06F7. Any other character, such as a letter of the
    // administration code, stays as it is.
    for (QChar &c : text)
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(zero + (c.unicode() - u'0')));
    return text;
}
QString persian(const QString &text) { return digitsFrom(0x06F0, text); }
QString arabicIndic(const QString &text) { return digitsFrom(0x0660, text); }

// The shown amounts of the test's contracts.
const QString kAmountShown = QStringLiteral("2,485,900,000");
// Eighteen nines grouped in thousands. Every grid and box is expected to show the largest seeded
// amount whole, in exactly this form.
const QString kLargestShown = QStringLiteral("999,999,999,999,999,999");

// What one grid showed of the test's amounts, and whether it showed them whole.
struct Seen
{
    QString amount;  // the cell of 2485900000
    QString zero;    // the cell of a zero amount
    QString largest; // the cell of 999999999999999999
    int textWidth = 0;   // the largest's text in the grid's font
    int cellNeeds = 0;   // the width the grid's delegate asks for that cell
    int columnWidth = 0; // the width the column has
    QStringList cutBoxes; // amount boxes that do not show their whole text
};

// The cells of `column` in three rows, and the room the largest has.
void look(QTableView *grid, int column, int amountRow, int zeroRow, int largestRow, Seen *seen)
{
    // This check guards the index reads. A failure only returns from look, so the Seen fields stay
    // empty and the caller stops at its later currentTestFailed check.
    QVERIFY(column >= 0 && amountRow >= 0 && zeroRow >= 0 && largestRow >= 0);
    const QAbstractItemModel *m = grid->model();
    seen->amount = m->index(amountRow, column).data().toString();
    seen->zero = m->index(zeroRow, column).data().toString();
    const QModelIndex largest = m->index(largestRow, column);
    seen->largest = largest.data().toString();
    // textWidth is the bare width of the digits in the grid's font. cellNeeds is whatever the
    // delegate and style ask for around that text, so the two can differ.
    seen->textWidth = QFontMetrics(grid->font()).horizontalAdvance(seen->largest);
    seen->cellNeeds = grid->sizeHintForIndex(largest).width();
    seen->columnWidth = grid->columnWidth(column);
}

// Whether `box` shows its whole text inside its window: the test a line
// edit makes before it scrolls its text.
void checkBox(QLineEdit *box, const QString &name, Seen *seen)
{
    // Rebuilds the contents rectangle in the same order QLineEdit uses: a frame option that
    // carries the style's frame width, then the style's contents sub-rectangle, then the widget's
    // own text margins removed.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).marginsRemoved(box->textMargins());
    const int room = contents.width() - 2 * 2; // QLineEdit's own margins
    const int used = box->fontMetrics().horizontalAdvance(box->text()) + 2; // a pixel and the cursor after it
    // The box's rectangle in window coordinates. A box that its window clips is counted as cut
    // even when its text fits.
    const QRect inWindow(box->mapTo(box->window(), QPoint(0, 0)), box->size());
    // Example: 100 px of room and text 99 px wide give used = 101, so the box is reported as cut.
    if (used > room || !box->window()->rect().contains(inWindow))
        seen->cutBoxes << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(name, box->text()).arg(used).arg(room);
}

void clickBar(CommandBar *bar, const QString &caption)
{
    // Only the first button whose caption matches is clicked. If no caption matches, the test
    // fails with the caption as its message.
    for (QPushButton *b : bar->browseBar()->findChildren<QPushButton *>())
        if (b->text() == caption) {
            ProgramDriver::click(b);
            return;
        }
    QFAIL(qPrintable(caption));
}

} // namespace

// Numbers as a Persian clerk types and reads them in the assembled program:
// secrets typed in Persian or Arabic-Indic digits are the same secrets, and
// every grid and box shows amounts in one format, the largest whole.
class TestProgramNumbers : public ProgramScreensFixture
{
    Q_OBJECT

    // Contracts of the amount grids: A holds 2485900000 (and a zero line),
    // B 999999999999999999; both leave their refunds at zero.
    inline static const QString kContractA = QStringLiteral("1405/7701");
    inline static const QString kContractB = QStringLiteral("1405/7702");
    inline static const QString kCompany = QStringLiteral("شرکت ارقام آزمون");
    // The program shared by the rows of amountsInEveryGrid. It is seeded once and reused for as
    // long as its main window stays visible.
    std::unique_ptr<ProgramDriver> m_amounts;

    ProgramDriver *amountsProgram()
    {
        // A program whose main window is no longer shown is dropped, and a fresh one is started
        // and seeded again.
        if (m_amounts && m_amounts->screens().main()->isVisible())
            return m_amounts.get();
        // The program is started and logged in as kManager. A null result is returned to the
        // caller, which reports m_why.
        m_amounts = started(QStringLiteral("sqlite"), kManager);
        if (!m_amounts)
            return nullptr;
        Database &db = m_amounts->db();
        // The placeholders take kind, contract, company and amount. The refund column is fixed at
        // 0, which gives the register and search grids their zero cell for contract A.
        const QString contract = QStringLiteral(
            "INSERT INTO seporde (noe_seporde, gharardad, t_gharardad, onvan_sherkat, mablagh_seporde, "
            "mablagh_esterdad) VALUES (?, ?, '1405/01/10', ?, ?, 0)");
        // Each line binds contract, company, kind, description, amount and credit number. The
        // credit numbers 97701 to 97703 let the lines screen and the refund grid find each line
        // again.
        const QString line = QStringLiteral(
            "INSERT INTO riz_seporde (gharardad, onvan_sherkat, t_gharardad, noe_seporde, tarikh, tozihat, "
            "mablagh_sep, sep_est, sh_bestankari) VALUES (?, ?, '1405/01/10', ?, '1405/01/12', ?, ?, 1, ?)");
        const QString kind = RegisterTexts::kBudgetCurrent;
        const QString deposit = QStringLiteral("سپرده خالص");
        // Eighteen nines, about 1.0e18, is below the qint64 maximum of about 9.22e18, so the value
        // binds without overflow.
        const qint64 largest = 999'999'999'999'999'999;
        // All five statements run in order while the initializer list is built, before any status
        // is checked. A failed insert therefore does not stop the later ones. The first failed
        // status found records its message and drops the program.
        for (const Status &st :
             {db.exec(contract, {kind, kContractA, kCompany, qint64(2485900000)}),
              db.exec(contract, {kind, kContractB, kCompany, largest}),
              db.exec(line, {kContractA, kCompany, kind, deposit, qint64(2485900000), 97701}),
              db.exec(line, {kContractA, kCompany, kind, deposit, 0, 97702}),
              db.exec(line, {kContractB, kCompany, kind, deposit, largest, 97703})}) {
            if (!st.ok()) {
                m_why = st.message();
                m_amounts.reset();
                return nullptr;
            }
        }
        return m_amounts.get();
    }

    // Selects the register's row of `contract`, opens its deposit lines for
    // editing and runs `script` in the lines screen; then leaves both.
    void inLinesOf(RegisterScreen &r, const QString &contract, const std::function<void(LinesScreen &)> &script)
    {
        // The row is found by the text the contract column shows, so the grid must already hold
        // that contract.
        const int row = rowShowing(r.grid()->model(), columnOf(r.grid()->model(), RegisterTexts::kContractColumn),
                                   contract);
        QVERIFY(row >= 0);
        clickCell(r.grid(), row, 0);
        clickBar(r.bar(), RegisterTexts::kEdit);
        // Editing must be on before the lines button is clicked. This check stops the test here if
        // the Edit caption did nothing.
        QVERIFY(r.bar()->isEditing());
        bool *done = flag();
        // The handler is registered before the click so that a lines screen shown during the click
        // is caught. done reports whether the script ran.
        ProgramDriver::whenShown<LinesScreen>([&](LinesScreen &l) { script(l); }, done);
        ProgramDriver::click(r.depositLinesButton());
        QVERIFY(*done);
        // Cancel is used rather than saving, and the check confirms the register has left editing
        // before the next call or row.
        ProgramDriver::click(r.bar()->cancelButton());
        QVERIFY(!r.bar()->isEditing());
    }

private Q_SLOTS:
    // The program's own font and look, as main() sets them.
    void initTestCase()
    {
        // configure runs before startTestCase, so every screen the tests open carries the
        // program's font. The width checks measure text in that font.
        Program::configure(*qApp);
        startTestCase();
    }
    // closeLeftovers runs after every test function and every data row.
    void cleanup() { closeLeftovers(); }
    void cleanupTestCase()
    {
        // The shared amounts program is released before finishTestCase.
        m_amounts.reset();
        finishTestCase();
    }

    // ---- Secrets typed in any digits ------------------------------------------------------

    void logInWithAnyDigits_data()
    {
        QTest::addColumn<QString>("password"); // the demo accounts' password is 1234
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Persian digits") << persian(kPassword) << true;
        QTest::newRow("Arabic-Indic digits") << arabicIndic(kPassword) << true;
        // Mixes Persian, ASCII and Arabic-Indic digits of the same password.
        QTest::newRow("mixed forms") << QStringLiteral("۱2٣4") << true;
        // The right digits in another order must still be refused, so the conversion does not
        // accept just any number.
        QTest::newRow("other digits, Persian") << persian(QStringLiteral("1243")) << false;
    }

    void logInWithAnyDigits()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        auto program = ProgramDriver::start(QStringLiteral("sqlite"), &m_why);
        QVERIFY2(program, qPrintable(m_why));
        // A refusal gets the shorter limit, because the test only needs to see that no log-in
        // happened.
        QCOMPARE(program->logIn(kManager, password, accepted ? 10000 : 1500), accepted);
        if (accepted)
            QCOMPARE(program->ws().user().name(), kManager);
    }

    void userAdministrationWithAnyDigits_data()
    {
        QTest::addColumn<QStringList>("inputs"); // "{code}": the administration code, its digits as given below
        QTest::addColumn<bool>("accounts");      // the accounts screen opens
        QTest::addColumn<QStringList>("logIns"); // passwords that log in afterwards
        QTest::newRow("administration code, Persian digits")
            << QStringList{QStringLiteral("{code:persian}")} << true << QStringList{kPassword};
        QTest::newRow("administration code, Arabic-Indic digits")
            << QStringList{QStringLiteral("{code:arabic}")} << true << QStringList{persian(kPassword)};
        QTest::newRow("current password Persian, new one Arabic-Indic")
            << QStringList{persian(kPassword), arabicIndic(QStringLiteral("8765"))} << false
            << QStringList{QStringLiteral("8765"), persian(QStringLiteral("8765"))};
        QTest::newRow("current password Arabic-Indic, new one ASCII")
            << QStringList{arabicIndic(kPassword), QStringLiteral("8765")} << false
            << QStringList{persian(QStringLiteral("8765")), arabicIndic(QStringLiteral("8765"))};
    }

    void userAdministrationWithAnyDigits()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, accounts);
        QFETCH(QStringList, logIns);
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        // The code's digits in another form (it holds letters too, which stay).
        inputs.replaceInStrings(QStringLiteral("{code:persian}"), persian(program->administrationCode()));
        inputs.replaceInStrings(QStringLiteral("{code:arabic}"), arabicIndic(program->administrationCode()));
        // For code rows, the typed code must differ from the ASCII one, or the row would not test
        // digit folding. Password rows pass because accounts is false.
        QVERIFY(inputs.first() != program->administrationCode() || !accounts);
        // The answers are scripted before the click that prompts for them.
        program->messages().inputs = inputs;
        QWidget *screen = program->screens().screenOf(int(Shell::Command::UserAdministration));
        QVERIFY(screen);

        ProgramDriver::click(program->toolboxButton(Shell::Command::UserAdministration));
        QCOMPARE(screen->isVisible(), accounts);
        // The screen is left whether or not it opened. Password rows instead check that the last
        // message is the password-changed text.
        ProgramDriver::leave(screen);
        if (!accounts)
            QCOMPARE(program->messages().texts().last(), Shell::kPasswordChanged);

        // Each password is tried in a new session, reached through the NewUser menu, which must
        // bring back the log-in screen.
        for (const QString &password : std::as_const(logIns)) {
            ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
            QTRY_VERIFY(program->screens().login()->isVisible());
            QVERIFY2(program->logIn(kManager, password), qPrintable(password));
        }
    }

    // A password typed into the accounts grid in Persian digits; the new
    // account logs in with ASCII digits.
    void accountsGridPasswordInPersianDigits()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QString name = QStringLiteral("رقم آزمون");
        program->messages().inputs = {program->administrationCode()};
        QVERIFY(runIn<UserAccountsScreen>(program->menuButton(Shell::Command::UserAdministration),
                                          [&](UserAccountsScreen &s) {
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            DataGrid *grid = s.grid();
            // These keys add a row named name. The row is then found through the name column.
            ProgramDriver::key(grid, Qt::Key_F5);
            ProgramDriver::type(QApplication::focusWidget(), name);
            ProgramDriver::key(QApplication::focusWidget(), Qt::Key_Return);
            const int row = rowShowing(grid->model(), AccountsModel::kNameColumn, name);
            QVERIFY(row >= 0);
            clickCell(grid, row, AccountsModel::kPasswordColumn);
            // The first digit is typed on the grid, which opens the password editor. The remaining
            // digits go into that editor.
            ProgramDriver::type(grid, persian(QStringLiteral("5")));
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit *>(editor));
            ProgramDriver::type(editor, persian(QStringLiteral("678")));
            ProgramDriver::key(editor, Qt::Key_Return);
            ProgramDriver::key(grid, Qt::Key_F2);
        }));
        // A failure inside the lambda only returns from the lambda, so the test stops here
        // explicitly.
        if (QTest::currentTestFailed())
            return;
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        // The password was typed as Persian 5678, and its ASCII form must log in.
        QVERIFY(program->logIn(name, QStringLiteral("5678")));
        QCOMPARE(program->ws().user().name(), name);
    }

    // A hash an earlier version made of Persian digits as typed still lets
    // its user in with them, and is made again so that any digits do.
    void earlierHashOfPersianDigits()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        // The hash is made over the UTF-8 bytes of the Persian digits exactly as typed, with no
        // conversion to ASCII.
        const QByteArray typed = persian(QStringLiteral("4321")).toUtf8();
        // crypto_pwhash_STRBYTES includes room for the terminating zero. crypto_pwhash_str writes
        // an ASCII string into the zeroed buffer, which is why fromLatin1 reads it below.
        char made[crypto_pwhash_STRBYTES] = {};
        QCOMPARE(sodium_init() >= 0, true);
        // The minimum limits keep hashing fast. Zero means success.
        QCOMPARE(crypto_pwhash_str(made, typed.constData(), static_cast<unsigned long long>(typed.size()),
                                   crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
                 0);
        const QString earlier = QString::fromLatin1(made);
        const QString read = QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?");
        QVERIFY(program->db()
                    .exec(QStringLiteral("UPDATE user_pas SET password = ? WHERE \"user name\" = ?"),
                          {earlier, kManager})
                    .ok());
        // The log-in screen reads the accounts as it opens.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        // ASCII 4321 has different bytes from the Persian digits, so the planted hash refuses it.
        QVERIFY(!program->logIn(kManager, QStringLiteral("4321"), 1500));

        // The Persian form matches the planted hash. Logging in with it is expected to replace the
        // stored hash, as the next checks show.
        QVERIFY(program->logIn(kManager, persian(QStringLiteral("4321"))));
        const QStringList stored = query(program->db(), read, {kManager});
        QCOMPARE(stored.size(), 1);
        // The stored string differs from the planted one, so the hash was made again. Checked
        // against ASCII digits, it must give Match::Digits.
        QVERIFY(stored.first() != earlier);
        QCOMPARE(PasswordHash::check(stored.first(), QStringLiteral("4321")), PasswordHash::Match::Digits);
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        // Arabic-Indic digits, never used on this account before, must now log in as well.
        QVERIFY(program->logIn(kManager, arabicIndic(QStringLiteral("4321"))));
    }

    // ---- Amounts in every grid ----------------------------------------------------------

    void amountsInEveryGrid_data()
    {
        QTest::addColumn<QString>("grid");
        // Each row names one grid. All five rows share the program from amountsProgram.
        for (const char *grid : {"register", "deposit lines", "search", "refund request", "ageing"})
            QTest::newRow(grid) << QString::fromLatin1(grid);
    }

    void amountsInEveryGrid()
    {
        QFETCH(QString, grid);
        ProgramDriver *program = amountsProgram();
        QVERIFY2(program, qPrintable(m_why));
        // Resets scripted answers and shown messages left by an earlier row, because the shown
        // list must be empty at the end.
        program->messages() = ScriptedMessages();
        Seen seen;
        // The row of a grid whose `column` shows `text`.
        auto rowOf = [](QAbstractItemView *view, const QString &caption, const QString &text) {
            return rowShowing(view->model(), columnOf(view->model(), caption), text);
        };

        if (grid == u"register" || grid == u"deposit lines") {
            const bool lines = grid == u"deposit lines";
            QVERIFY(runIn<RegisterScreen>(program->menuButton(Shell::Command::DepositRegister),
                                          [&](RegisterScreen &r) {
                DataGrid *g = r.grid();
                QVERIFY(QTest::qWaitFor([&] { return !g->isReading(); }, 10000));
                const int a = rowOf(g, RegisterTexts::kContractColumn, kContractA);
                const int b = rowOf(g, RegisterTexts::kContractColumn, kContractB);
                if (!lines) {
                    // The amount and zero rows are both contract A. The zero cell is then replaced
                    // by the refund total of that same row.
                    look(g, columnOf(g->model(), RegisterTexts::kDepositTotalColumn), a, a, b, &seen);
                    seen.zero = g->model()->index(a, columnOf(g->model(), RegisterTexts::kRefundTotalColumn))
                                    .data()
                                    .toString();
                    // Selecting contract B fills the deposit total box. Its text must match the
                    // grid's format, and it must not be cut.
                    clickCell(g, b, 0);
                    QCOMPARE(r.depositTotalBox()->text(), kLargestShown);
                    checkBox(r.depositTotalBox(), QStringLiteral("deposit total"), &seen);
                    return;
                }
                inLinesOf(r, kContractB, [&](LinesScreen &l) {
                    look(l.grid(), 2, 0, 0, 0, &seen); // the amount is the third column
                    QCOMPARE(l.amountBox()->text(), kLargestShown);
                    QCOMPARE(l.totalBox()->text(), kLargestShown);
                    checkBox(l.amountBox(), QStringLiteral("line amount"), &seen);
                    checkBox(l.totalBox(), QStringLiteral("lines total"), &seen);
                });
                // Contract A's lines replace the amount and zero values that look took from B's
                // single line. The largest and the widths still come from B.
                inLinesOf(r, kContractA, [&](LinesScreen &l) {
                    // Lines told apart by their credit numbers.
                    const QAbstractItemModel *m = l.grid()->model();
                    const int creditColumn = columnOf(m, LinesTexts::kCreditNumberCaption);
                    seen.amount = m->index(rowShowing(m, creditColumn, QStringLiteral("97701")), 2).data().toString();
                    seen.zero = m->index(rowShowing(m, creditColumn, QStringLiteral("97702")), 2).data().toString();
                });
            }));
        } else if (grid == u"search") {
            QVERIFY(runIn<SearchScreen>(program->toolboxButton(Shell::Command::Search), [&](SearchScreen &s) {
                DataGrid *g = s.grid();
                QVERIFY(QTest::qWaitFor([&] { return !g->isReading(); }, 10000));
                const int a = rowOf(g, SearchTexts::kColContract, kContractA);
                const int b = rowOf(g, SearchTexts::kColContract, kContractB);
                look(g, columnOf(g->model(), SearchTexts::kColDeposit), a, a, b, &seen);
                seen.zero = g->model()->index(a, columnOf(g->model(), SearchTexts::kColRefund)).data().toString();
            }));
        } else if (grid == u"refund request") {
            QVERIFY(runIn<RefundScreen>(program->menuButton(Shell::Command::RefundRequest), [&](RefundScreen &s) {
                auto *model = qobject_cast<RefundGridModel *>(s.grid()->model());
                QVERIFY(model);
                QVERIFY(QTest::qWaitFor([&] { return !model->isReading(); }, 10000));
                auto credit = [&](const char *number) {
                    return rowShowing(model, RefundGridModel::CreditNumber, QString::fromLatin1(number));
                };
                // Rows are found by credit number in the model's own column: 97701 gives the
                // amount, 97702 the zero and 97703 the largest.
                look(s.grid(), RefundGridModel::Amount, credit("97701"), credit("97702"), credit("97703"), &seen);
            }));
        } else if (grid == u"ageing") {
            QVERIFY(runIn<AgeingScreen>(program->menuButton(Shell::Command::Ageing), [&](AgeingScreen &s) {
                ProgramDriver::click(s.showButton());
                DataGrid *g = s.grid();
                QVERIFY2(g, qPrintable(program->messages().texts().join(u'|')));
                const int a = rowOf(g, AgeingTexts::kContract, kContractA);
                const int b = rowOf(g, AgeingTexts::kContract, kContractB);
                const int held = columnOf(g->model(), AgeingTexts::kHeld);
                look(g, held, a, a, b, &seen);
                // The contract's one deposit is in one age band; a band before it or after it is empty.
                seen.zero = kAmountShown;
                for (int c = held - AgeingReport::BucketCount; c < held && seen.zero == kAmountShown; ++c)
                    seen.zero = g->model()->index(a, c).data().toString();
            }));
        }
        if (QTest::currentTestFailed())
            return;
        // No message box may have appeared during the row. If one did, its texts are printed.
        QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
        QCOMPARE(seen.amount, kAmountShown);
        QCOMPARE(seen.zero, QString());
        QCOMPARE(seen.largest, kLargestShown);
        // The text must be strictly narrower than the column, while the delegate's hint may equal
        // it. Example: text 150, hint 160, column 160 passes; a hint of 161 fails.
        QVERIFY2(seen.textWidth < seen.columnWidth && seen.cellNeeds <= seen.columnWidth,
                 qPrintable(QStringLiteral("text %1 px, cell %2 px, column %3 px")
                                .arg(seen.textWidth)
                                .arg(seen.cellNeeds)
                                .arg(seen.columnWidth)));
        QVERIFY2(seen.cutBoxes.isEmpty(), qPrintable(seen.cutBoxes.join(u'|')));
    }
};

// QTEST_MAIN creates the application object that initTestCase configures, then runs the private
// slots in order.
QTEST_MAIN(TestProgramNumbers)
#include "tst_programnumbers.moc"
