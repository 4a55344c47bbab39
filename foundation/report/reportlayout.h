#pragma once

#include "fieldlookup.h"
#include "reportpages.h"
#include "status.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

class RecordSet;
class ReportFonts;
class TextFit;
class ReportTemplate;
struct ReportElement;

// Lays a report out in full, without painting anything: the template, the
// visible rows of the screen's record set in their order, and the
// organisation row give the pages as lists of drawing operations.
//
// The title band prints once at the top of the first page, the page header
// at the top of every page, one data band per row, and the summary once
// after the last row; a summary that does not fit under the last row moves
// to a page of its own (with its page header). An empty row set still
// gives one page. Sums are checked: a total outside the range of qint64 is
// an error, not a wrapped number.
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
    struct Plan
    {
        int firstRow = 0;
        int rowCount = 0;
        bool title = false;
        bool summary = false;
    };
    struct Place
    {
        int page = 1;
        int pages = 1;
        int row = -1;       // visible row of a data band, else -1
        int rowsBefore = 0; // data rows laid out before this band
    };

    Status prepare();
    Status plan(QList<Plan> *plans) const;
    void emitBand(int band, double top, const Place &at, ReportPage &page);
    void fitText(DrawOp &op, const ReportElement &e, int page);
    QString textOf(const ReportElement &e, const Place &at);
    QString expand(const QString &text, const Place &at);
    QString display(const QVariant &value, bool grouped) const;
    QVariant rowValue(const QString &field, int row) const;
    QVariant organisationValue(const QString &field);
    QImage picture(const ReportElement &e, const Place &at);
    Status needRowField(const QString &field);

    const ReportTemplate &m_t;
    const RecordSet &m_rows;
    FieldLookup m_org;
    QChar m_separator = u',';

    QHash<QString, int> m_columns;          // row-source fields the template reads
    QHash<QString, qint64> m_sums;
    QHash<QString, QVariant> m_orgValues;   // read once per layout
    QHash<QString, QImage> m_orgPictures;
    QStringList m_notes;
    std::unique_ptr<TextFit> m_fit;
    QList<TextOverflow> m_overflows;
    QSet<QString> m_overflowNoted; // elements noted once per report
};
