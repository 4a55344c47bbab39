#pragma once

#include "pdfexport.h"
#include "status.h"

class QPrinter;
class ReportFonts;
struct ReportPages;

// Sends a report to the printer a QPrinter names (as the print dialog left
// it: range, copies, sides, document name) as the program's own PDF: the
// chosen pages are written to a temporary file first, and only a finished
// file is handed to the print system (PrintSystem), as one job named after
// the printer's document name; a stop on the way sends nothing, and a
// printer that cannot print gets nothing either. A saved report opened
// again goes to the print system as its file is, so its pages stay vector
// pages, the chosen ones as the job's page ranges. A QPrinter that writes a
// PDF file gets the same pages in that file.
class ReportPrinter
{
public:
    static Status print(const ReportPages &pages, const ReportFonts &fonts, QPrinter &printer,
                        const PageProgress &progress = {});
    static Status print(const QString &pdfPath, int pageCount, QPrinter &printer);

    // The name a print job of these pages goes under: the report's heading
    // (for a letter, its name) and the contract or letter number it is of.
    static QString jobName(const ReportPages &pages);
};
