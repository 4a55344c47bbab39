/*
 * Chooses each list's report template and row source, and lays the rows out through ReportBook.
 */
#include "listreport.h"

#include "reportbook.h"
#include "reportpages.h"

QString ListReport::templateName(List list)
{
    // Any list other than Companies gets the deposit types template.
    return list == List::Companies ? QStringLiteral("companies_list") : QStringLiteral("deposit_types_list");
}

RecordSet ListReport::source(Database &db, List list)
{
    if (list == List::Companies)
        return RecordSet::companies(db);
    return RecordSet(db, QStringLiteral("noe_seporde"));
}

Status ListReport::layout(ReportBook &book, List list, const RecordSet &rows, const FieldLookup &organisation,
                          ReportPages *out)
{
    return book.layout(templateName(list), rows, organisation, out);
}

Status ListReport::layout(ReportBook &book, Database &db, List list, ReportPages *out)
{
    // This variant opens its own rows and masolin sets, so no open screen's filter or order
    // applies; first() makes the first masolin row the organisation row.
    RecordSet rows = source(db, list);
    if (Status st = rows.open(); !st.ok())
        return st;
    RecordSet organisation(db, QStringLiteral("masolin"));
    if (Status st = organisation.open(); !st.ok())
        return st;
    organisation.first();
    return layout(book, list, rows, fieldsOf(organisation), out);
}
