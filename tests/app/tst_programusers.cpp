/*
 * Drives the assembled program end to end through its buttons, keys and scripted answers, then
 * checks what the database, the visible windows and the report previews hold. Each test gets a
 * program from the fixture's started() or shared() and sets the answers or files it will be asked
 * for before pressing the button that asks. It then runs a screen inside runIn and compares
 * program->messages() and queried rows with the expected values. Most tests repeat once for each
 * engine from TestDatabase::engines(); cleanup() runs after every test function and data row, so
 * one test's windows do not carry into the next.
 */
#include "accountsmodel.h"
#include "ageingscreen.h"
#include "ageingtexts.h"
#include "backgroundpicture.h"
#include "backgroundscreen.h"
#include "codelist.h"
#include "companylist.h"
#include "datagrid.h"
#include "historyscreen.h"
#include "historytexts.h"
#include "listscreen.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "messagedraft.h"
#include "newmessagebox.h"
#include "passwordhash.h"
#include "programscreensfixture.h"
#include "reportpreview.h"
#include "sendmessagescreen.h"
#include "sessionregistry.h"
#include "useraccounts.h"
#include "useraccountsscreen.h"
#include "workstation.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ProgramScreens;

// The assembled program's users, used as a clerk uses it: user administration
// and accounts, messages between two workstations, the background picture,
// the change history and the ageing report, from the main window's buttons to
// what the database and the previews hold afterwards.
class TestProgramUsers : public ProgramScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startTestCase(); }
    // Qt Test calls this after each test function and after each data row, so a failed row's open
    // screens are closed before the next row starts.
    void cleanup() { closeLeftovers(); }
    void cleanupTestCase() { finishTestCase(); }

    // ---- User accounts -------------------------------------------------------------------

    void userAdministrationAnswers_data()
    {
        // Each string answers one input prompt, in order; the "cancelled" row gives none at all.
        QTest::addColumn<QStringList>("inputs"); // "{code}": the installation's administration code
        QTest::addColumn<bool>("accounts");      // the accounts screen opens
        QTest::addColumn<QString>("password");   // the manager's password afterwards
        QTest::addColumn<QString>("message");
        // The first answer decides the path: the administration code opens the accounts screen,
        // while the manager's current password leads to a second prompt for the new one.
        QTest::newRow("administration code") << QStringList{QStringLiteral("{code}")} << true << kPassword << QString();
        QTest::newRow("wrong answer") << QStringList{QStringLiteral("4321")} << false << kPassword << QString();
        QTest::newRow("cancelled") << QStringList{} << false << kPassword << QString();
        // For example, {kPassword, "8765"} leaves "8765" as the password and ends with
        // kPasswordChanged, while {kPassword, ""} keeps kPassword and ends with kPasswordRefused.
        QTest::newRow("current password, then a new one")
            << QStringList{kPassword, QStringLiteral("8765")} << false << QStringLiteral("8765") << Shell::kPasswordChanged;
        QTest::newRow("current password, then none")
            << QStringList{kPassword, QString()} << false << kPassword << Shell::kPasswordRefused;
    }

    void userAdministrationAnswers()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, accounts);
        QFETCH(QString, password);
        QFETCH(QString, message);
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        // The code is known only once the program has started, so the placeholder is replaced
        // here, before the answers are handed over.
        inputs.replaceInStrings(QStringLiteral("{code}"), program->administrationCode());
        // The answers must be in place before the click, because the prompt comes up during the
        // click.
        program->messages().inputs = inputs;
        // The screen is fetched before the click, so its visibility afterwards tells whether the
        // answers opened it.
        QWidget *screen = program->screens().screenOf(int(Shell::Command::UserAdministration));
        QVERIFY(screen);

        ProgramDriver::click(program->toolboxButton(Shell::Command::UserAdministration));
        // Only the "administration code" row expects the accounts screen to be showing.
        QCOMPARE(screen->isVisible(), accounts);
        ProgramDriver::leave(screen);
        // Every row, the cancelled one included, first shows the current-password input prompt.
        const QList<ScriptedMessages::Shown> &shown = program->messages().shown;
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].kind, ScriptedMessages::Shown::Kind::Input);
        QCOMPARE(shown[0].text, Shell::kCurrentPasswordPrompt);
        // With no expected outcome message, that prompt must be the only thing shown; otherwise
        // the last text shown is the outcome.
        if (!message.isEmpty())
            QCOMPARE(shown.last().text, message);
        else
            QCOMPARE(shown.size(), 1);
        // There must be exactly one row for the manager, and it must verify against the expected
        // plain password, whether or not it changed.
        const QStringList stored =
            query(program->db(), QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {kManager});
        QCOMPARE(stored.size(), 1);
        QVERIFY(PasswordHash::verify(stored.first(), password));

        // The log-in takes the password now held.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        // The log-in screen can appear after later event processing, so the check retries rather
        // than looking once.
        QTRY_VERIFY(program->screens().login()->isVisible());
        // Logging in with the expected password proves the stored value works, not only that it
        // verifies.
        QVERIFY(program->logIn(kManager, password));
    }

    void newAccountLogsIn_data()
    {
        QTest::addColumn<QString>("engine");
        // One data row for each database engine the fixture offers.
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    void newAccountLogsIn()
    {
        QFETCH(QString, engine);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QString name = QStringLiteral("سارا آزمون");
        const QString secret = QStringLiteral("5678");
        program->messages().inputs = {program->administrationCode()};

        const bool ran = runIn<UserAccountsScreen>(program->menuButton(Shell::Command::UserAdministration),
                                                   [&](UserAccountsScreen &s) {
            // Shown, not run: it takes the keys once it is the active window.
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            DataGrid *grid = s.grid();
            QVERIFY(grid);
            // The count before F5 lets the next check require exactly one new row.
            const int rows = grid->model()->rowCount();
            // F5: a new row, the cursor in its name cell.
            ProgramDriver::key(grid, Qt::Key_F5);
            QCOMPARE(grid->model()->rowCount(), rows + 1);
            // The password column must be visible, or the click on its cell below could not reach
            // it.
            QVERIFY(!grid->isColumnHidden(AccountsModel::kPasswordColumn));
            // After F5 the focus should sit in the line-edit editor of the new row's name cell.
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit *>(editor));
            ProgramDriver::type(editor, name);
            ProgramDriver::key(editor, Qt::Key_Return);
            // The Return commits the name; processing events lets the commit settle before the row
            // is looked up by its name.
            QCoreApplication::processEvents();
            // Its password cell: a click, then the first key opens it.
            const int row = rowShowing(grid->model(), AccountsModel::kNameColumn, name);
            QVERIFY(row >= 0);
            clickCell(grid, row, AccountsModel::kPasswordColumn);
            QCOMPARE(grid->currentIndex().column(), AccountsModel::kPasswordColumn);
            ProgramDriver::type(grid, secret.left(1));
            editor = QApplication::focusWidget();
            // On failure, the message names the class of whatever widget took the focus instead.
            QVERIFY2(qobject_cast<QLineEdit *>(editor), editor ? editor->metaObject()->className() : "no focus");
            ProgramDriver::type(editor, secret.mid(1));
            ProgramDriver::key(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            // Once committed, the cell shows AccountsModel::kMask, not the typed secret.
            QCOMPARE(grid->model()->index(row, AccountsModel::kPasswordColumn).data().toString(), AccountsModel::kMask);
            ProgramDriver::key(grid, Qt::Key_F2);
        });
        QVERIFY(ran);
        // A failed QVERIFY inside the lambda returns only from the lambda, so the outer test stops
        // here instead of checking further.
        if (QTest::currentTestFailed())
            return;
        // Any error during the edit would add a text; all texts are joined with '|' for the
        // failure message.
        QVERIFY2(program->messages().texts() == QStringList{Shell::kCurrentPasswordPrompt},
                 qPrintable(program->messages().texts().join(u'|')));
        const QStringList stored =
            query(program->db(), QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {name});
        QCOMPARE(stored.size(), 1);
        // isHash checks that the plain secret itself was not stored; verify then checks that the
        // hash matches "5678".
        QVERIFY(PasswordHash::isHash(stored.first()));
        QVERIFY(PasswordHash::verify(stored.first(), secret));

        // Out, and in again as the new account.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(name, secret));
        // Panel 5 of the main window shows the name of the logged-in user.
        QVERIFY(program->screens().main()->panelText(5).contains(name));
        QCOMPARE(program->ws().user().name(), name);
    }

    // ---- Messages between two workstations -------------------------------------------------

    void messageBetweenWorkstations_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    void messageBetweenWorkstations()
    {
        QFETCH(QString, engine);
        // Each program has a new-message box of its own: the one it made.
        auto madeBy = [](const QList<NewMessageBox *> &before) -> NewMessageBox * {
            for (NewMessageBox *box : windowsOf<NewMessageBox>())
                if (!before.contains(box))
                    return box;
            return nullptr;
        };
        QList<NewMessageBox *> boxes = windowsOf<NewMessageBox>();
        auto first = started(engine, kManager);
        QVERIFY2(first, qPrintable(m_why));
        NewMessageBox *firstBox = madeBy(boxes);
        boxes = windowsOf<NewMessageBox>();
        // The reply from the second program is later read through first->db(), so both programs
        // must reach the same data.
        std::unique_ptr<ProgramDriver> second = first->startAnother(&m_why);
        QVERIFY2(second, qPrintable(m_why));
        QVERIFY(second->logIn(kReader, kPassword));
        NewMessageBox *secondBox = madeBy(boxes);
        QVERIFY(firstBox && secondBox);

        // Sends `text` from `sender` to `to` through the send-message screen that `button` opens.
        auto send = [&](QAbstractButton *button, const QString &sender, const QString &to, const QString &text) {
            return runIn<SendMessageScreen>(button, [&](SendMessageScreen &s) {
                // The draft's sender is the user logged in to the program whose button opened the
                // screen.
                QCOMPARE(s.draft().sender(), sender);
                s.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&s));
                ProgramDriver::type(s.textBox(), text);
                // The user column and the recipient's row are looked up, not fixed; clicking the
                // cell picks the recipient, which recipientLabel must then show.
                const int userColumn = columnOf(s.grid()->model(), SessionRegistry::kUserColumn);
                QVERIFY(userColumn >= 0);
                const int row = rowShowing(s.grid()->model(), userColumn, to);
                QVERIFY2(row >= 0, qPrintable(to));
                clickCell(s.grid(), row, userColumn);
                QCOMPARE(s.recipientLabel()->text(), to);
                ProgramDriver::click(s.sendButton());
                // A successful send closes the send screen.
                QVERIFY(!s.isVisible());
            });
        };

        const QString text = QStringLiteral("سلام؛ پرونده آماده است");
        QVERIFY(send(first->menuButton(Shell::Command::SendMessage), kManager, kReader, text));
        if (QTest::currentTestFailed())
            return;
        // The second workstation's poll shows it; the sender's own box stays hidden.
        QTRY_VERIFY_WITH_TIMEOUT(secondBox->isVisible(), 10000);
        QCOMPARE(secondBox->senderText(), kManager);
        QCOMPARE(secondBox->messageText(), text);
        QVERIFY(!firstBox->isVisible());
        // The rows are ordered newest first by ID, so value(0) is the message just sent, with its
        // fields joined by '|'.
        QCOMPARE(query(first->db(), QStringLiteral("SELECT \"user\", sendto_user, \"text\", alarm FROM \"Message\" "
                                                   "ORDER BY \"ID\" DESC")).value(0),
                 QStringList({kManager, kReader, text, QStringLiteral("n")}).join(u'|'));

        // Reply from the box: the answer arrives at the first workstation.
        const QString answer = QStringLiteral("دريافت شد");
        // The reply button opens the send screen with the reader as sender, and the reader's box
        // must hide once the reply is sent.
        QVERIFY(send(secondBox->replyButton(), kReader, kManager, answer));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!secondBox->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(firstBox->isVisible(), 10000);
        QCOMPARE(firstBox->senderText(), kReader);
        QCOMPARE(firstBox->messageText(), answer);
        // The back button dismisses the box without opening anything else.
        ProgramDriver::click(firstBox->backButton());
        QVERIFY(!firstBox->isVisible());
        QCOMPARE(query(first->db(), QStringLiteral("SELECT \"user\", sendto_user, \"text\", alarm FROM \"Message\" "
                                                   "ORDER BY \"ID\" DESC")).value(0),
                 QStringList({kReader, kManager, answer, QStringLiteral("n")}).join(u'|'));
        // Neither program may have shown any message during the whole exchange.
        QVERIFY2(first->messages().shown.isEmpty(), qPrintable(first->messages().texts().join(u'|')));
        QVERIFY2(second->messages().shown.isEmpty(), qPrintable(second->messages().texts().join(u'|')));
        QVERIFY(first->screens().main()->isVisible());
        QVERIFY(second->screens().main()->isVisible());
    }

    // ---- Background picture -------------------------------------------------------------

    void backgroundPicture_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("choice"); // "button": picture 3 of the folder; otherwise a file to pick
        QTest::addColumn<QString>("stored"); // what the account row holds afterwards; empty: as before
        QTest::addColumn<QSize>("shown");    // the picture in the main window; empty: as before
        QTest::addColumn<QString>("message");
        // Both success rows run for every engine; the two failure rows run on sqlite only.
        for (const QString &engine : TestDatabase::engines()) {
            // The button row stores the relative "pictures/3.jpg" and shows 32x24; the file row
            // stores the full path and shows 40x30.
            QTest::addRow("%s, picture button", qPrintable(engine))
                << engine << QStringLiteral("button") << QStringLiteral("pictures/3.jpg") << QSize(32, 24) << QString();
            QTest::addRow("%s, a file of its own", qPrintable(engine))
                << engine << QStringLiteral("b.png") << QStringLiteral("{path}") << QSize(40, 30) << QString();
        }
        // An unreadable file stores nothing and leaves the shown picture as it was, since an
        // invalid QSize means "as before".
        QTest::newRow("sqlite, not a picture") << QStringLiteral("sqlite") << QStringLiteral("bad.png") << QString()
                                               << QSize() << Shell::kPictureUnreadable;
        // Here the picture is still shown at 40x30, but its path is too long for the account row,
        // so nothing is stored and kPathTooLong is reported.
        QTest::newRow("sqlite, name too long to store")
            << QStringLiteral("sqlite") << QStringLiteral("a-folder-whose-name-is-far-too-long-for-the-account-row/c.png")
            << QString() << QSize(40, 30) << BackgroundPicture::kPathTooLong;
    }

    void backgroundPicture()
    {
        QFETCH(QString, engine);
        QFETCH(QString, choice);
        QFETCH(QString, stored);
        QFETCH(QSize, shown);
        QFETCH(QString, message);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QString read = QStringLiteral("SELECT image FROM user_pas WHERE \"user name\" = ?");
        const QStringList before = query(program->db(), read, {kManager});
        QCOMPARE(before.size(), 1);
        // The size before the screen opens is the expected result for rows whose shown size is
        // invalid.
        const QSize shownBefore = picture(*program)->pixmap().size();

        QString file;
        if (choice == QStringLiteral("button")) {
            // Picture 3 is written into the program's own pictures folder before the screen opens,
            // so its button has a picture to preview.
            QVERIFY(writeImage(program->filePath(QStringLiteral("pictures/3.jpg")), QSize(32, 24), "JPG"));
        } else {
            file = program->filePath(choice);
            if (choice.startsWith(QStringLiteral("bad"))) {
                // The bytes written are plain text, not an image, so loading the file must fail.
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("not a picture");
            } else {
                QVERIFY(writeImage(file, QSize(40, 30), "PNG"));
            }
            // This is the file the program is handed when it asks for one.
            program->messages().files = {file};
            // kImageWidth is the longest path the row can hold, so this guards the test's own
            // setup: a longer temporary path would turn a success row into the too-long case.
            if (stored == QStringLiteral("{path}"))
                QVERIFY2(file.size() <= BackgroundPicture::kImageWidth, qPrintable(file));
        }
        stored.replace(QStringLiteral("{path}"), file);
        // Both outcome messages carry placeholders: the file for kPictureUnreadable, and the file
        // and the length limit for kPathTooLong.
        if (message == Shell::kPictureUnreadable)
            message = message.arg(file);
        else if (message == BackgroundPicture::kPathTooLong)
            message = message.arg(file, QString::number(BackgroundPicture::kImageWidth));

        const bool ran = runIn<BackgroundScreen>(program->menuButton(Shell::Command::BackgroundPicture),
                                                 [&](BackgroundScreen &s) {
            // The button path returns early; no file is asked for.
            if (choice == QStringLiteral("button")) {
                // The button shows a preview of the picture, not its number.
                QVERIFY(!s.pictureButton(3)->icon().isNull());
                ProgramDriver::click(s.pictureButton(3));
                return;
            }
            QPushButton *newPicture = nullptr;
            // The new-picture button is found by its caption; if more than one matches, the last
            // one wins.
            for (QPushButton *b : s.findChildren<QPushButton *>())
                if (b->text() == BackgroundPicture::kNewPicture)
                    newPicture = b;
            QVERIFY(newPicture);
            ProgramDriver::click(newPicture);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        const QStringList texts = program->messages().texts();
        // Choosing a file shows kNewPicture first and the picture button shows nothing; any
        // outcome message comes after these.
        const QStringList expected = choice == QStringLiteral("button") ? QStringList()
                                                                        : QStringList{BackgroundPicture::kNewPicture};
        QCOMPARE(texts, message.isEmpty() ? expected : expected + QStringList{message});
        QCOMPARE(picture(*program)->pixmap().size(), shown.isValid() ? shown : shownBefore);
        // An empty expected value means the account row must still hold what it held before.
        QCOMPARE(query(program->db(), read, {kManager}), stored.isEmpty() ? before : QStringList{stored});

        // Nothing was stored, so there is nothing for a new log-in to bring back.
        if (stored.isEmpty())
            return;
        // The next log-in shows the stored picture again.
        picture(*program)->clear();
        // The picture was cleared first, so the size seen after the new log-in can only come from
        // the stored row.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(kManager, kPassword));
        // The picture is loaded after the log-in completes, so the comparison retries.
        QTRY_COMPARE(picture(*program)->pixmap().size(), shown);
    }

    // ---- Change history and the ageing report ------------------------------------------------

    void historyShowsTheEditAndAgeingShowsRows_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    void historyShowsTheEditAndAgeingShowsRows()
    {
        QFETCH(QString, engine);
        auto program = started(engine, kManager);
        QVERIFY2(program, qPrintable(m_why));
        Database &db = program->db();
        // Rows come back as "code|title"; the company with the lowest code is the one edited.
        const QStringList first =
            query(db, QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY cod_sherkat"));
        QVERIFY(!first.isEmpty());
        const QString code = first.first().section(u'|', 0, 0);
        const QString title = first.first().section(u'|', 1);
        const QString edited = QStringLiteral("شركت آزمون تاريخچه");

        // A company's name changed in the companies list.
        QVERIFY(runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            // F9, the code, then F2 in the filter must land on that company, as the code box
            // shows; F6 and Return then lead into the title box.
            ProgramDriver::key(s.grid(), Qt::Key_F9);
            ProgramDriver::type(s.codeFilterBox(), code);
            ProgramDriver::key(s.codeFilterBox(), Qt::Key_F2);
            QCOMPARE(s.codeBox()->text(), code);
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            selectAll(s.titleBox());
            ProgramDriver::type(s.titleBox(), edited);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            // After F2 the list must be back in Browse mode, so the edit is saved before the
            // screen closes.
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
        }));
        if (QTest::currentTestFailed())
            return;
        // The code is bound as an integer to match the numeric column.
        QCOMPARE(query(db, QStringLiteral("SELECT onvan_sherkat FROM sherkat WHERE cod_sherkat = ?"), {code.toInt()}),
                 QStringList{edited});

        // The history shows that change, also when narrowed to the companies table.
        QString found;
        int pages = 0;
        QString printed;
        QVERIFY(runIn<HistoryScreen>(program->menuButton(Shell::Command::ChangeHistory), [&](HistoryScreen &h) {
            // Finds the row whose new-value column shows the edited title and joins six of its
            // cells with '|'; it returns an empty string when no row shows the title.
            auto change = [&]() -> QString {
                const QAbstractItemModel *m = h.grid()->model();
                const int newColumn = columnOf(m, HistoryTexts::kColNew);
                const int row = rowShowing(m, newColumn, edited);
                if (row < 0)
                    return QString();
                QStringList cells;
                for (const QString &c : {HistoryTexts::kColUser, HistoryTexts::kColTable, HistoryTexts::kColAction,
                                         HistoryTexts::kColField, HistoryTexts::kColOld, HistoryTexts::kColNew})
                    cells << m->index(row, columnOf(m, c)).data().toString();
                return cells.join(u'|');
            };
            QVERIFY(h.grid());
            found = change();
            QVERIFY2(!found.isEmpty(), "the change is not in the whole history");

            // Typing "sherkat" narrows the table box; Return moves the focus to the contract box,
            // and Return there applies the filter.
            h.tableBox()->setFocus();
            ProgramDriver::type(h.tableBox(), QStringLiteral("sherkat"));
            QCOMPARE(h.tableBox()->currentText(), QStringLiteral("sherkat"));
            ProgramDriver::key(h.tableBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), h.contractBox());
            ProgramDriver::key(h.contractBox(), Qt::Key_Return);
            const QAbstractItemModel *m = h.grid()->model();
            const int tableColumn = columnOf(m, HistoryTexts::kColTable);
            QVERIFY(m->rowCount() >= 1);
            for (int r = 0; r < m->rowCount(); ++r)
                QCOMPARE(m->index(r, tableColumn).data().toString(), CompanyList::kTitle); // by the screen's caption
            // The narrowed view must still hold the same change, cell for cell.
            QCOMPARE(change(), found);

            // The handler is registered before the click because the preview opens during it; the
            // flag records that it ran.
            bool *previewed = flag();
            ProgramDriver::whenShown<ReportPreview>(
                [&](ReportPreview &preview) {
                    pages = preview.pageCount();
                    printed = previewText(preview);
                },
                previewed);
            ProgramDriver::click(h.printButton());
            QVERIFY(*previewed);
            // Printing leaves the history screen open.
            QVERIFY(h.isVisible());
        }));
        if (QTest::currentTestFailed())
            return;
        // The expected change reads: the manager, the companies caption, the update action, the
        // name caption, the old title and the new one.
        QCOMPARE(found, QStringList({kManager, CompanyList::kTitle, HistoryTexts::kUpdate,
                                     CompanyList::kNameCaption, title, edited})
                            .join(u'|'));
        QVERIFY(pages >= 1);
        // On failure, only the first 400 characters of the printed text are shown.
        QVERIFY2(shows(printed, edited), qPrintable(printed.left(400)));

        // The ageing report: rows, totals, and its printed form.
        int rows = 0;
        QString summary;
        // The count is reset so a page count left over from the history preview cannot satisfy the
        // check at 609.
        pages = 0;
        QVERIFY(runIn<AgeingScreen>(program->menuButton(Shell::Command::Ageing), [&](AgeingScreen &a) {
            ProgramDriver::click(a.showButton());
            // The grid exists only after Show succeeds; on failure, the messages shown explain
            // why.
            QVERIFY2(a.grid(), qPrintable(program->messages().texts().join(u'|')));
            rows = a.grid()->model()->rowCount();
            summary = a.summaryLabel()->text();
            bool *previewed = flag();
            ProgramDriver::whenShown<ReportPreview>([&](ReportPreview &preview) { pages = preview.pageCount(); },
                                                    previewed);
            ProgramDriver::click(a.printButton());
            QVERIFY(*previewed);
        }));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rows > 0);
        // The number of contracts first, and a figure after every total's caption (0 too).
        QVERIFY2(summary.section(u' ', 0, 0).toInt() > 0, qPrintable(summary));
        // Every bucket's caption must be followed by ": " and a digit; for example "caption: 0"
        // passes, while a caption followed by nothing fails.
        for (int b = 0; b < AgeingReport::BucketCount; ++b) {
            const QString caption = AgeingReport::bucketCaption(AgeingReport::Bucket(b)) + QStringLiteral(": ");
            const qsizetype at = summary.indexOf(caption);
            QVERIFY2(at >= 0 && summary.at(at + caption.size()).isDigit(), qPrintable(summary));
        }
        QVERIFY(pages >= 1);
        QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
    }

    void ageingRefusesBadYears_data()
    {
        QTest::addColumn<QString>("years");
        QTest::newRow("letters") << QStringLiteral("ab");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("left empty") << QString();
    }

    void ageingRefusesBadYears()
    {
        QFETCH(QString, years);
        // Unlike the other tests, the program comes from shared() and is logged in as the reader.
        ProgramDriver *program = shared(QStringLiteral("sqlite"), kReader);
        QVERIFY2(program, qPrintable(m_why));
        int before = -1;
        int after = -1;
        QVERIFY(runIn<AgeingScreen>(program->menuButton(Shell::Command::Ageing), [&](AgeingScreen &a) {
            // The valid value 2 gives the baseline row count that the bad value must leave
            // unchanged.
            selectAll(a.dormantBox());
            ProgramDriver::type(a.dormantBox(), QStringLiteral("2"));
            ProgramDriver::click(a.showButton());
            before = a.grid() ? a.grid()->model()->rowCount() : -1;
            selectAll(a.dormantBox());
            // Delete after selectAll empties the box, so the "left empty" row types nothing into
            // an empty field.
            ProgramDriver::key(a.dormantBox(), Qt::Key_Delete);
            ProgramDriver::type(a.dormantBox(), years);
            ProgramDriver::click(a.showButton());
            after = a.grid() ? a.grid()->model()->rowCount() : -1;
            QVERIFY(a.isVisible());
        }));
        QVERIFY(before > 0);
        QCOMPARE(after, before);
        // Over both presses exactly one message is shown, so the valid value 2 raised none and the
        // bad value raised kBadDormantYears.
        QCOMPARE(program->messages().texts(), QStringList{AgeingTexts::kBadDormantYears});
        QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(program->screens().main()->isVisible());
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestProgramUsers)
#include "tst_programusers.moc"
