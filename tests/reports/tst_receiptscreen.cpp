/*
 * Drives the receipt announcement window with real key presses and clicks, on an SQLite office
 * that holds one capital line. init builds the office, the report book, the keyboard rule and the
 * screen. It replaces the window's preview step with a counting lambda and waits until the window
 * is active, so focus checks mean something. Each test then reads the focused widget, the box
 * texts, the preview counters, the recording file opener and the messages the office collected.
 * cleanup destroys the screen before the office.
 */
#include "datebox.h"
#include "exportpathbox.h"
#include "fileopener.h"
#include "keyboardrule.h"
#include "receiptoffice.h"
#include "receiptscreen.h"
#include "receipttexts.h"
#include "reportbook.h"
#include "reportpreview.h"
#include "workstation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The receipt announcement window: the Enter path through the boxes and
// what accept shows or writes. The rules themselves are tested on the logic.
class TestReceiptScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReceiptOffice> m_office;
    std::unique_ptr<ReportBook> m_book;
    // Its opened list is what the excel test compares against; cleanup empties it after each test.
    RecordingFileOpener m_opener;
    // Every layout the keyboard rule asks for, in order; enterPath expects exactly one entry once
    // the window is shown.
    QStringList m_layouts;
    std::unique_ptr<KeyboardRule> m_keyboard;
    std::unique_ptr<ReceiptScreen> m_screen;
    // Both are set by the preview hook installed in init: the number of preview runs, and the page
    // count of the last run.
    int m_previews = 0;
    int m_previewPages = 0;

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: a window over ReceiptAnnouncement, whose SQL runs on every engine in tst_receiptannouncement.
        m_office = ReceiptOffice::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_office, qPrintable(why));
        // The only line in the office; enterPath expects its preview to come out as exactly one
        // page.
        QVERIFY(m_office->addLine({{"tarikh", "1394/01/05"}, {"sep_est", 1}, {"noe_seporde", ReceiptTexts::kCapital},
                                   {"onvan_sherkat", "آغاز"}, {"mablagh_sep", 1000000}}) > 0);
        m_book = std::make_unique<ReportBook>(QStringLiteral(DEPOSIT_SOURCE_DIR "/templates"));
        m_layouts.clear();
        // The callback only records the layout asked for, so the test can check the request
        // itself.
        m_keyboard = std::make_unique<KeyboardRule>([this](const QString &layout) { m_layouts << layout; });
        m_screen = std::make_unique<ReceiptScreen>(m_office->ws(), *m_book, m_opener, *m_keyboard);
        m_previews = 0;
        m_previewPages = 0;
        // The hook counts runs and keeps the last page count, and the tests read these instead of
        // a shown preview.
        m_screen->setPreviewRun([this](ReportPreview &preview) {
            ++m_previews;
            m_previewPages = preview.pageCount();
        });
        m_screen->show();
        m_screen->activateWindow();
        // The focus assertions in enterPath need an active window; the test fails here if the
        // window never becomes active.
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    }

    void cleanup()
    {
        // The screen was built from the office's workstation, so it is destroyed before the
        // office.
        m_screen.reset();
        m_office.reset();
        m_opener.opened.clear();
    }

    // Enter walks kind, start date (completed), end date (completed), accept.
    void enterPath()
    {
        // Showing the window has already asked once for the Persian layout.
        QCOMPARE(m_layouts, QStringList{KeyboardRule::kPersianLayout});
        QComboBox *kind = m_screen->budgetKindBox();
        QCOMPARE(QApplication::focusWidget(), kind);
        kind->setEditText(ReceiptTexts::kCapital);
        QTest::keyClick(kind, Qt::Key_Return);
        QCOMPARE(kind->currentText(), ReceiptTexts::kCapital);
        QCOMPARE(QApplication::focusWidget(), m_screen->startBox());
        // The six digits are read as day, month and two-digit year: 01, 01, 94 comes back with the
        // year widened to 1394 and slashes between the parts.
        QTest::keyClicks(m_screen->startBox(), QStringLiteral("010194"));
        QTest::keyClick(m_screen->startBox(), Qt::Key_Return);
        QCOMPARE(m_screen->startBox()->text(), QStringLiteral("1394/01/01"));
        QCOMPARE(QApplication::focusWidget(), m_screen->endBox());
        QTest::keyClicks(m_screen->endBox(), QStringLiteral("310194"));
        QTest::keyClick(m_screen->endBox(), Qt::Key_Return);
        QCOMPARE(m_screen->endBox()->text(), QStringLiteral("1394/01/31"));
        QCOMPARE(QApplication::focusWidget(), m_screen->acceptButton());
        // No preview runs before accept; Return on the focused button is what triggers it.
        QCOMPARE(m_previews, 0);
        QTest::keyClick(m_screen->acceptButton(), Qt::Key_Return);
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_previewPages, 1);
        // Accept leaves the window open and shows no message.
        QVERIFY(m_screen->isVisible());
        QVERIFY2(m_office->messages.texts().isEmpty(), qPrintable(m_office->messages.texts().join(QLatin1Char('\n'))));
    }

    // An empty date box is today's date from the clock, whatever the fiscal
    // year and the stamp made at start-up say (here 95 and 1395/02/05).
    void emptyDateIsToday()
    {
        // The clock is fixed, so an empty box must expand to this exact day.
        m_office->clock.set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        m_screen->startBox()->setFocus();
        QTest::keyClick(m_screen->startBox(), Qt::Key_Return);
        QCOMPARE(m_screen->startBox()->text(), QStringLiteral("1405/09/22"));
        // A lone day is completed with the month and year of today, which gives day 03 of the
        // clock's month.
        QTest::keyClicks(m_screen->endBox(), QStringLiteral("3"));
        QTest::keyClick(m_screen->endBox(), Qt::Key_Return);
        QCOMPARE(m_screen->endBox()->text(), QStringLiteral("1405/09/03"));
    }

    void excel()
    {
        QTemporaryDir dir;
        // Choosing the spreadsheet option makes accept write a file instead of running a preview.
        m_screen->pathBox()->spreadsheetButton()->click();
        // The path has no extension; accept adds .xls, and the opener receives the full file name.
        m_screen->pathBox()->setPath(dir.filePath(QStringLiteral("receipt")));
        m_screen->budgetKindBox()->setEditText(ReceiptTexts::kCapital);
        m_screen->startBox()->setText(QStringLiteral("1394/01/01"));
        m_screen->endBox()->setText(QStringLiteral("1394/01/31"));
        m_screen->acceptButton()->click();
        QCOMPARE(m_previews, 0);
        QCOMPARE(m_opener.opened, QStringList{dir.filePath(QStringLiteral("receipt.xls"))});
        QVERIFY(m_screen->isVisible());
    }

    void incomplete()
    {
        // With nothing filled in, accept shows the incomplete message once and runs no preview.
        m_screen->acceptButton()->click();
        QCOMPARE(m_office->messages.texts(), QStringList{ReceiptTexts::kIncomplete});
        QCOMPARE(m_previews, 0);
    }

    void cancelCloses()
    {
        m_screen->cancelButton()->click();
        QVERIFY(!m_screen->isVisible());
        // Cancel also closes the record set held by the window's logic.
        QVERIFY(!m_screen->logic().rows().isOpen());
    }
};

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestReceiptScreen)
#include "tst_receiptscreen.moc"
