#pragma once

#include "status.h"

#include <QString>

class QIODevice;
class ReportFonts;
struct ReportPages;

// Writes laid-out pages as a PDF: A4 (or the template's paper), no printer
// margins (the layout has its own), fonts embedded. The document's creator
// line names the face used.
class PdfExport
{
public:
    static constexpr int kDotsPerInch = 300;

    static Status write(const ReportPages &pages, const ReportFonts &fonts, QIODevice *device,
                        int dotsPerInch = kDotsPerInch);
    static Status writeFile(const ReportPages &pages, const ReportFonts &fonts, const QString &path,
                            int dotsPerInch = kDotsPerInch);
    // "Deposit — قلم: Vazirmatn", as written into the document.
    static QString creator(const ReportFonts &fonts);
};
