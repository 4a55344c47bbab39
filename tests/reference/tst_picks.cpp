/*
 * Tests the company, contract and deposit-type pick dialogs through their pick calls. drive()
 * installs a hook that shows the dialog and runs the test's steps in place of its modal loop. The
 * hook runs later, inside pick(), which then returns an optional choice that is empty when the
 * dialog closes without one. Each test gets a fresh Office seeded by addSample, so rows and shown
 * messages start the same every time; the rows shown are read straight from the grid model.
 */
#include "companypick.h"
#include "contractpick.h"
#include "datagrid.h"
#include "deposittypepick.h"
#include "office.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

// The three pick dialogs, driven through their pick calls with the modal
// loop replaced by the test's own steps.
class TestPicks : public QObject
{
    Q_OBJECT

private:
    // Made by init and released by cleanup, so no rows or shown messages carry over between tests.
    std::unique_ptr<Office> m_office;

    // Three companies, two deposit types and two contracts, each added out of code order so tests
    // can tell sorted order from the order of adding; each contract is added with the name of one
    // of these companies.
    void addSample()
    {
        QVERIFY(m_office->addCompany(12, QStringLiteral("ساختمان البرز")));
        QVERIFY(m_office->addCompany(4, QStringLiteral("راه سازان")));
        QVERIFY(m_office->addCompany(30, QStringLiteral("آب و برق")));
        QVERIFY(m_office->addDepositType(2, QStringLiteral("ضمانت نامه")));
        QVERIFY(m_office->addDepositType(1, QStringLiteral("نقدي")));
        QVERIFY(m_office->addContract(QStringLiteral("95-17"), QStringLiteral("راه سازان")));
        QVERIFY(m_office->addContract(QStringLiteral("95-02"), QStringLiteral("ساختمان البرز")));
    }

    // The dialog shown and active while `steps` run in place of its modal loop.
    static void drive(PickDialog &dialog, const std::function<void(PickDialog &)> &steps)
    {
        // The steps are kept: the run comes after this call has returned.
        dialog.setModalRun([&dialog, steps](QDialog &d) {
            d.show();
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // The steps get the PickDialog captured from the outer call, not the QDialog the hook
            // is given.
            steps(dialog);
        });
    }

    // Runs the named pick dialog with `look` while it shows; it ends without a choice.
    static void pickNothing(const QString &dialog, CompanyPick &company, ContractPick &contract, DepositTypePick &type,
                            const std::function<void(PickDialog &)> &look)
    {
        // Only the named dialog is run; each branch checks that its pick returned no choice,
        // passing a caller for the company and contract picks.
        if (dialog == u"company") {
            drive(company, look);
            QVERIFY(!company.pick(CompanyPick::Caller::CompanyStatus));
        } else if (dialog == u"contract") {
            drive(contract, look);
            QVERIFY(!contract.pick(ContractPick::Caller::ContractStatus));
        } else {
            drive(type, look);
            QVERIFY(!type.pick());
        }
    }

    // Text of the given column for each grid row, in model order.
    static QStringList shown(const PickDialog &dialog, int column)
    {
        QStringList out;
        const QAbstractItemModel *model = dialog.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, column).data().toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: the picks' rows are RecordSet reads narrowed by FilterBuilder, which tst_filter runs on every engine.
        m_office = Office::create(QString(), &why);
        QVERIFY2(m_office, qPrintable(why));
        // Every test here starts with the same seed rows.
        addSample();
    }
    void cleanup() { m_office.reset(); }

    // The company pick sorts by code (4, 12, 30); the contract and deposit-type picks keep the
    // order rows were added.
    void openShowsEveryRowInItsOrder_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("company pick, by code") << "company" << QStringList{"4", "12", "30"};
        QTest::newRow("contract pick, table order") << "contract" << QStringList{"95-17", "95-02"};
        QTest::newRow("deposit-type pick, table order") << "type" << QStringList{"2", "1"};
    }

    void openShowsEveryRowInItsOrder()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, codes);
        CompanyPick company(m_office->ws());
        ContractPick contract(m_office->ws());
        DepositTypePick type(m_office->ws());
        QStringList seen;
        auto look = [&](PickDialog &d) {
            seen = shown(d, 0);
            // Focus starts in the grid.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.grid()));
            // Esc ends the dialog without a choice, which pickNothing checks.
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        };
        pickNothing(dialog, company, contract, type, look);
        QCOMPARE(seen, codes);
    }

    // Stored and typed with yeh and kaf in different forms.
    void filterBoxesTakeYehAndKafInEitherForm_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("company name, arabic letters find persian ones")
            << "company" << QString() << QStringLiteral("پيمانكاري") << QStringList{"7"};
        QTest::newRow("contract's company, persian letters find arabic ones")
            << "contract" << QString() << QStringLiteral("شرکت کویر") << QStringList{"ك-30"};
        QTest::newRow("deposit type, persian yeh finds arabic yeh")
            << "type" << QString() << QStringLiteral("نقدی") << QStringList{"1"};
    }

    void filterBoxesTakeYehAndKafInEitherForm()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        // Extra rows whose stored letters differ in form from the ones typed in the data rows; the
        // code column is empty in every row, so only the name box filters.
        QVERIFY(m_office->addCompany(7, QStringLiteral("پیمانکاری کویر")));
        QVERIFY(m_office->addContract(QStringLiteral("ك-30"), QStringLiteral("شركت كوير")));
        CompanyPick company(m_office->ws());
        ContractPick contract(m_office->ws());
        DepositTypePick type(m_office->ws());
        QStringList seen;
        auto look = [&](PickDialog &d) {
            d.codeBox()->setText(code);
            d.nameBox()->setText(name);
            seen = shown(d, 0);
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        };
        pickNothing(dialog, company, contract, type, look);
        QCOMPARE(seen, codes);
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    void filterByPartOfNameThenEnter()
    {
        CompanyPick pick(m_office->ws());
        drive(pick, [](PickDialog &d) {
            d.nameBox()->setText(QStringLiteral("البرز"));
            QCOMPARE(shown(d, 0), QStringList{"12"});
            // Return in the name box accepts the single remaining row and hides the dialog.
            QTest::keyClick(d.nameBox(), Qt::Key_Return);
            QVERIFY(!d.isVisible());
        });
        const std::optional<CompanyChoice> choice = pick.pick(CompanyPick::Caller::DepositRegister);
        QVERIFY(choice);
        QCOMPARE(choice->name, QStringLiteral("ساختمان البرز"));
        QCOMPARE(choice->code, std::optional<int>(12));
        // Once pick returns, the caller is cleared and the list is closed.
        QVERIFY(!pick.caller());
        QVERIFY(!pick.list()->isOpen());
        QVERIFY(m_office->messages.shown.isEmpty());
    }

    void otherPicksDeliverTheirRow()
    {
        ContractPick contract(m_office->ws());
        drive(contract, [](PickDialog &d) {
            d.nameBox()->setText(QStringLiteral("راه"));
            // The name box narrows contracts to the one whose company name holds this text; Return
            // in the grid accepts it.
            QTest::keyClick(d.grid(), Qt::Key_Return);
        });
        const std::optional<ContractChoice> c = contract.pick(ContractPick::Caller::ContractStatus);
        QVERIFY(c);
        QCOMPARE(c->contract, QStringLiteral("95-17"));

        DepositTypePick type(m_office->ws());
        drive(type, [](PickDialog &d) {
            // Typing 1 narrows the deposit types to code 1, and Return in the code box accepts it.
            QTest::keyClicks(d.codeBox(), "1");
            QTest::keyClick(d.codeBox(), Qt::Key_Return);
        });
        const std::optional<DepositTypeChoice> t = type.pick();
        QVERIFY(t);
        QCOMPARE(t->code, std::optional<int>(1));
        QCOMPARE(t->title, QStringLiteral("نقدي"));
    }

    void doubleClickAccepts()
    {
        CompanyPick pick(m_office->ws());
        drive(pick, [](PickDialog &d) {
            // Row 1 in company code order is code 12; a single click makes it current before the
            // double click accepts it.
            const QModelIndex second = d.grid()->model()->index(1, 1);
            const QPoint at = d.grid()->visualRect(second).center();
            QTest::mouseClick(d.grid()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d.grid()->viewport(), Qt::LeftButton, {}, at);
        });
        const std::optional<CompanyChoice> choice = pick.pick(CompanyPick::Caller::CompanyStatus);
        QVERIFY(choice);
        QCOMPARE(choice->code, std::optional<int>(12));
    }

    void escDeliversNothingAndTheNextOpeningStartsEmpty()
    {
        CompanyPick pick(m_office->ws());
        drive(pick, [](PickDialog &d) {
            d.nameBox()->setText(QStringLiteral("آب"));
            QTest::keyClicks(d.codeBox(), "30");
            QCOMPARE(shown(d, 0), QStringList{"30"});
            // Esc from the name box ends without a choice, even with a row showing.
            QTest::keyClick(d.nameBox(), Qt::Key_Escape);
        });
        QVERIFY(!pick.pick(CompanyPick::Caller::DepositRegister));
        QVERIFY(!pick.caller());

        QStringList codes;
        drive(pick, [&](PickDialog &d) {
            // The next opening starts with both filter boxes empty and all three companies shown,
            // so nothing typed in the earlier run remains.
            QCOMPARE(d.nameBox()->text(), QString());
            QCOMPARE(d.codeBox()->text(), QString());
            codes = shown(d, 0);
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        });
        QVERIFY(!pick.pick(CompanyPick::Caller::DepositRegister));
        QCOMPARE(codes, (QStringList{"4", "12", "30"}));
    }

    void acceptWithNoVisibleRowDeliversEmptyValues_data()
    {
        QTest::addColumn<bool>("emptyTable");
        // Two ways to have no visible row: a name that matches nothing, and an emptied table.
        QTest::newRow("filter matches nothing") << false;
        QTest::newRow("empty table") << true;
    }

    void acceptWithNoVisibleRowDeliversEmptyValues()
    {
        QFETCH(bool, emptyTable);
        if (emptyTable)
            QVERIFY(m_office->db().exec(QStringLiteral("DELETE FROM sherkat")).ok());
        CompanyPick pick(m_office->ws());
        drive(pick, [&](PickDialog &d) {
            if (!emptyTable)
                d.nameBox()->setText(QStringLiteral("هيچ"));
            QCOMPARE(d.grid()->model()->rowCount(), 0);
            QTest::keyClick(d.nameBox(), Qt::Key_Return);
        });
        const std::optional<CompanyChoice> choice = pick.pick(CompanyPick::Caller::DepositRegister);
        QVERIFY(choice);
        // Accepting still yields a choice, but an empty one, rather than no choice.
        QVERIFY(choice->isEmpty());
    }

    void lettersInTheCodeBoxKeepTheRows()
    {
        DepositTypePick pick(m_office->ws());
        drive(pick, [](PickDialog &d) {
            QTest::keyClicks(d.codeBox(), "2");
            // The letter makes the code text 2b, not a number: the grid keeps the row for 2 and
            // the dialog stays open.
            QTest::keyClicks(d.codeBox(), "b");
            QCOMPARE(shown(d, 0), QStringList{"2"});
            QVERIFY(d.isVisible());
            QTest::keyClick(d.codeBox(), Qt::Key_Return);
        });
        const std::optional<DepositTypeChoice> t = pick.pick();
        // One Error quoting 2b, and Return still accepted code 2.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(m_office->messages.shown[0].text.contains(QStringLiteral("2b")));
        QVERIFY(t);
        QCOMPARE(t->code, std::optional<int>(2));
    }

    void newRecordFromTheSearchDoesNothing()
    {
        CompanyPick pick(m_office->ws());
        int opened = 0;
        pick.setNewRecordHandler([&] { ++opened; });
        drive(pick, [](PickDialog &d) {
            // The cast holds because drive was given a CompanyPick.
            auto &p = static_cast<CompanyPick &>(d);
            // With the DepositSearch caller the new-record button does not call the handler, and
            // the dialog stays open.
            QTest::mouseClick(p.newRecordButton(), Qt::LeftButton);
            QVERIFY(d.isVisible());
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        });
        QVERIFY(!pick.pick(CompanyPick::Caller::DepositSearch));
        QCOMPARE(opened, 0);
    }

    void newRecordOpensTheListThenRereadsWithTheFilter()
    {
        CompanyPick pick(m_office->ws());
        int opened = 0;
        // Adds 31, whose title contains the filtered text, and 32, whose title does not.
        pick.setNewRecordHandler([&] {
            ++opened;
            // What the companies list stores meanwhile.
            QVERIFY(m_office->addCompany(31, QStringLiteral("آب منطقه اي")));
            QVERIFY(m_office->addCompany(32, QStringLiteral("ديگر")));
        });
        QStringList after;
        drive(pick, [&](PickDialog &d) {
            d.nameBox()->setText(QStringLiteral("آب"));
            QCOMPARE(shown(d, 0), QStringList{"30"});
            QTest::mouseClick(static_cast<CompanyPick &>(d).newRecordButton(), Qt::LeftButton);
            // Read after the handler returns: the grid was read again under the same name filter,
            // so 31 joins 30 and 32 stays out.
            after = shown(d, 0);
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        });
        QVERIFY(!pick.pick(CompanyPick::Caller::DepositRegister));
        QCOMPARE(opened, 1);
        QCOMPARE(after, (QStringList{"30", "31"}));
    }

    void pickDialogLooks()
    {
        CompanyPick pick(m_office->ws());
        drive(pick, [](PickDialog &d) {
            // The window has no close button, the accept button is the default, and the grid
            // selects whole rows.
            QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
            QVERIFY(d.acceptButton()->isDefault());
            QVERIFY(d.grid()->wholeRowSelection());
            QTest::keyClick(d.grid(), Qt::Key_Escape);
        });
        (void)pick.pick(CompanyPick::Caller::CompanyStatus);
    }
};

// Creates the application object and runs every private slot of TestPicks as a test.
QTEST_MAIN(TestPicks)
#include "tst_picks.moc"
