/*
 * Drives the assembled program by keys and clicks as a clerk would, then checks what the database,
 * the audit log, the recorded messages and the report previews hold. The anonymous-namespace
 * helpers read query rows as '|'-joined strings, turn Persian and Arabic digits in PDF text into
 * ASCII, and find grid columns and rows by caption and cell text. Each test starts its own
 * logged-in program, or reuses one kept per engine and user for input that only reads or is
 * refused. runIn arms a script through ProgramDriver::whenShown, clicks a button and waits on a
 * flag the script sets. cleanup deletes leftover 10 ms application timers so a script whose window
 * never showed cannot fire in the next test.
 */
#include "accountsmodel.h"
#include "ageingscreen.h"
#include "ageingtexts.h"
#include "audit.h"
#include "backgroundpicture.h"
#include "backgroundscreen.h"
#include "categorymenu.h"
#include "codelist.h"
#include "commandbar.h"
#include "companylist.h"
#include "companypick.h"
#include "contractpick.h"
#include "datagrid.h"
#include "deposittypelist.h"
#include "historyscreen.h"
#include "historytexts.h"
#include "listscreen.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "messagedraft.h"
#include "newmessagebox.h"
#include "organisationprofile.h"
#include "passwordhash.h"
#include "profilescreen.h"
#include "programdriver.h"
#include "reportpreview.h"
#include "saveprogress.h"
#include "sendmessagescreen.h"
#include "sessionregistry.h"
#include "statusdialog.h"
#include "statustexts.h"
#include "useraccounts.h"
#include "useraccountsscreen.h"
#include "workstation.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <deque>

namespace {

const QString kManager = QStringLiteral("مدير");   // demo account with every right
const QString kReader = QStringLiteral("کاربر");   // demo account that only reads
const QString kPassword = QStringLiteral("1234"); // both demo accounts'

// The rows of a query, each row's values joined by '|'.
QStringList query(Database &db, const QString &sql, const QVariantList &binds = {})
{
    QStringList out;
    // The callback runs once per result row and turns every column into text; a row holding 5 and
    // "x" becomes "5|x".
    const Status st = db.exec(sql, binds, [&](const QSqlQuery &q) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(u'|');
    });
    // A failing statement adds an "ERROR: " line instead of failing here, so a comparison with
    // expected rows shows the database's message, and callers can skip such lines.
    if (!st.ok())
        out << QStringLiteral("ERROR: ") + st.message();
    return out;
}

// Text read back from a PDF, with Persian and Arabic digits as ASCII (the
// report fonts draw ASCII digits as Persian ones).
QString plain(QString text)
{
    // Maps U+06F0..U+06F9 and U+0660..U+0669 to '0'..'9'; U+06F5, for example, becomes '5'. Every
    // other character stays as it is.
    for (QChar &c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar(u'0' + (c.unicode() - 0x06F0));
        else if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(u'0' + (c.unicode() - 0x0660));
    }
    return text;
}

// Whether the PDF's text shows `text`. The reader gives the words of a
// right-to-left line in the order it finds them on the page, and the parts of
// a number like 1405/104 inside right-to-left text in reverse; either is fine.
bool shows(const QString &pdf, const QString &text)
{
    if (pdf.contains(text))
        return true;
    // Second try: the words in reverse order, so "a b c" is also looked for as "c b a".
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    std::reverse(words.begin(), words.end());
    if (pdf.contains(words.join(u' ')))
        return true;
    // Third try: the '/'-parts reversed, so 1405/104 is also looked for as 104/1405. The size
    // check keeps text without a '/' from being tried a third time unchanged.
    QStringList parts = text.split(u'/');
    std::reverse(parts.begin(), parts.end());
    return parts.size() > 1 && pdf.contains(parts.join(u'/'));
}

// Collects the text of every page, one line break after each, with digits made ASCII so shows()
// can compare against plain numbers.
QString previewText(ReportPreview &preview)
{
    QString text;
    for (int p = 0; p < preview.pageCount(); ++p)
        text += preview.document().getAllText(p).text() + u'\n';
    return plain(text);
}

// The column of a grid by its caption; -1 when there is none.
int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    // Compares against the horizontal header's display text exactly, so a caption must match
    // character for character.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

// The first row of a grid whose cell in `column` shows `text`; -1 when none.
int rowShowing(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, column).data().toString() == text)
            return r;
    return -1;
}

// Scrolling first keeps the cell's visual rectangle inside the viewport; a cell out of view would
// get a click somewhere else.
void clickCell(QAbstractItemView *view, int row, int column)
{
    const QModelIndex cell = view->model()->index(row, column);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
}

void selectAll(QWidget *box)
{
    // Ctrl+A only works on the focused widget, so focus comes first; text typed afterwards
    // replaces whatever the box held.
    box->setFocus();
    ProgramDriver::key(box, Qt::Key_A, Qt::ControlModifier);
}

// Only top-level widgets are searched; a window of type T nested in another widget is not found.
template <class T>
QList<T *> windowsOf()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            out << t;
    return out;
}

// Writes a picture of one solid colour. The mkpath result is not checked, because a missing folder
// makes save() return false anyway.
bool writeImage(const QString &path, const QSize &size, const char *format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0x66));
    return image.save(path, format);
}

} // namespace

// The assembled program, used as a clerk uses it: from the main window's
// buttons through each screen, its pick dialogs and report previews, to what
// the database and the written files hold afterwards.
class TestProgramScreens : public QObject
{
    Q_OBJECT

    QString m_why;
    // Flags of the screens' scripts; a deque keeps each one in place.
    std::deque<bool> m_flags;
    // A program kept for the rows of one table that only read or are refused.
    std::unique_ptr<ProgramDriver> m_shared;
    // The "engine|user" key of the program in m_shared; empty when no shared program is usable.
    QString m_sharedFor;

    // Every call appends a new false; nothing removes entries, so each pointer handed out stays
    // valid for the whole run.
    bool *flag()
    {
        m_flags.push_back(false);
        return &m_flags.back();
    }

    // Returns null with m_why set when the program cannot start or the log-in does not reach the
    // main window. m_why is cleared first so a stale reason is never reported.
    std::unique_ptr<ProgramDriver> started(const QString &engine, const QString &user)
    {
        m_why.clear();
        auto program = ProgramDriver::start(engine, &m_why);
        if (program && !program->logIn(user, kPassword)) {
            m_why = QStringLiteral("the log-in of %1 did not show the main window").arg(user);
            program.reset();
        }
        return program;
    }

    ProgramDriver *shared(const QString &engine, const QString &user)
    {
        // Another test's program hides every window as it goes: start afresh then.
        if (m_shared && !m_shared->screens().main()->isVisible())
            m_sharedFor.clear();
        // A different engine or user, or a cleared key, means the old program goes before a new
        // one starts, so at most one shared program exists at a time.
        if (m_sharedFor != engine + u'|' + user) {
            m_shared.reset();
            m_sharedFor.clear();
            m_shared = started(engine, user);
            if (m_shared)
                m_sharedFor = engine + u'|' + user;
        }
        // Fresh scripted messages, so answers and records from the previous test do not leak into
        // this one.
        if (m_shared)
            m_shared->messages() = ScriptedMessages();
        return m_shared.get();
    }

    // Clicks `button` and runs `script` in the window of type T it opens;
    // false when that window did not show.
    template <class T>
    bool runIn(QAbstractButton *button, std::function<void(T &)> script)
    {
        // A missing button counts as the window not showing, so the caller's QVERIFY(ran) fails
        // instead of crashing.
        if (!button)
            return false;
        // The flag and script are armed before the click, because the click can open a modal
        // window that runs its script before click() returns.
        bool *done = flag();
        ProgramDriver::whenShown<T>(std::move(script), done);
        ProgramDriver::click(button);
        return QTest::qWaitFor([done] { return *done; }, 20000);
    }

    // The button of a command in the category menu, shown or not.
    static QPushButton *anyMenuButton(ProgramDriver &program, Shell::Command command)
    {
        // Looks up the command's caption in Shell::categories, then returns the first push button
        // in the category menu with that caption. findChildren ignores visibility, so hidden
        // buttons are found too.
        for (const Shell::Category &category : Shell::categories())
            for (const Shell::Item &item : category.items)
                if (item.command == command)
                    for (QPushButton *b : program.screens().main()->categoryMenu().findChildren<QPushButton *>())
                        if (b->text() == item.caption)
                            return b;
        return nullptr;
    }

    static QLabel *picture(ProgramDriver &program)
    {
        // The main window's background picture, found by its object name.
        return program.screens().main()->findChild<QLabel *>(QStringLiteral("picture"));
    }

private Q_SLOTS:
    // The screens are driven right to left, as the program lays them out.
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void cleanup()
    {
        // A script that never ran (its window did not show) must not run in the next test.
        for (QTimer *t : qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            if (t->objectName().isEmpty() && t->interval() == 10)
                delete t;
        // What a failed script left open goes, the main windows stay.
        for (QWidget *w : ProgramDriver::openWindows(nullptr))
            if (qobject_cast<QDialog *>(w))
                ProgramDriver::leave(w);
    }

    void cleanupTestCase()
    {
        // The shared program goes first, then any top-level window still shown is hidden.
        m_shared.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
    }

    // ---- Basic data: the two code lists -------------------------------------------------

    void codeListAddEditFindDelete_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("titleField");
        QTest::addColumn<QString>("caption");
        // Both lists run on every engine the test database offers.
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
        // The deposit types command must not have a visible button; if it gets one, this check
        // fails so the test can drive it through that button instead.
        if (Shell::Command(command) == Shell::Command::DepositTypes) {
            QVERIFY2(!button, "the deposit types list has a visible button now: drive it through that");
            button = anyMenuButton(*program, Shell::Command::DepositTypes);
            QVERIFY(button && !button->isVisible());
        }
        QVERIFY(button);

        // Reads the title of the row with a given code; an empty result means no such row.
        const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(titleField, table, codeField);
        const QStringList highest = query(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(codeField, table));
        QCOMPARE(highest.size(), 1);
        // Thirty-seven above the highest code cannot already be taken: a highest code of 12 gives
        // 49, and an empty table gives MAX as an empty value, read as 0, so 37.
        const int code = highest.first().toInt() + 37;
        const QString title = QStringLiteral("آزمون پرديس");
        const QString edited = QStringLiteral("آزمون پرديس دوم");
        // The row count before the test, compared again after the delete.
        const int before = query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).first().toInt();

        const bool ran = runIn<ListScreen>(button, [&](ListScreen &s) {
            QCOMPARE(s.windowTitle(), caption);
            // F5, the code (over the proposed one), Enter, the title, F2.
            ProgramDriver::key(&s, Qt::Key_F5);
            // F5 starts a new row and puts the cursor in the code box.
            QCOMPARE(s.list().mode(), CodeList::Mode::New);
            QCOMPARE(QApplication::focusWidget(), s.codeBox());
            // Selecting first makes the typed code replace the one the list proposed.
            selectAll(s.codeBox());
            ProgramDriver::type(s.codeBox(), QString::number(code));
            // Return in the code box moves on to the title box.
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), s.titleBox());
            ProgramDriver::type(s.titleBox(), title);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            // F2 has already stored the row by the time it returns, so the database read needs no
            // wait.
            QCOMPARE(query(db, select, {code}), QStringList{title});
            // A clerk's next key waits for the save box to close; the window
            // manager then gives the list back its focus (the offscreen
            // platform does not).
            QTRY_VERIFY(!s.saveProgress()->isVisible());
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            // The new row is the current one, so the code box shows its code.
            QCOMPARE(s.codeBox()->text(), QString::number(code));

            // F6 on the new row: a new title.
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            QCOMPARE(s.list().mode(), CodeList::Mode::Edit);
            // Return takes the cursor from the code box to the title, as it does for a new row.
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
            // Ctrl+Home moves to the first row, which must not be the new one.
            QVERIFY(s.codeBox()->text() != QString::number(code));
            ProgramDriver::key(s.grid(), Qt::Key_F9);
            QVERIFY(s.filterPanel()->isVisible());
            ProgramDriver::type(s.titleFilterBox(), QStringLiteral("پرديس"));
            // Only the new row's title holds that word, so the title filter leaves one row; the
            // code filter keeps that same row.
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            ProgramDriver::type(s.codeFilterBox(), QString::number(code));
            QCOMPARE(s.grid()->model()->rowCount(), 1);
            // Filtering makes the one remaining row current, so the edit boxes show it.
            QCOMPARE(s.titleBox()->text(), edited);
            // F2 in a filter box closes the filter panel and shows every row again, with the found
            // row still current.
            ProgramDriver::key(s.codeFilterBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
            QVERIFY(!s.filterPanel()->isVisible());
            QCOMPARE(s.grid()->model()->rowCount(), before + 1);
            QCOMPARE(s.codeBox()->text(), QString::number(code));

            // F7, answered Yes.
            program->messages().answers = {true};
            ProgramDriver::key(s.grid(), Qt::Key_F7);
            QCOMPARE(query(db, select, {code}), QStringList());
            QCOMPARE(s.grid()->model()->rowCount(), before);
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        // A failure inside the script already marked the test; the later checks would only add
        // noise.
        if (QTest::currentTestFailed())
            return;
        // The only message shown was the delete question.
        QCOMPARE(program->messages().texts(), QStringList{CodeList::kDeleteQuestion});
        QCOMPARE(query(db, QStringLiteral("SELECT COUNT(*) FROM ") + table), QStringList{QString::number(before)});
        // Each of the three changes is in the history, under the user who made it.
        const QStringList audited = query(db,
                                          QStringLiteral("SELECT \"action\", \"user\" FROM audit_log "
                                                         "WHERE table_name = ? ORDER BY \"ID\""),
                                          {table});
        // The last three audit rows for this table, in ID order, are the insert, the update and
        // the delete, each under the manager.
        QCOMPARE(audited.mid(audited.size() - 3),
                 (QStringList{Auditor::actionName(Auditor::Action::Insert) + u'|' + kManager,
                              Auditor::actionName(Auditor::Action::Update) + u'|' + kManager,
                              Auditor::actionName(Auditor::Action::Delete) + u'|' + kManager}));
        QVERIFY(program->screens().main()->isVisible());
    }

    void companiesListRefusesBadInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString title = QStringLiteral("آزمون نادرست");
        // The code box is cleared on F5, so an empty code really reaches the save.
        QTest::newRow("code left empty") << QString() << title << CompanyList::kMissing;
        QTest::newRow("title left empty") << QStringLiteral("4321") << QString() << CompanyList::kMissing;
        QTest::newRow("letters in the code") << QStringLiteral("12ab") << title
                                             << CodeList::kCodeNotNumber.arg(QStringLiteral("12ab"));
        // 99999999999 is beyond 2147483647, the largest 32-bit signed value, so it is refused as
        // not a number even though it has only digits.
        QTest::newRow("code beyond 32 bits") << QStringLiteral("99999999999") << title
                                             << CodeList::kCodeNotNumber.arg(QStringLiteral("99999999999"));
        // A code already held by another company is refused as taken.
        QTest::newRow("code of another company") << QStringLiteral("1") << title << CompanyList::kTaken;
        // One character over the limit: 101 letters against 100, both numbers shown in the
        // message.
        QTest::newRow("title too long") << QStringLiteral("4321") << QString(101, u'ب')
                                        << CodeList::kTitleTooLong.arg(100).arg(101);
    }

    void companiesListRefusesBadInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // Every row is refused, so one shared program serves them all.
        ProgramDriver *program = shared(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        // The whole companies table before the attempt, compared again afterwards to show nothing
        // was stored.
        const QStringList before = query(program->db(), QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY \"ID\""));

        const bool ran = runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            ProgramDriver::key(&s, Qt::Key_F5);
            selectAll(s.codeBox());
            // Delete after the selection clears the proposed code, so an empty code row really
            // saves with none.
            ProgramDriver::key(s.codeBox(), Qt::Key_Delete);
            ProgramDriver::type(s.codeBox(), code);
            // Focus moves without Return in the code box, so every row's input reaches F2 from the
            // title box.
            s.titleBox()->setFocus();
            ProgramDriver::type(s.titleBox(), title);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            // Refused: still a new row, the save bar still there.
            QCOMPARE(s.list().mode(), CodeList::Mode::New);
            QVERIFY(s.bar()->isEditing());
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        // Exactly one message, an information one, with the expected text.
        QCOMPARE(program->messages().shown.size(), 1);
        QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Inform);
        QCOMPARE(program->messages().shown[0].text, message);
        QCOMPARE(query(program->db(), QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY \"ID\"")), before);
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
        // The reader only reads here, so the shared reader program is reused.
        ProgramDriver *program = shared(engine, kReader);
        QVERIFY2(program, qPrintable(m_why));

        // A contract with lines, of a company whose name a keyboard types
        // (no zero-width non-joiner).
        QString number;
        QString company;
        // Takes the first line row whose text has no U+200C and is not an error line. The contract
        // number is the first field and the company name is the rest of the row.
        for (const QString &row :
             query(program->db(), QStringLiteral("SELECT gharardad, onvan_sherkat FROM riz_seporde ORDER BY \"ID\""))) {
            if (!row.contains(QChar(0x200C)) && !row.startsWith(QStringLiteral("ERROR"))) {
                number = row.section(u'|', 0, 0);
                company = row.section(u'|', 1);
                break;
            }
        }
        QVERIFY(!number.isEmpty() && !company.isEmpty());
        // The contract status filters and expects the contract number; the company status expects
        // the company name.
        const QString wanted = contract ? number : company;

        // Stays -1 if the pick script never runs, which fails the later comparison with 1.
        int pickRows = -1;
        int pages = 0;
        QString text;
        const Shell::Command command = contract ? Shell::Command::ContractStatus : Shell::Command::CompanyStatus;
        const bool ran = runIn<StatusDialog>(program->menuButton(command), [&](StatusDialog &d) {
            QCOMPARE(d.windowTitle(), contract ? StatusTexts::kContractCaption : StatusTexts::kCompanyCaption);
            d.box()->setFocus();
            selectAll(d.box());
            ProgramDriver::key(d.box(), Qt::Key_Delete);
            // F1 in the box: the pick; its filter narrows, Enter picks.
            bool *picked = flag();
            // One script for both pick types: the contract pick is filtered by its code box, the
            // company pick by its name box.
            auto pickScript = [&](PickDialog &p) {
                QVERIFY(p.grid()->model()->rowCount() > 1);
                QLineEdit *filter = contract ? p.codeBox() : p.nameBox();
                ProgramDriver::type(filter, wanted);
                // The row count after filtering must be exactly 1, checked after the script.
                pickRows = p.grid()->model()->rowCount();
                ProgramDriver::key(filter, Qt::Key_Return);
                // Enter on the filter picks the row and closes the pick.
                QVERIFY(!p.isVisible());
            };
            // Armed before F1 so the script is in place when the pick opens.
            if (contract)
                ProgramDriver::whenShown<ContractPick>([&](ContractPick &p) { pickScript(p); }, picked);
            else
                ProgramDriver::whenShown<CompanyPick>([&](CompanyPick &p) { pickScript(p); }, picked);
            ProgramDriver::key(d.box(), Qt::Key_F1);
            // The pick has already run and closed by the time the F1 key returns.
            QVERIFY(*picked);
            // The picked value is delivered into the dialog's box.
            QCOMPARE(d.box()->text(), wanted);

            // Enter shows the report in the preview.
            bool *previewed = flag();
            ProgramDriver::whenShown<ReportPreview>(
                [&](ReportPreview &preview) {
                    pages = preview.pageCount();
                    text = previewText(preview);
                },
                previewed);
            ProgramDriver::key(d.box(), Qt::Key_Return);
            // The preview script has run by the time the Enter key returns.
            QVERIFY(*previewed);
            // The dialog stays for the next report, the box as it was.
            QVERIFY(d.isVisible());
            QCOMPARE(d.box()->text(), wanted);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pickRows, 1);
        QVERIFY(pages >= 1);
        // The company is checked in both cases, the contract number only for the contract report.
        QVERIFY2(shows(text, company), qPrintable(text.left(400)));
        if (contract)
            QVERIFY2(shows(text, number), qPrintable(text.left(400)));
        // A successful report shows no message at all.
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
        // Only the company pick's code box is typed into: '7' alone and then 'x', which makes the
        // text unusable.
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
        // Armed with an empty script so the test can prove afterwards that no preview opened.
        bool *previewed = flag();
        const bool ran = runIn<StatusDialog>(program->menuButton(command), [&](StatusDialog &d) {
            ProgramDriver::whenShown<ReportPreview>([](ReportPreview &) {}, previewed);
            selectAll(d.box());
            ProgramDriver::key(d.box(), Qt::Key_Delete);
            ProgramDriver::type(d.box(), typed);
            if (!filtered.isEmpty()) {
                bool *picked = flag();
                ProgramDriver::whenShown<CompanyPick>(
                    [&](CompanyPick &p) {
                        // The first character gives the rows a usable code leaves; the rest makes
                        // the code unusable, and the rows must stay as they were.
                        ProgramDriver::type(p.codeBox(), filtered.left(1));
                        rowsBefore = p.grid()->model()->rowCount();
                        ProgramDriver::type(p.codeBox(), filtered.mid(1));
                        rowsAfter = p.grid()->model()->rowCount();
                        QVERIFY(p.isVisible());
                        // Escape cancels the pick without delivering anything.
                        ProgramDriver::key(p.codeBox(), Qt::Key_Escape);
                    },
                    picked);
                ProgramDriver::click(d.pickButton());
                QVERIFY(*picked);
                QCOMPARE(d.box()->text(), typed); // cancelled: nothing delivered
                // The pick row ends here; the accept button is only pressed in the empty-box rows.
                return;
            }
            // Accept with an empty box is refused with a message, and the dialog stays open.
            ProgramDriver::click(d.acceptButton());
            QVERIFY(d.isVisible());
        });
        QVERIFY(ran);
        QVERIFY(!*previewed);
        // Every row shows exactly one message: either the empty-box notice or the pick's error.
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
        // A program of its own, because this test adds a company.
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        const QString name = QStringLiteral("شرکت نوآوران آزمون");
        QString code;
        const bool ran = runIn<StatusDialog>(program->menuButton(Shell::Command::CompanyStatus), [&](StatusDialog &d) {
            bool *picked = flag();
            ProgramDriver::whenShown<CompanyPick>(
                [&](CompanyPick &p) {
                    // The pick's row count before the new company, compared again after the list
                    // closes.
                    const int rows = p.grid()->model()->rowCount();
                    // "ركورد جديد": the companies list over the pick.
                    bool *listed = flag();
                    ProgramDriver::whenShown<ListScreen>(
                        [&](ListScreen &s) {
                            QCOMPARE(s.windowTitle(), CompanyList::kTitle);
                            ProgramDriver::key(&s, Qt::Key_F5);
                            // The code the list proposes for the new row is kept for the later
                            // filter and database check.
                            code = s.codeBox()->text(); // the proposed code
                            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
                            ProgramDriver::type(s.titleBox(), name);
                            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
                            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
                        },
                        listed);
                    QCOMPARE(p.newRecordButton()->text(), CompanyPick::kNewRecord);
                    ProgramDriver::click(p.newRecordButton());
                    // The list's script has run by the time the click returns, and the pick is
                    // still open behind it.
                    QVERIFY(*listed);
                    QVERIFY(p.isVisible());
                    // Read again: the new company is there to pick.
                    QCOMPARE(p.grid()->model()->rowCount(), rows + 1);
                    // Filtering by the new code leaves one row, and Enter picks it.
                    ProgramDriver::type(p.codeBox(), code);
                    QCOMPARE(p.grid()->model()->rowCount(), 1);
                    ProgramDriver::key(p.codeBox(), Qt::Key_Return);
                },
                picked);
            ProgramDriver::key(d.box(), Qt::Key_F1);
            QVERIFY(*picked);
            // The company dialog's box receives the company's name, not its code.
            QCOMPARE(d.box()->text(), name);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!code.isEmpty());
        // The new company is stored under the proposed code.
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
        // A non-empty message means the value is refused and nothing is stored.
        QTest::addColumn<QString>("message"); // empty: stored
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, director's name", qPrintable(engine))
                << engine << QStringLiteral("modirkol1") << QStringLiteral("رضا آزمايشي") << QString();
            QTest::addRow("%s, bank", qPrintable(engine))
                << engine << QStringLiteral("bank") << QStringLiteral("بانك آزمون") << QString();
        }
        // One character over the limit: 51 against 50, so the message carries 50 and 51 after the
        // field's caption.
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
        // The newest profile row, by descending ID, holding the field under test and the
        // organisation's name.
        const QString read = QStringLiteral("SELECT %1, nam_dasgah1 FROM masolin ORDER BY \"ID\" DESC").arg(field);
        const QStringList before = query(db, read);
        QVERIFY(!before.isEmpty());
        // The name is the second value of the newest row.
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
            // The settings part of the profile stays hidden while no settings password exists.
            QVERIFY(!s.box(QStringLiteral("programing"))->isVisible());

            QLineEdit *box = s.box(field);
            QVERIFY(box->isReadOnly());
            // F6 unlocks the field under test but leaves the name lines locked.
            ProgramDriver::key(&s, Qt::Key_F6);
            QVERIFY(!box->isReadOnly());
            QVERIFY(nameLine->isReadOnly());
            // Typing into the locked name line leaves its text as it was.
            ProgramDriver::type(nameLine, QStringLiteral("x"));
            QCOMPARE(nameLine->text(), name);
            selectAll(box);
            ProgramDriver::type(box, value);
            // F8 stores the change or shows the refusal, and the profile stays open either way.
            ProgramDriver::key(box, Qt::Key_F8);
            QVERIFY(s.isVisible());
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        if (message.isEmpty()) {
            QVERIFY2(program->messages().shown.isEmpty(), qPrintable(program->messages().texts().join(u'|')));
            QCOMPARE(query(db, read).first(), value + u'|' + name);
            // Every screen sees it, and the profile shows it when opened again.
            QCOMPARE(program->ws().organisation().value(field).toString(), value);
            QString shown;
            // Opening the profile again shows the stored value.
            QVERIFY(runIn<ProfileScreen>(program->menuButton(Shell::Command::OrganisationProfile),
                                         [&](ProfileScreen &s) { shown = s.box(field)->text(); }));
            QCOMPARE(shown, value);
        } else {
            QCOMPARE(program->messages().shown.size(), 1);
            QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Error);
            QCOMPARE(program->messages().shown[0].text, message);
            // A refused value leaves the profile rows as they were, after exactly one error
            // message.
            QCOMPARE(query(db, read), before);
        }
        QVERIFY(program->screens().main()->isVisible());
    }

    // ---- User accounts -------------------------------------------------------------------

    void userAdministrationAnswers_data()
    {
        QTest::addColumn<QStringList>("inputs"); // "{code}": the installation's administration code
        QTest::addColumn<bool>("accounts");      // the accounts screen opens
        QTest::addColumn<QString>("password");   // the manager's password afterwards
        QTest::addColumn<QString>("message");
        // The administration code opens the accounts screen and leaves the password as it was.
        QTest::newRow("administration code") << QStringList{QStringLiteral("{code}")} << true << kPassword << QString();
        QTest::newRow("wrong answer") << QStringList{QStringLiteral("4321")} << false << kPassword << QString();
        QTest::newRow("cancelled") << QStringList{} << false << kPassword << QString();
        // The current password as the first answer leads to a second prompt; a new password there
        // changes it and says so.
        QTest::newRow("current password, then a new one")
            << QStringList{kPassword, QStringLiteral("8765")} << false << QStringLiteral("8765") << Shell::kPasswordChanged;
        // An empty new password is refused, and the old one still holds.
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
        // The placeholder becomes this program's administration code before the answers are
        // queued.
        inputs.replaceInStrings(QStringLiteral("{code}"), program->administrationCode());
        // Scripted answers are handed to the prompts in order; an empty list cancels the first
        // prompt.
        program->messages().inputs = inputs;
        QWidget *screen = program->screens().screenOf(int(Shell::Command::UserAdministration));
        QVERIFY(screen);

        // Driven through the toolbox button, not the menu button.
        ProgramDriver::click(program->toolboxButton(Shell::Command::UserAdministration));
        // The accounts screen opens only for the administration code.
        QCOMPARE(screen->isVisible(), accounts);
        // The screen is closed whether or not it opened, so the log-out that follows starts from
        // the main window.
        ProgramDriver::leave(screen);
        const QList<ScriptedMessages::Shown> &shown = program->messages().shown;
        QVERIFY(!shown.isEmpty());
        // Every row first asks for the current password through an input prompt.
        QCOMPARE(shown[0].kind, ScriptedMessages::Shown::Kind::Input);
        QCOMPARE(shown[0].text, Shell::kCurrentPasswordPrompt);
        // With an expected message it must be the last one shown; otherwise the prompt was the
        // only message.
        if (!message.isEmpty())
            QCOMPARE(shown.last().text, message);
        else
            QCOMPARE(shown.size(), 1);
        const QStringList stored =
            query(program->db(), QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {kManager});
        QCOMPARE(stored.size(), 1);
        // The stored hash must verify against the password the row expects to hold now.
        QVERIFY(PasswordHash::verify(stored.first(), password));

        // The log-in takes the password now held.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(kManager, password));
    }

    void newAccountLogsIn_data()
    {
        QTest::addColumn<QString>("engine");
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
        // The administration code answers the prompt, so the accounts screen opens.
        program->messages().inputs = {program->administrationCode()};

        const bool ran = runIn<UserAccountsScreen>(program->menuButton(Shell::Command::UserAdministration),
                                                   [&](UserAccountsScreen &s) {
            // Shown, not run: it takes the keys once it is the active window.
            s.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s));
            DataGrid *grid = s.grid();
            QVERIFY(grid);
            // The row count before F5, which must grow by one.
            const int rows = grid->model()->rowCount();
            // F5: a new row, the cursor in its name cell.
            ProgramDriver::key(grid, Qt::Key_F5);
            QCOMPARE(grid->model()->rowCount(), rows + 1);
            // The password column is shown while a row is being edited.
            QVERIFY(!grid->isColumnHidden(AccountsModel::kPasswordColumn));
            // The editor of the new row's name cell has the focus.
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit *>(editor));
            ProgramDriver::type(editor, name);
            ProgramDriver::key(editor, Qt::Key_Return);
            // Lets the grid take the name in and close its editor before the password cell is
            // clicked.
            QCoreApplication::processEvents();
            // Its password cell: a click, then the first key opens it.
            const int row = rowShowing(grid->model(), AccountsModel::kNameColumn, name);
            QVERIFY(row >= 0);
            clickCell(grid, row, AccountsModel::kPasswordColumn);
            QCOMPARE(grid->currentIndex().column(), AccountsModel::kPasswordColumn);
            // The first key typed into the grid opens the cell's editor and goes into it; the rest
            // of the secret is typed into that editor.
            ProgramDriver::type(grid, secret.left(1));
            editor = QApplication::focusWidget();
            QVERIFY2(qobject_cast<QLineEdit *>(editor), editor ? editor->metaObject()->className() : "no focus");
            ProgramDriver::type(editor, secret.mid(1));
            ProgramDriver::key(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            // After Return the cell shows the mask, not the typed secret.
            QCOMPARE(grid->model()->index(row, AccountsModel::kPasswordColumn).data().toString(), AccountsModel::kMask);
            // F2 stores the new account.
            ProgramDriver::key(grid, Qt::Key_F2);
        });
        QVERIFY(ran);
        if (QTest::currentTestFailed())
            return;
        // The only message was the administration prompt.
        QVERIFY2(program->messages().texts() == QStringList{Shell::kCurrentPasswordPrompt},
                 qPrintable(program->messages().texts().join(u'|')));
        const QStringList stored =
            query(program->db(), QStringLiteral("SELECT password FROM user_pas WHERE \"user name\" = ?"), {name});
        QCOMPARE(stored.size(), 1);
        // The password is stored as a hash that verifies against the typed secret.
        QVERIFY(PasswordHash::isHash(stored.first()));
        QVERIFY(PasswordHash::verify(stored.first(), secret));

        // Out, and in again as the new account.
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(name, secret));
        // The main window's fifth panel and the workstation's user both show the new account after
        // its log-in.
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
        // The list is taken again before each start, so madeBy tells the two programs' boxes
        // apart.
        QList<NewMessageBox *> boxes = windowsOf<NewMessageBox>();
        auto first = started(engine, kManager);
        QVERIFY2(first, qPrintable(m_why));
        NewMessageBox *firstBox = madeBy(boxes);
        boxes = windowsOf<NewMessageBox>();
        // A second program, started from the first, logs in as the reader.
        std::unique_ptr<ProgramDriver> second = first->startAnother(&m_why);
        QVERIFY2(second, qPrintable(m_why));
        QVERIFY(second->logIn(kReader, kPassword));
        NewMessageBox *secondBox = madeBy(boxes);
        QVERIFY(firstBox && secondBox);

        // Sends `text` from `sender` to `to` through the send-message screen that `button` opens.
        auto send = [&](QAbstractButton *button, const QString &sender, const QString &to, const QString &text) {
            return runIn<SendMessageScreen>(button, [&](SendMessageScreen &s) {
                QCOMPARE(s.draft().sender(), sender);
                s.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&s));
                ProgramDriver::type(s.textBox(), text);
                const int userColumn = columnOf(s.grid()->model(), SessionRegistry::kUserColumn);
                QVERIFY(userColumn >= 0);
                const int row = rowShowing(s.grid()->model(), userColumn, to);
                QVERIFY2(row >= 0, qPrintable(to));
                clickCell(s.grid(), row, userColumn);
                QCOMPARE(s.recipientLabel()->text(), to);
                ProgramDriver::click(s.sendButton());
                QVERIFY(!s.isVisible());
            });
        };

        const QString text = QStringLiteral("سلام؛ پرونده آماده است");
        // The manager writes to the reader from the first program.
        QVERIFY(send(first->menuButton(Shell::Command::SendMessage), kManager, kReader, text));
        if (QTest::currentTestFailed())
            return;
        // The second workstation's poll shows it; the sender's own box stays hidden.
        QTRY_VERIFY_WITH_TIMEOUT(secondBox->isVisible(), 10000);
        QCOMPARE(secondBox->senderText(), kManager);
        QCOMPARE(secondBox->messageText(), text);
        QVERIFY(!firstBox->isVisible());
        // The newest stored message holds sender, recipient, text and an alarm field of "n".
        QCOMPARE(query(first->db(), QStringLiteral("SELECT \"user\", sendto_user, \"text\", alarm FROM \"Message\" "
                                                   "ORDER BY \"ID\" DESC")).value(0),
                 QStringList({kManager, kReader, text, QStringLiteral("n")}).join(u'|'));

        // Reply from the box: the answer arrives at the first workstation.
        const QString answer = QStringLiteral("دريافت شد");
        // The reply button of the second box opens the send screen with the reader as sender; the
        // manager is picked as recipient.
        QVERIFY(send(secondBox->replyButton(), kReader, kManager, answer));
        if (QTest::currentTestFailed())
            return;
        // Replying closes the box the message arrived in.
        QVERIFY(!secondBox->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(firstBox->isVisible(), 10000);
        QCOMPARE(firstBox->senderText(), kReader);
        QCOMPARE(firstBox->messageText(), answer);
        // The back button closes the first box without replying.
        ProgramDriver::click(firstBox->backButton());
        QVERIFY(!firstBox->isVisible());
        QCOMPARE(query(first->db(), QStringLiteral("SELECT \"user\", sendto_user, \"text\", alarm FROM \"Message\" "
                                                   "ORDER BY \"ID\" DESC")).value(0),
                 QStringList({kReader, kManager, answer, QStringLiteral("n")}).join(u'|'));
        // Neither program showed any message of its own.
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
        for (const QString &engine : TestDatabase::engines()) {
            QTest::addRow("%s, picture button", qPrintable(engine))
                << engine << QStringLiteral("button") << QStringLiteral("pictures/3.jpg") << QSize(32, 24) << QString();
            QTest::addRow("%s, a file of its own", qPrintable(engine))
                << engine << QStringLiteral("b.png") << QStringLiteral("{path}") << QSize(40, 30) << QString();
        }
        // A file that is not a picture is refused; the stored value and the shown picture stay as
        // before.
        QTest::newRow("sqlite, not a picture") << QStringLiteral("sqlite") << QStringLiteral("bad.png") << QString()
                                               << QSize() << Shell::kPictureUnreadable;
        // The path is too long to store: the picture is still shown at 40x30, but the account row
        // keeps its old value.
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
        // The shown size before the change, expected again when the row leaves the picture
        // unchanged.
        const QSize shownBefore = picture(*program)->pixmap().size();

        QString file;
        if (choice == QStringLiteral("button")) {
            // Written into the program's pictures folder, so picture button 3 has something to
            // show.
            QVERIFY(writeImage(program->filePath(QStringLiteral("pictures/3.jpg")), QSize(32, 24), "JPG"));
        } else {
            file = program->filePath(choice);
            // A file named like a picture that holds plain text.
            if (choice.startsWith(QStringLiteral("bad"))) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("not a picture");
            } else {
                QVERIFY(writeImage(file, QSize(40, 30), "PNG"));
            }
            // The file dialog is answered with this path.
            program->messages().files = {file};
            // The full path must be no longer than BackgroundPicture::kImageWidth characters, or
            // this row would land in the too-long case.
            if (stored == QStringLiteral("{path}"))
                QVERIFY2(file.size() <= BackgroundPicture::kImageWidth, qPrintable(file));
        }
        // Only the own-file rows hold {path}, and they get the chosen file's path; other rows keep
        // their value.
        stored.replace(QStringLiteral("{path}"), file);
        // The refusals name the file, and the too-long one also names the limit.
        if (message == Shell::kPictureUnreadable)
            message = message.arg(file);
        else if (message == BackgroundPicture::kPathTooLong)
            message = message.arg(file, QString::number(BackgroundPicture::kImageWidth));

        const bool ran = runIn<BackgroundScreen>(program->menuButton(Shell::Command::BackgroundPicture),
                                                 [&](BackgroundScreen &s) {
            if (choice == QStringLiteral("button")) {
                // The button shows a preview of the picture, not its number.
                QVERIFY(!s.pictureButton(3)->icon().isNull());
                ProgramDriver::click(s.pictureButton(3));
                return;
            }
            // The button that asks for a file, found by its text.
            QPushButton *newPicture = nullptr;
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
        // Choosing a file records a kNewPicture text before any message; the picture button
        // records nothing.
        const QStringList expected = choice == QStringLiteral("button") ? QStringList()
                                                                        : QStringList{BackgroundPicture::kNewPicture};
        QCOMPARE(texts, message.isEmpty() ? expected : expected + QStringList{message});
        QCOMPARE(picture(*program)->pixmap().size(), shown.isValid() ? shown : shownBefore);
        // The account row holds the new value, or the earlier one when nothing was stored.
        QCOMPARE(query(program->db(), read, {kManager}), stored.isEmpty() ? before : QStringList{stored});

        // Nothing was stored, so there is nothing for a new log-in to show.
        if (stored.isEmpty())
            return;
        // The next log-in shows the stored picture again.
        picture(*program)->clear();
        ProgramDriver::click(program->menuButton(Shell::Command::NewUser));
        QTRY_VERIFY(program->screens().login()->isVisible());
        QVERIFY(program->logIn(kManager, kPassword));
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
        // The company with the lowest code is the one renamed.
        const QStringList first =
            query(db, QStringLiteral("SELECT cod_sherkat, onvan_sherkat FROM sherkat ORDER BY cod_sherkat"));
        QVERIFY(!first.isEmpty());
        const QString code = first.first().section(u'|', 0, 0);
        const QString title = first.first().section(u'|', 1);
        const QString edited = QStringLiteral("شركت آزمون تاريخچه");

        // A company's name changed in the companies list.
        QVERIFY(runIn<ListScreen>(program->menuButton(Shell::Command::Companies), [&](ListScreen &s) {
            // F9 opens the filter; the code filter finds the company, and F2 closes the filter
            // with that row current.
            ProgramDriver::key(s.grid(), Qt::Key_F9);
            ProgramDriver::type(s.codeFilterBox(), code);
            ProgramDriver::key(s.codeFilterBox(), Qt::Key_F2);
            QCOMPARE(s.codeBox()->text(), code);
            // F6 edits the row; Return moves past the code to the title, which is replaced.
            ProgramDriver::key(s.grid(), Qt::Key_F6);
            ProgramDriver::key(s.codeBox(), Qt::Key_Return);
            selectAll(s.titleBox());
            ProgramDriver::type(s.titleBox(), edited);
            ProgramDriver::key(s.titleBox(), Qt::Key_F2);
            QCOMPARE(s.list().mode(), CodeList::Mode::Browse);
        }));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(query(db, QStringLiteral("SELECT onvan_sherkat FROM sherkat WHERE cod_sherkat = ?"), {code.toInt()}),
                 QStringList{edited});

        // The history shows that change, also when narrowed to the companies table.
        QString found;
        int pages = 0;
        QString printed;
        QVERIFY(runIn<HistoryScreen>(program->menuButton(Shell::Command::ChangeHistory), [&](HistoryScreen &h) {
            // Finds the row whose new-value column shows the edited title and returns its user,
            // table, action, field, old and new values joined by '|'; empty when no such row.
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

            // The table box takes "sherkat". Return moves on to the contract box, and Return there
            // narrows the history to that table.
            h.tableBox()->setFocus();
            ProgramDriver::type(h.tableBox(), QStringLiteral("sherkat"));
            QCOMPARE(h.tableBox()->currentText(), QStringLiteral("sherkat"));
            ProgramDriver::key(h.tableBox(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), h.contractBox());
            ProgramDriver::key(h.contractBox(), Qt::Key_Return);
            const QAbstractItemModel *m = h.grid()->model();
            const int tableColumn = columnOf(m, HistoryTexts::kColTable);
            QVERIFY(m->rowCount() >= 1);
            // After narrowing, every row belongs to the companies table, and the change is still
            // among them.
            for (int r = 0; r < m->rowCount(); ++r)
                QCOMPARE(m->index(r, tableColumn).data().toString(), QStringLiteral("sherkat"));
            QCOMPARE(change(), found);

            bool *previewed = flag();
            ProgramDriver::whenShown<ReportPreview>(
                [&](ReportPreview &preview) {
                    pages = preview.pageCount();
                    printed = previewText(preview);
                },
                previewed);
            // The print button opens the preview, and the history screen stays open.
            ProgramDriver::click(h.printButton());
            QVERIFY(*previewed);
            QVERIFY(h.isVisible());
        }));
        if (QTest::currentTestFailed())
            return;
        // The change is recorded as an update by the manager of the name field, from the old title
        // to the new one.
        QCOMPARE(found, QStringList({kManager, QStringLiteral("sherkat"), HistoryTexts::kUpdate,
                                     CompanyList::kNameField, title, edited})
                            .join(u'|'));
        QVERIFY(pages >= 1);
        QVERIFY2(shows(printed, edited), qPrintable(printed.left(400)));

        // The ageing report: rows, totals, and its printed form.
        int rows = 0;
        QString summary;
        pages = 0;
        QVERIFY(runIn<AgeingScreen>(program->menuButton(Shell::Command::Ageing), [&](AgeingScreen &a) {
            // Showing builds the grid; without one, the messages shown are the failure's
            // explanation.
            ProgramDriver::click(a.showButton());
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
        for (int b = 0; b < AgeingReport::BucketCount; ++b) {
            // Each bucket's caption is followed by ": " and a digit, so "caption: 0" passes as
            // well.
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
        ProgramDriver *program = shared(QStringLiteral("sqlite"), kReader);
        QVERIFY2(program, qPrintable(m_why));
        int before = -1;
        int after = -1;
        QVERIFY(runIn<AgeingScreen>(program->menuButton(Shell::Command::Ageing), [&](AgeingScreen &a) {
            // A valid two years first, so the grid holds rows to compare against after the
            // refusal.
            selectAll(a.dormantBox());
            ProgramDriver::type(a.dormantBox(), QStringLiteral("2"));
            ProgramDriver::click(a.showButton());
            before = a.grid() ? a.grid()->model()->rowCount() : -1;
            selectAll(a.dormantBox());
            ProgramDriver::key(a.dormantBox(), Qt::Key_Delete);
            // For the empty row nothing is typed, and the box stays cleared.
            ProgramDriver::type(a.dormantBox(), years);
            ProgramDriver::click(a.showButton());
            after = a.grid() ? a.grid()->model()->rowCount() : -1;
            QVERIFY(a.isVisible());
        }));
        QVERIFY(before > 0);
        // A refused value leaves the grid with the same rows and shows one error message.
        QCOMPARE(after, before);
        QCOMPARE(program->messages().texts(), QStringList{AgeingTexts::kBadDormantYears});
        QCOMPARE(program->messages().shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(program->screens().main()->isVisible());
    }
};

QTEST_MAIN(TestProgramScreens)
#include "tst_programscreens.moc"
