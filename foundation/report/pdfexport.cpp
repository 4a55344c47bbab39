#include "pdfexport.h"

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

Status PdfExport::write(const ReportPages &pages, const ReportFonts &fonts, QIODevice *device, int dotsPerInch)
{
    QPdfWriter writer(device);
    writer.setResolution(dotsPerInch);
    writer.setTitle(pages.templateName);
    writer.setCreator(creator(fonts));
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
    for (int i = 0; i < pages.count(); ++i) {
        if (i > 0)
            writer.newPage();
        pagePainter.paint(pages.pages[i]);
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
    if (Status st = writeFile(pages, fonts, file, dotsPerInch); !st.ok())
        return st;
    return file.commit();
}

Status PdfExport::writeFile(const ReportPages &pages, const ReportFonts &fonts, SafeFile &file, int dotsPerInch)
{
    if (Status st = write(pages, fonts, &file.device(), dotsPerInch); !st.ok()) {
        file.discard();
        return Status::failure(SafeFile::failedText(file.path(), st.message()));
    }
    return file.finish();
}
