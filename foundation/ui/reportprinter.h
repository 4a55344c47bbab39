#pragma once

#include "pdfexport.h"
#include "status.h"

class QPdfDocument;
class QPrinter;
class ReportFonts;
struct ReportPages;

// Sends a report to a printer: laid-out pages are painted as they are (the
// same drawing as the PDF); a saved report that was opened again is printed
// from its PDF, page by page, at the printer's resolution. The printer's
// page range is honoured.
class ReportPrinter
{
public:
    static Status print(const ReportPages &pages, const ReportFonts &fonts, QPrinter &printer,
                        const PageProgress &progress = {});
    static Status print(QPdfDocument &document, QPrinter &printer, const PageProgress &progress = {});
};
