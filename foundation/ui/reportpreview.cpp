/*
 * Runs the report preview. A report is written to a temporary PDF file, loaded into a QPdfDocument
 * and shown by a QPdfView, and the file is kept while it is shown so that saving copies it byte
 * for byte. showPages() and openFile() both end in load(), which swaps document and file only once
 * the new PDF reads. Printing paints the laid-out pages again when they are known and otherwise
 * prints the file. Search folds and scans each page's text into hits that findNext() cycles
 * through, and refreshLabels() keeps the page, zoom and font labels current after every move.
 */
#include "reportpreview.h"

#include "freedmemory.h"
#include "messages.h"
#include "pdfexport.h"
#include "persiantext.h"
#include "printsystem.h"
#include "progressbox.h"
#include "reportprinter.h"
#include "safefile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Zoom levels in ascending order; a factor between two steps moves to the next one in the chosen
// direction, e.g. 0.9 goes to 1.0 in and 0.75 out.
const qreal kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

ReportPreview::ReportPreview(Messages &messages, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_messages(messages), m_document(std::make_unique<QPdfDocument>())
{
    setWindowTitle(kTitle);
    // The whole dialog is right-to-left; only the view is set back to left-to-right below.
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    resize(900, 700);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("commands"));
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("pages"));
    m_view->setDocument(m_document.get());
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setLayoutDirection(Qt::LeftToRight); // pages lie as on paper

    // Each command is a toolbar button and also, through addAction in addCommand, a shortcut that
    // works anywhere in the dialog.
    bar->addAction(addCommand(QStringLiteral("print"), kPrint, QKeySequence::Print, &ReportPreview::askPrint));
    bar->addSeparator();
    bar->addAction(addCommand(QStringLiteral("zoomIn"), kZoomIn, QKeySequence::ZoomIn, &ReportPreview::zoomIn));
    bar->addAction(addCommand(QStringLiteral("zoomOut"), kZoomOut, QKeySequence::ZoomOut, &ReportPreview::zoomOut));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoom"));
    bar->addWidget(m_zoomLabel);
    bar->addSeparator();
    bar->addAction(addCommand(QStringLiteral("first"), kFirst, QKeySequence(Qt::CTRL | Qt::Key_Home),
                              &ReportPreview::firstPage));
    bar->addAction(addCommand(QStringLiteral("previous"), kPrevious, QKeySequence(Qt::Key_PageUp),
                              &ReportPreview::previousPage));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("page"));
    bar->addWidget(m_pageLabel);
    bar->addAction(addCommand(QStringLiteral("next"), kNext, QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage));
    bar->addAction(addCommand(QStringLiteral("last"), kLast, QKeySequence(Qt::CTRL | Qt::Key_End),
                              &ReportPreview::lastPage));
    bar->addSeparator();
    bar->addAction(addCommand(QStringLiteral("search"), kSearch, QKeySequence::Find, &ReportPreview::askSearch));
    bar->addAction(addCommand(QStringLiteral("searchNext"), kSearchNext, QKeySequence::FindNext,
                              &ReportPreview::findNext));
    bar->addSeparator();
    bar->addAction(addCommand(QStringLiteral("save"), kSave, QKeySequence::Save, &ReportPreview::askSave));
    bar->addAction(addCommand(QStringLiteral("open"), kOpen, QKeySequence::Open, &ReportPreview::askOpen));
    // Close has no key of its own; Escape already rejects a QDialog.
    bar->addAction(addCommand(QStringLiteral("close"), kClose, QKeySequence(), &ReportPreview::reject));

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_fontLabel = new QLabel(this);
    m_fontLabel->setObjectName(QStringLiteral("font"));
    status->addWidget(m_fontLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);

    // Page and zoom changes refresh the labels whatever caused them, including scrolling in the
    // view itself.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &ReportPreview::refreshLabels);
    connect(m_view, &QPdfView::zoomFactorChanged, this, &ReportPreview::refreshLabels);
    // The preview starts at 100 %, before any document is loaded.
    setZoom(1.0);
}

ReportPreview::~ReportPreview()
{
    // The view lets go of the document before the document is destroyed, and the document goes
    // before the temporary file it was read from.
    m_view->setDocument(nullptr);
    m_document.reset();
    m_file.reset();
    m_pages.reset();
    // A long report leaves much freed memory behind: it goes back to the
    // system now, not when the program ends.
    FreedMemory::release();
}

QAction *ReportPreview::addCommand(const QString &name, const QString &text, const QKeySequence &key,
                                   void (ReportPreview::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(key);
    // The lambda calls through the member pointer, so one helper serves every command that takes
    // no argument.
    connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    addAction(action);
    return action;
}

Status ReportPreview::showPages(const ReportPages &pages, const ReportFonts &fonts)
{
    // The pages go to a file as they are painted: a report of thousands of
    // pages never lies in memory whole, neither as drawing nor as PDF.
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open())
        return Status::failure(kTemporaryNotWritten.arg(file->errorString()));
    {
        // The box lives only while the PDF is written; on a failed or stopped write the Status is
        // returned and the temporary file goes with `file`.
        ProgressBox progress(kPreparing, parentWidget());
        if (Status st = PdfExport::write(pages, fonts, file.get(), PdfExport::kDotsPerInch,
                                         [&progress](int done, int total) { return progress.step(done, total); });
            !st.ok())
            return st;
    }
    // QPdfDocument opens the file by name, so buffered bytes must reach it first.
    if (!file->flush())
        return Status::failure(kTemporaryNotWritten.arg(file->errorString()));
    if (Status st = load(std::move(file)); !st.ok())
        return st;
    // Pages and fonts are kept only after load succeeds, so printTo paints them again rather than
    // printing the file.
    m_pages = pages;
    m_fonts = fonts;
    m_fontText = fonts.description();
    m_jobName = ReportPrinter::jobName(pages);
    refreshLabels();
    return Status::success();
}

Status ReportPreview::openFile(const QString &path)
{
    // A copy of its own: the file may change or go while it is shown.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("فايل «%1» باز نشد: %2").arg(path, source.errorString()));
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open())
        return Status::failure(kTemporaryNotWritten.arg(file->errorString()));
    // The whole source is copied into the preview's own temporary file, so the preview no longer
    // depends on the original.
    if (Status st = copyAll(source, *file); !st.ok())
        return Status::failure(QStringLiteral("فايل «%1» خوانده نشد: %2").arg(path, st.message()));
    if (Status st = load(std::move(file)); !st.ok())
        return st;
    // Clearing pages and fonts makes printTo print this file as it is.
    m_pages.reset();
    m_fonts.reset();
    m_fontText = m_document->metaData(QPdfDocument::MetaDataField::Creator).toString();
    // The job takes the file's name without its last suffix: "sales.march.pdf" gives
    // "sales.march".
    m_jobName = QFileInfo(path).completeBaseName();
    refreshLabels();
    return Status::success();
}

Status ReportPreview::copyAll(QIODevice &from, QIODevice &to)
{
    // Copies from the start, whatever the source's position, in 1 MiB pieces, so a long report is
    // never held in memory whole.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    from.seek(0);
    for (;;) {
        const qint64 n = from.read(chunk.data(), chunk.size());
        // read() gives -1 on an error and 0 at the end; a write shorter than the piece counts as a
        // failure.
        if (n < 0)
            return Status::failure(from.errorString());
        if (n == 0)
            return Status::success();
        if (to.write(chunk.constData(), n) != n)
            return Status::failure(to.errorString());
    }
}

Status ReportPreview::load(std::unique_ptr<QTemporaryFile> file)
{
    if (!file->flush())
        return Status::failure(kTemporaryNotWritten.arg(file->errorString()));
    // The document shown until now stays when the new one cannot be read.
    auto document = std::make_unique<QPdfDocument>();
    // A fresh document is loaded first; on failure it and the passed file are dropped, and the
    // report on screen is untouched.
    if (document->load(file->fileName()) != QPdfDocument::Error::None)
        return Status::failure(QStringLiteral("فايل PDF خوانده نشد"));
    // Hits belong to the old document's pages, so they are dropped.
    m_hits.clear();
    m_hit = -1;
    // The view is given the new document before the move releases the old one it was showing.
    m_view->setDocument(document.get());
    m_document = std::move(document);
    m_file = std::move(file);
    setZoom(1.0);
    // A new report opens on page 0 at 100 %, scrolled to its right edge.
    goToPage(0);
    refreshLabels();
    return Status::success();
}

int ReportPreview::pageCount() const
{
    return m_document->pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->pageNavigator()->currentPage();
}

qreal ReportPreview::zoomFactor() const
{
    return m_view->zoomFactor();
}

void ReportPreview::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // Pages out of range are clamped: nextPage on the last page stays there and previousPage on
    // page 0 stays at 0.
    page = qBound(0, page, pageCount() - 1);
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
    showRightEdge();
    refreshLabels();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first show is another moment the view lays out its pages, so the right edge is set
    // again.
    showRightEdge();
}

void ReportPreview::showRightEdge()
{
    // A Persian page is read from its right edge: a page wider than the
    // window opens there, once the view has laid the page out.
    if (layoutDirection() != Qt::RightToLeft)
        return;
    // Deferred to the event loop so the maximum is read after the view has taken the new page or
    // zoom; with the view as context the call is dropped if the view is gone.
    QTimer::singleShot(0, m_view, [view = m_view] {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    });
}

void ReportPreview::setZoom(qreal factor)
{
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(factor);
    showRightEdge();
    refreshLabels();
}

void ReportPreview::zoomIn()
{
    for (qreal step : kZoomSteps) {
        // The 1e-6 margin keeps a factor equal to a step from counting as below it: at 1.0 zoomIn
        // goes to 1.25; at 4.0 nothing is larger and nothing happens.
        if (step > zoomFactor() + 1e-6) {
            setZoom(step);
            return;
        }
    }
}

void ReportPreview::zoomOut()
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        // The same in reverse; at 0.25 zoomOut does nothing.
        if (*it < zoomFactor() - 1e-6) {
            setZoom(*it);
            return;
        }
    }
}

int ReportPreview::find(const QString &text)
{
    m_hits.clear();
    m_hit = -1;
    // Yeh and kaf are folded on both sides; folding keeps every character
    // in its place, so a place found in the folded text of a page is a
    // place in the page. A right-to-left line comes out of the document
    // with its words from left to right, each word read right to left: a
    // phrase is looked for with its words in either order.
    const QStringList words = PersianText::fold(text).simplified().split(u' ', Qt::SkipEmptyParts);
    // Blank text finds nothing; one word gives one phrase, several give the phrase and its
    // reversal, so "a b c" also looks for "c b a".
    if (!words.isEmpty()) {
        QStringList phrases{words.join(u' ')};
        if (words.size() > 1) {
            QStringList backwards = words;
            std::reverse(backwards.begin(), backwards.end());
            phrases << backwards.join(u' ');
        }
        ProgressBox progress(kSearching, this);
        for (int page = 0; page < pageCount(); ++page) {
            m_hits << hitsOnPage(page, phrases);
            // page + 1 is passed so that after the last page done equals total and the box hides.
            if (!progress.step(page + 1, pageCount()))
                break; // what was found so far is shown
        }
    }
    // With hits the view jumps to the first one; otherwise m_hit stays -1.
    if (!m_hits.isEmpty())
        showHit(0);
    return int(m_hits.size());
}

QList<ReportPreview::Hit> ReportPreview::hitsOnPage(int page, const QStringList &phrases)
{
    // The page text is folded as the phrases were; since folding keeps positions, an index found
    // here is an index into the page itself.
    const QString pageText = PersianText::fold(m_document->getAllText(page).text());
    // Keyed by start, the map orders hits by position and keeps only the first length when both
    // phrases start at the same place.
    std::map<qsizetype, qsizetype> found; // start -> length, in the page's order
    for (const QString &phrase : phrases) {
        for (qsizetype at = pageText.indexOf(phrase, 0, Qt::CaseInsensitive); at >= 0;
             at = pageText.indexOf(phrase, at + phrase.size(), Qt::CaseInsensitive))
            found.emplace(at, phrase.size());
    }
    QList<Hit> out;
    for (const auto &[at, length] : found) {
        // The top left of the selection's bounding box is where the view will jump.
        const QPdfSelection place = m_document->getSelectionAtIndex(page, int(at), int(length));
        out << Hit{page, place.boundingRectangle().topLeft()};
    }
    return out;
}

void ReportPreview::findNext()
{
    // Wraps from the last hit back to the first; from m_hit of -1 it goes to hit 0, and with no
    // hits nothing happens.
    if (!m_hits.isEmpty())
        showHit((m_hit + 1) % int(m_hits.size()));
}

void ReportPreview::showHit(int index)
{
    m_hit = index;
    const Hit &hit = m_hits[index];
    m_view->pageNavigator()->jump(hit.page, hit.location, m_view->zoomFactor());
    refreshLabels();
}

Status ReportPreview::saveTo(const QString &path)
{
    if (!m_file)
        return Status::failure(QStringLiteral("گزارشي براي ذخيره نيست"));
    // A failed copy discards the partial output; only commit() finishes the file.
    SafeFile out(path);
    if (Status st = out.open(); !st.ok())
        return st;
    if (Status st = copyAll(*m_file, out.device()); !st.ok()) {
        out.discard();
        return Status::failure(SafeFile::failedText(path, st.message()));
    }
    return out.commit();
}

Status ReportPreview::printTo(QPrinter &printer)
{
    // A name the caller already set on the printer stays; otherwise the report's job name is used.
    if (printer.docName().isEmpty())
        printer.setDocName(m_jobName);
    if (!m_pages || !m_fonts) // a saved report: its own file, as it is
        return m_file ? ReportPrinter::print(m_file->fileName(), pageCount(), printer)
                      : Status::failure(QStringLiteral("گزارشي براي چاپ نيست"));
    // A laid-out report is painted afresh for the printer, with a progress box that can stop it.
    ProgressBox progress(kPrinting, this);
    return ReportPrinter::print(*m_pages, *m_fonts, printer,
                                [&progress](int done, int total) { return progress.step(done, total); });
}

void ReportPreview::askSearch()
{
    const std::optional<QString> text = m_messages.inputText(kSearch, kSearchPrompt, false);
    // Cancelling or blank input does nothing; the trimmed text is what is searched for and
    // reported.
    if (!text || text->trimmed().isEmpty())
        return;
    if (find(text->trimmed()) == 0)
        m_messages.inform(kNotFound.arg(text->trimmed()));
}

void ReportPreview::askSave()
{
    QString path = m_messages.chooseSaveFile(kSave, kPdfFilter);
    if (path.isEmpty())
        return;
    // A name without a suffix gets ".pdf": "sales" becomes "sales.pdf", while "sales.txt" stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (Status st = saveTo(path); !st.ok())
        m_messages.error(st.message());
}

void ReportPreview::askOpen()
{
    const QString path = m_messages.chooseOpenFile(kOpen, kPdfFilter);
    if (path.isEmpty())
        return;
    if (Status st = openFile(path); !st.ok())
        m_messages.error(st.message());
}

void ReportPreview::askPrint()
{
    // Set to false only when printers() reports that the print system did not answer, which
    // chooses the wording of the notice.
    bool reached = true;
    const QStringList printers = PrintSystem::printers(&reached);
    if (printers.isEmpty()) {
        // Printing into a file is never offered as if it were printing.
        if (m_messages.askYesNo(PrintSystem::noPrinter(reached) + kSaveInstead))
            askSave();
        return;
    }
    // The system's default printer is preselected; without one, the first queue listed.
    const QPrinterInfo preferred = QPrinterInfo::defaultPrinter();
    QPrinter printer(preferred.isNull() ? QPrinterInfo::printerInfo(printers.first()) : preferred,
                     QPrinter::HighResolution);
    printer.setDocName(m_jobName);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(kPrint);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // The dialog's page range covers the document's pages, at least 1 so that an empty document
    // still gives a valid range.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Status st = printTo(printer);
    // A stopped print is reported as a notice, not as an error.
    if (st.isCancelled())
        m_messages.inform(kPrintStopped);
    else if (!st.ok())
        m_messages.error(st.message());
}

void ReportPreview::refreshLabels()
{
    // With no pages the label reads 0 of 0; otherwise the zero-based current page is shown counted
    // from 1.
    m_pageLabel->setText(kPageOf.arg(pageCount() == 0 ? 0 : currentPage() + 1).arg(pageCount()));
    // Zoom as a whole percent: 1.25 shows "125 %".
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(zoomFactor() * 100)));
    m_fontLabel->setText(kFont.arg(m_fontText));
}
