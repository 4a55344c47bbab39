/*
 * Tests the Persian text helpers. fold replaces Arabic yeh, alef maksura and Arabic kaf with their
 * Persian forms, one character for one. contains and equal match text after that folding, and
 * compare and sortKey order text alphabetically in Persian. Sorting is checked both with compare
 * and with sort keys, and the two orders must agree with each other and with a fixed ranking of
 * names. rankedNames is the only place that ranking is written; ranksOf and shuffledNames both
 * build on it, so a new name is added there alone.
 */
#include "persiantext.h"

#include <QtTest>

#include <algorithm>

// Yeh and kaf in either form, and Persian alphabetical order.
class TestPersianText : public QObject
{
    Q_OBJECT

private:
    // Names in Persian order; the names of one group are equal.
    static QList<QStringList> rankedNames()
    {
        // Groups of two hold the same name spelled with the Arabic and the Persian kaf, or yeh, so
        // both spellings share one rank.
        return {
            {QStringLiteral("آرش")},
            {QStringLiteral("بابک")},
            {QStringLiteral("پرويز")},
            {QStringLiteral("تقي")},
            {QStringLiteral("جواد")},
            {QStringLiteral("چنگيز")},
            {QStringLiteral("ژاله")},
            {QStringLiteral("سارا")},
            {QStringLiteral("کاوه"), QStringLiteral("كاوه")},
            {QStringLiteral("گلاره")},
            {QStringLiteral("يزدان"), QStringLiteral("یزدان")},
        };
    }

    // The rank of each name of `sorted`, which must hold every ranked name.
    static QList<int> ranksOf(const QStringList &sorted)
    {
        const QList<QStringList> ranked = rankedNames();
        QList<int> out;
        for (const QString &name : sorted) {
            for (int r = 0; r < ranked.size(); ++r) {
                // A name in no group adds no rank, so a list holding a name missing from the
                // ranking comes out shorter and fails the comparison.
                if (ranked[r].contains(name))
                    out << r;
            }
        }
        return out;
    }

    static QStringList shuffledNames()
    {
        QStringList names;
        for (const QStringList &group : rankedNames())
            names << group;
        // Backwards and then every other one: far from any order.
        std::reverse(names.begin(), names.end());
        // With 13 names, the reversed list's indices 0, 2, …, 12 come first (7 names), then 1, 3,
        // …, 11 (6 names).
        QStringList mixed;
        for (int i = 0; i < names.size(); i += 2)
            mixed << names[i];
        for (int i = 1; i < names.size(); i += 2)
            mixed << names[i];
        return mixed;
    }

private Q_SLOTS:
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("arabic yeh") << QStringLiteral("علي رضايي") << QStringLiteral("علی رضایی");
        QTest::newRow("alef maksura") << QStringLiteral("مصطفى") << QStringLiteral("مصطفی");
        QTest::newRow("arabic kaf") << QStringLiteral("شركت كوير") << QStringLiteral("شرکت کویر");
        QTest::newRow("persian forms stay") << QStringLiteral("شرکت کویر") << QStringLiteral("شرکت کویر");
        QTest::newRow("other letters and latin case stay")
            << QStringLiteral("ۀ ة ئ ه Acme 12") << QStringLiteral("ۀ ة ئ ه Acme 12");
        QTest::newRow("empty") << QString() << QString();
    }

    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(PersianText::fold(text), folded);
        // Folding never changes the length, so positions found in folded text hold in the
        // original.
        QCOMPARE(PersianText::fold(text).size(), text.size());
    }

    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<bool>("equal");
        QTest::newRow("persian query, arabic text")
            << QStringLiteral("عمران سازان كوير") << QStringLiteral("عمران سازان کویر") << true << true;
        QTest::newRow("arabic query, persian text")
            << QStringLiteral("عمران سازان کویر") << QStringLiteral("عمران سازان كوير") << true << true;
        QTest::newRow("a piece in the other form")
            << QStringLiteral("شركت ساختماني البرز") << QStringLiteral("ساختمانی") << true << false;
        // contains ignores Latin letter case while equal does not, which is why the two flags
        // differ here.
        QTest::newRow("latin case ignored by contains only")
            << QStringLiteral("Acme Co") << QStringLiteral("acme co") << true << false;
        QTest::newRow("other letters differ") << QStringLiteral("کاوه") << QStringLiteral("گاوه") << false << false;
        // Hamza yeh is not folded, so it never matches a plain yeh.
        QTest::newRow("yeh is not hamza yeh") << QStringLiteral("ئیلا") << QStringLiteral("یيلا") << false << false;
    }

    void matching()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QFETCH(bool, contains);
        QFETCH(bool, equal);
        QCOMPARE(PersianText::contains(text, part), contains);
        QCOMPARE(PersianText::equal(text, part), equal);
        QCOMPARE(PersianText::equal(part, text), equal);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Each of these letters has a character code beyond the letter it precedes.
        QTest::newRow("پ before ت") << QStringLiteral("پرويز") << QStringLiteral("تقي") << -1;
        QTest::newRow("چ before ح") << QStringLiteral("چنگيز") << QStringLiteral("حسن") << -1;
        QTest::newRow("ژ before س") << QStringLiteral("ژاله") << QStringLiteral("سارا") << -1;
        QTest::newRow("ک before ل") << QStringLiteral("کاوه") << QStringLiteral("لادن") << -1;
        QTest::newRow("گ before ل") << QStringLiteral("گلاره") << QStringLiteral("لادن") << -1;
        QTest::newRow("ک before گ") << QStringLiteral("كاوه") << QStringLiteral("گلاره") << -1;
        // Once folded to the Persian form, yeh sorts after waw, as the last letter of the
        // alphabet.
        QTest::newRow("arabic yeh after و") << QStringLiteral("يزدان") << QStringLiteral("وحيد") << 1;
        QTest::newRow("the two kafs equal") << QStringLiteral("كاوه") << QStringLiteral("کاوه") << 0;
        QTest::newRow("the three yehs equal") << QStringLiteral("مصطفى علي") << QStringLiteral("مصطفی علی") << 0;
        QTest::newRow("latin case ignored") << QStringLiteral("ACME co") << QStringLiteral("acme CO") << 0;
        // Digits are compared by value: 9 comes before 10, though its first character is greater
        // than 1.
        QTest::newRow("numbers by value") << QStringLiteral("قطعه 9") << QStringLiteral("قطعه 10") << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // compare may return any int, so only its sign is checked: -1, 0 or 1.
        const auto signOf = [](int x) { return (x > 0) - (x < 0); };
        QCOMPARE(signOf(PersianText::compare(a, b)), sign);
        // Swapping the arguments must flip the sign, and equal pairs must stay equal.
        QCOMPARE(signOf(PersianText::compare(b, a)), -sign);
        // Plain string comparison of the two sort keys must give the same order as compare.
        QCOMPARE(signOf(PersianText::sortKey(a).compare(PersianText::sortKey(b))), sign);
    }

    void sortsNamesInPersianOrder()
    {
        const QStringList names = shuffledNames();
        QStringList byCompare = names;
        std::stable_sort(byCompare.begin(), byCompare.end(),
                         [](const QString &a, const QString &b) { return PersianText::compare(a, b) < 0; });
        QStringList byKey = names;
        std::stable_sort(byKey.begin(), byKey.end(), [](const QString &a, const QString &b) {
            return PersianText::sortKey(a).compare(PersianText::sortKey(b)) < 0;
        });
        // 13 names in 11 ranks: ranks 8 and 10 appear twice for the two spellings of kaf and yeh.
        const QList<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 10};
        QCOMPARE(ranksOf(byCompare), expected);
        QCOMPARE(ranksOf(byKey), expected);
        // Both sorts are stable and start from the same list, so names of equal rank keep the same
        // relative order and the two lists match exactly.
        QCOMPARE(byKey, byCompare);
        // Character codes alone put the Persian letters after all the others.
        QStringList byCode = names;
        std::sort(byCode.begin(), byCode.end());
        // The plain sort by character code is the control: it must not reach the Persian order.
        QVERIFY(ranksOf(byCode) != expected);
    }
};

// No application object is built, since these helpers need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestPersianText)
#include "tst_persiantext.moc"
