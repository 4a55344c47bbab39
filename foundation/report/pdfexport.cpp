#include "pdfexport.h"

#include "pagepainter.h"
#include "reportfonts.h"
#include "reportpages.h"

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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(QStringLiteral("فايل «%1» نوشته نشد: %2").arg(path, file.errorString()));
    if (Status st = write(pages, fonts, &file, dotsPerInch); !st.ok())
        return st;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("فايل «%1» نوشته نشد: %2").arg(path, file.errorString()));
    return Status::success();
}
