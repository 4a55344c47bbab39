/*
 * Checks the password helpers against one another: hash turns a password into a stored string at a
 * given cost, isHash tells whether a stored string looks like a hash, verify checks a typed
 * attempt against a stored string, and sameSecret compares two plain secrets. Each *_data function
 * fills a table of rows, and the test function of the same name runs once per row, reading that
 * row's columns with QFETCH. Most rows hash at the minimum cost to keep the run short; only the
 * column-size test also tries the interactive cost.
 */
#include "passwordhash.h"

#include <QTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verifiesOnlyTheSamePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("same ascii") << QStringLiteral("s3cret!") << QStringLiteral("s3cret!") << true;
        QTest::newRow("other ascii") << QStringLiteral("s3cret!") << QStringLiteral("s3cret?") << false;
        QTest::newRow("letter case differs") << QStringLiteral("Secret") << QStringLiteral("secret") << false;
        QTest::newRow("empty attempt") << QStringLiteral("s3cret!") << QString() << false;
        QTest::newRow("trailing blank") << QStringLiteral("s3cret!") << QStringLiteral("s3cret! ") << false;
        // Persian digits typed as ASCII digits are accepted, so verify treats the two digit forms
        // alike before it compares; a different digit still fails, as the next row shows.
        QTest::newRow("same persian") << QStringLiteral("رمز عبور ۱۴۰۵") << QStringLiteral("رمز عبور ۱۴۰۵") << true;
        QTest::newRow("persian digits, ascii typed") << QStringLiteral("رمز۱۲۳") << QStringLiteral("رمز123") << true;
        QTest::newRow("persian digits, other ascii typed") << QStringLiteral("رمز۱۲۳") << QStringLiteral("رمز124") << false;
        // Unlike the search helpers, passwords keep the two forms of yeh apart.
        QTest::newRow("arabic vs persian yeh") << QStringLiteral("مدير") << QStringLiteral("مدیر") << false;
    }

    void verifiesOnlyTheSamePassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, attempt);
        QFETCH(bool, accepted);

        // Each row is hashed fresh, so the row also checks that hash gives a string that isHash
        // recognises.
        const QString stored = PasswordHash::hash(password, PasswordHash::minimum());
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(PasswordHash::verify(stored, attempt), accepted);
    }

    void rejectsStoredValuesThatAreNotHashes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("looksLikeHash");

        const QString real = PasswordHash::hash(QStringLiteral("secret"), PasswordHash::minimum());
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("password kept as plain text") << QStringLiteral("secret") << false;
        // This row and the ones after it keep a hash's shape, so isHash is expected true, yet
        // verify must still reject each of them.
        QTest::newRow("prefix only") << QStringLiteral("$argon2id$") << true;
        QTest::newRow("hash cut short") << real.left(real.size() - 5) << true;
        QString changed = real;
        // Swaps the tenth character from the end for A, or for B if it already was A, so the
        // length stays the same but the content no longer matches.
        changed[changed.size() - 10] = changed[changed.size() - 10] == u'A' ? u'B' : u'A';
        QTest::newRow("hash with a changed letter") << changed << true;
        QTest::newRow("hash with text after it") << real + QStringLiteral("xyz") << true;
        QTest::newRow("longer than any hash") << real + QString(200, u'A') << true;
    }

    void rejectsStoredValuesThatAreNotHashes()
    {
        QFETCH(QString, stored);
        QFETCH(bool, looksLikeHash);

        QCOMPARE(PasswordHash::isHash(stored), looksLikeHash);
        // Whatever isHash says, no row may verify against the very password the real hash was made
        // from.
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("secret")));
    }

    void samePasswordHashesDifferently()
    {
        const QString password = QStringLiteral("رمز");
        const QString first = PasswordHash::hash(password, PasswordHash::minimum());
        const QString second = PasswordHash::hash(password, PasswordHash::minimum());
        QVERIFY(!first.isEmpty());
        // Two hashes of one password differ, yet both verify, so each stored string carries what
        // verify needs to check it.
        QVERIFY(first != second);
        QVERIFY(PasswordHash::verify(first, password));
        QVERIFY(PasswordHash::verify(second, password));
    }

    // user_pas.password holds 255 characters.
    void hashFitsThePasswordColumn_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("password");

        // A thousand characters, far past the column's 255, shows that the stored length does not
        // grow with the password.
        const QString longPersian = QString(1000, QChar(0x06F9));
        QTest::newRow("minimum cost") << false << longPersian;
        QTest::newRow("interactive cost") << true << longPersian;
    }

    void hashFitsThePasswordColumn()
    {
        QFETCH(bool, interactive);
        QFETCH(QString, password);

        const PasswordHash::Cost cost = interactive ? PasswordHash::interactive() : PasswordHash::minimum();
        const QString stored = PasswordHash::hash(password, cost);
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // On failure the hash itself is printed, so its length can be seen.
        QVERIFY2(stored.size() <= 255, qPrintable(stored));
        QVERIFY(PasswordHash::verify(stored, password));
    }

    void costBelowMinimumGivesEmptyHash()
    {
        // Zero as the first cost member, with memory at its minimum, is below what hash accepts,
        // and hash must then give an empty string.
        const PasswordHash::Cost tooCheap{0, PasswordHash::minimum().memLimit};
        QVERIFY(PasswordHash::hash(QStringLiteral("secret"), tooCheap).isEmpty());
    }

    void sameSecret_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << QStringLiteral("رمز-1234") << QStringLiteral("رمز-1234") << true;
        QTest::newRow("one letter off") << QStringLiteral("رمز-1235") << QStringLiteral("رمز-1234") << false;
        QTest::newRow("a prefix of it") << QStringLiteral("رمز") << QStringLiteral("رمز-1234") << false;
        QTest::newRow("longer than it") << QStringLiteral("رمز-12345") << QStringLiteral("رمز-1234") << false;
        QTest::newRow("empty against a secret") << QString() << QStringLiteral("x") << false;
        QTest::newRow("the other form of yeh") << QStringLiteral("مدیر") << QStringLiteral("مدير") << false;
    }

    void sameSecret()
    {
        QFETCH(QString, typed);
        QFETCH(QString, secret);
        QFETCH(bool, same);
        QCOMPARE(PasswordHash::sameSecret(typed, secret), same);
        // Swapping the two arguments must not change the answer.
        QCOMPARE(PasswordHash::sameSecret(secret, typed), same);
    }
};

// No application object is built, since nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
