/*
 * Checks FilterBuilder::build, which joins a list of criteria, each a field prefix, a form, a
 * value and two flags, into one filter text. Each data row gives the criteria and the exact
 * expected text. The rows show that empty or switched-off criteria are skipped with no stray
 * "and", quotes in values are doubled, Persian and Arabic-Indic digits become ASCII in the
 * equality forms but not in a name, and only U+0020 blanks are removed from a contains value.
 */
#include "filterbuilder.h"

#include <QtTest>

using FilterBuilder::Criterion;
using FilterBuilder::Form;

// The filter text a screen builds from its criterion boxes.
class TestFilterBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builder_data()
    {
        QTest::addColumn<QList<Criterion>>("criteria");
        QTest::addColumn<QString>("expected");
        const Criterion code{QStringLiteral("cod_sherkat ="), Form::QuotedEquality, {}, true, false};
        const Criterion name{QStringLiteral("onvan_sherkat_like  like "), Form::Contains, {}, true, true};
        // Takes the criterion by value, so the templates code and name stay unchanged from row to
        // row.
        auto with = [](Criterion c, const QString &v, bool on = true) {
            c.value = v;
            c.enabled = on;
            return c;
        };
        // An enabled criterion with an empty value adds nothing, so the whole filter is empty.
        QTest::newRow("both empty") << QList<Criterion>{code, name} << QString();
        QTest::newRow("code and stripped name")
            << QList<Criterion>{with(code, QStringLiteral("12")), with(name, QStringLiteral("a b"))}
            << QStringLiteral("cod_sherkat ='12' and onvan_sherkat_like  like '*ab*'");
        QTest::newRow("only the name, no leading and")
            << QList<Criterion>{code, with(name, QStringLiteral("x y"))}
            << QStringLiteral("onvan_sherkat_like  like '*xy*'");
        QTest::newRow("only U+0020 is stripped")
            << QList<Criterion>{with(name, QStringLiteral("a\u200Cb\tc"))}
            << QStringLiteral("onvan_sherkat_like  like '*a\u200Cb\tc*'");
        QTest::newRow("quote doubled in contains")
            << QList<Criterion>{with(name, QStringLiteral("O'Brien"))}
            << QStringLiteral("onvan_sherkat_like  like '*O''Brien*'");
        QTest::newRow("quote doubled in quoted equality")
            << QList<Criterion>{with(code, QStringLiteral("1'2"))} << QStringLiteral("cod_sherkat ='1''2'");
        QTest::newRow("bare equality as typed")
            << QList<Criterion>{{QStringLiteral("cod = "), Form::BareEquality, QStringLiteral("7"), true, false}}
            << QStringLiteral("cod = 7");
        // "۱۲" is written as 12 inside the quotes.
        QTest::newRow("persian digits of a code")
            << QList<Criterion>{with(code, QStringLiteral("۱۲"))} << QStringLiteral("cod_sherkat ='12'");
        QTest::newRow("arabic-indic digits of a number")
            << QList<Criterion>{{QStringLiteral("cod = "), Form::BareEquality, QStringLiteral("٧٠"), true, false}}
            << QStringLiteral("cod = 70");
        QTest::newRow("a name keeps its digits as typed")
            << QList<Criterion>{with(name, QStringLiteral("پارس۲"))} << QStringLiteral("onvan_sherkat_like  like '*پارس۲*'");
        QTest::newRow("switched off is skipped")
            << QList<Criterion>{with(code, QStringLiteral("12"), false), with(name, QStringLiteral("ab"))}
            << QStringLiteral("onvan_sherkat_like  like '*ab*'");
    }

    void builder()
    {
        QFETCH(QList<Criterion>, criteria);
        QFETCH(QString, expected);
        // Compared character for character, so the prefix's double blank in "onvan_sherkat_like
        // like " must survive build.
        QCOMPARE(FilterBuilder::build(criteria), expected);
    }
};

// build needs no application object.
QTEST_APPLESS_MAIN(TestFilterBuilder)
#include "tst_filterbuilder.moc"
