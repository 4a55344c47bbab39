#include "entryvalues.h"

#include <QtTest>

// What the number boxes of the deposit screens accept, and the widening of
// a two-digit credit-entry year.
class TestEntryValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("value");
        const QVariant empty;
        QTest::newRow("plain digits") << QStringLiteral("1500000") << true << QVariant(qlonglong(1500000));
        QTest::newRow("typed separators ignored") << QStringLiteral("1,500,000") << true << QVariant(qlonglong(1500000));
        QTest::newRow("pasted with blanks and Arabic separator")
            << QStringLiteral(" 1٬500 000\u00a0") << true << QVariant(qlonglong(1500000));
        QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴۵") << true << QVariant(qlonglong(12345));
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٩٨٧") << true << QVariant(qlonglong(987));
        QTest::newRow("eighteen digits exact")
            << QStringLiteral("999,999,999,999,999,999") << true << QVariant(qlonglong(999999999999999999LL));
        QTest::newRow("empty leaves the column empty") << QString() << true << empty;
        QTest::newRow("blanks leave the column empty") << QStringLiteral("   ") << true << empty;
        QTest::newRow("nineteen digits refused") << QStringLiteral("1000000000000000000") << false << empty;
        QTest::newRow("letters refused") << QStringLiteral("12a4") << false << empty;
        QTest::newRow("Persian letters refused") << QStringLiteral("۱۲ هزار") << false << empty;
        QTest::newRow("sign refused") << QStringLiteral("-500") << false << empty;
        QTest::newRow("fraction refused") << QStringLiteral("12.5") << false << empty;
        QTest::newRow("separators alone refused") << QStringLiteral(",,") << false << empty;
    }

    void readNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, value);
        QVariant out = QStringLiteral("untouched");
        const Status st = EntryValues::readNumber(typed, QStringLiteral("مبلغ سپرده"), &out);
        QCOMPARE(st.ok(), accepted);
        if (accepted) {
            QCOMPARE(out.isNull(), value.isNull());
            QCOMPARE(out.toLongLong(), value.toLongLong());
        } else {
            // The message names the box; the value is not touched.
            QVERIFY2(st.message().contains(QStringLiteral("مبلغ سپرده")), qPrintable(st.message()));
            QCOMPARE(out.toString(), QStringLiteral("untouched"));
        }
    }

    void widenYear_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("today");
        QTest::addColumn<QString>("widened");
        QTest::newRow("93 in 1395") << QStringLiteral("93") << 1395 << QStringLiteral("1393");
        QTest::newRow("05 in 1395") << QStringLiteral("05") << 1395 << QStringLiteral("1405");
        QTest::newRow("99 in 1403") << QStringLiteral("99") << 1403 << QStringLiteral("1399");
        QTest::newRow("Persian 93") << QStringLiteral("۹۳") << 1395 << QStringLiteral("1393");
        QTest::newRow("four digits unchanged") << QStringLiteral("1393") << 1395 << QStringLiteral("1393");
        QTest::newRow("one digit unchanged") << QStringLiteral("9") << 1395 << QStringLiteral("9");
        QTest::newRow("two letters unchanged") << QStringLiteral("ab") << 1395 << QStringLiteral("ab");
        QTest::newRow("empty unchanged") << QString() << 1395 << QString();
    }

    void widenYear()
    {
        QFETCH(QString, typed);
        QFETCH(int, today);
        QFETCH(QString, widened);
        QCOMPARE(EntryValues::widenYear(typed, today), widened);
    }

    void checkDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full date") << QStringLiteral("1393/02/05") << true;
        QTest::newRow("short form kept") << QStringLiteral("1393/2/5") << true;
        QTest::newRow("eleven characters") << QStringLiteral("1393/02/055") << false;
    }

    void checkDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(EntryValues::checkDate(text, QStringLiteral("تاریخ")).ok(), accepted);
    }
};

QTEST_GUILESS_MAIN(TestEntryValues)
#include "tst_entryvalues.moc"
