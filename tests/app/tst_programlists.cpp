/*
 * Drives the assembled program's list screens with keys and clicks, as a clerk would, and checks
 * what the database, the scripted message boxes and the previews hold afterwards. Each test opens
 * a screen from a main-window button through runIn, runs a script inside it, then compares rows
 * read through the driver's db(), which the comments treat as another workstation's connection.
 * Tests that write data call started for a fresh program. Tests that only read, or expect a
 * refusal, reuse one program through shared, so they must leave its database unchanged. Most data
 * functions add one row per engine from TestDatabase::engines, so those cases run on every engine.
 */
#include "audit.h"
#include "changedelsewhere.h"
#include "codelist.h"
#include "commandbar.h"
#include "companylist.h"
#include "companypick.h"
#include "contractpick.h"
#include "datagrid.h"
#include "deposittypelist.h"
#include "listscreen.h"
#include "mainwindow.h"
#include "messagedraft.h"
#include "organisationprofile.h"
#include "profilescreen.h"
#include "programscreensfixture.h"
#include "register.h"
#include "registerscreen.h"
#include "registertexts.h"
#include "reportpreview.h"
#include "saveprogress.h"
#include "statusdialog.h"
#include "statustexts.h"
#include "workstation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace ProgramScreens;

// The assembled program's lists, used as a clerk uses them: the two code
// lists, the status reports through their pick dialogs, and the organisation
// profile, from the main window's buttons to what the database and the
// previews hold afterwards.
class TestProgramLists : public ProgramScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startTestCase(); }
    // QtTest calls cleanup after every test function and data row, failed or not, so whatever
    // closeLeftovers clears never carries into the next row.
    void cleanup() { closeLeftovers(); }
    void cleanupTestCase() { finishTestCase(); }

    // ---- Basic data: the two code lists -------------------------------------------------

    void codeListAddEditFindDelete_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("titleField");
        QTest::addColumn<QString>("caption");
        // Both rows are added for each engine, so the test runs twice per engine.
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, companies", qPrintable(engine))
                << engine << int(Shell::Command::Companies) << QStringLiteral("sherkat") << CompanyList::kCodeField
                << CompanyList::kNameField << CompanyList::kTitle;
            // No visible button opens it: the menu holds it hidden, and no
            // pick dialog offers a new deposit type. It is driven through that
            // hidden button, so the list itself is still covered.
            QTest::addRow("%s, deposit types", qPrintable(engine))
                << engine << int(Shell::Command::DepositTypes) << QStringLiteral("noe_seporde")
                << DepositTypeList::kCodeField << DepositTypeList::kTitleField << DepositTypeList::kTitle;
        }
    }

    void codeListAddEditFindDelete()
    {
        QFETCH(QString, engine);
        QFETCH(int, command);
        QFETCH(QString, table);
        QFETCH(QString, codeField);
        QFETCH(QString, titleField);
        QFETCH(QString, caption);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db();

        QAbstractButton *button = program->menuButton(Shell::Command(command));
        // A visible deposit-types button makes menuButton return it, and this check then fails on
        // purpose. Only the hidden button found by anyMenuButton is expected here.
        if (Shell::Command(command) == Shell::Command::DepositTypes) {
            QVERIFY2(!button, "the deposit types list has a visible button now: drive it through that");
            button = anyMenuButton(*program, Shell::Command::DepositTypes);
            QVERIFY(button && !button->isVisible());
        }
        QVERIFY(button);

        // Table and field names cannot be bound as parameters, so they are spliced in with arg;
        // only the code value is bound at each query call.
        const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(titleField, table, codeField);
        const QStringList highest = query(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(codeField, table));
        QCOMPARE(highest.size(), 1);
        // Adding 37 to the highest existing code gives a code that no row holds yet. For example,
        // a highest code of 12 gives 49.
        const int code = highest.first().toInt() + 37;
        const QString title = QStringLiteral("آزمون پرديس");
        const QString edited = QStringLiteral("آزمون پرديس دوم");
        // The starting row count. The grid must show before + 1 once the filter is closed, and
        // before again after the delete.
        const int before = query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).first().toInt();

        const bool ran = runIn<ListScreen>(button, [&](ListScreen &s) {
            QCOMPARE(s.windowTitle(), caption);
            // F5, the code (over the proposed one), Enter, the title, F2.
            ProgramDriver::key(&s, Qt::Key_F5);
            // F5 opens a new row with the focus in the code box, which holds a proposed code.
            // selectAll makes the typed code replace it rather than append to it.
            QCOMPARE(s.list().mode(), CodeList::Mode::New);
            QCOMPARE(QApplication::focusWidget(), s.codeBox());
            selectAll(s.codeBox());
            ProgramDriver::type(s.codeBox(), QString::number(code));
            // Return in the code box passes the focus on to the title box. The focus check below
            // depends on that.
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), s.titleBox());
            ProgramDriver::type(s.titleBox(), title);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            // The row is already stored when F2 returns, so the query can run without waiting.
            QCOMPARE(query(db, select, {code}), QStringList{title});
            // A clerk's next key waits for the save box to close; the window
            // manager then gives the list back its focus (the offscreen
            // platform does not).
            QTRY_VERIFY(!s.saveProgress()->isVisible());
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            // After the save, the current row is the new one, so the code box shows its code.
            QCOMPARE(s.codeBox()->text(), QString::number(code));

            // F6 on the new row: a new title.
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            QCOMPARE(s.list().mode(), CodeList::Mode::Edit);
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            selectAll(s.titleBox());
            ProgramDriver::type(s.titleBox(), edited);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            QCOMPARE(query(db, select, {code}), QStringList{edited});
            QTRY_VERIFY(!s.saveProgress()->isVisible());
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));

            // Elsewhere, then found again with the filter boxes and selected.
            ProgramDriver::key(s.grid(), Qt::Key_Home, Qt::ControlModifier);
            QVERIFY(s.codeBox()->text() != QString::number(code));
            // F9 opens the filter panel. The test expects only its own row to contain the typed
            // fragment, and the added code filter keeps that single row. The edit boxes follow it,
            // so they show the edited title.
            ProgramDriver::key(s.grid(), Qt::Key_F9);
            QVERIFY(s.filterPanel()->isVisible());
            ProgramDriver::type(s.titleFilterBox(), QStringLiteral("پرديس"));
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            ProgramDriver::type(s.codeFilterBox(), QString::number(code));
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            QCOMPARE(s.titleBox()->text(), edited);
            // F2 in a filter box closes the panel and brings back every row, one more than at the
            // start, with the found row still current.
            ProgramDriver::key(s.codeFilterBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            QVERIFY(!s.filterPanel()->isVisible());
            QCOMPARE(s.grid()->model()->rowCount(), before + 1);
            QCOMPARE(s.codeBox()->text(), QString::number(code));

            // F7, answered Yes.
            program->messages().answers = {true};
            ProgramDriver::key(s.grid(), Qt::Key_F7);
            // The row is gone from both the database and the grid, and the list screen stays open
            // for further work.
            QCOMPARE(query(db, select, {code}), QStringList());
            QCOMPARE(s.grid()->model()->rowCount(), before);
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        // After a failed check inside the script, the rest of the run is half done, so the checks
        // below are skipped rather than reported twice.
        if (QTest::currentTestFailed())
            return;
        // In the whole run, only the delete question was shown: neither save raised a message.
        QCOMPARE(program->messages().texts(), QStringList{CodeList::kDeleteQuestion});
        QCOMPARE(query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table), QStringList{QString::number(before)});
        // Each of the three changes is in the history, under the user who made it.
        const QStringList audited = query(db,
                                          QStringLiteral("SELECT \"action\", \"user\" FROM audit_log "
                                                         "WHERE table_name = ? ORDER BY \"ID\""),
                                          {table});
        // query joins the columns of a row with '|'. The last three history rows, in ID order,
        // must be the insert, the update and the delete, each by the manager.
        QCOMPARE(audited.mid(audited.size() - 3),
                 (QStringList{Auditor::actionName(Auditor::Action::Insert) + u'|' + kManager,
                              Auditor::actionName(Auditor::Action::Update) + u'|' + kManager,
                              Auditor::actionName(Auditor::Action::Delete) + u'|' + kManager}));
        // None of the steps closed or hid the main window.
        QVERIFY(program->screens().main()->isVisible());
    }

    void companiesListRefusesBadInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString title = QStringLiteral("آزمون نادرست");
        QTest::newRow("code left empty") << QString() << title << CompanyList::kMissing;
        QTest::newRow("title left empty") << QStringLiteral("4321") << QString() << CompanyList::kMissing;
        QTest::newRow("letters in the code") << QStringLiteral("12ab") << title
                                             << CodeList::kCodeNotNumber.arg(QStringLiteral("12ab"));
        // 99999999999 is larger than the 32-bit maximum of 2147483647, so it is refused with the
        // same not-a-number message as letters.
        QTest::newRow("code beyond 32 bits") << QStringLiteral("99999999999") << title
                                             << CodeList::kCodeNotNumber.arg(QStringLiteral("99999999999"));
        // The test data is expected to hold a company with code 1, so this code counts as taken.
        QTest::newRow("code of another company") << QStringLiteral("1") << title << CompanyList::kTaken;
        // 101 characters against a limit of 100. The message takes the limit first, then the
        // length typed.
        QTest::newRow("title too long") << QStringLiteral("4321") << QString(101, u'ب')
                                        << CodeList::kTitleTooLong.arg(100).arg(101);
    }

    void companiesListRefusesBadInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Every data row uses the same program. The snapshot taken here is compared at the end to
        // prove that the refusal stored nothing.
        ProgramDriver *program = shared(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QStringList before = query(program->db(), QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY \"ID\""));

        const bool ran = runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            // F5 proposes a code. Selecting it and pressing Delete empties the box, so the "code
            // left empty" row leaves nothing there before an empty string is typed.
            ProgramDriver::key(&s, Qt::Key_F5);
            selectAll(s.codeBox());
            ProgramDriver::key(s.codeBox(), Qt::Key_Delete);
            ProgramDriver::type(s.codeBox(), code);
            // The focus is moved directly instead of with Return, so the refusal under test comes
            // from the F2 save.
            s.titleBox()->setFocus();
            ProgramDriver::type(s.titleBox(), title);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            // Refused: still a new row, the save bar still there.
            QCOMPARE(s.list().mode(), CodeList::Mode::New);
            QVERIFY(s.bar()->isEditing());
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        // Exactly one message, an Inform, with the expected text: the refusal is reported once and
        // not as an error.
        QCOMPARE(program->messages().shown.size(), 1);
        QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
        QCOMPARE(program->messages().shown[0].text, message);
        QCOMPARE(query(program->db(), QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY \"ID\"")), before);
        QVERIFY(program->screens().main()->isVisible());
    }

    // A save refused because another workstation changed the name meanwhile
    // leaves nothing open on the database (the program's own wait handling
    // on): the next save and a message of the same workstation are stored,
    // seen by another connection at once and after the program's connection
    // has closed.
    void refusedSaveEndsItsTransaction_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    void refusedSaveEndsItsTransaction()
    {
        QFETCH(QString, engine);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db(); // the other workstation
        // A short statement timeout on the other connection makes a lock left behind by the
        // refused save show up as a failing statement rather than a hang.
        db.setStatementTimeout(2);
        const QString titleOf = QStringLiteral("SELECT onvan_sherkat FROM sherkat WHERE cod_sherkat = ?");
        QString first;
        QString second;
        const bool ran = runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            // The code of the row that is current when the list opens, which is the row to be
            // edited.
            first = s.codeBox()->text();
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            QCOMPARE(s.list().mode(), CodeList::Mode::Edit);
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            selectAll(s.titleBox());
            ProgramDriver::type(s.titleBox(), QStringLiteral("نام اين ايستگاه"));
            // The other connection changes the title after the edit has begun and before F2, so
            // the save finds the row changed since it was read.
            QVERIFY(db.exec(QStringLiteral("UPDATE sherkat SET onvan_sherkat = ? WHERE cod_sherkat = ?"),
                            {QStringLiteral("نام ايستگاه ديگر"), first.toInt()})
                        .ok());
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            // One message, starting with the changed-elsewhere text. Further text may follow, so
            // only the start is compared.
            QCOMPARE(program->messages().shown.size(), 1);
            QVERIFY2(program->messages().shown[0].text.startsWith(ChangedElsewhere::kMessage),
                     qPrintable(program->messages().shown[0].text));
            QTRY_VERIFY(!s.saveProgress()->isVisible());

            // Nothing of the refused save is held open.
            if (engine == u"postgresql") {
                QCOMPARE(query(db, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                  "AND state LIKE 'idle in transaction%'")),
                         QStringList{QStringLiteral("0")});
            } else {
                const Status written = db.exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)"),
                                               {9901, QStringLiteral("دماوند")});
                QVERIFY2(written.ok(), qPrintable(written.message()));
            }
            // The refused save did not overwrite the other workstation's title.
            QCOMPARE(query(db, titleOf, {first.toInt()}), QStringList{QStringLiteral("نام ايستگاه ديگر")});

            // The next save, on another company.
            if (s.list().mode() != CodeList::Mode::Browse)
                ProgramDriver::key(s.grid(), Qt::Key_Escape);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            s.activateWindow();
            // Ctrl+End moves to the last row. It must be a different company from the refused one
            // for the next save to test something new.
            ProgramDriver::key(s.grid(), Qt::Key_End, Qt::ControlModifier);
            second = s.codeBox()->text();
            QVERIFY(second != first);
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            selectAll(s.titleBox());
            ProgramDriver::type(s.titleBox(), QStringLiteral("ذخيره پس از رد"));
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            QTRY_VERIFY(!s.saveProgress()->isVisible());
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        // The draft goes through the program's own workstation, so it uses the same connection as
        // the saves above.
        MessageDraft draft(program->ws());
        QVERIFY(draft.open().ok());
        QVERIFY(draft.setText(QStringLiteral("پيام پس از رد")).ok());
        const Status sent = draft.send();
        QVERIFY2(sent.ok(), qPrintable(sent.message()));
        const QString messages = QStringLiteral("SELECT COUNT(*) FROM \"Message\" WHERE \"text\" = ?");
        QCOMPARE(query(db, titleOf, {second.toInt()}), QStringList{QStringLiteral("ذخيره پس از رد")});
        QCOMPARE(query(db, messages, {QStringLiteral("پيام پس از رد")}), QStringList{QStringLiteral("1")});
        // After the program's connection is closed, the save and the message can still be read.
        // That shows they were committed and not held in an open transaction.
        program->ws().db().close();
        QCOMPARE(query(db, titleOf, {second.toInt()}), QStringList{QStringLiteral("ذخيره پس از رد")});
        QCOMPARE(query(db, messages, {QStringLiteral("پيام پس از رد")}), QStringList{QStringLiteral("1")});
    }

    // A delete refused because another workstation changed the row
    // meanwhile: the message of a refused save's kind, in the error box; the
    // row stays, shown as it is stored now; the screen goes on.
    void refusedDeleteShowsTheMessage_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("screen");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, companies list", qPrintable(engine)) << engine << QStringLiteral("companies");
            QTest::addRow("%s, register", qPrintable(engine)) << engine << QStringLiteral("register");
        }
    }

    void refusedDeleteShowsTheMessage()
    {
        QFETCH(QString, engine);
        QFETCH(QString, screen);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db(); // the other workstation
        const QString theirs = QStringLiteral("نوشته ايستگاه ديگر");
        const QString id = QStringLiteral("\"ID\"");
        bool ran = false;
        if (screen == u"companies") {
            ran = runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
                // The code of the current row, whose title the other connection changes before the
                // delete.
                const int code = s.codeBox()->text().toInt();
                const int rows = s.grid()->model()->rowCount();
                QVERIFY(db.exec(QStringLiteral("UPDATE sherkat SET onvan_sherkat = ? WHERE cod_sherkat = ?"), {theirs, code})
                            .ok());
                // Yes to the delete question, so the delete is attempted against the changed row.
                program->messages().answers = {true};
                ProgramDriver::key(s.grid(), Qt::Key_F7);
                // The refused delete keeps the row and reloads it: the same code and row count,
                // now showing the other workstation's title.
                QCOMPARE(s.grid()->model()->rowCount(), rows);
                QCOMPARE(s.codeBox()->text(), QString::number(code));
                QCOMPARE(s.titleBox()->text(), theirs);
                QCOMPARE(query(db, QStringLiteral("SELECT onvan_sherkat FROM sherkat WHERE cod_sherkat = ?"), {code}),
                         QStringList{theirs});
                QVERIFY(s.isVisible());
            });
        } else {
            ran = runIn<RegisterScreen>(program->menuButton(Shell::Command::DepositRegister), [&](RegisterScreen &s) {
                // The register's current row is identified by its ID, which the other connection
                // uses to change that row's subject.
                const int row = s.reg().rows().value(QStringLiteral("ID")).toInt();
                const int rows = s.grid()->model()->rowCount();
                // The ID column name is quoted through id and spliced in, while the row's value is
                // bound.
                QVERIFY(db.exec(QStringLiteral("UPDATE seporde SET mozo_gharardad = ? WHERE ") + id + QStringLiteral(" = ?"),
                                {theirs, row})
                            .ok());
                program->messages().answers = {true};
                ProgramDriver::key(s.grid(), Qt::Key_F7);
                QCOMPARE(s.grid()->model()->rowCount(), rows);
                QCOMPARE(s.reg().rows().value(QStringLiteral("ID")).toInt(), row);
                QCOMPARE(s.subjectBox()->text(), theirs);
                QCOMPARE(query(db, QStringLiteral("SELECT mozo_gharardad FROM seporde WHERE ") + id + QStringLiteral(" = ?"),
                               {row}),
                         QStringList{theirs});
                QVERIFY(s.isVisible());
            });
        }
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        // Two messages are expected: the delete question, then an error carrying the not-deleted
        // text. Both screens are expected to ask with RegisterTexts::kDeleteQuestion.
        const QList<ScriptedMessages::Shown> &shown = program->messages().shown;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, RegisterTexts::kDeleteQuestion);
        QCOMPARE(shown[1].kind, ScriptedMessages::Shown::Kind::Error);
        QCOMPARE(shown[1].text, ChangedElsewhere::kNotDeleted);
        QVERIFY(program->screens().main()->isVisible());
    }

    // ---- Pick dialogs and the two status reports --------------------------------------------

    void statusReportThroughItsPick_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("contract");
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, contract", qPrintable(engine)) << engine << true;
            QTest::addRow("%s, company", qPrintable(engine)) << engine << false;
        }
    }

    void statusReportThroughItsPick()
    {
        QFETCH(QString, engine);
        QFETCH(bool, contract);
        // Only reads take place, so the shared program for the reader is enough.
        ProgramDriver *program = shared(engine, kReader);
        QVERIFY2(program, qPrintable(m_why));

        // A contract with lines, of a company whose name a keyboard types
        // (no zero-width non-joiner).
        QString number;
        QString company;
        // query returns each row as columns joined by '|'. Rows whose text holds a zero-width
        // non-joiner are skipped, as are rows starting with ERROR. The first row left gives the
        // contract number and the company name.
        for (const QString &row :
             query(program->db(), QStringLiteral("SELECT gharardad, onvan_sherkat FROM riz_seporde ORDER BY \"ID\""))) {
            if (!row.contains(QChar(0x200C)) && !row.startsWith(QStringLiteral("ERROR"))) {
                number = row.section(u'|', 0, 0);
                company = row.section(u'|', 1);
                break;
            }
        }
        QVERIFY(!number.isEmpty() && !company.isEmpty());
        // A contract report is searched by number and a company report by name.
        const QString wanted = contract ? number : company;

        int pickRows = -1;
        int pages = 0;
        QString text;
        const Shell::Command command = contract ? Shell::Command::ContractStatus : Shell::Command::CompanyStatus;
        const bool ran = runIn<StatusDialog>(program->menuButton(command), [&](StatusDialog &d) {
            QCOMPARE(d.windowTitle(), contract ? StatusTexts::kContractCaption : StatusTexts::kCompanyCaption);
            // The box is emptied so the pick starts with no text from an earlier row.
            d.box()->setFocus();
            selectAll(d.box());
            ProgramDriver::key(d.box(), Qt::Key_Delete);
            // F1 in the box: the pick; its filter narrows, Enter picks.
            bool *picked = flag();
            // The same script serves both pick types. It needs more than one row so that the
            // filter has something to narrow, records the row count after typing, and expects
            // Return to pick and close the pick.
            auto pickScript = [&](PickDialog &p) {
                QVERIFY(p.grid()->model()->rowCount() > 1);
                QLineEdit *filter = contract ? p.codeBox() : p.nameBox();
                ProgramDriver::type(filter, wanted);
                pickRows = p.grid()->model()->rowCount();
                ProgramDriver::key(filter, Qt::Key_Return);
                QVERIFY(!p.isVisible());
            };
            // The handler is set before F1 because the checks right after F1 expect it to have run
            // already.
            if (contract)
                ProgramDriver::whenShown<ContractPick>([&](ContractPick &p) { pickScript(p); }, picked);
            else
                ProgramDriver::whenShown<CompanyPick>([&](CompanyPick &p) { pickScript(p); }, picked);
            ProgramDriver::key(d.box(), Qt::Key_F1);
            QVERIFY(*picked);
            QCOMPARE(d.box()->text(), wanted);

            // Enter shows the report in the preview.
            bool *previewed = flag();
            // The preview's page count and text are captured while it is shown and checked after
            // the dialog closes.
            ProgramDriver::whenShown<ReportPreview>(
                [&](ReportPreview &preview) {
                    pages = preview.pageCount();
                    text = previewText(preview);
                },
                previewed);
            ProgramDriver::key(d.box(), Qt::Key_Return);
            QVERIFY(*previewed);
            // The dialog stays for the next report, the box as it was.
            QVERIFY(d.isVisible());
            QCOMPARE(d.box()->text(), wanted);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        // The typed filter narrowed the pick to exactly the one wanted row.
        QCOMPARE(pickRows, 1);
        QVERIFY(pages >= 1);
        // The report must show the company in both cases, and also the contract number in the
        // contract case.
        QVERIFY2(shows(text, company), qPrintable(text.left(400)));
        if (contract)
            QVERIFY2(shows(text, number), qPrintable(text.left(400)));
        // A successful report raises no message box.
        QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
    }

    void statusDialogRefusesBadInput_data()
    {
        QTest::addColumn<bool>("contract");
        QTest::addColumn<QString>("typed");    // in the dialog's box
        QTest::addColumn<QString>("filtered"); // in the pick's code box; empty: no pick
        QTest::addColumn<QString>("message");
        QTest::newRow("contract, box left empty") << true << QString() << QString() << StatusTexts::kContractEmpty;
        QTest::newRow("company, box left empty") << false << QString() << QString() << StatusTexts::kCompanyEmpty;
        // An empty message marks the pick case, which must raise an error containing the filter
        // text instead of an Inform.
        QTest::newRow("company pick, letters in its code box") << false << QString() << QStringLiteral("7x") << QString();
    }

    void statusDialogRefusesBadInput()
    {
        QFETCH(bool, contract);
        QFETCH(QString, typed);
        QFETCH(QString, filtered);
        QFETCH(QString, message);
        ProgramDriver *program = shared(QStringLiteral("sqlite"), kReader);
        QVERIFY2(program, qPrintable(m_why));
        const Shell::Command command = contract ? Shell::Command::ContractStatus : Shell::Command::CompanyStatus;
        int rowsBefore = -1;
        int rowsAfter = -1;
        // The flag stays false unless a preview appears. No row of this test may produce one.
        bool *previewed = flag();
        const bool ran = runIn<StatusDialog>(program->menuButton(command), [&](StatusDialog &d) {
            // The empty handler only records that a preview was shown.
            ProgramDriver::whenShown<ReportPreview>([](ReportPreview &) {}, previewed);
            selectAll(d.box());
            ProgramDriver::key(d.box(), Qt::Key_Delete);
            ProgramDriver::type(d.box(), typed);
            if (!filtered.isEmpty()) {
                bool *picked = flag();
                ProgramDriver::whenShown<CompanyPick>(
                    [&](CompanyPick &p) {
                        // The first character gives the rows of a usable filter. The rest turns it
                        // into text the code box cannot use, and the row count must not change.
                        // For "7x", the rows for "7" must still be there after the "x".
                        ProgramDriver::type(p.codeBox(), filtered.left(1));
                        rowsBefore = p.grid()->model()->rowCount();
                        ProgramDriver::type(p.codeBox(), filtered.mid(1));
                        rowsAfter = p.grid()->model()->rowCount();
                        QVERIFY(p.isVisible());
                        // Escape cancels the pick, so nothing reaches the dialog's box.
                        ProgramDriver::key(p.codeBox(), Qt::Key_Escape);
                    },
                    picked);
                ProgramDriver::click(d.pickButton());
                QVERIFY(*picked);
                QCOMPARE(d.box()->text(), typed); // cancelled: nothing delivered
                // Returning from the script skips the accept button, because this row tests only
                // the pick.
                return;
            }
            // Accepting with an empty box must keep the dialog open and show only the emptiness
            // message.
            ProgramDriver::click(d.acceptButton());
            QVERIFY(d.isVisible());
        });
        QVERIFY(ran);
        QVERIFY(!*previewed);
        QCOMPARE(program->messages().shown.size(), 1);
        if (!message.isEmpty()) {
            QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
            QCOMPARE(program->messages().shown[0].text, message);
        } else {
            // The pick says what it cannot use and keeps the rows of the last usable text.
            QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Error);
            QVERIFY2(program->messages().shown[0].text.contains(filtered), qPrintable(program->messages().shown[0].text));
            QVERIFY(rowsBefore > 0);
            QCOMPARE(rowsAfter, rowsBefore);
        }
        QVERIFY(program->screens().main()->isVisible());
    }

    void companyPickNewRecordAddsAndPicks()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QString name = QStringLiteral("شرکت نوآوران آزمون");
        QString code;
        const bool ran = runIn<StatusDialog>(program->menuButton(Shell::Command::CompanyStatus), [&](StatusDialog &d) {
            bool *picked = flag();
            ProgramDriver::whenShown<CompanyPick>(
                [&](CompanyPick &p) {
                    // The pick's rows before the new company is added, compared after the list
                    // closes.
                    const int rows = p.grid()->model()->rowCount();
                    // "ركورد جديد": the companies list over the pick.
                    bool *listed = flag();
                    // The handler for the companies list is set before the click, which is
                    // expected to have run it by the time click returns.
                    ProgramDriver::whenShown<ListScreen>(
                        [&](ListScreen &s) {
                            QCOMPARE(s.windowTitle(), CompanyList::kTitle);
                            ProgramDriver::key(&s, Qt::Key_F5);
                            // The code proposed by F5 is kept, and Return leaves it unchanged, so
                            // this is the code the company is stored under.
                            code = s.codeBox()->text(); // the proposed code
                            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
                            ProgramDriver::type(s.titleBox(), name);
                            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
                            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
                        },
                        listed);
                    QCOMPARE(p.newRecordButton()->text(), CompanyPick::kNewRecord);
                    // The pick stays open under the list and reads its rows again once the list
                    // closes.
                    ProgramDriver::click(p.newRecordButton());
                    QVERIFY(*listed);
                    QVERIFY(p.isVisible());
                    // Read again: the new company is there to pick.
                    QCOMPARE(p.grid()->model()->rowCount(), rows + 1);
                    ProgramDriver::type(p.codeBox(), code);
                    // Filtering by the new code leaves one row, and Return picks it. The company
                    // status dialog then receives the company's name, not its code.
                    QCOMPARE(p.grid()->model()->rowCount(), 1);
                    ProgramDriver::key(p.codeBox(), Qt::Key_Return);
                },
                picked);
            ProgramDriver::key(d.box(), Qt::Key_F1);
            QVERIFY(*picked);
            QCOMPARE(d.box()->text(), name);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!code.isEmpty());
        // The new company is stored under the proposed code, with the typed name.
        QCOMPARE(query(program->db(), QStringLiteral("SELECT onvan_sherkat FROM sherkat WHERE cod_sherkat = ?"),
                       {code.toInt()}),
                 QStringList{name});
        QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
    }

    // ---- Organisation profile ------------------------------------------------------------

    void organisationProfile_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // An empty message means the value must be stored. Otherwise it is the error the save is
        // expected to show.
        QTest::addColumn<QString>("message"); // empty: stored
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, director's name", qPrintable(engine))
                << engine << QStringLiteral("modirkol1") << QStringLiteral("رضا آزمايشي") << QString();
            QTest::addRow("%s, bank", qPrintable(engine))
                << engine << QStringLiteral("bank") << QStringLiteral("بانك آزمون") << QString();
        }
        // 51 characters against a limit of 50. The message takes the field's caption, then the
        // limit, then the length.
        QTest::newRow("sqlite, director's name too long")
            << QStringLiteral("sqlite") << QStringLiteral("modirkol1") << QString(51, u'ر')
            << OrganisationProfile::kTooLong.arg(OrganisationProfile::kDirector).arg(50).arg(51);
    }

    void organisationProfile()
    {
        QFETCH(QString, engine);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db();
        // The newest profile row comes first, because the rows are ordered by ID descending. Each
        // row is the field and the organisation name joined by '|'.
        const QString read = QStringLiteral("SELECT %1, nam_dasgah1 FROM masolin ORDER BY \"ID\" DESC").arg(field);
        const QStringList before = query(db, read);
        QVERIFY(!before.isEmpty());
        // The name part, which must stay the same through the edit.
        const QString name = before.first().section(u'|', 1);

        const bool ran = runIn<ProfileScreen>(program->menuButton(Shell::Command::OrganisationProfile),
                                              [&](ProfileScreen &s) {
            QLineEdit *nameLine = s.box(QStringLiteral("nam_dasgah1"));
            QCOMPARE(nameLine->text(), name);
            // The installation has no settings password: the settings key asks
            // nothing and the name lines stay locked.
            ProgramDriver::key(&s, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(program->messages().shown.isEmpty());
            QVERIFY(nameLine->isReadOnly());
            // The settings field stays hidden when the settings key asks nothing.
            QVERIFY(!s.box(QStringLiteral("programing"))->isVisible());

            QLineEdit *box = s.box(field);
            QVERIFY(box->isReadOnly());
            // F6 unlocks the field being tested but not the name line. The "x" typed into the name
            // line must leave its text as it was.
            ProgramDriver::key(&s, Qt::Key_F6);
            QVERIFY(!box->isReadOnly());
            QVERIFY(nameLine->isReadOnly());
            ProgramDriver::type(nameLine, QStringLiteral("x"));
            QCOMPARE(nameLine->text(), name);
            selectAll(box);
            ProgramDriver::type(box, value);
            // F8 is used here as the profile's save key. The screen stays open whether the value
            // is stored or refused.
            ProgramDriver::key(box, Qt::Key_F8);
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        if (message.isEmpty()) {
            QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
            // The stored row holds the new value and the name it had before.
            QCOMPARE(query(db, read).first(), value + u'|' + name);
            // Every screen sees it, and the profile shows it when opened again.
            QCOMPARE(program->ws().organisation().value(field).toString(), value);
            QString shown;
            QVERIFY(runIn<ProfileScreen>(program->menuButton(Shell::Command::OrganisationProfile),
                                         [&](ProfileScreen &s) { shown = s.box(field)->text(); }));
            QCOMPARE(shown, value);
        } else {
            QCOMPARE(program->messages().shown.size(), 1);
            QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Error);
            QCOMPARE(program->messages().shown[0].text, message);
            // A refused value changes no profile row.
            QCOMPARE(query(db, read), before);
        }
        QVERIFY(program->screens().main()->isVisible());
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order of declaration.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProgramLists)
#include "tst_programlists.moc"
