/*
 * Drives the report preview window offscreen over 101 contracts in a fresh SQLite database. The
 * window is built through ReportService::prepare; each command is then fired by finding its
 * QAction by object name, and the outcome is read through the window's accessors, its named
 * labels, its scroll bars, and the PDFs it saves or prints. ScriptedMessages answers input and
 * file prompts from its queued inputs and files and records the boxes shown, so a test queues an
 * answer before it triggers a command. init rebuilds the database, book, record set and messages
 * for every test function.
 */
#include "messages.h"
#include "progressbox.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportpreview.h"
#include "reportsamples.h"
#include "reportservice.h"
#include "testdatabase.h"

#include <QAction>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QPdfView>
#include <QtTest>

using namespace ReportSamples;

// The preview window, offscreen: how it opens, the commands the user
// gives it (page by page, zoom, search, save, open, print to a PDF
// printer), and the service screens call.
class TestReportPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedMessages m_messages;
    std::unique_ptr<ReportBook> m_book;
    std::unique_ptr<RecordSet> m_rows;

    // 100 numbered contracts (4 pages) and a last one of its own company.
    std::unique_ptr<ReportPreview> preview()
    {
        std::unique_ptr<ReportPreview> out;
        ReportService service(*m_book, m_messages);
        // A failed prepare only logs a warning and leaves out null, so the callers' QVERIFY(w)
        // stops the test.
        const Status st = service.prepare(QStringLiteral("sample_list"), *m_rows, lookup(organisation(jpegLogo())),
                                          {}, &out);
        if (!st.ok())
            qWarning() << st.message();
        return out;
    }

    static void trigger(ReportPreview &w, const char *command)
    {
        // A missing action fails the test and names the command. QVERIFY2 returns only from this
        // helper, so the caller keeps running.
        QAction *a = w.findChild<QAction *>(QString::fromLatin1(command));
        QVERIFY2(a, command);
        a->trigger();
    }

    static QString label(ReportPreview &w, const char *name)
    {
        const QLabel *l = w.findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label yields a text no comparison expects, so the check fails with that text
        // in its message instead of dereferencing null.
        return l ? l->text() : QStringLiteral("(no label)");
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: the report code lays out the rows it is given and never builds SQL.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        m_dir = std::make_unique<QTemporaryDir>();
        // Resetting the messages drops the answers and shown boxes left by the previous test.
        m_messages = ScriptedMessages();
        m_book = std::make_unique<ReportBook>();
        QVERIFY(insertNumbered(m_t->db(), 100).ok());
        // Contract 1101 follows the hundred numbered ones, so it lands on the last page. It has
        // its own company name and a null last field.
        QVERIFY(insertContracts(m_t->db(), {{QStringLiteral("1101"), QStringLiteral("1402/12/01"),
                                             QStringLiteral("شرکت پیمانکاری گچ پژوه"), qlonglong(5), QVariant()}})
                    .ok());
        m_rows = std::make_unique<RecordSet>(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(m_rows->open().ok());
    }

    void cleanup()
    {
        // The record set reads from m_t's database, so it is released before m_t.
        m_rows.reset();
        m_book.reset();
        m_t.reset();
        m_dir.reset();
    }

    void opensAtFullSize()
    {
        auto w = preview();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("پيش نمايش"));
        QVERIFY(w->isModal());
        // The window opens at zoom 1.0 on page 0, and the labels named zoom and page show that
        // same state as text.
        QCOMPARE(w->zoomFactor(), 1.0);
        QCOMPARE(label(*w, "zoom"), QStringLiteral("100 %"));
        QCOMPARE(w->pageCount(), 4);
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(label(*w, "page"), QStringLiteral("صفحه 1 از 4"));
        QVERIFY(label(*w, "font").contains(ReportFonts::load().family()));
        // Each action's object name is paired with the caption the user sees.
        const QList<std::pair<const char *, QString>> commands = {
            {"print", QStringLiteral("چاپ")},   {"search", QStringLiteral("جستجو متن")},
            {"save", QStringLiteral("ذخيره")}, {"open", QStringLiteral("باز كردن")}};
        for (const auto &[name, text] : commands)
            QCOMPARE(w->findChild<QAction *>(QString::fromLatin1(name))->text(), text);
    }

    // A page wider than the window opens at its right edge, where a Persian page begins.
    void widePageOpensAtItsRightEdge()
    {
        auto w = preview();
        QVERIFY(w);
        // At 420 pixels wide the page at full size overflows the view, so the horizontal bar gets
        // a range.
        w->resize(420, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *view = w->findChild<QPdfView *>();
        QVERIFY(view);
        QScrollBar *bar = view->horizontalScrollBar();
        // QTRY waits first for layout to give the bar a range, then for the view to scroll to its
        // maximum, the right edge.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void pages_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("page");
        QTest::newRow("next") << QStringList{"next"} << 1;
        QTest::newRow("last") << QStringList{"last"} << 3;
        // The rows that push against either end show that next and previous stop at the first and
        // last pages rather than wrapping.
        QTest::newRow("next stays on the last page") << QStringList{"last", "next"} << 3;
        QTest::newRow("previous stays on the first page") << QStringList{"previous"} << 0;
        QTest::newRow("previous from the last") << QStringList{"last", "previous"} << 2;
        QTest::newRow("first from the last") << QStringList{"last", "first"} << 0;
    }

    void pages()
    {
        QFETCH(QStringList, commands);
        QFETCH(int, page);
        auto w = preview();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (const QString &c : commands)
            trigger(*w, c.toLatin1().constData());
        QCOMPARE(w->currentPage(), page);
        QCOMPARE(label(*w, "page"), QStringLiteral("صفحه %1 از 4").arg(page + 1));
        // The view has scrolled to the page: four pages of equal height lie one under the other.
        const QScrollBar *bar = w->findChild<QAbstractScrollArea *>(QStringLiteral("pages"))->verticalScrollBar();
        // The bar's full length is maximum plus pageStep and covers four equal pages, so value × 4
        // / length is the page index. For example, with maximum 3000 and pageStep 1000, page 2
        // sits at value 2000, and 2000 × 4 / 4000 = 2.
        QCOMPARE(qRound(bar->value() * 4.0 / (bar->maximum() + bar->pageStep())), page);
    }

    void zoom()
    {
        auto w = preview();
        QVERIFY(w);
        w->show();
        trigger(*w, "zoomIn");
        // Each step changes the factor by 0.25, and the label shows it as a percentage: one zoom
        // in from 1.0 gives 1.25, and two zoom outs then give 0.75.
        QCOMPARE(w->zoomFactor(), 1.25);
        QCOMPARE(label(*w, "zoom"), QStringLiteral("125 %"));
        trigger(*w, "zoomOut");
        trigger(*w, "zoomOut");
        QCOMPARE(w->zoomFactor(), 0.75);
    }

    void searchFindsPersianWords()
    {
        auto w = preview();
        QVERIFY(w);
        w->show();
        // A word of the last row only: the view goes to its page.
        m_messages.inputs << QStringLiteral("پژوه");
        trigger(*w, "search");
        QCOMPARE(w->searchHits(), 1);
        QCOMPARE(w->currentPage(), 3);
        // The heading is on every page; "next result" walks through them.
        QCOMPARE(w->find(QStringLiteral("سپرده")) >= 4, true);
        QCOMPARE(w->currentPage(), 0);
        // A word that is not there is said so.
        m_messages.inputs << QStringLiteral("ناموجود");
        trigger(*w, "search");
        QCOMPARE(w->searchHits(), 0);
        QCOMPARE(m_messages.shown.last().kind, ScriptedMessages::Shown::Kind::Inform);
        QCOMPARE(m_messages.shown.last().text, QStringLiteral("متن «ناموجود» پيدا نشد"));
    }

    // The rows are stored with Arabic yeh and kaf ("شركت ساختماني شماره N")
    // but for the last, stored with Persian ones ("شرکت پیمانکاری گچ پژوه").
    void searchTakesYehAndKafInEitherForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("page");
        QTest::newRow("persian letters find arabic ones") << QStringLiteral("شرکت ساختمانی شماره 100") << 1 << 3;
        QTest::newRow("arabic letters find persian ones") << QStringLiteral("شركت پيمانكاري گچ") << 1 << 3;
        // The page keeps the words of a right-to-left cell from left to right.
        QTest::newRow("a phrase in the letters stored") << QStringLiteral("پیمانکاری گچ") << 1 << 3;
        // Every row, and the heading of every page.
        QTest::newRow("either form everywhere") << QStringLiteral("شرکت") << 101 + 4 << 0;
        // With no hits the view stays on page 0, and the not-found box is expected.
        QTest::newRow("no match in either form") << QStringLiteral("شرکت کویر") << 0 << 0;
    }

    void searchTakesYehAndKafInEitherForm()
    {
        QFETCH(QString, typed);
        QFETCH(int, hits);
        QFETCH(int, page);
        auto w = preview();
        QVERIFY(w);
        w->show();
        m_messages.inputs << typed;
        trigger(*w, "search");
        QCOMPARE(w->searchHits(), hits);
        QCOMPARE(w->currentPage(), page);
        // The not-found text must appear exactly when hits is 0. The emptiness guard covers a
        // search that showed no box at all.
        const bool saidNotFound = !m_messages.shown.isEmpty()
            && m_messages.shown.last().text == QStringLiteral("متن «%1» پيدا نشد").arg(typed);
        QCOMPARE(saidNotFound, hits == 0);
    }

    void saveAndOpenAgain()
    {
        auto w = preview();
        QVERIFY(w);
        // The name is given without an extension; save appends .pdf, which the next lines check.
        const QString typed = m_dir->filePath(QStringLiteral("deposits"));
        m_messages.files << typed;
        trigger(*w, "save");
        const QString written = typed + QStringLiteral(".pdf");
        QVERIFY(QFile::exists(written));
        QPdfDocument doc;
        QCOMPARE(doc.load(written), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 4);
        QVERIFY(doc.getAllText(0).text().contains(kName1));

        // A second preview, built from the messages alone, opens the saved file through the queued
        // file answer and starts again at zoom 1.0.
        ReportPreview other(m_messages);
        m_messages.files << written;
        trigger(other, "open");
        QCOMPARE(other.pageCount(), 4);
        QCOMPARE(other.zoomFactor(), 1.0);
        QVERIFY(label(other, "font").contains(ReportFonts::load().family()));
    }

    void printsToPrinter_data()
    {
        QTest::addColumn<bool>("reopened"); // printed from a saved file rather than the layout
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("printed");
        // A from value of 0 leaves the printer's range untouched, so all four pages print; pages 2
        // to 3 print two.
        QTest::newRow("all pages") << false << 0 << 0 << 4;
        QTest::newRow("pages 2 to 3") << false << 2 << 3 << 2;
        QTest::newRow("saved report, all pages") << true << 0 << 0 << 4;
    }

    void printsToPrinter()
    {
        QFETCH(bool, reopened);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, printed);
        auto w = preview();
        QVERIFY(w);
        if (reopened) {
            const QString saved = m_dir->filePath(QStringLiteral("saved.pdf"));
            QVERIFY(w->saveTo(saved).ok());
            // When the row asks for it, the report is saved and reopened, so printing draws from
            // the file rather than the layout.
            QVERIFY(w->openFile(saved).ok());
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir->filePath(QStringLiteral("printed.pdf")));
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        const Status st = w->printTo(printer);
        QVERIFY2(st.ok(), qPrintable(st.message()));

        QPdfDocument doc;
        QCOMPARE(doc.load(printer.outputFileName()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), printed);
        QCOMPARE(doc.pagePointSize(0).toSize(), QSize(595, 842));
        if (!reopened) // pages painted from the layout keep their text
            QVERIFY(doc.getAllText(0).text().contains(from == 2 ? QStringLiteral("1029") : kName1));
    }

    // Long work (writing the preview, printing) lets the windows paint and
    // timers run, shows its box, and stops when the box's button is pressed:
    // nothing is shown, no error box, the box gone.
    void longWorkShowsProgressAndStops_data()
    {
        QTest::addColumn<bool>("printing");
        QTest::addColumn<bool>("escape"); // stopped with the Escape key rather than the button
        QTest::newRow("preview") << false << false;
        QTest::newRow("print") << true << false;
        QTest::newRow("preview, Escape") << false << true;
    }

    void longWorkShowsProgressAndStops()
    {
        QFETCH(bool, printing);
        QFETCH(bool, escape);
        std::unique_ptr<ReportPreview> w;
        if (printing) {
            w = preview();
            QVERIFY(w);
        }
        const auto shortened = ProgressBox::showAfter;
        // A zero delay makes the progress box show at once; the old value is put back after the
        // work returns.
        ProgressBox::showAfter = std::chrono::milliseconds(0);
        int ticks = 0;
        int boxesSeen = 0;
        QTimer timer;
        // A zero-interval timer fires whenever the long work lets events run. On the first visible
        // ProgressBox it checks the count label, then cancels with Escape or the cancel button,
        // and boxesSeen keeps it from pressing twice.
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<ProgressBox *>(top);
                if (box && box->isVisible() && boxesSeen == 0) {
                    ++boxesSeen;
                    QVERIFY(box->findChild<QLabel *>(QStringLiteral("progressCount"))->text().contains(QStringLiteral("از")));
                    if (escape)
                        QTest::keyClick(box, Qt::Key_Escape);
                    else
                        box->findChild<QPushButton *>(QStringLiteral("progressCancel"))->click();
                }
            }
        });
        timer.start(0);
        Status st;
        if (printing) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_dir->filePath(QStringLiteral("printed.pdf")));
            st = w->printTo(printer);
        } else {
            ReportService service(*m_book, m_messages);
            // The preview path passes w as prepare's output, so the test can check afterwards that
            // a cancelled prepare left it null.
            st = service.prepare(QStringLiteral("sample_list"), *m_rows, lookup(organisation()), {}, &w);
        }
        timer.stop();
        ProgressBox::showAfter = shortened;
        // Cancelling yields a cancelled status rather than an error: no message box is shown, and
        // no ProgressBox remains among the top-level widgets.
        QVERIFY(st.isCancelled());
        QVERIFY(ticks > 0);
        QCOMPARE(boxesSeen, 1);
        QVERIFY(m_messages.shown.isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ProgressBox *>(top));
        if (!printing)
            QVERIFY(!w);
    }

    void serviceReportsWhatFails()
    {
        ReportService service(*m_book, m_messages);
        // An unknown template name returns false and shows exactly one Error box that names the
        // template.
        QVERIFY(!service.showReport(QStringLiteral("no_such_report"), *m_rows, lookup(organisation())));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown[0].kind, ScriptedMessages::Shown::Kind::Error);
        QVERIFY(m_messages.shown[0].text.contains(QStringLiteral("no_such_report")));

        // A placeholder passed under the name headng also makes showReport return false, and the
        // last message names it.
        QVERIFY(!service.showReport(QStringLiteral("sample_list"), *m_rows, lookup(organisation()),
                                    {{QStringLiteral("headng"), Placeholder::literal(QStringLiteral("x"))}}));
        QVERIFY(m_messages.shown.last().text.contains(QStringLiteral("headng")));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
