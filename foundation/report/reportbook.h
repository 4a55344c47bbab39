#pragma once

#include "fieldlookup.h"
#include "placeholder.h"
#include "reporttemplate.h"
#include "status.h"

#include <QStringList>

#include <map>
#include <memory>

class RecordSet;
struct ReportPages;

// The program's report templates by name: "sample_list" is read from
// templates/sample_list.json, compiled into the program. A template is read
// on first use and kept for the whole run, so the placeholders a screen sets
// stay until it sets them again. Adding a report is adding its file to
// templates/ and calling it by name.
class ReportBook
{
public:
    // Templates from the compiled-in resources, or from another folder (tests).
    explicit ReportBook(QString folder = QStringLiteral(":/templates"));

    QStringList names() const;
    Status get(const QString &name, ReportTemplate **out);

    Status setPlaceholder(const QString &templateName, const QString &element, const Placeholder &content);

    // Lays out the named template over the visible rows.
    Status layout(const QString &name, const RecordSet &rows, const FieldLookup &organisation, ReportPages *out);

private:
    QString m_folder;
    std::map<QString, std::unique_ptr<ReportTemplate>> m_loaded;
};
