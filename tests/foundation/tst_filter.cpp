/*
 * Checks RecordSet filtering on a fresh database for each engine the run offers. init fills the
 * sherkat and seporde tables with fixed rows, and each test opens a RecordSet, applies a filter
 * text or a read condition, and compares the cod_sherkat values of the rows left, in their current
 * order. setFilter works on rows already read, while setReadCondition, called before open, limits
 * what open reads; several tests check that the two give the same rows. A filter that fails must
 * leave the earlier filter, rows and position as they were.
 */
#include "filterbuilder.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QtTest>

// Filters over real tables, on every engine the run offers.
class TestFilter : public QObject
{
    Q_OBJECT

private:
    // The current engine's database: made in init and dropped in cleanup, so each test function
    // starts from the same eight companies and four contracts.
    std::unique_ptr<TestDatabase> m_t;

    // Looks up the field's column once, then collects that column as int for each visible row from
    // 0 to count()-1, so the list follows the record set's current filter and order.
    QList<int> codes(RecordSet &rs, const QString &field)
    {
        QList<int> out;
        const int c = rs.fieldIndex(field);
        for (int i = 0; i < rs.count(); ++i)
            out << rs.valueAt(i, c).toInt();
        return out;
    }

    // QVERIFY inside a void helper only returns from the helper, so a failed insert marks the test
    // failed but init goes on with the next insert.
    void addCompany(int code, const QString &name)
    {
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)"),
                               {code, name}).ok());
    }

    // The amount is code times 1000 as qlonglong, e.g. code 3 gives 3000, which the "decimal
    // compared as number" row relies on. The name is passed apart from the code, so a contract's
    // name need not match its company: contract 2 carries the apostrophe name while company 2 is
    // "a b".
    void addContract(int code, const QString &contract, const QString &date, const QString &company)
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO seporde (cod_sherkat, gharardad, t_gharardad, onvan_sherkat, "
                                         "mablagh_seporde) VALUES (?, ?, ?, ?, ?)"),
                          {code, contract, date, company, qlonglong(code) * 1000})
                    .ok());
    }

private Q_SLOTS:
    // One row per engine, so every test function, and each of its data rows, runs once on each
    // engine; the row is named after the engine.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    // Companies 1 to 4 differ only in the gap between a and b (none, one blank, two blanks, a
    // zero-width non-joiner), 5 holds an apostrophe and 6 a literal star; the like rows depend on
    // exactly these differences. Codes 7 to 11 are never used.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        // On failure create explains itself through why, and QVERIFY2 prints that text and stops
        // before any insert.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        addCompany(1, QStringLiteral("ab"));
        addCompany(2, QStringLiteral("a b"));
        addCompany(3, QStringLiteral("a  b"));
        addCompany(4, QStringLiteral("a\u200Cb"));
        addCompany(5, QStringLiteral("O'Brien"));
        addCompany(6, QStringLiteral("a*b"));
        // The like row that types the Persian kaf and yeh relies on this name being stored in the
        // other forms.
        addCompany(12, QStringLiteral("شركت كياني"));
        addCompany(13, QStringLiteral("Acme Co"));
        // The dates straddle 1393/01/01 and 1393/06/31, so the range rows test both ends of an
        // inclusive range; contract 3's number holds a quote.
        addContract(1, QStringLiteral("100"), QStringLiteral("1393/01/01"), QStringLiteral("ab"));
        addContract(2, QStringLiteral("200"), QStringLiteral("1393/06/31"), QStringLiteral("O'Brien"));
        addContract(3, QStringLiteral("3'00"), QStringLiteral("1393/07/01"), QStringLiteral("Acme Co"));
        addContract(4, QStringLiteral("400"), QStringLiteral("1392/12/29"), QStringLiteral("Acme Co"));
    }

    // Releasing the database here keeps one test's rows out of the next.
    void cleanup() { m_t.reset(); }

    // Expected codes are in read order. "Stripped name" finds 1 to 3 but not 4, so
    // onvan_sherkat_like has the blanks taken out but keeps the joiner. A doubled quote stands for
    // one quote. Only the outer stars are wildcards: '*a*b*' finds just 6, whose name has a star.
    void companies_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> all{1, 2, 3, 4, 5, 6, 12, 13};
        QTest::newRow("empty shows all") << QString() << all;
        QTest::newRow("quoted literal on numeric field") << QStringLiteral("cod_sherkat ='12'") << QList<int>{12};
        QTest::newRow("bare number") << QStringLiteral("cod_sherkat = 5") << QList<int>{5};
        QTest::newRow("stripped name a b finds ab, a b, a  b, not ZWNJ")
            << QStringLiteral("onvan_sherkat_like  like '*ab*'") << QList<int>{1, 2, 3};
        QTest::newRow("code and name") << QStringLiteral("cod_sherkat ='2' and onvan_sherkat_like  like '*ab*'")
                                       << QList<int>{2};
        QTest::newRow("doubled quote found") << QStringLiteral("onvan_sherkat  Like  '*O''Bri*'") << QList<int>{5};
        QTest::newRow("star inside is plain") << QStringLiteral("onvan_sherkat like '*a*b*'") << QList<int>{6};
        QTest::newRow("persian kaf and yeh match arabic forms")
            << QStringLiteral("onvan_sherkat like '*شرکت کیا*'") << QList<int>{12};
        QTest::newRow("latin case ignored in like") << QStringLiteral("onvan_sherkat Like '*ACME*'")
                                                    << QList<int>{13};
        QTest::newRow("equality is exact") << QStringLiteral("onvan_sherkat = 'acme co'") << QList<int>{};
        QTest::newRow("or connector") << QStringLiteral("cod_sherkat = 1 or cod_sherkat = 13") << QList<int>{1, 13};
        QTest::newRow("no spaces around operator") << QStringLiteral("cod_sherkat='6'") << QList<int>{6};
    }

    // After a filter the position must be 0 when rows remain and -1 when none do, so setFilter
    // moves to the first remaining row.
    void companies()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, expected);
        RecordSet rs = RecordSet::companies(m_t->db());
        QVERIFY(rs.open().ok());
        const Status st = rs.setFilter(filter);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), expected);
        QCOMPARE(rs.position(), expected.isEmpty() ? -1 : 0);
    }

    // Dates are compared as text, which orders them rightly only because they are zero-padded:
    // "1392/12/29" < "1393/01/01" gives 4 for "date before". mablagh_seporde >= 3000 keeps 3 and 4
    // (3000 and 4000), not the text order of the amounts.
    void contracts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("date range inclusive")
            << QStringLiteral("t_gharardad >='1393/01/01' and t_gharardad <='1393/06/31'") << QList<int>{1, 2};
        QTest::newRow("date before") << QStringLiteral("t_gharardad < '1393/01/01'") << QList<int>{4};
        // quote turns the raw text into a literal the filter reads back as 3'00.
        QTest::newRow("contract number with quote")
            << QStringLiteral("gharardad = ") + FilterBuilder::quote(QStringLiteral("3'00")) << QList<int>{3};
        QTest::newRow("decimal compared as number") << QStringLiteral("mablagh_seporde >= 3000") << QList<int>{3, 4};
        QTest::newRow("company with quote")
            << QStringLiteral("onvan_sherkat = ") + FilterBuilder::quote(QStringLiteral("O'Brien")) << QList<int>{2};
    }

    void contracts()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, expected);
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        const Status st = rs.setFilter(filter);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), expected);
    }

    // Reading only a superset from the database changes nothing that is shown.
    void readConditionGivesTheSameRows_data() { contracts_data(); }

    // The same filter serves first as read condition, then in memory; totalCount at most 4 shows
    // the read adds no rows, and the final compare shows it dropped none that the filter keeps, so
    // the read may keep more rows but never fewer.
    void readConditionGivesTheSameRows()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, expected);
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.setReadCondition(filter).ok());
        QVERIFY(rs.open().ok());
        QVERIFY(rs.totalCount() <= 4);
        QVERIFY(rs.setFilter(filter).ok());
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), expected);
    }

    void readConditionKeepsEmptyTextAndWideCharacters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("stored");
        // An empty stored text must match '' in both paths; a read condition that turned '' into
        // NULL would lose the row.
        QTest::newRow("empty literal is empty text, not NULL") << QStringLiteral("tozihat = ''") << QStringLiteral("");
        // In UTF-16 the stored character's first unit, 0xD835, sorts below the fullwidth letter's
        // 0xFF5A, while by code point 0x1D54F sorts above it; the in-memory filter keeps the row,
        // and the database read must not drop it under the other order.
        QTest::newRow("range over characters beyond the basic plane")
            << QStringLiteral("tozihat < 'ｚ'") << QStringLiteral("\U0001D54F");
    }

    void readConditionKeepsEmptyTextAndWideCharacters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, stored);
        // Only row 9 is left, so each count of 1 shows that exact row survived.
        QVERIFY(m_t->db().exec(QStringLiteral("DELETE FROM seporde")).ok());
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO seporde (cod_sherkat, tozihat) VALUES (9, ?)"), {stored}).ok());
        RecordSet all(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(all.open().ok());
        QVERIFY(all.setFilter(filter).ok());
        QCOMPARE(all.count(), 1); // the filter in memory keeps the row ...
        RecordSet narrowed(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(narrowed.setReadCondition(filter).ok());
        QVERIFY(narrowed.open().ok());
        QVERIFY(narrowed.setFilter(filter).ok());
        QCOMPARE(narrowed.count(), 1); // ... and so must the database's part of it
    }

    // like finds a text whose yeh and kaf are in the other form, also where
    // the database reads a superset first; "=" keeps to the spelling.
    void likeTakesYehAndKafInEitherForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("persian query, arabic text")
            << QStringLiteral("عمران سازان كوير") << QStringLiteral("عمران سازان کویر");
        QTest::newRow("arabic query, persian text")
            << QStringLiteral("عمران سازان کویر") << QStringLiteral("عمران سازان كوير");
        QTest::newRow("alef maksura is yeh") << QStringLiteral("مصطفى كريمي") << QStringLiteral("مصطفی");
        QTest::newRow("both forms in one name, each typed otherwise")
            << QStringLiteral("پيمانکاری") << QStringLiteral("پیمانكاري");
    }

    // A second contract with another name makes sure like picks out only 9. Equality with the
    // typed spelling finds nothing, since only like folds the two forms. Adding a gharardad term
    // lets the read condition take part, and row 9 must come through it too.
    void likeTakesYehAndKafInEitherForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QVERIFY(m_t->db().exec(QStringLiteral("DELETE FROM seporde")).ok());
        addContract(9, QStringLiteral("900"), QStringLiteral("1393/01/01"), stored);
        addContract(8, QStringLiteral("800"), QStringLiteral("1393/01/01"), QStringLiteral("دیگری"));
        // The stars go inside quote, so the pattern is one literal, e.g. '*typed*', with any quote
        // in typed doubled.
        const QString like = QStringLiteral("onvan_sherkat  Like  ") + FilterBuilder::quote(u'*' + typed + u'*');
        RecordSet all(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(all.open().ok());
        QVERIFY(all.setFilter(like).ok());
        QCOMPARE(codes(all, QStringLiteral("cod_sherkat")), QList<int>{9});
        QVERIFY(all.setFilter(QStringLiteral("onvan_sherkat = ") + FilterBuilder::quote(typed)).ok());
        QCOMPARE(codes(all, QStringLiteral("cod_sherkat")), QList<int>{});
        const QString narrowed = like + QStringLiteral(" and gharardad = '900'");
        RecordSet read(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(read.setReadCondition(narrowed).ok());
        QVERIFY(read.open().ok());
        QVERIFY(read.setFilter(narrowed).ok());
        QCOMPARE(codes(read, QStringLiteral("cod_sherkat")), QList<int>{9});
    }

    // Two equalities joined by and read just contract 1; an unknown field makes setReadCondition
    // itself fail.
    void readConditionNarrowsTheRead()
    {
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.setReadCondition(QStringLiteral("gharardad = '100' and onvan_sherkat = 'ab'")).ok());
        QVERIFY(rs.open().ok());
        QCOMPARE(rs.totalCount(), 1);
        QVERIFY(rs.setReadCondition(QStringLiteral("onvan_sherkat Like '*ab*' or cod_sherkat = 2")).ok());
        QVERIFY(rs.open().ok());
        // Three contracts carry names with "ab" in neither spelling nor code 2 except contract 2,
        // yet all 4 are read, since the like term cannot be narrowed in the database.
        QCOMPARE(rs.totalCount(), 4); // a like term reads its whole group
        QVERIFY(!rs.setReadCondition(QStringLiteral("nosuch = 1")).ok());
    }

    // mentions is text the error message must contain, pointing at the bad part: the value, the
    // field or the connector.
    void badFilterKeepsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("letters in a bare-equality box") << QStringLiteral("cod_sherkat = abc") << QStringLiteral("abc");
        QTest::newRow("unknown field") << QStringLiteral("nosuch = 1") << QStringLiteral("nosuch");
        QTest::newRow("unterminated literal") << QStringLiteral("onvan_sherkat = 'abc") << QStringLiteral("onvan_sherkat");
        QTest::newRow("text against numeric field") << QStringLiteral("cod_sherkat ='x'") << QStringLiteral("x");
        QTest::newRow("quote inside quoted equality")
            << QStringLiteral("onvan_sherkat = 'O'Brien'") << QStringLiteral("Brien");
        QTest::newRow("no operator") << QStringLiteral("cod_sherkat") << QStringLiteral("cod_sherkat");
        QTest::newRow("dangling connector") << QStringLiteral("cod_sherkat = 1 and ") << QStringLiteral("and");
        QTest::newRow("unknown operator") << QStringLiteral("cod_sherkat ~ 1") << QStringLiteral("cod_sherkat");
    }

    // A good filter and position 1 are set first, so the test can see that a failed setFilter
    // changes neither the filter text, nor the rows, nor the position.
    void badFilterKeepsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QString, mentions);
        RecordSet rs = RecordSet::companies(m_t->db());
        QVERIFY(rs.open().ok());
        QVERIFY(rs.setFilter(QStringLiteral("cod_sherkat = 1 or cod_sherkat = 2")).ok());
        QVERIFY(rs.setPosition(1));
        const Status st = rs.setFilter(filter);
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(mentions), qPrintable(st.message()));
        QCOMPARE(rs.filter(), QStringLiteral("cod_sherkat = 1 or cod_sherkat = 2"));
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), (QList<int>{1, 2}));
        QCOMPARE(rs.position(), 1);
    }

    // setOrder sorts only the filtered rows. refresh clears the order and returns the rows to read
    // order, yet 12 and 13 still stay out, so the filter outlives the reread.
    void orderKeepsFilterUntilReread()
    {
        RecordSet rs = RecordSet::companies(m_t->db());
        QVERIFY(rs.open().ok());
        QVERIFY(rs.setFilter(QStringLiteral("onvan_sherkat_like  like '*b*'")).ok());
        QVERIFY(rs.setOrder(QStringLiteral("onvan_sherkat")).ok());
        // Only the filtered rows, now by name in alphabetical order, Latin
        // case ignored, blanks before other marks, the joiner counting for
        // nothing: "a  b" < "a b" < "a*b" < "ab" = "a\u200Cb" (in the order
        // read) < "O'Brien".
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), (QList<int>{3, 2, 6, 1, 4, 5}));
        QCOMPARE(rs.filter(), QStringLiteral("onvan_sherkat_like  like '*b*'"));
        QVERIFY(rs.refresh().ok());
        QCOMPARE(rs.order(), QString());
        QCOMPARE(codes(rs, QStringLiteral("cod_sherkat")), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // The ID is taken from the one row the like filter leaves. After clearFilter all 8 rows show,
    // locate makes that row current again, and an ID text that matches no row gives false.
    void selectFoundRow()
    {
        RecordSet rs = RecordSet::companies(m_t->db());
        QVERIFY(rs.open().ok());
        QVERIFY(rs.setFilter(QStringLiteral("onvan_sherkat Like '*acme*'")).ok());
        QCOMPARE(rs.count(), 1);
        const QVariant id = rs.value(QStringLiteral("ID"));
        rs.clearFilter();
        QCOMPARE(rs.count(), 8);
        QVERIFY(rs.locate(QStringLiteral("ID"), id));
        QCOMPARE(rs.value(QStringLiteral("cod_sherkat")).toInt(), 13);
        QVERIFY(!rs.locate(QStringLiteral("ID"), QStringLiteral("1x")));
    }
};

// Only a core application is made; these tests need no widgets.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
