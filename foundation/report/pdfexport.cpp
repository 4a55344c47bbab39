/*
 * Paints ReportPages into a QPdfWriter one page at a time. For files, the SafeFile around it keeps
 * the earlier file unless the whole PDF is written. write() sets the paper, margins and
 * resolution, paints every page through one PagePainter, and reports progress after each page. The
 * writeFile overloads open, discard, finish or commit the SafeFile around that work.
 */
#include "pdfexport.h"

#include "crashpoint.h"
#include "pagepainter.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "safefile.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

QString PdfExport::creator(const ReportFonts &fonts)
{
    return QStringLiteral("Deposit — قلم: %1").arg(fonts.description());
}

Status PdfExport::write(const ReportPages &pages, const ReportFonts &fonts, QIODevice *device, int dotsPerInch,
                        const PageProgress &progress)
{
    QPdfWriter writer(device);
    writer.setResolution(dotsPerInch);
    writer.setTitle(pages.templateName);
    writer.setCreator(creator(fonts));
    // The layout's size in millimetres decides the orientation. For example, 297×210 is landscape;
    // it is turned to 210×297, which matches the named A4 size. Any other paper is given in
    // millimetres, and the zero margins put the layout's origin at the paper's corner.
    const bool landscape = pages.pageSize.width() > pages.pageSize.height();
    const QSizeF portrait = landscape ? pages.pageSize.transposed() : pages.pageSize;
    const QPageSize size = portrait == QSizeF(210, 297) ? QPageSize(QPageSize::A4)
                                                        : QPageSize(portrait, QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer))
        return Status::failure(QStringLiteral("فايل PDF نوشته نشد"));
    PagePainter pagePainter(painter, fonts, dotsPerInch);
    const int count = pages.count();
    for (int i = 0; i < count; ++i) {
        // The writer already holds one page, so a new page is added before every page except the
        // first.
        if (i > 0)
            writer.newPage();
        pagePainter.paint(pages.page(i));
        CrashPoint::reach("pdf-page");
        // Progress is reported after page i + 1 is painted. On a stop the painter is ended before
        // returning, which closes the writer on the device.
        if (progress && !progress(i + 1, count)) {
            painter.end();
            return Status::cancelled();
        }
    }
    if (!painter.end())
        return Status::failure(QStringLiteral("فايل PDF نوشته نشد"));
    return Status::success();
}

Status PdfExport::writeFile(const ReportPages &pages, const ReportFonts &fonts, const QString &path, int dotsPerInch)
{
    SafeFile file(path);
    if (Status st = file.open(); !st.ok())
        return st;
    // Runs the SafeFile overload without progress; commit() then places the finished file at
    // `path`.
    if (Status st = writeFile(pages, fonts, file, dotsPerInch); !st.ok())
        return st;
    return file.commit();
}

Status PdfExport::writeFile(const ReportPages &pages, const ReportFonts &fonts, SafeFile &file, int dotsPerInch,
                            const PageProgress &progress)
{
    if (Status st = write(pages, fonts, &file.device(), dotsPerInch, progress); !st.ok()) {
        // The partial output is discarded on any failure or stop. A stop is passed on unchanged,
        // and other failures get a message that names the path.
        file.discard();
        if (st.isCancelled())
            return st;
        return Status::failure(SafeFile::failedText(file.path(), st.message()));
    }
    return file.finish();
}
