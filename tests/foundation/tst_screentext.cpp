/*
 * Tests how Persian text is prepared for the screen. technicalWords finds the spans that must be
 * shown as written: paths, file names, hosts, ports, key names and versions, but not counts,
 * dates, amounts or years inside a sentence. rightToLeftLines prefixes a right-to-left mark to
 * lines that a Latin or path start would otherwise lay out left to right. ScreenText::sentence,
 * shown in a real QMessageBox, must keep the text and give the ASCII-digit face to the technical
 * spans only. Captions switch face when their text changes, and line edits fold Persian and
 * Arabic-Indic digits except in passwords and Persian sentences.
 */
#include "bidi.h"
#include "digitglyphs.h"
#include "screenfont.h"
#include "screentext.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// U+200F, the Unicode right-to-left mark.
const QChar kRlm(0x200F);

// Turns each span into its substring, in order, so spans compare as text.
QStringList spanTexts(const QString &text)
{
    QStringList out;
    for (const TextSpan &s : technicalWords(text))
        out << text.mid(s.start, s.length);
    return out;
}

} // namespace

// Persian sentences read from their start whatever they begin with; what
// must be copied exactly shows the digits it holds; boxes hold one kind of digit.
class TestScreenText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // apply() returns false when the fonts are not built in; the whole test case stops there.
        QVERIFY2(ScreenFont::apply(), "the screen faces are not built in (scripts/fonts.sh)");
    }

    void technicalWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("technical");
        QTest::newRow("picture path") << QStringLiteral("فايل تصوير «/home/dafter/pictures/30.jpg» پيدا نشد")
                                      << QStringList{QStringLiteral("/home/dafter/pictures/30.jpg")};
        // Spaces and Persian letters inside a path stay within its single span.
        QTest::newRow("windows path with spaces")
            << QStringLiteral("فايل «C:\\Program Files\\سپرده\\logo2.jpg» تصوير JPEG نيست")
            << QStringList{QStringLiteral("C:\\Program Files\\سپرده\\logo2.jpg")};
        QTest::newRow("file name") << QStringLiteral("تصوير 30.jpg خوانده نشد") << QStringList{QStringLiteral("30.jpg")};
        // Several spans come in text order: the quoted server, the host inside the driver's
        // English message, and the port.
        QTest::newRow("server and driver's message")
            << QStringLiteral("اتصال به پايگاه داده «127.0.0.1/postgres» برقرار نشد: connection to server at "
                              "\"127.0.0.1\", port 55411 failed")
            << QStringList{QStringLiteral("127.0.0.1/postgres"), QStringLiteral("127.0.0.1"), QStringLiteral("55411")};
        QTest::newRow("address and port") << QStringLiteral("سرور 192.168.1.20:5432 پاسخ نداد")
                                          << QStringList{QStringLiteral("192.168.1.20:5432")};
        QTest::newRow("key name") << QStringLiteral("F12 چاپ ") << QStringList{QStringLiteral("F12")};
        QTest::newRow("version") << QStringLiteral("Version 1.0") << QStringList{QStringLiteral("1.0")};
        // Neither the numbers among the Persian words nor the Latin field name in guillemets are
        // technical.
        QTest::newRow("counts among Persian words")
            << QStringLiteral("«Abc» حداكثر 50 حرف مي تواند باشد؛ متن وارد شده 51 حرف است") << QStringList();
        QTest::newRow("date") << QStringLiteral("«تاريخ» يك تاريخ ده حرفي است (مانند 1393/02/05)؛ متن وارد شده 12 حرف است")
                              << QStringList();
        QTest::newRow("amount and row") << QStringLiteral("برگ استرداد: مبلغ «1,000,000» در رديف «3» از حد مجاز بزرگتر است")
                                        << QStringList();
        QTest::newRow("two-digit year") << QStringLiteral("براي «سال مالي» دو رقم آخر سال را وارد كنيد (مانند 05)")
                                        << QStringList();
    }

    void technicalWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, technical);
        QCOMPARE(spanTexts(text), technical);
        // The same once paths are embedded for display.
        QStringList embedded = spanTexts(isolatePaths(text));
        for (QString &word : embedded)
            word.remove(QChar(0x202A)).remove(QChar(0x202C));
        QCOMPARE(embedded, technical);
    }

    void rightToLeftLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString tooLong = QStringLiteral("«Abc» حداكثر 50 حرف مي تواند باشد");
        // The first strong character is a Latin letter, which would make the line left to right,
        // so a mark is put in front.
        QTest::newRow("guillemet and Latin name") << tooLong << kRlm + tooLong;
        // A number has no direction of its own: the first letter gives the line's.
        const QString digitFirst = QStringLiteral("«12» تاريخ درستي نيست");
        QTest::newRow("guillemet and number, unchanged") << digitFirst << digitFirst;
        // A line starting with an embedded path also gets the mark.
        const QString pathFirst = isolatePaths(QStringLiteral("«/tmp/a.jpg» فايل معمولي نيست"));
        QTest::newRow("path first") << pathFirst << kRlm + pathFirst;
        QTest::newRow("Persian first, unchanged") << QStringLiteral("فايل «/tmp/a» پيدا نشد")
                                                  << QStringLiteral("فايل «/tmp/a» پيدا نشد");
        // Each line is judged on its own: the English line stays as it is and only the third line
        // is marked.
        QTest::newRow("each line, English line unchanged")
            << QStringLiteral("اتصال برقرار نشد:\nconnection refused\n«Abc» پيدا نشد")
            << QStringLiteral("اتصال برقرار نشد:\nconnection refused\n") + kRlm + QStringLiteral("«Abc» پيدا نشد");
        // A line that already starts with the mark does not get a second one.
        QTest::newRow("marked already") << kRlm + tooLong << kRlm + tooLong;
    }

    void rightToLeftLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The :: selects the free function rather than this slot of the same name.
        QCOMPARE(::rightToLeftLines(text), shown);
    }

    // The sentence in a message box as the desktop shows one: every Persian
    // line laid out right to left, the technical words (and only they) in
    // the face that draws ASCII digits, the text itself unchanged.
    void sentenceInMessageBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("technical");
        QTest::newRow("Latin name first") << QStringLiteral("«Abc» حداكثر 50 حرف مي تواند باشد؛ متن وارد شده 51 حرف است")
                                          << QStringList();
        QTest::newRow("picture path first")
            << QStringLiteral("«/home/dafter/pictures/30.jpg» فايل معمولي نيست (پوشه، لوله يا دستگاه است)")
            << QStringList{QStringLiteral("/home/dafter/pictures/30.jpg")};
        QTest::newRow("two lines, server")
            << QStringLiteral("«127.0.0.1/postgres» پاسخ نداد:\nport 55411 failed")
            << QStringList{QStringLiteral("127.0.0.1/postgres"), QStringLiteral("55411")};
        QTest::newRow("markup is text") << QStringLiteral("«<b>F1</b> & co» ثبت نشد") << QStringList{QStringLiteral("<b>F1</b> & co")};
    }

    void sentenceInMessageBox()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, technical);
        QMessageBox box(QMessageBox::Critical, QString(), ScreenText::sentence(text), QMessageBox::Ok);
        box.setLayoutDirection(Qt::RightToLeft);
        // Shown so the label holds the final text the box displays.
        box.show();
        // qt_msgbox_label is the object name Qt gives the message box's text label.
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        // The label's rich text is parsed back into a document so each fragment's font can be
        // inspected. The "markup is text" row therefore needs the tags and ampersand to come back
        // as literal text.
        doc.setHtml(label->text());
        QString plain = doc.toPlainText();
        // Without the direction marks, the plain text must equal the input exactly.
        plain.remove(kRlm).remove(QChar(0x202A)).remove(QChar(0x202C));
        QCOMPARE(plain, text);
        QStringList drawnAscii;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QString line = b.text();
            // Any line holding an Arabic-script letter must be laid out right to left.
            if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.direction() == QChar::DirAL; }))
                QVERIFY2(b.textDirection() == Qt::RightToLeft, qPrintable(line));
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                QString shown = f.text();
                shown.remove(QChar(0x202A)).remove(QChar(0x202C));
                // A fragment's font is resolved against the label's font before the check, so the
                // fragments that get the ASCII-digit face must be the technical spans exactly, in
                // order.
                if (drawsAsciiDigits(f.charFormat().font().resolve(label->font())))
                    drawnAscii << shown;
            }
        }
        QCOMPARE(drawnAscii, technical);
    }

    // Captions of buttons and labels whose digits are all technical: the
    // face with ASCII digits, looked at again when the caption changes.
    void captionFace()
    {
        QWidget window;
        auto *print = new QPushButton(QStringLiteral("F12 چاپ "), &window);
        auto *row = new QLabel(QStringLiteral("رديف 5"), &window);
        auto *help = new QLabel(&window);
        window.show();
        help->setText(QStringLiteral("F1  : راهنما"));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // "F12" is a key name, so the button uses the ASCII-digit face; "5" in the row caption is
        // a count, so that label does not.
        QVERIFY(drawsAsciiDigits(print->font()));
        QVERIFY(!drawsAsciiDigits(row->font()));
        // QTRY_VERIFY keeps polling, because the face for text set after show() may only change
        // once events are processed.
        QTRY_VERIFY(drawsAsciiDigits(help->font()));
        // A date holds no technical digits, so the face switches back.
        help->setText(QStringLiteral("1405/01/01"));
        QTRY_VERIFY(!drawsAsciiDigits(help->font()));
    }

    void entryFoldsDigits_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("before");
        QTest::newRow("typed") << false << false << QStringLiteral("05/12") << QString();
        QTest::newRow("pasted") << false << true << QStringLiteral("05/12") << QString();
        // In password mode the typed Persian and Arabic-Indic digits are kept as they are.
        QTest::newRow("password keeps what is typed") << true << false << QStringLiteral("۰۵/١٢") << QString();
        // A box starting with Latin text folds the digits to ASCII; one starting with a Persian
        // word keeps them.
        QTest::newRow("code with Latin letters") << false << false << QStringLiteral("R-05/12") << QStringLiteral("R-");
        QTest::newRow("a Persian sentence keeps its digits")
            << false << false << QStringLiteral("قسط ۰۵/١٢") << QStringLiteral("قسط ");
    }

    void entryFoldsDigits()
    {
        QFETCH(bool, password);
        QFETCH(bool, paste);
        QFETCH(QString, held);
        QFETCH(QString, before);
        const QString typed = QStringLiteral("۰۵/١٢"); // Persian, then Arabic-Indic digits
        QLineEdit box(before);
        box.setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Pasting goes through the system clipboard and the standard Paste key sequence.
        if (paste) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keySequence(&box, QKeySequence::Paste);
        } else {
            for (QChar c : typed) {
                // Each character is sent as a key press with no key code, so the text alone
                // carries the input.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(&box, &press);
            }
        }
        QCOMPARE(box.text(), held);
    }
};

QTEST_MAIN(TestScreenText)
#include "tst_screentext.moc"
