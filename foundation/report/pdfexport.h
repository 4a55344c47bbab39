#pragma once

#include "status.h"

#include <QString>

class QIODevice;
class ReportFonts;
class SafeFile;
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
    // Writes `path` whole or not at all (SafeFile): an earlier file is
    // untouched on any failure and no partial file is left.
    static Status writeFile(const ReportPages &pages, const ReportFonts &fonts, const QString &path,
                            int dotsPerInch = kDotsPerInch);
    // Writes into an opened SafeFile and finishes it; the caller places it.
    static Status writeFile(const ReportPages &pages, const ReportFonts &fonts, SafeFile &file,
                            int dotsPerInch = kDotsPerInch);
    // "Deposit — قلم: Vazirmatn", as written into the document.
    static QString creator(const ReportFonts &fonts);
};
