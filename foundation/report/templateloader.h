#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

class ReportTemplate;

// Reads a report template from its JSON text.
//
//   {
//     "kind": "list" | "letter",
//     "page": {"size": "A4", "orientation": "portrait" | "landscape", "margins": 10},
//     "table": { … }                              (optional, see TemplateTable)
//     "bands": {
//       "title" | "pageHeader" | "data" | "summary": {"height": mm, "elements": [ … ]}
//     }
//   }
//
// An element: {"type": "text" | "field" | "expression" | "picture" | "line" | "rect",
//   "name": placeholder name, "x" | "right" | "column", "y", "width", "height" (mm),
//   "text", "source": "organisation" | "row", "field", "expression",
//   "style", "size", "colour", "align", "spacing", "format": "#,",
//   "frame": "shaded" | "framed" | "rounded", "pen" (mm)}
// "right" places the element's right edge that far from the right edge of
// the printable area; "column" gives it the place of a table column.
class TemplateLoader
{
public:
    static Status fromJson(const QByteArray &json, const QString &name, ReportTemplate *out);
    static Status fromFile(const QString &path, const QString &name, ReportTemplate *out);
};
