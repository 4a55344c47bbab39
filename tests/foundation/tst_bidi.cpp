/*
 * Tests isolatePaths on Persian messages, given as pairs of input text and expected text. A path,
 * inside guillemets or bare, must come back wrapped between the characters U+202A and U+202C.
 * Dates, words joined by a slash, an unclosed guillemet and text that is already wrapped must come
 * back unchanged.
 */
#include "bidi.h"

#include <QtTest>

// Paths inside Persian messages become left-to-right islands; nothing else changes.
class TestBidi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isolatePaths_data()
    {
        const QString lri(QChar(0x202A)); // left-to-right embedding
        const QString pdi(QChar(0x202C)); // its end
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("path between guillemets")
            << QStringLiteral("فايل تنظيمات «/tmp/run/deposit.ini» پيدا نشد")
            << QStringLiteral("فايل تنظيمات «") + lri + QStringLiteral("/tmp/run/deposit.ini") + pdi + QStringLiteral("» پيدا نشد");
        // A path with blanks is wrapped whole up to the closing guillemet, not cut at its first
        // blank.
        QTest::newRow("Windows path with spaces")
            << QStringLiteral("پوشه «C:\\Program Files\\سپرده» وجود ندارد")
            << QStringLiteral("پوشه «") + lri + QStringLiteral("C:\\Program Files\\سپرده") + pdi + QStringLiteral("» وجود ندارد");
        // A bare path ends before the colon, which stays outside the wrapping.
        QTest::newRow("bare path before a colon")
            << QStringLiteral("فايل /home/x/a.xls: دسترسي نيست")
            << QStringLiteral("فايل ") + lri + QStringLiteral("/home/x/a.xls") + pdi + QStringLiteral(": دسترسي نيست");
        QTest::newRow("relative path")
            << QStringLiteral("در ./data/deposit.db")
            << QStringLiteral("در ") + lri + QStringLiteral("./data/deposit.db") + pdi;
        // Digits with slashes stay unwrapped, whether inside guillemets or bare.
        QTest::newRow("date stays") << QStringLiteral("تاريخ «1405/09/22» و 1405/09/23")
                                    << QStringLiteral("تاريخ «1405/09/22» و 1405/09/23");
        // Between guillemets a single slash is enough for wrapping, even after Persian letters.
        QTest::newRow("any slash between guillemets") << QStringLiteral("شركت «عمران/» ثبت شد")
                                              << QStringLiteral("شركت «") + lri + QStringLiteral("عمران/") + pdi + QStringLiteral("» ثبت شد");
        QTest::newRow("words with a slash inside") << QStringLiteral("سپرده حسن انجام کار/بيمه")
                                                   << QStringLiteral("سپرده حسن انجام کار/بيمه");
        // With no closing guillemet nothing is wrapped.
        QTest::newRow("unclosed guillemet") << QStringLiteral("«/tmp/a") << QStringLiteral("«/tmp/a");
        // Text already wrapped must not be wrapped a second time.
        QTest::newRow("already embedded")
            << QStringLiteral("«") + lri + QStringLiteral("/tmp/a") + pdi + QStringLiteral("»")
            << QStringLiteral("«") + lri + QStringLiteral("/tmp/a") + pdi + QStringLiteral("»");
    }

    void isolatePaths()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The `::` is needed, because inside this class the unqualified name would find the test
        // slot isolatePaths itself.
        QCOMPARE(::isolatePaths(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestBidi)
#include "tst_bidi.moc"
