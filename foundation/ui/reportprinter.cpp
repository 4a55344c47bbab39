#include "reportprinter.h"

#include "pagepainter.h"
#include "reportfonts.h"
#include "reportpages.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

namespace {

const QString kNotPrinted = QStringLiteral("گزارش چاپ نشد");
// A saved report is printed as pictures of its pages: finer than this
// costs memory (a page at 1200 dpi is half a gigabyte) and shows nothing more.
constexpr double kRenderDpi = 300;

// Zero-based pages to print out of `count`.
std::pair<int, int> range(const QPrinter &printer, int count)
{
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int from = qBound(0, printer.fromPage() - 1, count - 1);
        const int to = qBound(from, (printer.toPage() > 0 ? printer.toPage() : count) - 1, count - 1);
        return {from, to};
    }
    return {0, count - 1};
}

void preparePaper(QPrinter &printer, QSizeF pageMm)
{
    printer.setFullPage(true); // the layout has its own margins
    const bool landscape = pageMm.width() > pageMm.height();
    const QSizeF portrait = landscape ? pageMm.transposed() : pageMm;
    printer.setPageSize(portrait == QSizeF(210, 297) ? QPageSize(QPageSize::A4)
                                                     : QPageSize(portrait, QPageSize::Millimeter));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Tells the progress of one more page; false when the user stopped the work,
// which then leaves the printer's job unfinished (aborted).
bool stepped(QPrinter &printer, const PageProgress &progress, int done, int total)
{
    if (!progress || progress(done, total))
        return true;
    printer.abort();
    return false;
}

} // namespace

Status ReportPrinter::print(const ReportPages &pages, const ReportFonts &fonts, QPrinter &printer,
                            const PageProgress &progress)
{
    preparePaper(printer, pages.pageSize);
    QPainter painter;
    if (!painter.begin(&printer))
        return Status::failure(kNotPrinted);
    PagePainter pagePainter(painter, fonts, printer.resolution());
    const auto [from, to] = range(printer, pages.count());
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        pagePainter.paint(pages.page(i));
        if (!stepped(printer, progress, i - from + 1, to - from + 1))
            return Status::cancelled();
    }
    return painter.end() ? Status::success() : Status::failure(kNotPrinted);
}

Status ReportPrinter::print(QPdfDocument &document, QPrinter &printer, const PageProgress &progress)
{
    if (document.pageCount() == 0)
        return Status::failure(kNotPrinted);
    const QSizeF firstPt = document.pagePointSize(0);
    preparePaper(printer, firstPt * (25.4 / 72.0));
    QPainter painter;
    if (!painter.begin(&printer))
        return Status::failure(kNotPrinted);
    const auto [from, to] = range(printer, document.pageCount());
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        const QSizeF pt = document.pagePointSize(i);
        const QSize target = (pt * (dpi / 72.0)).toSize();
        const QSize rendered = (pt * (qMin(dpi, kRenderDpi) / 72.0)).toSize();
        painter.drawImage(QRect(QPoint(0, 0), target), document.render(i, rendered));
        if (!stepped(printer, progress, i - from + 1, to - from + 1))
            return Status::cancelled();
    }
    return painter.end() ? Status::success() : Status::failure(kNotPrinted);
}
