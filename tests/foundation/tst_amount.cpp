/*
 * Data-driven checks of the Amount helpers on whole 64-bit amounts. They cover grouped formatting
 * and its separator, parsing of text in several digit scripts, conversion from QVariant values of
 * many types, and overflow-checked addition and summing. Each _data function lists rows, and its
 * partner fetches one row per run and compares. Rows marked invalid expect an empty optional or a
 * false return, and the expected value is compared only when the row is valid. The bounds of
 * qint64 and an 18-digit value recur throughout, because they expose any path that overflows or
 * passes through double.
 */
#include "amount.h"

#include <QTest>

#include <limits>

namespace {
// The two ends of qint64. INT64_MIN has no positive counterpart, so code that negates it before
// formatting or parsing would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// The largest 18-digit value. It lies well above 2^53, so a double cannot hold it exactly, and it
// catches any conversion that passes through floating point.
constexpr qint64 k18Nines = 999999999999999999LL;
} // namespace

class TestAmount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data();
    void format();
    void formatWithOtherSeparator();
    void roundTrip_data();
    void roundTrip();
    void parse_data();
    void parse();
    void fromVariant_data();
    void fromVariant();
    void add_data();
    void add();
    void sum_data();
    void sum();
};

void TestAmount::format_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    // Zero formats as an empty text, not "0"; parse reads empty text back as 0, so the round trip
    // still holds.
    QTest::newRow("0 -> empty") << qint64(0) << "";
    QTest::newRow("999 has no separator") << qint64(999) << "999";
    QTest::newRow("1000 -> 1,000") << qint64(1000) << "1,000";
    QTest::newRow("-1234 -> -1,234") << qint64(-1234) << "-1,234";
    // Grouping counts digits only: the sign does not start a new group of three.
    QTest::newRow("-999 has no separator after sign") << qint64(-999) << "-999";
    QTest::newRow("18 nines") << k18Nines << "999,999,999,999,999,999";
    QTest::newRow("-18 nines") << -k18Nines << "-999,999,999,999,999,999";
    QTest::newRow("INT64_MAX") << kMax << "9,223,372,036,854,775,807";
    // The magnitude 9,223,372,036,854,775,808 does not fit in qint64, yet it must still be written
    // out in full with its groups.
    QTest::newRow("INT64_MIN") << kMin << "-9,223,372,036,854,775,808";
}

void TestAmount::format()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);

    QCOMPARE(Amount::format(value), text);
}

void TestAmount::formatWithOtherSeparator()
{
    // The separator is a parameter. With U+066C, 1234567 groups as 1, 234, 567 joined by that
    // character.
    QCOMPARE(Amount::format(1234567, QChar(0x066C)), QStringLiteral("1٬234٬567"));
}

void TestAmount::roundTrip_data()
{
    QTest::addColumn<qint64>("value");

    QTest::newRow("0") << qint64(0);
    QTest::newRow("1") << qint64(1);
    QTest::newRow("-1000") << qint64(-1000);
    QTest::newRow("18 nines") << k18Nines;
    QTest::newRow("-18 nines") << -k18Nines;
    // 9007199254740993 rounds to 9007199254740992 as a double, so a round trip through floating
    // point would come back one short.
    QTest::newRow("2^53 + 1, not representable as double") << qint64(9007199254740993LL);
    QTest::newRow("INT64_MAX") << kMax;
    QTest::newRow("INT64_MIN") << kMin;
}

void TestAmount::roundTrip()
{
    QFETCH(qint64, value);

    // The value goes out through format and comes back through parse, so zero passes through the
    // empty text.
    const std::optional<qint64> back = Amount::parse(Amount::format(value));
    QVERIFY(back.has_value());
    QCOMPARE(*back, value);

    // A second path goes through fromVariant, with the plain ungrouped digits from
    // QString::number, since fromVariant refuses grouped text.
    const std::optional<qint64> fromText =
        Amount::fromVariant(QVariant(QString::number(value)));
    QVERIFY(fromText.has_value());
    QCOMPARE(*fromText, value);
}

void TestAmount::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");

    QTest::newRow("1,234") << "1,234" << true << qint64(1234);
    // Extended Arabic-Indic (Persian) digits grouped with U+066C give the same number as Latin
    // digits with commas.
    QTest::newRow("Persian digits with U+066C") << "۱۲۳٬۴۵۶" << true << qint64(123456);
    QTest::newRow("Arabic-Indic digits") << "-٧٨٩" << true << qint64(-789);
    QTest::newRow("mixed scripts") << "1۲٣" << true << qint64(123);
    // Outer spaces are trimmed, while U+00A0 and U+202F inside the number act as group separators:
    // "-1 234 567" reads as -1234567.
    QTest::newRow("spaces incl. no-break as separators")
        << QStringLiteral(" -1\u00A0234\u202F567 ") << true << qint64(-1234567);
    QTest::newRow("leading plus") << "+42" << true << qint64(42);
    QTest::newRow("empty -> 0") << "" << true << qint64(0);
    QTest::newRow("blank -> 0") << "   " << true << qint64(0);
    // Accepted only with its minus sign; the same digits without one are one past INT64_MAX and
    // are refused below.
    QTest::newRow("INT64_MIN") << "-9223372036854775808" << true << kMin;
    QTest::newRow("garbage 12a") << "12a" << false << qint64(0);
    QTest::newRow("INT64_MAX + 1") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("INT64_MIN - 1") << "-9223372036854775809" << false << qint64(0);
    QTest::newRow("20 digits") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("decimal point") << "12.5" << false << qint64(0);
    // The Arabic comma is refused, unlike "," and U+066C above.
    QTest::newRow("Arabic comma U+060C is not a separator") << "1،234" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("double sign") << "--5" << false << qint64(0);
    QTest::newRow("trailing sign") << "5-" << false << qint64(0);
    // Separators with no digit are refused, while empty or blank text reads as 0.
    QTest::newRow("separators only") << ",," << false << qint64(0);
}

void TestAmount::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);

    const std::optional<qint64> result = Amount::parse(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestAmount::fromVariant_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");

    QTest::newRow("invalid -> 0") << QVariant() << true << qint64(0);
    // A null QVariant of a numeric type reads as 0, the same as a QVariant with no type at all.
    QTest::newRow("typed null -> 0") << QVariant(QMetaType::fromType<qlonglong>()) << true << qint64(0);
    QTest::newRow("int") << QVariant(-42) << true << qint64(-42);
    QTest::newRow("qlonglong 18 nines") << QVariant(qlonglong(k18Nines)) << true << k18Nines;
    // One past INT64_MAX held as unsigned is refused rather than wrapped round to a negative
    // value.
    QTest::newRow("qulonglong above INT64_MAX")
        << QVariant(qulonglong(kMax) + 1) << false << qint64(0);
    // Digit strings, as text or as bytes, must come back exactly, which rules out reading them as
    // double.
    QTest::newRow("string 18 nines exact")
        << QVariant(QStringLiteral("999999999999999999")) << true << k18Nines;
    QTest::newRow("string -18 nines exact")
        << QVariant(QStringLiteral("-999999999999999999")) << true << -k18Nines;
    QTest::newRow("bytes 18 nines exact")
        << QVariant(QByteArray("999999999999999999")) << true << k18Nines;
    // A decimal string is accepted when its fraction is all zeros, so "12.000" gives 12 while
    // "12.50" is refused.
    QTest::newRow("string 12.000") << QVariant(QStringLiteral("12.000")) << true << qint64(12);
    QTest::newRow("string leading space") << QVariant(QStringLiteral(" 42")) << true << qint64(42);
    QTest::newRow("string 12.50") << QVariant(QStringLiteral("12.50")) << false << qint64(0);
    QTest::newRow("string exponent") << QVariant(QStringLiteral("1e3")) << false << qint64(0);
    // Unlike parse, fromVariant refuses grouped text.
    QTest::newRow("string grouped") << QVariant(QStringLiteral("1,000")) << false << qint64(0);
    QTest::newRow("string beyond qint64")
        << QVariant(QStringLiteral("9223372036854775808")) << false << qint64(0);
    QTest::newRow("double 12.0") << QVariant(12.0) << true << qint64(12);
    QTest::newRow("double 12.5") << QVariant(12.5) << false << qint64(0);
    // Refused although it is a whole number. From 2^53 on, a double no longer tells neighbouring
    // integers apart.
    QTest::newRow("double 2^53") << QVariant(9007199254740992.0) << false << qint64(0);
    QTest::newRow("double NaN")
        << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << qint64(0);
    // A type with no numeric meaning is refused rather than read as 0.
    QTest::newRow("date") << QVariant(QDate(2025, 3, 21)) << false << qint64(0);
}

void TestAmount::fromVariant()
{
    QFETCH(QVariant, input);
    QFETCH(bool, valid);
    QFETCH(qint64, value);

    const std::optional<qint64> result = Amount::fromVariant(input);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestAmount::add_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("result");

    // 999999999999999999 + 1 = 10^18, still well inside qint64.
    QTest::newRow("18 nines + 1") << k18Nines << qint64(1) << true << qint64(1000000000000000000LL);
    // Operands of opposite sign never overflow: 9223372036854775807 + (-9223372036854775808) = -1.
    QTest::newRow("INT64_MAX + INT64_MIN") << kMax << kMin << true << qint64(-1);
    QTest::newRow("INT64_MAX + 1 overflows") << kMax << qint64(1) << false << qint64(0);
    QTest::newRow("INT64_MIN + -1 overflows") << kMin << qint64(-1) << false << qint64(0);
}

void TestAmount::add()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, ok);
    QFETCH(qint64, result);

    // Presetting out to 77 shows that a refused add leaves its target untouched and writes only on
    // success.
    const qint64 untouched = 77;
    qint64 out = untouched;
    QCOMPARE(Amount::add(a, b, &out), ok);
    QCOMPARE(out, ok ? result : untouched);
}

void TestAmount::sum_data()
{
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("total");

    QTest::newRow("empty") << QList<qint64>() << true << qint64(0);
    // The two large values cancel, leaving 5 - 7 = -2.
    QTest::newRow("mixed signs") << QList<qint64>{k18Nines, -k18Nines, 5, -7} << true << qint64(-2);
    QTest::newRow("INT64_MAX + 1 overflows") << QList<qint64>{kMax, 1} << false << qint64(0);
    // Ten times about 10^18 is about 10^19, past the roughly 9.22 × 10^18 limit.
    QTest::newRow("ten times 18 nines overflows")
        << QList<qint64>(10, k18Nines) << false << qint64(0);
    QTest::newRow("INT64_MIN + -1 overflows") << QList<qint64>{kMin, -1} << false << qint64(0);
    // The total is judged at the end. kMax + 1 passes INT64_MAX midway, yet kMax + 1 - 5 = kMax -
    // 4 is accepted, while {kMax, 1} above is refused because its end is out of range.
    QTest::newRow("running total comes back into range")
        << QList<qint64>{kMax, 1, -5} << true << qint64(kMax - 4);
}

void TestAmount::sum()
{
    QFETCH(QList<qint64>, values);
    QFETCH(bool, valid);
    QFETCH(qint64, total);

    const std::optional<qint64> result = Amount::sum(values);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, total);
}

QTEST_GUILESS_MAIN(TestAmount)
#include "tst_amount.moc"
