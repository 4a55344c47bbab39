/*
 * Checks how ConnectionString treats a password. quoted() must give a value that parses back
 * exactly, whatever characters it holds. Hand-written quoted values with doubled quotes must read
 * as expected. isWholeValue() must tell a placeholder that stands alone from one inside quotes or
 * inside a longer value. scrub() and redacted() must hide the password and leave the other words
 * as they were. Each data-driven test places the value between other pairs, so a quoting slip
 * shows up as a wrong password or a broken neighbour pair.
 */
#include "connectionstring.h"

#include <QtTest>

// A password in a connection string: written so that any character comes
// back whole, and hidden in messages as a whole value without touching the
// other words of the message.
class TestConnectionSecret : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // quoted() gives a value that parses back exactly, the pairs after it
    // untouched.
    void quotedValueReadsBack_data()
    {
        // Each row holds one character a connection-string parser treats specially: the pair
        // separator, either quote, the key/value sign, braces, or blanks at the ends that a
        // trimming reader would drop.
        QTest::addColumn<QString>("value");
        QTest::newRow("semicolon") << QStringLiteral("ab;cd");
        QTest::newRow("double quote inside") << QStringLiteral("a\"b");
        QTest::newRow("double quote first and last") << QStringLiteral("\"ab\"");
        QTest::newRow("single quote first") << QStringLiteral("'ab");
        QTest::newRow("equals sign") << QStringLiteral("k=v;x=y");
        QTest::newRow("braces") << QStringLiteral("{ab}");
        QTest::newRow("blanks around") << QStringLiteral("  ab cd ");
        // Puts every special character together, a backslash included, so quoting that copes with
        // each one alone but not with their mix still fails here.
        QTest::newRow("every sign at once") << QStringLiteral(" p;w\"d'x= y\\z{1} ");
        // This row has no special character, so quoted() must return it unchanged; the end of the
        // test checks that.
        QTest::newRow("plain, left as it is") << QStringLiteral("Secret99");
    }

    void quotedValueReadsBack()
    {
        QFETCH(QString, value);
        // The quoted value sits between Provider and two later pairs. A quote left open, or a
        // separator left bare, would swallow or split User ID and Host.
        const QString text = QStringLiteral("Provider=PostgreSQL;Password=") + ConnectionString::quoted(value)
            + QStringLiteral(";User ID=u;Host=h");
        const ConnectionString cs(text);
        QCOMPARE(cs.password(), value);
        // The neighbour pairs are compared too, because a value could read back right while eating
        // the pair after it.
        QCOMPARE(cs.value(QStringLiteral("User ID")), QStringLiteral("u"));
        QCOMPARE(cs.value(QStringLiteral("Host")), QStringLiteral("h"));
        // Only the plain row expects quoted() to add nothing. The other rows only need to read
        // back, whatever form the quoting takes.
        if (value == u"Secret99")
            QCOMPARE(ConnectionString::quoted(value), value);
    }

    // Strings written by hand: a quote written twice inside quotes stands
    // for itself, in either kind of quotes; what was read before still is.
    void handWrittenQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        // Inside double quotes the doubled double quote yields one quote, and the semicolon stays
        // part of the value, giving a;b"c.
        QTest::newRow("double quotes, one doubled") << QStringLiteral("Password=\"a;b\"\"c\";User ID=u") << QStringLiteral("a;b\"c");
        QTest::newRow("single quotes, one doubled") << QStringLiteral("Password='it''s';User ID=u") << QStringLiteral("it's");
        QTest::newRow("the other quote needs no doubling") << QStringLiteral("Password=\"it's\";User ID=u") << QStringLiteral("it's");
        // Empty quotes give an empty password. QCOMPARE counts a null QString and an empty one as
        // equal, since QString compares contents.
        QTest::newRow("empty quotes") << QStringLiteral("Password=\"\";User ID=u") << QString();
        // A quote that does not open the value is an ordinary character, so the bare value keeps
        // it and ends at the semicolon.
        QTest::newRow("bare value with a quote inside") << QStringLiteral("Password=ab\"cd;User ID=u") << QStringLiteral("ab\"cd");
    }

    void handWrittenQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        const ConnectionString cs(text);
        QCOMPARE(cs.password(), password);
        QCOMPARE(cs.value(QStringLiteral("User ID")), QStringLiteral("u"));
    }

    // A placeholder is quoted only where it stands as the whole value.
    void wholeValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("between = and ;") << QStringLiteral("Password={password};Host=") << true;
        // Blanks between the equals sign, the placeholder and the semicolon do not stop it
        // counting as the whole value.
        QTest::newRow("blanks around") << QStringLiteral("Password = {password} ;Host=") << true;
        QTest::newRow("last in the text") << QStringLiteral("Host=h;Password={password}") << true;
        // The quote just before the placeholder makes the value the quoted text, so the
        // placeholder alone is not the whole value.
        QTest::newRow("already in quotes") << QStringLiteral("Password=\"{password}\";Host=") << false;
        // Followed by a backslash and more text, the placeholder is only part of the Data Source
        // value.
        QTest::newRow("part of a value") << QStringLiteral("Data Source={password}\\db;Host=") << false;
    }

    void wholeValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        const qsizetype at = text.indexOf(QStringLiteral("{password}"));
        // at + 10 is the index just past the placeholder, because {password} is ten characters
        // long.
        QCOMPARE(ConnectionString::isWholeValue(text, at, at + 10), whole);
    }

    // A message keeps its own words whatever the password; the password is
    // hidden whole where it stands as a value.
    void scrub_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("scrubbed");
        // A driver refusal with no key=value password in it, shared by the five rows below.
        const QString refused = QStringLiteral("QPSQL: Unable to connect: connection to server at \"127.0.0.1\", "
                                               "port 5432 failed: FATAL:  password authentication failed for user "
                                               "\"deposit\"");
        // Each of these short passwords occurs in the refusal, inside Unable, connection and other
        // words, and "to" as a word of its own. None stands there as a value, so the refusal must
        // come back unchanged.
        for (const char *p : {"ab", "a", "Un", "connect", "to"})
            QTest::addRow("driver's refusal kept whole, password \"%s\"", p) << QString::fromLatin1(p) << refused << refused;
        QTest::newRow("password key in the message")
            << QStringLiteral("ab") << QStringLiteral("bad option Password=ab;Host=h")
            << QStringLiteral("bad option Password=****;Host=h");
        // Whatever follows a password key is hidden even when it is not this password, here in a
        // lower-case, blank-separated form.
        QTest::newRow("another password key, value not the password")
            << QStringLiteral("ab") << QStringLiteral("conninfo host=h password=zz9 dbname=d")
            << QStringLiteral("conninfo host=h password=**** dbname=d");
        // The whole quoted span is replaced by one mask, doubled quote included, not just the
        // decoded password.
        QTest::newRow("quoted value with the quote doubled")
            << QStringLiteral("a;b\"c") << QStringLiteral("Unable: Password=\"a;b\"\"c\";User ID=u")
            << QStringLiteral("Unable: Password=****;User ID=u");
        // A PWD key followed by a colon counts as well, and the masked value runs to the end of
        // the message, its inner blank included.
        QTest::newRow("pwd with a colon and blanks")
            << QStringLiteral("x y") << QStringLiteral("Login failed, PWD: x y") << QStringLiteral("Login failed, PWD: ****");
        // The password standing as the value of an unrelated key is hidden, while the same letter
        // inside a.b is left.
        QTest::newRow("password as the value of another key")
            << QStringLiteral("a") << QStringLiteral("User ID=a;Data Source=a.b") << QStringLiteral("User ID=****;Data Source=a.b");
        // A password inside double quotes is hidden within them, and the quotes are kept.
        QTest::newRow("password in quotes")
            << QStringLiteral("Un") << QStringLiteral("Unable to log in as \"Un\"") << QStringLiteral("Unable to log in as \"****\"");
        // The same holds with guillemets, in right-to-left text.
        QTest::newRow("password in guillemets")
            << QStringLiteral("ab") << QStringLiteral("رمز «ab» پذيرفته نشد") << QStringLiteral("رمز «****» پذيرفته نشد");
        // A password with signs in it is hidden even when it stands alone and not as a key's
        // value.
        QTest::newRow("distinctive password on its own")
            << QStringLiteral("s3cr;t") << QStringLiteral("login s3cr;t failed") << QStringLiteral("login **** failed");
        // The same kind of password is kept when it is only part of a longer run of digits.
        QTest::newRow("distinctive password inside a word kept")
            << QStringLiteral("1234") << QStringLiteral("port 12345 refused") << QStringLiteral("port 12345 refused");
    }

    void scrub()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, scrubbed);
        // The password goes last, quoted as needed. It is compared after parsing first, so a
        // failed scrub cannot come from a wrong parse.
        const ConnectionString cs(QStringLiteral("Provider=PostgreSQL;Host=h;User ID=u;Password=")
                                  + ConnectionString::quoted(password));
        QCOMPARE(cs.password(), password);
        QCOMPARE(cs.scrub(message), scrubbed);
    }

    // The redacted text hides the password and gives back the others as
    // they parse.
    void redactedReadsBack()
    {
        // Password and Data Source both hold a semicolon inside quotes, so the redacted text must
        // keep the quoting of the value it does not hide.
        const ConnectionString cs(QStringLiteral("Provider=PostgreSQL;Password=\"p;w\";Data Source=\"a;b\";User ID=ab"));
        const ConnectionString back(cs.redacted());
        // The mask reads back as the password, which shows it replaced the quoted value whole.
        QCOMPARE(back.password(), QStringLiteral("****"));
        QCOMPARE(back.value(QStringLiteral("Data Source")), QStringLiteral("a;b"));
        QCOMPARE(back.value(QStringLiteral("User ID")), QStringLiteral("ab"));
    }
};

QTEST_MAIN(TestConnectionSecret)
#include "tst_connectionsecret.moc"
