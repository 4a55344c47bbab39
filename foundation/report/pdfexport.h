#pragma once

#include "status.h"

#include <QString>

#include <functional>

class QIODevice;
class ReportFonts;
class SafeFile;
struct ReportPages;

// Told after each page of long work: pages done and in all. False stops
// the work, which then ends with Status::cancelled().
using PageProgress = std::function<bool(int done, int total)>;

// Writes laid-out pages as a PDF: A4 (or the template's paper), no printer
// margins (the layout has its own), fonts embedded. The document's creator
// line names the face used.
class PdfExport
{
public:
    static constexpr int kDotsPerInch = 300;

    // Pages are laid out and painted one at a time, and written to the
    // device as they are done: a file device holds nothing in memory.
    static Status write(const ReportPages &pages, const ReportFonts &fonts, QIODevice *device,
                        int dotsPerInch = kDotsPerInch, const PageProgress &progress = {});
    // Writes `path` whole or not at all (SafeFile): an earlier file is
    // untouched on any failure and no partial file is left.
    static Status writeFile(const ReportPages &pages, const ReportFonts &fonts, const QString &path,
                            int dotsPerInch = kDotsPerInch);
    // Writes into an opened SafeFile and finishes it; the caller places it.
    static Status writeFile(const ReportPages &pages, const ReportFonts &fonts, SafeFile &file,
                            int dotsPerInch = kDotsPerInch, const PageProgress &progress = {});
    // "Deposit — قلم: Vazirmatn", as written into the document.
    static QString creator(const ReportFonts &fonts);
};
