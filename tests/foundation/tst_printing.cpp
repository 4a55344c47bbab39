#include "messages.h"
#include "progressbox.h"
#include "qttexts.h"
#include "recordset.h"
#include "reportbook.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "reportprinter.h"
#include "reportsamples.h"
#include "reportservice.h"
#include "testdatabase.h"

#include <cups/cups.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QDeadlineTimer>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace ReportSamples;

namespace {

// A queue that writes what it is given into a file after the print
// system's own PDF filter (pdftopdf: page ranges, copies), as a PDF
// printer's driver does.
const char kPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Deposit"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Duplex/2-Sided Printing: PickOne
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
)PPD";

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

struct QueuedJob
{
    int id = 0;
    QString title;
    int state = 0;
};

QList<QueuedJob> jobsOf(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<QueuedJob> out;
    for (int i = 0; i < n; ++i)
        out << QueuedJob{jobs[i].id, QString::fromUtf8(jobs[i].title), int(jobs[i].state)};
    cupsFreeJobs(n, jobs);
    std::sort(out.begin(), out.end(), [](const QueuedJob &a, const QueuedJob &b) { return a.id < b.id; });
    return out;
}

QStringList pageTexts(QPdfDocument &doc, int from = 0, int count = -1)
{
    QStringList out;
    const int to = count < 0 ? doc.pageCount() : from + count;
    for (int i = from; i < to; ++i)
        out << doc.getAllText(i).text();
    return out;
}

bool hasEnglish(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z]{2,}"));
    return word.match(text).hasMatch();
}

// A shortcut marker next to a Persian letter: its underline splits the word.
bool splitsPersianWord(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&' && text[i + 1] != u'&' && text[i + 1].script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

// The texts a person reads in a dialog and its tabs that are English or
// split a Persian word.
QStringList faultyTexts(const QWidget &w)
{
    QStringList texts;
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        texts << b->text();
    for (const QLabel *l : w.findChildren<QLabel *>()) {
        // The printer's own make and place, as its driver names them.
        if (l->objectName() != u"type" && l->objectName() != u"location")
            texts << l->text();
    }
    for (const QGroupBox *g : w.findChildren<QGroupBox *>())
        texts << g->title();
    for (const QTabWidget *t : w.findChildren<QTabWidget *>()) {
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    }
    for (const QTreeView *v : w.findChildren<QTreeView *>()) {
        if (v->model()) {
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    QStringList found;
    for (const QString &t : std::as_const(texts)) {
        if (hasEnglish(t) || splitsPersianWord(t))
            found << t;
    }
    return found;
}

} // namespace

// Printing on a real print system, which the test command starts
// (CUPS_SERVER): what reaches the printer is the program's own PDF, a stop
// sends nothing, a printer that cannot print is said and gets nothing, a
// workstation without printers is offered the program's PDF, the job is
// named after the report, and the print dialog speaks Persian whole.
class TestPrinting : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_out; // where the queues write
    ScriptedMessages m_messages;
    std::unique_ptr<ReportBook> m_book;
    std::unique_ptr<RecordSet> m_rows;
    QString m_ppd;
    QStringList m_queues;

    static bool haveServer() { return !qEnvironmentVariableIsEmpty("CUPS_SERVER"); }

    QString output(const QString &queue) const { return m_out.filePath(queue + QStringLiteral(".pdf")); }

    // A ready queue of its own for one test.
    QString addQueue(const QString &role)
    {
        const QString name = QStringLiteral("deposit_%1_%2_%3").arg(role).arg(QCoreApplication::applicationPid()).arg(m_queues.size());
        const QString why = run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                            QUrl::fromLocalFile(output(name)).toString(),
                                                            QStringLiteral("-P"), m_ppd});
        if (!why.isEmpty())
            qWarning() << why;
        m_queues << name;
        return name;
    }

    // The report of 101 contracts (4 pages) in the preview.
    std::unique_ptr<ReportPreview> preview()
    {
        std::unique_ptr<ReportPreview> out;
        ReportService service(*m_book, m_messages);
        const Status st = service.prepare(QStringLiteral("sample_list"), *m_rows, lookup(organisation()), {}, &out);
        if (!st.ok())
            qWarning() << st.message();
        return out;
    }

    // Waits for the queue's last job to be done; its title.
    static std::optional<QueuedJob> waitDone(const QString &queue)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QList<QueuedJob> jobs = jobsOf(queue);
            if (!jobs.isEmpty() && jobs.last().state >= IPP_JSTATE_CANCELED)
                return jobs.last();
            QTest::qWait(100);
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QtTexts::install(*qApp, QLocale(QLocale::Persian, QLocale::Iran));
        if (!haveServer())
            return;
        QFile::setPermissions(m_out.path(), QFile::Permissions(0x7777)); // the print system writes there
        m_ppd = m_out.filePath(QStringLiteral("pdffile.ppd"));
        QFile ppd(m_ppd);
        QVERIFY(ppd.open(QIODevice::WriteOnly));
        ppd.write(kPpd);
    }

    void cleanupTestCase()
    {
        for (const QString &q : std::as_const(m_queues))
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
    }

    void init()
    {
        QString why;
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_t, qPrintable(why));
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages = ScriptedMessages();
        m_book = std::make_unique<ReportBook>();
        QVERIFY(insertNumbered(m_t->db(), 101).ok());
        m_rows = std::make_unique<RecordSet>(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(m_rows->open().ok());
    }

    void cleanup()
    {
        m_rows.reset();
        m_book.reset();
        m_t.reset();
    }

    // What lands in the queue's file is the program's own PDF: the same
    // pages with the same text (a reopened report too: vector pages, no
    // pictures of them), only the chosen ones, in one job named after the
    // report.
    void printsTheProgramsPdf_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<int>("from"); // 0: every page
        QTest::addColumn<int>("to");
        QTest::newRow("laid out, all pages") << false << 0 << 0;
        QTest::newRow("laid out, pages 2 to 3") << false << 2 << 3;
        QTest::newRow("reopened, all pages") << true << 0 << 0;
        QTest::newRow("reopened, pages 2 to 3") << true << 2 << 3;
    }

    void printsTheProgramsPdf()
    {
        if (!haveServer())
            QSKIP("no print system (CUPS_SERVER) to print on");
        QFETCH(bool, reopened);
        QFETCH(int, from);
        QFETCH(int, to);
        const QString queue = addQueue(QStringLiteral("pdf"));
        auto w = preview();
        QVERIFY(w);
        QCOMPARE(w->pageCount(), 4);
        QVERIFY(w->jobName().contains(QStringLiteral("گزارش سپرده ها")));
        const QString saved = m_dir->filePath(QStringLiteral("قرارداد 1001.pdf"));
        QVERIFY(w->saveTo(saved).ok());
        if (reopened)
            QVERIFY(w->openFile(saved).ok());
        const QString title = reopened ? QStringLiteral("قرارداد 1001") : w->jobName();

        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        QCOMPARE(printer.printerName(), queue);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        const Status st = w->printTo(printer);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        const std::optional<QueuedJob> job = waitDone(queue);
        QVERIFY2(job, "the job was not done in time");
        QCOMPARE(job->state, int(IPP_JSTATE_COMPLETED));
        QCOMPARE(job->title, title);
        QCOMPARE(jobsOf(queue).size(), 1);

        QPdfDocument own;
        QCOMPARE(own.load(saved), QPdfDocument::Error::None);
        QPdfDocument printed;
        QCOMPARE(printed.load(output(queue)), QPdfDocument::Error::None);
        const int first = from > 0 ? from - 1 : 0;
        const int count = from > 0 ? to - from + 1 : own.pageCount();
        QCOMPARE(printed.pageCount(), count);
        QCOMPARE(printed.pagePointSize(0).toSize(), QSize(595, 842));
        QCOMPARE(pageTexts(printed), pageTexts(own, first, count));
        // Pictures of 300-dpi pages would be tens of times the program's file.
        QVERIFY2(QFileInfo(output(queue)).size() < 3 * QFileInfo(saved).size(),
                 qPrintable(QString::number(QFileInfo(output(queue)).size())));
    }

    // Stopped while its pages are made: nothing reaches the print system,
    // neither a job nor a page, and no error box.
    void stoppedPrintSendsNothing()
    {
        if (!haveServer())
            QSKIP("no print system (CUPS_SERVER) to print on");
        const QString queue = addQueue(QStringLiteral("stop"));
        auto w = preview();
        QVERIFY(w);
        const auto shortened = ProgressBox::showAfter;
        ProgressBox::showAfter = std::chrono::milliseconds(0);
        int boxes = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<ProgressBox *>(top);
                if (box && box->isVisible() && boxes == 0) {
                    ++boxes;
                    box->findChild<QPushButton *>(QStringLiteral("progressCancel"))->click();
                }
            }
        });
        timer.start(0);
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        const Status st = w->printTo(printer);
        timer.stop();
        ProgressBox::showAfter = shortened;
        QVERIFY(st.isCancelled());
        QCOMPARE(boxes, 1);
        QTest::qWait(1500); // what a job would have taken to land
        QCOMPARE(jobsOf(queue).size(), 0);
        QVERIFY(!QFileInfo::exists(output(queue)));
    }

    // A printer that cannot print now: its message, what to do, and
    // nothing sent.
    void printerThatCannotPrint_data()
    {
        QTest::addColumn<QString>("how"); // the administrator's command, or "remove" once the dialog chose it
        QTest::addColumn<QString>("said");
        QTest::newRow("stopped") << QStringLiteral("cupsdisable") << QStringLiteral("متوقف است");
        QTest::newRow("not taking jobs") << QStringLiteral("cupsreject") << QStringLiteral("كار تازه نمي پذيرد");
        QTest::newRow("removed") << QStringLiteral("remove") << QStringLiteral("تعريف نشده است");
    }

    void printerThatCannotPrint()
    {
        if (!haveServer())
            QSKIP("no print system (CUPS_SERVER) to print on");
        QFETCH(QString, how);
        QFETCH(QString, said);
        const QString queue = addQueue(QStringLiteral("down"));
        auto w = preview();
        QVERIFY(w);
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        const QString why = how == u"remove" ? run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue})
                                             : run(how, {queue});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const Status st = w->printTo(printer);
        QVERIFY(!st.ok());
        QVERIFY(!st.isCancelled());
        QVERIFY2(st.message().contains(said) && st.message().contains(queue), qPrintable(st.message()));
        QVERIFY2(st.message().contains(QStringLiteral("مسئول رايانه ها")), qPrintable(st.message()));
        QTest::qWait(500);
        QCOMPARE(jobsOf(queue).size(), 0);
        QVERIFY(!QFileInfo::exists(output(queue)));
    }

    // No printer at all: the print command asks whether to save the
    // program's PDF instead, and no print dialog offers a file.
    void noPrinterOffersThePdf_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("not saved") << false;
    }

    void noPrinterOffersThePdf()
    {
        QFETCH(bool, save);
        auto w = preview();
        QVERIFY(w);
        cupsSetServer("127.0.0.1:1"); // nothing answers there
        const QString path = m_dir->filePath(QStringLiteral("instead.pdf"));
        m_messages.answers = {save};
        m_messages.files = {path};
        int dialogs = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QPrintDialog *>(top); d && d->isVisible()) {
                    ++dialogs;
                    d->reject();
                }
            }
        });
        timer.start(0);
        w->askPrint();
        timer.stop();
        cupsSetServer(nullptr);
        QCOMPARE(dialogs, 0);
        QVERIFY(m_messages.shown.size() >= 1);
        QCOMPARE(m_messages.shown[0].kind, ScriptedMessages::Shown::Kind::Question);
        QVERIFY2(m_messages.shown[0].text.contains(QStringLiteral("PDF")), qPrintable(m_messages.shown[0].text));
        QCOMPARE(QFileInfo::exists(path), save);
        if (save) {
            QPdfDocument doc;
            QCOMPARE(doc.load(path), QPdfDocument::Error::None);
            QCOMPARE(pageTexts(doc), pageTexts(w->document()));
        }
    }

    // Jobs go under the report's heading (a letter's name) and the contract
    // or letter number it is of.
    void jobName_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("named"); // element name, text, …
        QTest::addColumn<QString>("name");
        QTest::newRow("contract in the heading")
            << QStringLiteral("contract_status")
            << QStringList{QStringLiteral("heading"), QStringLiteral(" لیست سپرده ها ( شركت الف ) قرارداد  : \u20661101\u2069")}
            << QStringLiteral("لیست سپرده ها ( شركت الف ) قرارداد : 1101");
        QTest::newRow("refund sheet")
            << QStringLiteral("refund_sheet")
            << QStringList{QStringLiteral("heading"), QStringLiteral(" برگ استرداد سپرده - تملك"),
                           QStringLiteral("contract"), QStringLiteral("\u2066A-12\u2069   1402/01/05")}
            << QStringLiteral("برگ استرداد سپرده - تملك - قرارداد A-12 1402/01/05");
        QTest::newRow("refund letter")
            << QStringLiteral("refund_letter")
            << QStringList{QStringLiteral("cell:sh_name"), QStringLiteral("45/د"), QStringLiteral("cell:sh_name"),
                           QStringLiteral("45/د")}
            << QStringLiteral("درخواست استرداد سپرده - نامه 45/د");
        QTest::newRow("receipt letter") << QStringLiteral("receipt_letter") << QStringList()
                                        << QStringLiteral("اعلام وصول سپرده ها");
    }

    void jobName()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, named);
        QFETCH(QString, name);
        ReportPages pages;
        pages.templateName = templateName;
        ReportPage page;
        for (qsizetype i = 0; i + 1 < named.size(); i += 2) {
            DrawOp op;
            op.name = named[i];
            op.text = named[i + 1];
            page.ops << op;
        }
        pages.append(page);
        QCOMPARE(ReportPrinter::jobName(pages), name);
    }

    // The print dialog with a real printer, and its properties with the
    // advanced tab: no English left, no shortcut letter splitting a word.
    void dialogSpeaksPersian()
    {
        if (!haveServer())
            QSKIP("no print system (CUPS_SERVER) to print on");
        const QString queue = addQueue(QStringLiteral("dialog"));
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        QPrintDialog dialog(&printer);
        dialog.setLayoutDirection(Qt::RightToLeft);
        QStringList faults;
        QTimer::singleShot(0, &dialog, [&] {
            faults << faultyTexts(dialog);
            auto *properties = dialog.findChild<QAbstractButton *>(QStringLiteral("properties"));
            QTimer::singleShot(200, &dialog, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top != &dialog && top->isVisible() && qobject_cast<QDialog *>(top)) {
                        faults << faultyTexts(*top);
                        top->close();
                    }
                }
                dialog.reject();
            });
            if (properties)
                properties->click();
        });
        dialog.exec();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
