#pragma once

#include <QList>

class ReportTemplate;
class TemplateReader;

// The table of a report written once as a list of columns, right to left
// (the first column at the right edge), and expanded into plain elements:
// the shaded caption row with its captions and separators, the framed data
// row with one cell per column, and, when columns are totalled, the shaded
// totals row with its label and sums.
//
//   "table": {
//     "right": 0,                       mm from the right edge of the printable area
//     "captionBand": "pageHeader", "captionTop": 10.5, "captionHeight": 9,
//     "rowTop": 0, "rowHeight": 7.2,    in the data band
//     "totals": {"top": 0, "height": 7.2, "label": "…", "labelSpacing": 5},   in the summary band
//     "columns": [{"caption": "…", "width": 12, "expression": "row" | "field": "…" | "text": "…",
//                  "align": "center", "style": "data", "format": "#,", "total": true}, …]
//   }
class TemplateTable
{
public:
    struct Column
    {
        double x = 0;
        double width = 0;
    };

    // Adds the table's elements to the bands of `t` and returns where its
    // columns lie, for elements placed by "column". Throws TemplateReader::Error.
    static QList<Column> expand(const TemplateReader &table, ReportTemplate &t);
};
