/*
 * Exercises DateBox behaviour that lives in the widget itself. Typed characters in any digit
 * script are held as ASCII digits. Enter completes the entry and moves focus to the widget given
 * to setNext(), and Tab leaves the text as typed. The box gets a Messages implementation and two
 * callbacks, one returning a two-digit year and one a full date, from which the short entries are
 * completed. ScriptedMessages collects any message, so a test can compare against
 * kDateTooLongMessage.
 */
#include "datebox.h"
#include "dateentry.h"
#include "messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// What only the widget does: Enter completes and moves on; Tab does not complete.
class TestDateBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterCompletesAndMovesOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("message");
        // A lone day takes its month and year from the second callback's date.
        QTest::newRow("short day") << QStringLiteral("5") << QStringLiteral("1393/02/05") << false;
        // Three digits read as a two-digit day followed by a one-digit month.
        QTest::newRow("ddm") << QStringLiteral("152") << QStringLiteral("1393/02/15") << false;
        // Eleven digits are too long, so the text stays as typed and the too-long message is shown
        // once.
        QTest::newRow("eleven characters") << QStringLiteral("12345678901") << QStringLiteral("12345678901") << true;
        QTest::newRow("Persian digits") << QStringLiteral("۱۵") << QStringLiteral("1393/02/15") << false;
        // Arabic-Indic 1503 reads as day 15, month 03.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("١٥٠٣") << QStringLiteral("1393/03/15") << false;
        QTest::newRow("whole date in Persian digits")
            << QStringLiteral("۱۴۰۵/۰۹/۱۵") << QStringLiteral("1405/09/15") << false;
        // Digits convert one by one across scripts: 150293 gives day 15, month 02 and year 93,
        // widened to four digits.
        QTest::newRow("Persian digits, mixed") << QStringLiteral("1۵0۲93") << QStringLiteral("1393/02/15") << false;
    }

    void enterCompletesAndMovesOn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, message);
        ScriptedMessages messages;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new DateBox(messages, [] { return QStringLiteral("93"); },
                                [] { return QStringLiteral("1393/02/11"); });
        auto *after = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(after);
        box->setNext(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
        // Key by key, as a keyboard types them (QTest's key clicks take ASCII only).
        for (const QChar c : typed) {
            // Each character is its own key press carrying the character as text, so the box
            // receives non-ASCII digits as a keyboard sends them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        // Already ASCII before Enter: what the box holds is what a save reads.
        QCOMPARE(box->text(), asciiDigits(typed));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), shown);
        // Only the too-long row expects a message.
        QCOMPARE(messages.texts(), message ? QStringList{kDateTooLongMessage} : QStringList{});
        // The focus move may need event processing, so the check is retried.
        QTRY_VERIFY(after->hasFocus());
    }

    void tabLeavesTextAlone()
    {
        ScriptedMessages messages;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new DateBox(messages, [] { return QStringLiteral("93"); },
                                [] { return QStringLiteral("1393/02/11"); });
        layout->addWidget(box);
        layout->addWidget(new QLineEdit);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("5"));
        // Tab moves on without completing, so the single digit stays.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), QStringLiteral("5"));
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
