/*
 * Tests CompanyList and DepositTypeList, both driven through the CodeList interface, once for each
 * engine that TestDatabase::engines() names. The global data in initTestCase_data feeds init,
 * which builds a fresh Office for every test function and data row, and cleanup drops it. Each
 * test seeds rows through Office::addCompany or addDepositType, which write behind the list's
 * back. It then drives a list through open, beginNew, beginEdit or beginSearch, save, cancel and
 * reread, and checks the list's mode, its boxes and rows against the table contents that
 * Office::stored reads back. One test runs two workstations on threads kept in step by a
 * std::barrier, to check that a code proposed to both is stored only once.
 */
#include "companylist.h"
#include "deposittypelist.h"
#include "office.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <barrier>

namespace {

const QString kMissingCompany = QStringLiteral("لطفا كد و نام شركت را وارد كنيد");
const QString kTaken = QStringLiteral("كد شركت تكراري ميباشد");
const QString kMissingType = QStringLiteral("لطفا اطلاعات را تکمیل کنید");
// kBadCode and kLong are markers, never texts a screen shows: checkNotice sees them and checks
// that the notice names the typed code or mentions the limit 100, instead of comparing the notice
// with them.
const QString kBadCode = QStringLiteral("bad code");  // any notice naming the typed code
const QString kLong = QStringLiteral("too long");     // any notice about the title's length

// Three companies, stored out of code order.
const QStringList kCompanies{QStringLiteral("3|شركت سه"), QStringLiteral("1|شركت يك"), QStringLiteral("7|شركت هفت")};

} // namespace

// The rules of the two code lists, driven without windows.
class TestCodeList : public QObject
{
    Q_OBJECT

private:
    // The companies list or the deposit types list over this office.
    std::unique_ptr<CodeList> listOf(bool companies)
    {
        // Returned through the CodeList base, so one test body covers both lists; both are built
        // over the office's own workstation.
        if (companies)
            return std::make_unique<CompanyList>(m_office->ws());
        return std::make_unique<DepositTypeList>(m_office->ws());
    }

    // Replaced by init before every test function and data row, so rows stored by one row never
    // reach the next.
    std::unique_ptr<Office> m_office;

    // Each entry is "code|title": section 0 is read with toInt and section(1) keeps everything
    // after the first bar. A failing QVERIFY only leaves this helper; the failure is recorded but
    // the calling test carries on.
    void addCompanies(const QStringList &rows)
    {
        for (const QString &r : rows)
            QVERIFY(m_office->addCompany(r.section(u'|', 0, 0).toInt(), r.section(u'|', 1)));
    }

    // Contents of each table as "code|title" in ID order, which is insertion order, so the seeded
    // companies read back as 3, 1, 7 rather than in code order.
    QStringList storedCompanies() { return m_office->stored(QStringLiteral("sherkat"), QStringLiteral("cod_sherkat"), QStringLiteral("onvan_sherkat")); }
    QStringList storedTypes() { return m_office->stored(QStringLiteral("noe_seporde"), QStringLiteral("cod"), QStringLiteral("onvan")); }

    // Reads the codes from the list's RecordSet, not from the database, so the result follows the
    // list's current filter and order. For example, after a search it holds only the narrowed
    // rows.
    static QStringList visible(const CodeList &list)
    {
        QStringList out;
        const RecordSet &r = list.rows();
        for (int i = 0; i < r.count(); ++i)
            out << r.valueAt(i, r.fieldIndex(list.definition().codeField)).toString();
        return out;
    }

    // The notice matches what the row expects; "bad code" and "too long" stand for the screen's own texts.
    static void checkNotice(const QString &notice, const QString &expected, const QString &code)
    {
        // The typed code, trimmed, must appear in the notice, and the generic missing-company text
        // is rejected even if it happened to contain it. For "12a" the notice must contain "12a".
        if (expected == kBadCode) {
            QVERIFY2(notice.contains(code.trimmed()) && notice != kMissingCompany, qPrintable(notice));
        } else if (expected == kLong) {
            // Only the limit is checked: a 101-character title is refused, while a 100-character
            // one is stored by other rows.
            QVERIFY2(notice.contains(QStringLiteral("100")), qPrintable(notice));
        } else {
            // For accepted rows the expected text is empty, so this also checks that no notice
            // came back.
            QCOMPARE(notice, expected);
        }
    }

private Q_SLOTS:
    // Global data: every test function runs once per engine row, and init picks the engine up with
    // QFETCH_GLOBAL.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        // An empty settings password means the installation has none; why receives the reason if
        // creation fails and is printed by QVERIFY2.
        m_office = Office::create(QString(), &why, engine);
        QVERIFY2(m_office, qPrintable(why));
    }
    void cleanup() { m_office.reset(); }

    void newCompanyProposesNextCode_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("order"); // field chosen from the menu; empty: base order
        QTest::addColumn<QString>("proposed");
        // With no rows the proposal starts at 1.
        QTest::newRow("empty list") << QStringList() << QString() << "1";
        // Stored in ID order 3, 1, 7, the highest code is 7, so 8 is proposed even though 7 is not
        // the first row stored.
        QTest::newRow("highest code plus one") << kCompanies << QString() << "8";
        // Ordered by name the last row is "شركت يك" (code 1): the proposal repeats code 2 if taken.
        QTest::newRow("ordered by name: last row's code plus one") << kCompanies << "onvan_sherkat" << "2";
        // The only code is the largest 32-bit int, so adding one cannot be represented and the
        // code box is left empty.
        QTest::newRow("highest possible code: nothing proposed")
            << QStringList{QStringLiteral("2147483647|آخر")} << QString() << "";
    }

    // The order from the menu is set before beginNew, because the proposal follows the row last in
    // the current order rather than always the highest code.
    void newCompanyProposesNextCode()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, order);
        QFETCH(QString, proposed);
        addCompanies(rows);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        if (!order.isEmpty())
            QVERIFY(list.setOrder(order).ok());
        QVERIFY(list.beginNew().ok());
        QCOMPARE(list.mode(), CodeList::Mode::New);
        QCOMPARE(list.codeText(), proposed);
        QCOMPARE(list.titleText(), QString());
    }

    void saveNewCompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");      // empty: accepted
        QTest::addColumn<QStringList>("stored");  // sherkat afterwards
        QTest::addColumn<QString>("boxCode");     // what the code box shows afterwards
        QTest::addColumn<QString>("boxName");

        const QString name = QStringLiteral("شركت نو");
        // "8" is the proposal beginNew put in the code box. The box columns are compared only when
        // the save result asks for the boxes to be shown again.
        QTest::newRow("code 0") << "0" << name << kMissingCompany << kCompanies << "8" << "";
        QTest::newRow("negative code") << "-4" << name << kMissingCompany << kCompanies << "8" << "";
        QTest::newRow("empty code") << "" << name << kMissingCompany << kCompanies << "8" << "";
        QTest::newRow("empty name") << "9" << "" << kMissingCompany << kCompanies << "8" << "";
        QTest::newRow("blank name") << "9" << "   " << kMissingCompany << kCompanies << "8" << "";
        // A fresh row is offered: neither the code nor the name is kept.
        QTest::newRow("existing code") << "3" << name << kTaken << kCompanies << "" << "";
        // Codes with letters, or beyond 32 bits (4294967296 is 2^32), are refused with a notice
        // that names what was typed.
        QTest::newRow("letters in code") << "12a" << name << kBadCode << kCompanies << "8" << "";
        QTest::newRow("code beyond 32 bits") << "4294967296" << name << kBadCode << kCompanies << "8" << "";
        // One character past the limit: refused, and nothing is stored.
        QTest::newRow("101-character name") << "9" << QString(101, u'ب') << kLong << kCompanies << "8" << "";
        QTest::newRow("new code stored") << "9" << name << QString() << (kCompanies + QStringList{"9|" + name})
                                         << "9" << name;
        // Persian digits are read as the number 12, which is stored and shown back in the box with
        // Latin digits.
        QTest::newRow("Persian digits") << "۱۲" << name << QString() << (kCompanies + QStringList{"12|" + name})
                                        << "12" << name;
        // Exactly 100 characters is accepted, so the limit is inclusive.
        QTest::newRow("100-character name stored") << "9" << QString(100, u'ب') << QString()
                                                   << (kCompanies + QStringList{"9|" + QString(100, u'ب')}) << "9"
                                                   << QString(100, u'ب');
    }

    void saveNewCompany()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        QFETCH(QStringList, stored);
        QFETCH(QString, boxCode);
        QFETCH(QString, boxName);
        addCompanies(kCompanies);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        QVERIFY(list.beginNew().ok());

        const CodeList::SaveResult r = list.save(code, name);
        // The stored rows are compared for accepted and refused rows alike: a refusal must leave
        // the table exactly as seeded.
        QCOMPARE(storedCompanies(), stored);
        // Refusals come back in notice; error stays empty in every row of this table.
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (notice.isEmpty()) {
            QVERIFY(r.saved);
            QCOMPARE(r.notice, QString());
            QCOMPARE(list.mode(), CodeList::Mode::Browse);
            // Read again in code order, the highest code current.
            QCOMPARE(list.rows().order(), QString());
            // In code order the saved row with the highest code is last, so the list ends up on
            // the final position.
            QCOMPARE(list.rows().position(), list.rows().count() - 1);
        } else {
            QVERIFY(!r.saved);
            checkNotice(r.notice, notice, code);
            // A refusal keeps the list in New mode so the clerk can correct the boxes.
            QCOMPARE(list.mode(), CodeList::Mode::New);
            // The boxes keep what was typed unless the list shows a fresh row.
            if (r.reshow) {
                QCOMPARE(list.codeText(), boxCode);
                QCOMPARE(list.titleText(), boxName);
            }
            // The screen can still save a good row after the refusal.
            QVERIFY(list.save(QStringLiteral("20"), QStringLiteral("بعدي")).saved);
            // Exactly one more row than seeded: the refused save stored nothing and did not block
            // the later one.
            QCOMPARE(storedCompanies().size(), kCompanies.size() + 1);
        }
        // After an accepted save the boxes show the saved row as stored, e.g. "12" for Persian
        // digits.
        if (notice.isEmpty()) {
            QCOMPARE(list.codeText(), boxCode);
            QCOMPARE(list.titleText(), boxName);
        }
    }

    void saveEditedCompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("editing"); // still in edit mode

        const QString name = QStringLiteral("نام تازه");
        // The list edits code 3, the first row in ID order, so the expected table changes that row
        // in place and keeps the other two.
        QTest::newRow("unchanged code, new name") << "3" << name << QString()
                                                  << QStringList{"3|" + name, "1|شركت يك", "7|شركت هفت"} << false;
        // Editing accepts an empty name, unlike a new company, where an empty or blank name is
        // refused.
        QTest::newRow("unchanged code stores an empty name")
            << "3" << "" << QString() << QStringList{"3|", "1|شركت يك", "7|شركت هفت"} << false;
        // Changing to a code no row holds updates the same row rather than adding one.
        QTest::newRow("free code") << "5" << name << QString() << QStringList{"5|" + name, "1|شركت يك", "7|شركت هفت"}
                                   << false;
        QTest::newRow("taken code keeps the stored values") << "7" << name << kTaken << kCompanies << true;
        QTest::newRow("letters in code") << "x7" << name << kBadCode << kCompanies << true;
        QTest::newRow("code beyond 32 bits") << "99999999999" << name << kBadCode << kCompanies << true;
        QTest::newRow("101-character name") << "3" << QString(101, u'ن') << kLong << kCompanies << true;
        // An emptied code or 0 gets the missing-company notice in edit mode too.
        QTest::newRow("code emptied") << "" << name << kMissingCompany << kCompanies << true;
        QTest::newRow("code 0") << "0" << name << kMissingCompany << kCompanies << true;
    }

    // The row with code 3 is located and its ID kept, so the test can check that the list is still
    // on that row after both accepted and refused saves.
    void saveEditedCompany()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        QFETCH(QStringList, stored);
        QFETCH(bool, editing);
        addCompanies(kCompanies);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        QVERIFY(list.rows().locate(QStringLiteral("cod_sherkat"), 3));
        const QVariant id = list.rows().value(QStringLiteral("ID"));
        QVERIFY(list.beginEdit().ok());
        // codeAtEdit keeps the code the row had when editing began, here 3.
        QCOMPARE(list.codeAtEdit().toInt(), 3);

        const CodeList::SaveResult r = list.save(code, name);
        QCOMPARE(storedCompanies(), stored);
        // For accepted rows checkNotice compares with an empty string, so no notice may come back.
        checkNotice(r.notice, notice, code);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(list.mode(), editing ? CodeList::Mode::Edit : CodeList::Mode::Browse);
        // Still on the edited row.
        QCOMPARE(list.rows().value(QStringLiteral("ID")), id);
        // On a taken code the boxes revert to the stored code and name rather than keeping what
        // was typed.
        if (notice == kTaken) {
            // The boxes show the stored values again.
            QVERIFY(r.reshow);
            QCOMPARE(list.codeText(), QStringLiteral("3"));
            QCOMPARE(list.titleText(), QStringLiteral("شركت سه"));
        }
    }

    // The company is stored after open, so the list's rows do not hold code 9. A kTaken notice
    // therefore shows that the check reads the database and not only the list's own rows.
    void codeStoredElsewhereSinceReadingIsTaken()
    {
        addCompanies(kCompanies);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        // Another workstation stores code 9 after the list was read.
        QVERIFY(m_office->addCompany(9, QStringLiteral("ديگري")));
        QVERIFY(list.beginNew().ok());
        QCOMPARE(list.save(QStringLiteral("9"), QStringLiteral("اين يكي")).notice, kTaken);
        // The pattern anchors on "9|", so codes such as 19 or 90 would not count; only the other
        // workstation's row holds 9.
        QCOMPARE(storedCompanies().filter(QRegularExpression(QStringLiteral("^9\\|"))).size(), 1);
        // The refused save left the list in New mode; cancel returns it to Browse before
        // rereading.
        list.cancel();
        QVERIFY(list.reread().ok());
        // Once read again, the code is seen as taken.
        QVERIFY(list.beginNew().ok());
        // After reread the code is in the list's rows as well, and it is still refused.
        QCOMPARE(list.save(QStringLiteral("9"), QStringLiteral("سومي")).notice, kTaken);
    }

    void cancelNewDropsTheBegunRow_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::newRow("companies") << true;
        QTest::newRow("deposit types") << false;
    }

    // Both tables are seeded so the same checks cover whichever list the row builds.
    void cancelNewDropsTheBegunRow()
    {
        QFETCH(bool, companies);
        addCompanies(kCompanies);
        QVERIFY(m_office->addDepositType(4, QStringLiteral("نقدي")));
        std::unique_ptr<CodeList> list = listOf(companies);
        QVERIFY(list->open().ok());
        // The row count is taken before beginNew; after cancel it must match again and the
        // RecordSet must be back in Browse state, so the begun row is dropped from the set, not
        // just hidden.
        const int before = list->rows().totalCount();
        QVERIFY(list->beginNew().ok());
        list->cancel();
        QCOMPARE(list->mode(), CodeList::Mode::Browse);
        QCOMPARE(list->rows().totalCount(), before);
        QCOMPARE(list->rows().state(), RecordSet::State::Browse);
        QCOMPARE(storedCompanies(), kCompanies);
        QCOMPARE(storedTypes(), QStringList{QStringLiteral("4|نقدي")});
    }

    void saveDepositType_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("stored");

        const QStringList before{QStringLiteral("4|نقدي")};
        QTest::newRow("new") << false << "5" << "ضمانت نامه" << QString()
                             << QStringList{QStringLiteral("4|نقدي"), QStringLiteral("5|ضمانت نامه")};
        // Deposit types refuse a repeated code with the list's own text, DepositTypeList::kTaken,
        // not the companies' text.
        QTest::newRow("new with a repeated code") << false << "4" << "ديگر" << DepositTypeList::kTaken << before;
        // Either box left empty gets the same missing-information notice.
        QTest::newRow("new without code") << false << "" << "ديگر" << kMissingType << before;
        QTest::newRow("new without title") << false << "6" << "" << kMissingType << before;
        QTest::newRow("new with letters in code") << false << "six" << "ديگر" << kBadCode << before;
        QTest::newRow("new with 101-character title") << false << "6" << QString(101, u'ع') << kLong << before;
        // beginEdit works on the only row, code 4, so both its code and title are replaced and the
        // table holds a single row.
        QTest::newRow("edit") << true << "8" << "چك" << QString() << QStringList{QStringLiteral("8|چك")};
        // Unlike companies, editing a deposit type refuses an empty title.
        QTest::newRow("edit emptying the title") << true << "4" << "" << kMissingType << before;
        // 2147483648 is one past the largest 32-bit int.
        QTest::newRow("edit with a code beyond 32 bits") << true << "2147483648" << "نقدي" << kBadCode << before;
    }

    void saveDepositType()
    {
        QFETCH(bool, edit);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, notice);
        QFETCH(QStringList, stored);
        QVERIFY(m_office->addDepositType(4, QStringLiteral("نقدي")));
        DepositTypeList list(m_office->ws());
        QVERIFY(list.open().ok());
        // Without a locate, editing works on the row the list is on after open, the seeded code 4.
        QVERIFY((edit ? list.beginEdit() : list.beginNew()).ok());
        const CodeList::SaveResult r = list.save(code, title);
        QCOMPARE(storedTypes(), stored);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        checkNotice(r.notice, notice, code);
        QCOMPARE(r.saved, notice.isEmpty());
        // progress is expected to be set exactly when the row was saved.
        QCOMPARE(r.progress, notice.isEmpty());
        // On a refusal the list stays in the mode the save was begun in.
        QCOMPARE(list.mode(), notice.isEmpty() ? CodeList::Mode::Browse : (edit ? CodeList::Mode::Edit : CodeList::Mode::New));
        if (notice.isEmpty()) {
            // The saved row is current in the list read again.
            QCOMPARE(list.codeText(), code);
            QCOMPARE(list.titleText(), title);
        }
    }

    // The expected filters are the exact strings set on the RecordSet, double spaces and letter
    // case included.
    void filterText_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::newRow("companies, both boxes")
            << true << "12" << "a b" << "cod_sherkat ='12' and onvan_sherkat_like  like '*ab*'";
        QTest::newRow("companies, name only") << true << "" << "x" << "onvan_sherkat_like  like '*x*'";
        // A quote in the title is doubled inside the quoted pattern.
        QTest::newRow("companies, quote in name") << true << "" << "o'b" << "onvan_sherkat_like  like '*o''b*'";
        // For deposit types the title keeps its blanks and the code is compared as a bare number.
        QTest::newRow("deposit types, both boxes") << false << "3" << "a b" << "cod = 3 and onvan  Like  '*a b*'";
        // With both boxes empty there is no filter at all.
        QTest::newRow("both empty") << false << "" << "" << "";
    }

    // No rows are needed: only the filter text produced by setCriteria is compared.
    void filterText()
    {
        QFETCH(bool, companies);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        std::unique_ptr<CodeList> list = listOf(companies);
        QVERIFY(list->open().ok());
        QVERIFY(list->beginSearch().ok());
        QVERIFY(list->setCriteria(code, title).ok());
        QCOMPARE(list->rows().filter(), filter);
    }

    void searchNarrowsAndSelectReturnsToAll()
    {
        // Code 4 separates the letters with U+200C (zero-width non-joiner) and code 5 has other
        // letters; the search is expected to ignore blanks but not this character.
        addCompanies({QStringLiteral("1|ab"), QStringLiteral("2|a b"), QStringLiteral("3|a  b"),
                      QStringLiteral("4|a\u200Cb"), QStringLiteral("5|cd")});
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        QVERIFY(list.beginSearch().ok());
        QCOMPARE(visible(list).size(), 5);
        QVERIFY(list.setCriteria(QString(), QStringLiteral("a b")).ok());
        QCOMPARE(visible(list), (QStringList{"1", "2", "3"}));
        // Position 1 of the narrowed rows holds code 2.
        QVERIFY(list.rows().setPosition(1));
        // Saving in search mode with empty boxes acts as choosing the current row: the filter is
        // dropped, all five rows come back, and code 2 stays current.
        const CodeList::SaveResult r = list.save(QString(), QString());
        QVERIFY(r.saved);
        QCOMPARE(list.mode(), CodeList::Mode::Browse);
        QCOMPARE(visible(list).size(), 5);
        QCOMPARE(list.codeText(), QStringLiteral("2"));
        // The boxes keep their text for the next search.
        QCOMPARE(list.titleCriterion(), QStringLiteral("a b"));
        // A new search applies the criteria kept in the boxes again, narrowing to the same three
        // rows until cancel shows all five.
        QVERIFY(list.beginSearch().ok());
        QCOMPARE(visible(list), (QStringList{"1", "2", "3"}));
        list.cancel();
        QCOMPARE(visible(list).size(), 5);
    }

    // The title box finds a title stored with yeh and kaf in the other form.
    void titleSearchTakesYehAndKafInEitherForm_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("company, persian letters, blanks ignored")
            << true << QStringLiteral("شركت كيميا گستر") << QStringLiteral("کیمیا گستر");
        QTest::newRow("company, arabic letters") << true << QStringLiteral("پیمانکاری کویر")
                                                 << QStringLiteral("پيمانكاري");
        QTest::newRow("deposit type, persian yeh") << false << QStringLiteral("نقدي") << QStringLiteral("نقدی");
        QTest::newRow("deposit type, arabic kaf and yeh")
            << false << QStringLiteral("ضمانت نامه بانکی") << QStringLiteral("بانكي");
    }

    // Code 1 has a different title, so a match limited to code 2 also shows that the unrelated row
    // is filtered out.
    void titleSearchTakesYehAndKafInEitherForm()
    {
        QFETCH(bool, companies);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        // Each pair is code and title; the ternary picks which table the row goes to.
        for (const auto &[code, title] : {std::pair{1, QStringLiteral("الف")}, std::pair{2, stored}})
            QVERIFY(companies ? m_office->addCompany(code, title) : m_office->addDepositType(code, title));
        std::unique_ptr<CodeList> list = listOf(companies);
        QVERIFY(list->open().ok());
        QVERIFY(list->beginSearch().ok());
        QVERIFY(list->setCriteria(QString(), typed).ok());
        QCOMPARE(visible(*list), QStringList{"2"});
    }

    void invalidFilterKeepsTheRows_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::addColumn<QString>("code");
        QTest::newRow("companies, letters") << true << "1a";
        QTest::newRow("companies, quote") << true << "1'";
        QTest::newRow("deposit types, letters") << false << "abc";
    }

    // Both tables hold codes 1, 12 and 2, so narrowing to "1" shows the code is matched whole (12
    // is left out) for either list.
    void invalidFilterKeepsTheRows()
    {
        QFETCH(bool, companies);
        QFETCH(QString, code);
        addCompanies({QStringLiteral("1|الف"), QStringLiteral("12|ب"), QStringLiteral("2|ج")});
        for (int c : {1, 12, 2})
            QVERIFY(m_office->addDepositType(c, QStringLiteral("نوع")));
        std::unique_ptr<CodeList> list = listOf(companies);
        QVERIFY(list->open().ok());
        QVERIFY(list->beginSearch().ok());
        QVERIFY(list->setCriteria(QStringLiteral("1"), QString()).ok());
        QCOMPARE(visible(*list), QStringList{"1"});
        // A code that cannot form a valid filter fails with a message, and the rows from the
        // previous search stay shown.
        const Status st = list->setCriteria(code, QString());
        QVERIFY(!st.ok());
        QVERIFY(!st.message().isEmpty());
        QCOMPARE(visible(*list), QStringList{"1"});
    }

    // Ordered by title, the seeded companies read 3, 7, 1. reread drops that order and returns to
    // code order 1, 3, 7, not ID order 3, 1, 7.
    void orderIsGoneAfterReread()
    {
        addCompanies(kCompanies);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        QVERIFY(list.setOrder(QStringLiteral("onvan_sherkat")).ok());
        QCOMPARE(visible(list), (QStringList{"3", "7", "1"}));
        QVERIFY(list.reread().ok());
        QCOMPARE(visible(list), (QStringList{"1", "3", "7"}));
    }

    // A code another workstation stored after this list was read is seen
    // at the save, in the database: refused with the list's message and
    // nothing stored. A code kept in editing is not checked again.
    void newCodeIsCheckedInTheDatabase_data()
    {
        QTest::addColumn<bool>("companies");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("storedElsewhere"); // code another workstation stores once the list is read
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shownCode"); // in the code box afterwards
        const QString other = QStringLiteral("ديگري");
        const QString typed = QStringLiteral("تازه");
        // A refused new company gets a fresh row, so the code box is empty.
        QTest::newRow("company, new code stored meanwhile")
            << true << false << "18" << 18 << kTaken << (kCompanies + QStringList{"18|" + other}) << "";
        // A refused change of code shows the stored code 3 again.
        QTest::newRow("company, code changed to one stored meanwhile")
            << true << true << "18" << 18 << kTaken << (kCompanies + QStringList{"18|" + other}) << "3";
        // Unlike companies, a refused new deposit type keeps the typed code in the box.
        QTest::newRow("deposit type, new code stored meanwhile")
            << false << false << "5" << 5 << DepositTypeList::kTaken
            << QStringList{QStringLiteral("4|نقدي"), "5|" + other} << "5";
        QTest::newRow("deposit type, code changed to one stored meanwhile")
            << false << true << "5" << 5 << DepositTypeList::kTaken
            << QStringList{QStringLiteral("4|نقدي"), "5|" + other} << "5";
        // Row 4 is renumbered to 6 in place, so it stays first in ID order ahead of the other
        // workstation's row 5.
        QTest::newRow("deposit type, code changed to a free one")
            << false << true << "6" << 5 << QString() << QStringList{"6|" + typed, "5|" + other} << "6";
        // The code did not change, so no check runs and the table ends with two rows holding code
        // 4.
        QTest::newRow("deposit type, code kept though another row holds it")
            << false << true << "4" << 4 << QString() << QStringList{"4|" + typed, "4|" + other} << "4";
    }

    void newCodeIsCheckedInTheDatabase()
    {
        QFETCH(bool, companies);
        QFETCH(bool, edit);
        QFETCH(QString, code);
        QFETCH(int, storedElsewhere);
        QFETCH(QString, notice);
        QFETCH(QStringList, stored);
        QFETCH(QString, shownCode);
        addCompanies(kCompanies);
        QVERIFY(m_office->addDepositType(4, QStringLiteral("نقدي")));
        std::unique_ptr<CodeList> list = listOf(companies);
        QVERIFY(list->open().ok());
        // For companies the list is moved to code 3 before editing; the deposit types list stays
        // on its only row, code 4.
        if (companies)
            QVERIFY(list->rows().locate(QStringLiteral("cod_sherkat"), 3));
        // The other workstation's row, past this list's snapshot.
        const QString other = QStringLiteral("ديگري");
        QVERIFY(companies ? m_office->addCompany(storedElsewhere, other)
                          : m_office->addDepositType(storedElsewhere, other));
        QVERIFY((edit ? list->beginEdit() : list->beginNew()).ok());

        // Save is called only after the other workstation's row exists, and the list has not
        // reread since open.
        const CodeList::SaveResult r = list->save(code, QStringLiteral("تازه"));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.notice, notice);
        QCOMPARE(r.saved, notice.isEmpty());
        QCOMPARE(companies ? storedCompanies() : storedTypes(), stored);
        QCOMPARE(list->mode(), notice.isEmpty() ? CodeList::Mode::Browse
                                                : (edit ? CodeList::Mode::Edit : CodeList::Mode::New));
        QCOMPARE(list->codeText(), shownCode);
        // Nothing was left open: the other workstation writes at once.
        QVERIFY(m_office->addCompany(99, QStringLiteral("بعدي")));
    }

    // Two clerks press F5 at the same moment, are offered the same code and
    // save it at once: one of them stores it, the other is told it is taken.
    void twoWorkstationsOneNewCode()
    {
        addCompanies(kCompanies);
        // Each round proposes and stores one new code; with 8 rounds the codes run from 8 to 15.
        constexpr int kRounds = 8;
        // Both threads must reach each arrive_and_wait in every round, so a clerk whose setup
        // failed still runs the loop and arrives, only counting failures.
        std::barrier sync(2);
        // Atomic because both threads may increment it.
        std::atomic<int> failures = 0;
        // Indexed by clerk number, so each thread appends only to its own lists and they need no
        // lock.
        QList<QString> proposed[2];
        QList<CodeList::SaveResult> results[2];
        auto clerk = [&](int n) {
            ScriptedMessages messages;
            QString why;
            // Each clerk gets its own workstation and messages over the same database and clock as
            // the office.
            auto station = TestWorkstation::create(m_office->data(), m_office->clock(), messages, SiteSettings(), &why);
            std::unique_ptr<CompanyList> list;
            if (station) {
                station->ws().user().set(n == 0 ? QStringLiteral("علي") : QStringLiteral("رضا"), -1, {},
                                         QStringLiteral("PC"), false);
                list = std::make_unique<CompanyList>(station->ws());
            } else {
                ++failures;
            }
            for (int round = 0; round < kRounds; ++round) {
                // The list is opened again each round, so it reads the codes stored in earlier
                // rounds and both clerks propose the same next code.
                const bool ready = list && list->open().ok() && list->beginNew().ok();
                if (!ready)
                    ++failures;
                sync.arrive_and_wait(); // both lists read, before either saves
                proposed[n] << (ready ? list->codeText() : QString());
                // Both clerks save the code they were offered, right after the barrier, so the
                // saves overlap.
                results[n] << (ready ? list->save(list->codeText(), QStringLiteral("شركت %1").arg(n))
                                     : CodeList::SaveResult{});
                // cancel returns the refused list from New mode; it runs on both lists so each
                // round starts alike.
                if (list)
                    list->cancel();
                // The second barrier keeps the rounds in step: neither clerk opens the next round
                // until both have saved.
                sync.arrive_and_wait();
            }
        };
        std::unique_ptr<QThread> one(QThread::create(clerk, 0));
        std::unique_ptr<QThread> two(QThread::create(clerk, 1));
        one->start();
        two->start();
        // Waits up to 120 seconds per thread; a hang fails the test rather than blocking it.
        QVERIFY(one->wait(120000));
        QVERIFY(two->wait(120000));
        QCOMPARE(failures.load(), 0);
        for (int round = 0; round < kRounds; ++round) {
            // Round r proposes 8 + r, because each earlier round stored exactly one code above the
            // seeded 7.
            QCOMPARE(proposed[0][round], QString::number(8 + round));
            QCOMPARE(proposed[1][round], proposed[0][round]);
            const CodeList::SaveResult &a = results[0][round];
            const CodeList::SaveResult &b = results[1][round];
            QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
            // Exactly one of the two saves succeeds in every round.
            QVERIFY2(a.saved != b.saved, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE((a.saved ? b : a).notice, kTaken);
        }
        // The code field is passed for both columns, so each entry is "code|code"; only uniqueness
        // and count matter here.
        const QStringList codes = m_office->stored(QStringLiteral("sherkat"), QStringLiteral("cod_sherkat"),
                                                   QStringLiteral("cod_sherkat"));
        // 3 seeded + 8 rounds = 11 rows, and the set check below shows no code was stored twice.
        QCOMPARE(codes.size(), kCompanies.size() + kRounds);
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    }

    void removeDeletesTheCurrentRow()
    {
        addCompanies(kCompanies);
        CompanyList list(m_office->ws());
        QVERIFY(list.open().ok());
        // After locating code 3, removeCurrent deletes that row only; the other two stay in ID
        // order.
        QVERIFY(list.rows().locate(QStringLiteral("cod_sherkat"), 3));
        QVERIFY(list.removeCurrent().ok());
        QCOMPARE(storedCompanies(), (QStringList{"1|شركت يك", "7|شركت هفت"}));
    }
};

// Runs without a GUI application object, since no window is shown.
QTEST_GUILESS_MAIN(TestCodeList)
#include "tst_codelist.moc"
