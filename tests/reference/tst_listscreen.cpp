/*
 * Drives a ListScreen over company and deposit-type lists through its real keys and widgets, with
 * the modal loop replaced by a test body through drive(). Each test starts from a fresh Office
 * built in init and dropped in cleanup. It seeds rows through companiesScreen or the Office
 * helpers, then runs the screen. Afterwards it checks the widgets seen during the body and what
 * the Office recorded: the messages shown and the rows stored in the sherkat table. Questions are
 * answered from the answers list set before the run, and each shown message is kept for checks
 * made after the run.
 */
#include "changedelsewhere.h"
#include "commandbar.h"
#include "companylist.h"
#include "datagrid.h"
#include "deposittypelist.h"
#include "listscreen.h"
#include "office.h"
#include "reportpreview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Seed rows as code|title, listed out of code order so tests can tell grid order (1, 3, 7) from
// the order rows were added; storedCompanies uses the same form, and the comparisons expect rows
// back in this order when nothing changed.
const QStringList kCompanies{QStringLiteral("3|شركت سه"), QStringLiteral("1|شركت يك"), QStringLiteral("7|شركت هفت")};

} // namespace

// What only the list window does: keys, bars, boxes, grid, filter panel.
// The rules themselves are tested on CodeList.
class TestListScreen : public QObject
{
    Q_OBJECT

private:
    // Fresh for each test: made by init and released by cleanup, so no rows, answers or shown
    // messages carry over.
    std::unique_ptr<Office> m_office;

    // Adds the three seed companies first, then builds a screen over a CompanyList on the same
    // workstation.
    std::unique_ptr<ListScreen> companiesScreen()
    {
        // QVERIFY returns from the function it sits in, and this function returns a value, so each
        // check runs inside an immediately called void lambda; a failed add is recorded but the
        // screen is still built.
        for (const QString &r : kCompanies)
            [&] { QVERIFY(m_office->addCompany(r.section(u'|', 0, 0).toInt(), r.section(u'|', 1))); }();
        return std::make_unique<ListScreen>(m_office->ws(), std::make_unique<CompanyList>(m_office->ws()));
    }

    // Reads the sherkat table as code|title strings from cod_sherkat and onvan_sherkat, the same
    // form as kCompanies.
    QStringList storedCompanies()
    {
        return m_office->stored(QStringLiteral("sherkat"), QStringLiteral("cod_sherkat"), QStringLiteral("onvan_sherkat"));
    }

    // Runs the screen with `body` in place of the modal loop; the window is
    // shown and active while the body runs.
    static void drive(ListScreen &screen, const std::function<void()> &body)
    {
        // Shows the hook was entered; if run() never called it, the body's checks would be skipped
        // without a failure.
        bool ran = false;
        screen.setModalRun([&](QDialog &dialog) {
            dialog.show();
            dialog.activateWindow();
            // Waiting for activation makes key clicks land with the focus the screen set, which
            // the tests read through QApplication::focusWidget.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            ran = true;
            body();
            // Hidden even when the body did not close the window itself.
            dialog.hide();
        });
        screen.run();
        QVERIFY(ran);
    }

    // Column 0 of each grid row in model order, which holds the code in every screen used here.
    static QStringList shownCodes(const ListScreen &screen)
    {
        QStringList out;
        const QAbstractItemModel *model = screen.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }

    // Samples the centre pixel of a rendered grab, so the colour checked is the one actually drawn
    // rather than what the palette holds.
    static QColor boxColour(QLineEdit *box)
    {
        return QColor(box->grab().toImage().pixel(box->width() / 2, box->height() / 2));
    }

private Q_SLOTS:
    void init()
    {
        // Receives the reason if creation fails, shown by QVERIFY2.
        QString why;
        // SQLite only: a window over CodeList, whose SQL runs on every engine in tst_codelist and tst_listreport.
        m_office = Office::create(QString(), &why);
        QVERIFY2(m_office, qPrintable(why));
    }
    void cleanup() { m_office.reset(); }

    // Fifteen rows: each of the three modes paired with each of F5, F6, F7, F9 and F12.
    void keysDoNothingWhileSaveBarShows_data()
    {
        QTest::addColumn<int>("enter"); // the key that opened the mode
        QTest::addColumn<int>("key");
        const QList<QPair<const char *, int>> modes{{"new", Qt::Key_F5}, {"edit", Qt::Key_F6}, {"search", Qt::Key_F9}};
        const QList<QPair<const char *, int>> keys{
            {"F5", Qt::Key_F5}, {"F6", Qt::Key_F6}, {"F7", Qt::Key_F7}, {"F9", Qt::Key_F9}, {"F12", Qt::Key_F12}};
        for (const auto &m : modes) {
            for (const auto &k : keys)
                QTest::addRow("%s mode, %s", m.first, k.first) << m.second << k.second;
        }
    }

    void keysDoNothingWhileSaveBarShows()
    {
        QFETCH(int, enter);
        QFETCH(int, key);
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QTest::keyClick(screen.get(), Qt::Key(enter));
            // Mode and record state are taken after entering the mode, so the later comparisons
            // show the second key changed neither.
            const CodeList::Mode mode = screen->list().mode();
            QVERIFY(mode != CodeList::Mode::Browse);
            const RecordSet::State state = screen->list().rows().state();
            // Sent to whichever widget holds focus after entering the mode, as a user's key press
            // would be, not to the screen itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(screen->list().mode(), mode);
            QCOMPARE(screen->list().rows().state(), state);
            QVERIFY(screen->bar()->isEditing());
            QVERIFY(screen->isVisible());
        });
        // No message and an unchanged table: none of the keys, F7 and F12 included, asked,
        // reported or stored anything.
        QVERIFY(m_office->messages.shown.isEmpty());
        QCOMPARE(storedCompanies(), kCompanies);
    }

    void escInNewModeRemovesTheBegunRow()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QTest::keyClick(screen.get(), Qt::Key_F5);
            // With codes 1, 3 and 7 stored, F5 proposes 8, one above the highest code rather than
            // the row count plus one.
            QCOMPARE(screen->codeBox()->text(), QStringLiteral("8"));
            // A title is typed so Esc is shown to discard a row that holds data, not only an empty
            // one.
            screen->titleBox()->setText(QStringLiteral("نيمه كاره"));
            QTest::keyClick(screen->titleBox(), Qt::Key_Escape);
            QCOMPARE(screen->list().mode(), CodeList::Mode::Browse);
            QVERIFY(!screen->bar()->isEditing());
            // The begun row is gone: three rows in code order.
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "7"}));
            // Back on the row that was current when the new row began (the last one).
            QCOMPARE(screen->codeBox()->text(), QStringLiteral("7"));
            QVERIFY(screen->isVisible());
            // Esc in browse mode leaves the screen.
            QTest::keyClick(screen->grid(), Qt::Key_Escape);
            QVERIFY(!screen->isVisible());
            // Leaving the screen also closes its list.
            QVERIFY(!screen->list().isOpen());
        });
        // Nothing typed during the new row reached the table.
        QCOMPARE(storedCompanies(), kCompanies);
    }

    void enterMovesToTheTitleBoxThenSaves()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            // The count label shows the three seeded rows before anything is added.
            QCOMPARE(screen->countLabel()->text(), QStringLiteral("3"));
            QTest::keyClick(screen.get(), Qt::Key_F5);
            QCOMPARE(QApplication::focusWidget(), screen->codeBox());
            screen->codeBox()->setText(QStringLiteral("9"));
            // Return in the code box only moves focus to the title box; the mode stays New until
            // Return in the title box saves.
            QTest::keyClick(screen->codeBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), screen->titleBox());
            QCOMPARE(screen->list().mode(), CodeList::Mode::New);
            screen->titleBox()->setText(QStringLiteral("شركت نه"));
            QTest::keyClick(screen->titleBox(), Qt::Key_Return);
            QCOMPARE(screen->list().mode(), CodeList::Mode::Browse);
            // The saved row takes its place in code order as the last row, index 3, becomes
            // current, and the count goes from 3 to 4.
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "7", "9"}));
            QCOMPARE(screen->grid()->currentIndex().row(), 3);
            QCOMPARE(screen->codeBox()->text(), QStringLiteral("9"));
            QCOMPARE(screen->countLabel()->text(), QStringLiteral("4"));
        });
        QVERIFY(m_office->messages.shown.isEmpty());
        QCOMPARE(storedCompanies(), kCompanies + QStringList{QStringLiteral("9|شركت نه")});
    }

    // Another workstation renames the company while it is being edited
    // here: the save says so, with the name typed here, and the boxes show
    // the name as stored now.
    void nameChangedElsewhereIsToldWithWhatWasTyped()
    {
        auto screen = companiesScreen();
        // A second connection to the same data plays the other workstation; its update does not
        // pass through the screen.
        const auto other = m_office->data().connectAgain();
        QVERIFY(other);
        drive(*screen, [&] {
            QTest::keyClick(screen.get(), Qt::Key_F6);
            QCOMPARE(screen->list().mode(), CodeList::Mode::Edit);
            // Read from the box so the update targets exactly the row being edited, code 1, the
            // first row in code order.
            const QString code = screen->codeBox()->text();
            QVERIFY(other->exec(QStringLiteral("UPDATE sherkat SET onvan_sherkat = ? WHERE cod_sherkat = ?"),
                                {QStringLiteral("نام ديگري"), code.toInt()})
                        .ok());
            screen->titleBox()->setText(QStringLiteral("نام تازه"));
            // F2 saves; afterwards the screen is back in Browse with the boxes reloaded from the
            // table, so the typed name survives only in the message.
            QTest::keyClick(screen->titleBox(), Qt::Key_F2);
            QCOMPARE(screen->list().mode(), CodeList::Mode::Browse);
            QVERIFY(!screen->bar()->isEditing());
            QCOMPARE(screen->codeBox()->text(), code);
            QCOMPARE(screen->titleBox()->text(), QStringLiteral("نام ديگري"));
            QVERIFY(screen->isVisible());
        });
        // Exactly one Error, opening with ChangedElsewhere::kMessage and quoting the typed name,
        // while the table keeps the other connection's name.
        QCOMPARE(m_office->messages.shown.size(), 1);
        const ScriptedMessages::Shown &told = m_office->messages.shown.first();
        QCOMPARE(told.kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY2(told.text.startsWith(ChangedElsewhere::kMessage), qPrintable(told.text));
        QVERIFY2(told.text.contains(QStringLiteral("نام تازه")), qPrintable(told.text));
        QVERIFY(storedCompanies().contains(QStringLiteral("1|نام ديگري")));
    }

    // Three new rows the save refuses: a duplicate code, code 0, and a code that is not a number.
    // codeAfter shows that the duplicate empties the code box while the other two keep what was
    // typed; an empty message means the text is only checked for quoting the code.
    void refusalsAreShownAndTheModeStays_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("codeAfter"); // the code box after the refusal
        QTest::newRow("existing code") << "3" << "نو" << "كد شركت تكراري ميباشد" << "";
        QTest::newRow("code 0") << "0" << "نو" << "لطفا كد و نام شركت را وارد كنيد" << "0";
        QTest::newRow("letters in code") << "abc" << "نو" << "" << "abc";
    }

    void refusalsAreShownAndTheModeStays()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, codeAfter);
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QTest::keyClick(screen.get(), Qt::Key_F5);
            screen->codeBox()->setText(code);
            screen->titleBox()->setText(name);
            // F2 pressed from the title box tries to save the new row.
            QTest::keyClick(screen->titleBox(), Qt::Key_F2);
            QCOMPARE(screen->list().mode(), CodeList::Mode::New);
            QVERIFY(screen->bar()->isEditing());
            QCOMPARE(screen->codeBox()->text(), codeAfter);
            // After each refusal focus returns to the code box, the mode stays New and the save
            // bar remains.
            QCOMPARE(QApplication::focusWidget(), screen->codeBox());
        });
        // Each refusal is a single Inform message, not an Error, and nothing is stored.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
        if (!message.isEmpty())
            QCOMPARE(m_office->messages.shown[0].text, message);
        else
            QVERIFY(m_office->messages.shown[0].text.contains(code));
        QCOMPARE(storedCompanies(), kCompanies);
    }

    void searchFiltersAndSelects()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QVERIFY(!screen->filterPanel()->isVisible());
            QTest::keyClick(screen.get(), Qt::Key_F9);
            QVERIFY(screen->filterPanel()->isVisible());
            // In search mode the panel appears with its title, the save button is relabelled for
            // choosing a record, the record boxes are read-only, and focus starts in the code
            // filter box.
            QCOMPARE(screen->filterPanel()->title(), QStringLiteral("فيلتر سازي "));
            QCOMPARE(screen->bar()->saveButton()->text(), QStringLiteral("انتخاب ركورد"));
            QVERIFY(screen->codeBox()->isReadOnly());
            QCOMPARE(QApplication::focusWidget(), screen->codeFilterBox());
            // Setting the text narrows the grid at once with no key press, and the record boxes
            // follow the single remaining row, code 7.
            screen->titleFilterBox()->setText(QStringLiteral("هفت"));
            QCOMPARE(shownCodes(*screen), QStringList{"7"});
            QCOMPARE(screen->titleBox()->text(), QStringLiteral("شركت هفت"));
            // F2 in search mode chooses: the panel hides, all rows return in code order, and the
            // chosen row stays current at index 2.
            QTest::keyClick(screen->titleFilterBox(), Qt::Key_F2);
            QCOMPARE(screen->list().mode(), CodeList::Mode::Browse);
            QVERIFY(!screen->filterPanel()->isVisible());
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "7"}));
            QCOMPARE(screen->grid()->currentIndex().row(), 2);
            QCOMPARE(screen->codeBox()->text(), QStringLiteral("7"));
            // The filter boxes keep their text: the next search starts narrowed.
            QTest::keyClick(screen.get(), Qt::Key_F9);
            QCOMPARE(shownCodes(*screen), QStringList{"7"});
            // Esc leaves the search without choosing, and all three rows show again.
            QTest::keyClick(screen->codeFilterBox(), Qt::Key_Escape);
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "7"}));
        });
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    void lettersInTheFilterCodeBoxKeepTheRows()
    {
        QVERIFY(m_office->addDepositType(1, QStringLiteral("الف")));
        QVERIFY(m_office->addDepositType(12, QStringLiteral("ب")));
        ListScreen screen(m_office->ws(), std::make_unique<DepositTypeList>(m_office->ws()));
        drive(screen, [&] {
            QTest::keyClick(&screen, Qt::Key_F9);
            // keyClicks types one character at a time, so the grid narrows on each keystroke;
            // after both characters only code 12 remains.
            QTest::keyClicks(screen.codeFilterBox(), "12");
            QCOMPARE(shownCodes(screen), QStringList{"12"});
            QVERIFY(m_office->messages.shown.isEmpty());
            // The letter makes the code text 12x, not a number: one Error quoting it is recorded,
            // the grid keeps the rows from the last usable filter, and the screen stays open.
            QTest::keyClicks(screen.codeFilterBox(), "x");
            QCOMPARE(shownCodes(screen), QStringList{"12"});
            QVERIFY(screen.isVisible());
        });
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(m_office->messages.shown[0].text.contains(QStringLiteral("12x")));
    }

    // yes answers the delete question; the expected table for yes lacks code 1, the row current
    // when F7 is pressed.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("yes") << true << QStringList{QStringLiteral("3|شركت سه"), QStringLiteral("7|شركت هفت")};
        QTest::newRow("no") << false << kCompanies;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, stored);
        auto screen = companiesScreen();
        // Consumed by the scripted question that F7 raises.
        m_office->messages.answers = {yes};
        drive(*screen, [&] { QTest::keyClick(screen.get(), Qt::Key_F7); });
        QCOMPARE(m_office->messages.shown.size(), 1);
        // One Question, with the confirmation text; the table then matches the answer given.
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Question);
        QCOMPARE(m_office->messages.shown[0].text, QStringLiteral("آيا رکورد فعلي حذف شود ؟"));
        QCOMPARE(storedCompanies(), stored);
    }

    void boxesAreLockedAndBeigeOutsideEditing()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QVERIFY(screen->codeBox()->isReadOnly());
            // Outside editing the code box is read-only, the title box is drawn in kLockedBox, and
            // the grid is enabled.
            QCOMPARE(boxColour(screen->titleBox()), ListScreen::kLockedBox);
            QVERIFY(screen->grid()->isEnabled());
            // Editing opens both boxes, draws them in kOpenBox, disables the grid and shows the F2
            // caption on the save button.
            QTest::keyClick(screen.get(), Qt::Key_F6);
            QVERIFY(!screen->codeBox()->isReadOnly());
            QVERIFY(!screen->titleBox()->isReadOnly());
            QCOMPARE(boxColour(screen->titleBox()), ListScreen::kOpenBox);
            QVERIFY(!screen->grid()->isEnabled());
            QCOMPARE(screen->bar()->saveButton()->text(), QStringLiteral(" F2 ثبت "));
        });
    }

    void buttonUnderPointerTurnsYellowAndGridLooksBanded()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            QPushButton *print = nullptr;
            // The print button is found by its caption among the bar's buttons; the test fails if
            // none matches.
            for (QPushButton *b : screen->bar()->findChildren<QPushButton *>()) {
                if (b->text() == QStringLiteral("F12 چاپ "))
                    print = b;
            }
            QVERIFY(print);
            // Samples a pixel near the top-left corner of the rendered button.
            auto face = [](QPushButton *b) { return QColor(b->grab().toImage().pixel(3, 3)); };
            QTest::mouseMove(print);
            // QTRY_COMPARE retries until the timeout, since the hover colour is drawn only after
            // the pointer events are handled.
            QTRY_COMPARE(face(print), ListScreen::kButtonUnderPointer);
            QTest::mouseMove(screen->titleBox());
            // Moving the pointer away brings back the bar's own colour.
            QTRY_COMPARE(face(print), CommandBar::kButtonColour);

            const QAbstractItemModel *rows = screen->grid()->model();
            // Alternate rows are banded: row 0 light grey, row 1 white; the inactive highlight
            // colour is green.
            QCOMPARE(rows->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF3, 0xF3, 0xF3));
            QCOMPARE(rows->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
            QCOMPARE(screen->grid()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0x80, 0xFF, 0x80));
        });
    }

    void orderMenuOrdersTheShownRows()
    {
        auto screen = companiesScreen();
        drive(*screen, [&] {
            const QList<QAction *> items = screen->grid()->orderMenu()->actions();
            // Three actions: order by code, a separator, order by company.
            QCOMPARE(items.size(), 3);
            QCOMPARE(items[0]->text(), QStringLiteral("مرتب سازي براساس - كد"));
            QVERIFY(items[1]->isSeparator());
            QCOMPARE(items[2]->text(), QStringLiteral("مرتب سازي براساس - شركت"));
            // Ordering by company gives 3, 7, 1 for these titles; the code entry brings back 1, 3,
            // 7.
            items[2]->trigger();
            QCOMPARE(shownCodes(*screen), (QStringList{"3", "7", "1"}));
            items[0]->trigger();
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "7"}));
        });
    }

    void printShowsThePreviewThenRereads()
    {
        auto screen = companiesScreen();
        int previews = 0;
        int pages = 0;
        QString text;
        // Runs in place of showing the preview; it keeps the page count and all of the document's
        // text, then adds code 5 while the preview is open.
        screen->setPreviewRun([&](ReportPreview &preview) {
            ++previews;
            pages = preview.pageCount();
            text = preview.document().getAllText(0).text();
            // Another workstation adds a company while the preview is open.
            QVERIFY(m_office->addCompany(5, QStringLiteral("شركت پنج")));
        });
        drive(*screen, [&] {
            // The last menu action orders by company, so the preview must list 3, 7, 1.
            screen->grid()->orderMenu()->actions().last()->trigger();
            QCOMPARE(shownCodes(*screen), (QStringList{"3", "7", "1"}));
            QTest::keyClick(screen.get(), Qt::Key_F12);
            QCOMPARE(previews, 1);
            // Read again: in code order, with the new company.
            QCOMPARE(shownCodes(*screen), (QStringList{"1", "3", "5", "7"}));
            // After the preview the rows are read again with the order cleared to an empty string,
            // so they come in code order and include code 5, making the count 4.
            QCOMPARE(screen->list().rows().order(), QString());
            QCOMPARE(screen->countLabel()->text(), QStringLiteral("4"));
            QVERIFY(screen->isVisible());
        });
        // The three seeded rows fit on one page.
        QCOMPARE(pages, 1);
        // The preview showed the rows in the order chosen at the time.
        const qsizetype seven = text.indexOf(QStringLiteral("شركت هفت"));
        const qsizetype one = text.indexOf(QStringLiteral("شركت يك"));
        // The code-7 title comes before the code-1 title in the printed text, which matches the
        // company order and not the code order.
        QVERIFY2(seven >= 0 && one > seven, qPrintable(text));
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    void countHasThousandsSeparators()
    {
        {
            // One transaction around all 1234 inserts; the block ends after the commit is checked.
            Transaction t(m_office->db());
            for (int i = 1; i <= 1234; ++i)
                QVERIFY(m_office->addCompany(i, QStringLiteral("شركت %1").arg(i)));
            QVERIFY(t.commit().ok());
        }
        ListScreen screen(m_office->ws(), std::make_unique<CompanyList>(m_office->ws()));
        // 1234 rows are counted and shown grouped as 1,234.
        drive(screen, [&] { QCOMPARE(screen.countLabel()->text(), QStringLiteral("1,234")); });
    }

    void keyboardRuleOnOpenAndTyping()
    {
        // Sets the system column to 'xp' on every masolin row, then reloads the organisation so
        // the workstation has the new value before the screen is built.
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE masolin SET \"system\" = 'xp'")).ok());
        QVERIFY(m_office->ws().organisation().reload().ok());
        auto screen = companiesScreen();
        QStringList layouts;
        // Each layout the rule asks for is appended to layouts.
        screen->setKeyboardRule(KeyboardRule([&](const QString &layout) { layouts << layout; }));
        drive(*screen, [&] {
            // Opening the screen asks for exactly one layout, this one.
            QCOMPARE(layouts, QStringList{QStringLiteral("00000429")});
            QTest::keyClick(screen.get(), Qt::Key_F9);
            QTest::keyClicks(screen->titleFilterBox(), "a");
            // Typing one character into a filter box asks for a second.
            QCOMPARE(layouts.size(), 2);
        });
    }
};

// Creates the application object and runs every private slot of TestListScreen as a test.
QTEST_MAIN(TestListScreen)
#include "tst_listscreen.moc"
