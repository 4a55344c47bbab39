#pragma once

#include "fieldlookup.h"
#include "reportpages.h"
#include "reportfonts.h"
#include "status.h"

#include <optional>

class RecordSet;
class ReportTemplate;

// Lays a report out without painting anything: the template, the visible
// rows of the screen's record set in their order, and the organisation row
// give the pages as lists of drawing operations.
//
// The title band prints once at the top of the first page, the page header
// at the top of every page, one data band per row, and the summary once
// after the last row; a summary that does not fit under the last row moves
// to a page of its own (with its page header). An empty row set still
// gives one page. Sums are checked: a total outside the range of qint64 is
// an error, not a wrapped number.
//
// run() reads what the template shows (the rows' values, the organisation's
// fields, the sums) and plans the pages; each page is drawn when it is asked
// for, so a report of thousands of pages holds one page's drawing at a time.
// The pages need neither the record set nor the template afterwards.
//
// With fonts given, every text is fitted to its box (TextFit): shrunk,
// wrapped, or, when even that fails, listed in the overflows and noted.
class ReportLayout
{
public:
    ReportLayout(const ReportTemplate &t, const RecordSet &rows, FieldLookup organisation);
    ~ReportLayout();

    // Grouping character of the "#," format.
    void setGroupSeparator(QChar c) { m_separator = c; }
    // The fonts the report will be painted in; without them texts keep the
    // template's sizes and the painter fits them.
    void setFonts(const ReportFonts &fonts);

    Status run(ReportPages *out);

private:
    class Pages;

    const ReportTemplate &m_t;
    const RecordSet &m_rows;
    FieldLookup m_org;
    QChar m_separator = u',';
    std::optional<ReportFonts> m_fonts;
};
