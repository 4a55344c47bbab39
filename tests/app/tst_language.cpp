#include "filedialog.h"
#include "program.h"
#include "screenfont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainterPath>
#include <QRawFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Words of English in a text (printer and file names aside, Qt's own
// dialogs should carry none once the program is configured).
bool hasEnglish(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z]{2,}")); // "PDF" is no word of English
    return word.match(text).hasMatch();
}

// The visible texts of the dialog's buttons and labels that are in English.
QStringList englishTexts(const QWidget &dialog)
{
    QStringList found;
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>()) {
        if (b->isVisibleTo(&dialog) && hasEnglish(b->text()))
            found << b->text();
    }
    for (const QLabel *l : dialog.findChildren<QLabel *>()) {
        if (l->isVisibleTo(&dialog) && hasEnglish(l->text()))
            found << l->text();
    }
    return found;
}

void snapshot(QWidget &dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("DEPOSIT_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    dialog.show();
    QTest::qWait(200);
    dialog.grab().save(QDir(folder).filePath(name));
    dialog.hide();
}

} // namespace

// The program as main() configures it speaks Persian in Qt's own dialogs
// too: message box buttons, the print and page set-up dialogs and the file
// dialog, right to left.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Program::configure(*qApp); }

    // Numbers on screen read in Persian digits while the text holds ASCII ones.
    void screenDigitsArePersian()
    {
        QCOMPARE(QApplication::font().family(), ScreenFont::kFamily);
        // Each ASCII digit is drawn with the outline of its Persian form.
        const QRawFont raw = QRawFont::fromFont(QApplication::font());
        for (char16_t d = 0; d < 10; ++d) {
            const QList<quint32> ascii = raw.glyphIndexesForString(QString(QChar(char16_t(u'0' + d))));
            const QList<quint32> persian = raw.glyphIndexesForString(QString(QChar(char16_t(0x06F0 + d))));
            QCOMPARE(ascii.size(), 1);
            QCOMPARE(persian.size(), 1);
            QVERIFY2(raw.pathForGlyph(ascii[0]) == raw.pathForGlyph(persian[0]), qPrintable(QString::number(d)));
        }
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(QMessageBox::Ok);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Save") << int(QMessageBox::Save);
        QTest::newRow("Close") << int(QMessageBox::Close);
    }

    void messageBoxButtons()
    {
        QFETCH(int, button);
        QMessageBox box(QMessageBox::Question, QStringLiteral("پرسش"), QStringLiteral("ادامه مي دهيد؟"),
                        QMessageBox::StandardButton(button));
        const QString text = box.button(QMessageBox::StandardButton(button))->text();
        QVERIFY(!text.isEmpty());
        QVERIFY2(!hasEnglish(text), qPrintable(text));
        QCOMPARE(box.layoutDirection(), Qt::RightToLeft);
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("print") << QStringLiteral("print");
        QTest::newRow("page set-up") << QStringLiteral("page");
        QTest::newRow("save file") << QStringLiteral("file");
    }

    void dialogs()
    {
        QFETCH(QString, dialog);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        std::unique_ptr<QWidget> shown;
        std::unique_ptr<FileDialog> files;
        QWidget *w = nullptr;
        if (dialog == u"print") {
            shown = std::make_unique<QPrintDialog>(&printer);
            w = shown.get();
        } else if (dialog == u"page") {
            shown = std::make_unique<QPageSetupDialog>(&printer);
            w = shown.get();
        } else {
            files = std::make_unique<FileDialog>(nullptr, FileDialog::Purpose::Save, QStringLiteral("ذخيره"),
                                                 QStringLiteral("*.xls"), QDir::tempPath());
            w = &files->dialog();
        }
        w->ensurePolished();
        snapshot(*w, dialog + QStringLiteral(".png"));
        QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
        const QStringList english = englishTexts(*w);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
