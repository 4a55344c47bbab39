/*
 * Checks KeyboardRule::apply: the rule is given a callback that records each layout it asks for,
 * and only the exact, case-sensitive system text "xp" leads to one request, for "00000429"; upper
 * case, a trailing blank, other text or an empty text ask for nothing.
 */
#include "keyboardrule.h"

#include <QtTest>

// Only an organisation whose system is exactly "xp" switches to the Persian layout.
class TestKeyboardRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksForPersianLayoutOnlyOnXp_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("requested");
        QTest::newRow("xp") << "xp" << QStringList{"00000429"};
        QTest::newRow("upper case") << "XP" << QStringList{};
        QTest::newRow("trailing blank") << "xp " << QStringList{};
        QTest::newRow("other system") << "7" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void asksForPersianLayoutOnlyOnXp()
    {
        QFETCH(QString, system);
        QFETCH(QStringList, requested);
        QStringList asked;
        // The lambda adds to asked by reference, so every request made during apply shows in the
        // list compared next.
        KeyboardRule rule([&](const QString &layout) { asked << layout; });
        rule.apply(system);
        QCOMPARE(asked, requested);
    }
};

QTEST_MAIN(TestKeyboardRule)
#include "tst_keyboardrule.moc"
