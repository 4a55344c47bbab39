#include "admincommands.h"
#include "audit.h"
#include "commandbar.h"
#include "datagrid.h"
#include "depositprintout.h"
#include "linestexts.h"
#include "messagedraft.h"
#include "programdriver.h"
#include "registerscreen.h"
#include "registertexts.h"
#include "reportbook.h"
#include "reportpages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Stored before the record layer refused such texts (or written by
// another program): a contract number and an account number with a
// right-to-left override, which shows "RV9876-" as "RV-6789".
const QString kContract = QStringLiteral("RV\u202E9876-");
const QString kContractShown = QStringLiteral("RV‹U+202E›9876-");
const QString kAccount = QStringLiteral("IR55-0123\u202E9876-5432");
const QString kAccountShown = QStringLiteral("IR55-0123‹U+202E›9876-5432");
const QString kCompany = QStringLiteral("شركت آزمون");

} // namespace

// Hidden characters as a clerk meets them: typed into the register, in
// the register's grid and on a refund sheet as already stored, and in what
// the tool writes to a terminal.
class TestStoredTextFlows : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramDriver> m_program;

    QVariant stored(Database &db, const QString &sql, const QVariantList &binds = {})
    {
        QVariant out;
        const Status st = db.exec(sql, binds, [&](const QSqlQuery &q) { out = q.value(0); });
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return out;
    }

    // A dated refund line of kContract, its account holding the override.
    int addRefundLine(Database &db)
    {
        const Status st = db.exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, onvan_sherkat, tarikh, tozihat, "
                                                 "sep_est, mablagh_est, shoamre_hesab, bank) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {kContract, kCompany, QStringLiteral("1405/03/01"), LinesTexts::kDepositKinds.first(),
                                   2, qlonglong(5000), kAccount, QStringLiteral("ملت")});
        if (!st.ok())
            qWarning("%s", qPrintable(st.message()));
        return stored(db, QStringLiteral("SELECT MAX(\"ID\") FROM riz_seporde")).toInt();
    }

private Q_SLOTS:
    void cleanup() { m_program.reset(); }

    // A right-to-left override typed into the contract number: refused
    // with a message naming the box, the row left in edit, nothing stored;
    // the contract stored with one before shows its mark in the grid.
    void registerRefusesTypedOverride()
    {
        QString why;
        m_program = ProgramDriver::start(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_program, qPrintable(why));
        QVERIFY(m_program->logIn(QStringLiteral("مدير"), QStringLiteral("1234")));
        QVERIFY(m_program->db()
                    .exec(QStringLiteral("INSERT INTO seporde (noe_seporde, gharardad, t_gharardad, onvan_sherkat) "
                                         "VALUES (?, ?, ?, ?)"),
                          {RegisterTexts::kBudgetCurrent, kContract, QStringLiteral("1405/01/10"), kCompany})
                    .ok());
        const int before = stored(m_program->db(), QStringLiteral("SELECT COUNT(*) FROM seporde")).toInt();
        const QString typed = QStringLiteral("AB\u202E1234-");
        bool ran = false;
        ProgramDriver::whenShown<RegisterScreen>([&](RegisterScreen &s) {
            const QAbstractItemModel *grid = s.grid()->model();
            QStringList shown;
            QTRY_VERIFY([&] {
                shown.clear();
                for (int r = 0; r < grid->rowCount(); ++r)
                    for (int c = 0; c < grid->columnCount(); ++c)
                        shown << grid->index(r, c).data().toString();
                return shown.contains(kContractShown);
            }());
            QVERIFY(!shown.join(QString()).contains(QChar(0x202E)));

            ProgramDriver::key(QApplication::focusWidget() ? QApplication::focusWidget() : &s, Qt::Key_F5);
            QVERIFY(s.bar()->isEditing());
            s.budgetKindBox()->setFocus();
            s.budgetKindBox()->setCurrentIndex(s.budgetKindBox()->findText(RegisterTexts::kBudgetCurrent));
            ProgramDriver::type(s.contractBox(), typed);
            QCOMPARE(s.contractBox()->text(), typed);
            s.dateBox()->setFocus();
            ProgramDriver::type(s.dateBox(), QStringLiteral("1405/09/15"));
            ProgramDriver::type(s.companyBox(), QStringLiteral("شرکت"));
            ProgramDriver::key(s.companyBox(), Qt::Key_F2);
            QVERIFY(s.bar()->isEditing());
            const QStringList texts = m_program->messages().texts();
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().contains(u'«' + RegisterTexts::kContractColumn + u'»'), qPrintable(texts.first()));
            QVERIFY2(texts.first().contains(QStringLiteral("U+202E")), qPrintable(texts.first()));
            ProgramDriver::key(s.companyBox(), Qt::Key_Escape); // cancel
            QVERIFY(!s.bar()->isEditing());
            ran = true;
        });
        ProgramDriver::click(m_program->menuButton(Shell::Command::DepositRegister));
        QVERIFY(ran);
        QCOMPARE(stored(m_program->db(), QStringLiteral("SELECT COUNT(*) FROM seporde")).toInt(), before);
    }

    // A short message is written straight to its table: a control is
    // refused there too, naming the box; line ends are kept.
    void messageRefusesControlsKeepsLineEnds()
    {
        QString why;
        m_program = ProgramDriver::start(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_program, qPrintable(why));
        QVERIFY(m_program->logIn(QStringLiteral("مدير"), QStringLiteral("1234")));
        MessageDraft draft(m_program->ws());
        QVERIFY(draft.open().ok());
        const Status refused = draft.setText(QStringLiteral("\x1b]0;owned\x07"));
        QVERIFY(!refused.ok());
        QVERIFY2(refused.message().contains(QStringLiteral("«متن پيام»")), qPrintable(refused.message()));
        const QString text = QStringLiteral("سلام\nفردا ساعت ۱۰");
        QVERIFY(draft.setText(text).ok());
        QVERIFY(draft.send().ok());
        // (stored() keeps the last row: the newest.)
        QCOMPARE(stored(m_program->db(), QStringLiteral("SELECT \"text\" FROM \"Message\" ORDER BY \"ID\"")).toString(),
                 text);
    }

    // The refund sheet of a line whose contract and account hold an
    // override: each prints with the mark, its digits in stored order.
    void refundSheetShowsStoredOverride()
    {
        QString why;
        auto data = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(data, qPrintable(why));
        const int line = addRefundLine(data->db());
        QVERIFY(line > 0);
        ReportBook book;
        DepositPrintout printout(book, data->db());
        ReportPages pages;
        bool printed = false;
        const Status st = printout.refundSheet(line, std::nullopt, std::nullopt, RefundSigners{}, &pages, &printed);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(printed);
        const ReportPage page = pages.page(0);
        QCOMPARE(page.texts(QStringLiteral("account")), QStringList{kAccountShown});
        // Shown as marks inside the isolate the sheet sets the number apart with.
        QVERIFY2(page.texts(QStringLiteral("contract")).join(QString()).startsWith(u'\u2068' + kContractShown),
                 qPrintable(page.texts(QStringLiteral("contract")).join(u'|')));
        for (const QString &text : page.texts())
            QVERIFY2(!text.contains(QChar(0x202E)), qPrintable(text));
        // Printing wrote the account back to the line as it was.
        QCOMPARE(stored(data->db(), QStringLiteral("SELECT shoamre_hesab FROM riz_seporde WHERE \"ID\" = ?"), {line})
                     .toString(),
                 kAccount);
    }

    // deposit-admin history: values holding ESC, BEL and an override are
    // written escaped, one change a line, nothing raw reaching the terminal.
    void historyEscapesControls()
    {
        QString why;
        auto data = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(data, qPrintable(why));
        const Auditor auditor([] {
            return AuditContext{QStringLiteral("clerk\x1b[8m"), QStringLiteral("pc\x07"), QStringLiteral("1405/01/10"),
                                QDateTime(QDate(2026, 3, 30), QTime(9, 0))};
        });
        const Status recorded =
            auditor.record(data->db(), QStringLiteral("seporde"), 7, Auditor::Action::Update, kContract,
                           {{QStringLiteral("tozihat"), QStringLiteral("a\tb\\c"),
                             QStringLiteral("\x1b]0;owned\x07\x1b[31mred\r\n")}});
        QVERIFY2(recorded.ok(), qPrintable(recorded.message()));

        QString output;
        const int code = runAdminCommand(
            {QStringLiteral("history"), QStringLiteral("--connection"), data->connection().text()}, &output);
        QVERIFY2(code == 0, qPrintable(output));
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2); // the heading and the one change
        const QStringList cells = lines[1].split(u'\t');
        QCOMPARE(cells.size(), 11);
        QVERIFY(cells.contains(QStringLiteral("clerk\\x1b[8m")));
        QVERIFY(cells.contains(QStringLiteral("pc\\x07")));
        QVERIFY(cells.contains(QStringLiteral("RV\\u202e9876-")));
        QVERIFY(cells.contains(QStringLiteral("a\\tb\\\\c")));
        QVERIFY(cells.contains(QStringLiteral("\\x1b]0;owned\\x07\\x1b[31mred\\r\\n")));
        for (const QChar c : output)
            QVERIFY2(c == u'\n' || c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QChar(0x202E)),
                     qPrintable(QString::number(c.unicode(), 16)));
    }
};

QTEST_MAIN(TestStoredTextFlows)
#include "tst_storedtextflows.moc"
