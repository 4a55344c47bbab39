/*
 * Checks that text typed into a field through RecordSet is either refused, leaving nothing stored,
 * or stored and read back unchanged. It also checks how StoredText::visible() and
 * StoredText::escaped() render stored text. initTestCase_data turns every engine from
 * TestDatabase::engines() into a global row, so each test runs once per engine. init opens a fresh
 * TestDatabase for each test and cleanup drops it. Values are read back through a second
 * connection so that the comparison sees what the database holds.
 */
#include "recordset.h"
#include "storedtext.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

// What a text field may hold, through the record set every screen, the
// tool and the letters write with, on every engine the run offers; and
// how a stored text is shown and written to a terminal.
class TestStoredText : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_t;

    // Counts the rows of a table through a callback query, with the table name quoted by the
    // engine's own dialect.
    int countRows(const QString &table)
    {
        // Starting at -1 means a callback that never runs still yields -1, not a false zero.
        int n = -1;
        const Status st = m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM ") + m_t->db().dialect().quote(table),
                                         {}, [&](const QSqlQuery &q) { n = q.value(0).toInt(); });
        // A failed query gives -1, so a refusal check that expects 0 rows cannot pass on a broken
        // count.
        return st.ok() ? n : -1;
    }

    // The escaping of StoredText::escaped() read back.
    static QString unescaped(const QString &text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\\') {
                out += text[i];
                continue;
            }
            // Pre-increment moves i from the backslash onto the escape kind, so the digits start
            // at i + 1.
            const QChar kind = text[++i];
            if (kind == u'x' || kind == u'u') {
                const int digits = kind == u'x' ? 2 : 4;
                out += QChar(char16_t(text.mid(i + 1, digits).toUInt(nullptr, 16)));
                // This leaves i on the last hex digit; the loop's ++i then steps past it.
                i += digits;
            } else {
                out += kind == u't' ? u'\t' : kind == u'n' ? u'\n' : kind == u'r' ? u'\r' : kind.unicode();
            }
        }
        return out;
    }

private Q_SLOTS:
    // Each engine is one global row, and QFETCH_GLOBAL in init reads it back for every test
    // function.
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
        // On failure, why holds the reason, which QVERIFY2 prints.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
    }

    // Dropping the database after each test keeps rows of one test from reaching the next.
    void cleanup() { m_t.reset(); }

    // A new row with one text typed: refused with the box named and
    // nothing stored, or stored and read back exactly as typed.
    void recordLayer_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption"); // as a screen names the box; empty: none given
        QTest::addColumn<QString>("text");
        // When the code is given, the post must fail and its message must carry both this code and
        // the field's name.
        QTest::addColumn<QString>("refusedCode"); // empty: stored

        const QString seporde = QStringLiteral("seporde");
        const QString lines = QStringLiteral("riz_seporde");
        const QString message = QStringLiteral("Message");
        const QString contract = QStringLiteral("gharardad");
        const QString remarks = QStringLiteral("tozihat");
        const QString company = QStringLiteral("onvan_sherkat");
        const QString box = QStringLiteral("شماره قرارداد");
        // The code arrives as a C string; "" becomes an empty QString, which marks a row that must
        // be stored.
        auto row = [&](const char *name, const QString &table, const QString &field, const QString &caption,
                       const QString &text, const char *code) {
            QTest::newRow(name) << table << field << caption << text << QString::fromLatin1(code);
        };
        // Direction controls, in every kind of field.
        row("right-to-left override in a contract number", seporde, contract, box, QStringLiteral("RV\u202E9876-"),
            "U+202E");
        row("left-to-right embedding in a contract number", seporde, contract, box, QStringLiteral("\u202A12-34"),
            "U+202A");
        row("right-to-left isolate in an account number", lines, QStringLiteral("shoamre_hesab"), QString(),
            QStringLiteral("IR55-0123\u20679876-5432"), "U+2067");
        row("pop directional isolate in remarks", seporde, remarks, QString(), QStringLiteral("ab\u2069c"), "U+2069");
        row("left-to-right mark in a company name", seporde, company, QString(), QStringLiteral("\u200Eشركت"),
            "U+200E");
        row("right-to-left mark in a subject", seporde, QStringLiteral("mozo_gharardad"), QString(),
            QStringLiteral("x\u200F"), "U+200F");
        row("Arabic letter mark in remarks", seporde, remarks, QString(), QStringLiteral("١٢\u061C٣"), "U+061C");
        row("right-to-left override in a message", message, QStringLiteral("text"), QString(),
            QStringLiteral("see \u202Eabc"), "U+202E");
        // Control characters: ESC and BEL everywhere, tab and line ends but in several lines.
        row("escape sequence in remarks", seporde, remarks, QString(), QStringLiteral("\x1b[31mred"), "U+001B");
        row("bell in a company name", seporde, company, QString(), QStringLiteral("a\x07"), "U+0007");
        row("null character in remarks", seporde, remarks, QString(), QString(QChar(u'\0')) + u'x', "U+0000");
        row("delete in a letter number", lines, QStringLiteral("sh_name"), QString(), QStringLiteral("12\x7f"),
            "U+007F");
        row("C1 control sequence introducer in remarks", seporde, remarks, QString(), QStringLiteral("\u009B31m"),
            "U+009B");
        row("line separator in remarks", seporde, remarks, QString(), QStringLiteral("a\u2028b"), "U+2028");
        row("tab in remarks", seporde, remarks, QString(), QStringLiteral("a\tb"), "U+0009");
        row("line feed in a contract number", seporde, contract, box, QStringLiteral("12\n34"), "U+000A");
        row("escape in a message", message, QStringLiteral("text"), QString(), QStringLiteral("\x1b]0;x\x07"),
            "U+001B");
        // The same line feed and tab that the contract number refuses are stored here, because
        // this field takes several lines.
        row("line feed and tab in a message", message, QStringLiteral("text"), QString(),
            QStringLiteral("سلام\n\tخداحافظ\r\n"), "");
        // Zero-width characters: refused in numbers, codes and dates only.
        row("zero-width space in a contract number", seporde, contract, box, QStringLiteral("12\u200B34"), "U+200B");
        row("zero-width non-joiner in a contract number", seporde, contract, box, QStringLiteral("12\u200C34"),
            "U+200C");
        row("zero-width joiner in a document number", lines, QStringLiteral("sanad"), QString(),
            QStringLiteral("\u200D77"), "U+200D");
        row("word joiner in a line date", lines, QStringLiteral("tarikh"), QString(), QStringLiteral("1405/01\u2060/05"),
            "U+2060");
        row("byte order mark in an organisation account", QStringLiteral("masolin"),
            QStringLiteral("sh_hesab_tamalok"), QString(), QStringLiteral("\uFEFF0101"), "U+FEFF");
        // The same non-joiner refused in a contract number is kept in a company name.
        row("zero-width non-joiner in a company name", seporde, company, QString(),
            QStringLiteral("راه\u200Cسازي جاده\u200Cگستر"), "");
        row("zero-width joiner in remarks", seporde, remarks, QString(), QStringLiteral("ه\u200D"), "");
        // Persian digits and a slash pass the same field that refuses zero-width characters, so
        // refusal goes by code point, not by script.
        row("Persian digits and slash in a contract number", seporde, contract, box, QStringLiteral("۱۴۰۵/۹۰۰-ب"), "");
    }

    void recordLayer()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, refusedCode);

        RecordSet rs(m_t->db(), table);
        // Captions are set only when the data gives one; otherwise the message must fall back to
        // the field name.
        if (!caption.isEmpty())
            rs.setCaptions({{field, caption}});
        QVERIFY(rs.open().ok());
        QVERIFY(rs.append().ok());
        QVERIFY(rs.setValue(field, text).ok());
        const Status st = rs.post();
        if (!refusedCode.isEmpty()) {
            QVERIFY(!st.ok());
            // The name is looked for between « and », as the refusal message quotes the box.
            QVERIFY2(st.message().contains(u'«' + (caption.isEmpty() ? field : caption) + u'»'),
                     qPrintable(st.message()));
            QVERIFY2(st.message().contains(refusedCode), qPrintable(st.message()));
            QCOMPARE(rs.state(), RecordSet::State::Insert); // the typed row stays to be mended
            // Counting through the database, not the record set, proves that nothing reached the
            // table.
            QCOMPARE(countRows(table), 0);
            return;
        }
        QVERIFY2(st.ok(), qPrintable(st.message()));
        // Reading through a second connection compares the committed value rather than the record
        // set's own buffer.
        auto other = m_t->connectAgain();
        RecordSet back(*other, table);
        QVERIFY(back.open().ok());
        QCOMPARE(back.count(), 1);
        QCOMPARE(back.value(field).toString(), text);
    }

    // A value stored before these checks: its row still saves when that
    // field is written again unchanged (the refund sheet rewrites a line's
    // account so), and a change to it is checked.
    void storedValueWrittenAgainUnchanged()
    {
        const QString account = QStringLiteral("IR55-0123\u202E9876-5432");
        // The raw INSERT bypasses RecordSet, so a value containing U+202E is stored even though
        // the record layer would refuse it as typed.
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO riz_seporde (gharardad, shoamre_hesab) VALUES (?, ?)"),
                          {QStringLiteral("100"), account})
                    .ok());
        RecordSet rs(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(rs.open().ok());
        // Writing the identical value back must not trigger the check, so the post that also
        // changes bank succeeds.
        QVERIFY(rs.setValue(QStringLiteral("shoamre_hesab"), account).ok());
        QVERIFY(rs.setValue(QStringLiteral("bank"), QStringLiteral("ملت")).ok());
        const Status kept = rs.post();
        QVERIFY2(kept.ok(), qPrintable(kept.message()));
        // Appending '1' makes the account a real change, so the same U+202E is now checked and the
        // post is refused.
        QVERIFY(rs.setValue(QStringLiteral("shoamre_hesab"), QString(account + u'1')).ok());
        QVERIFY(!rs.post().ok());
        // Cancel discards the refused edit; the reread below must show the first post's values.
        rs.cancel();
        auto other = m_t->connectAgain();
        RecordSet back(*other, QStringLiteral("riz_seporde"));
        QVERIFY(back.open().ok());
        QCOMPARE(back.value(QStringLiteral("shoamre_hesab")).toString(), account);
        QCOMPARE(back.value(QStringLiteral("bank")).toString(), QStringLiteral("ملت"));
    }

    // What a report or a grid shows of a stored text, and what the tool writes of it.
    void shownAndEscaped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("escaped");
        // The override is shown as a visible ‹U+202E› marker and escaped with lowercase hex.
        QTest::newRow("override in a contract number")
            << QStringLiteral("RV\u202E9876-") << QStringLiteral("RV‹U+202E›9876-") << QStringLiteral("RV\\u202e9876-");
        QTest::newRow("terminal title and colour")
            << QStringLiteral("\x1b]0;x\x07\x1b[31mred") << QStringLiteral("‹U+001B›]0;x‹U+0007›‹U+001B›[31mred")
            << QStringLiteral("\\x1b]0;x\\x07\\x1b[31mred");
        QTest::newRow("C1 and byte order mark")
            << QStringLiteral("\u009B1\uFEFF") << QStringLiteral("‹U+009B›1‹U+FEFF›") << QStringLiteral("\\x9b1\\ufeff");
        // Tab and line ends are shown as they are but escaped. The backslash is doubled, so the
        // literal text "\x1b" is not read back as ESC.
        QTest::newRow("tab, line ends and backslash")
            << QStringLiteral("a\tb\r\nc\\x1b") << QStringLiteral("a\tb\r\nc\\x1b")
            << QStringLiteral("a\\tb\\r\\nc\\\\x1b");
        // A non-joiner inside Persian text is left alone in both forms.
        QTest::newRow("Persian with non-joiner")
            << QStringLiteral("راه\u200Cسازي") << QStringLiteral("راه\u200Cسازي") << QStringLiteral("راه\u200Cسازي");
    }

    void shownAndEscaped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, escaped);
        QCOMPARE(StoredText::visible(stored), shown);
        QCOMPARE(StoredText::escaped(stored), escaped);
        // Decoding the escaped form must give back the stored text, so escaped() loses nothing.
        QCOMPARE(unescaped(escaped), stored);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestStoredText)
#include "tst_storedtext.moc"
