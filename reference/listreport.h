#pragma once

#include "fieldlookup.h"
#include "recordset.h"
#include "status.h"

class Database;
class ReportBook;
struct ReportPages;

// The printed lists of the two code lists (templates/companies_list.json
// and templates/deposit_types_list.json): title band with the organisation
// names and logo, the heading with the page number, one row per visible
// row in the list's current order, and today's date.
class ListReport
{
public:
    enum class List { Companies, DepositTypes };

    static QString templateName(List list);
    // The rows of the list as its screen reads them, in base order (not yet opened).
    static RecordSet source(Database &db, List list);

    // Lays out the visible rows of `rows`, in their current order.
    static Status layout(ReportBook &book, List list, const RecordSet &rows, const FieldLookup &organisation,
                         ReportPages *out);
    // Reads the list in base order and the organisation row (the first row
    // of masolin) from the database, and lays them out.
    static Status layout(ReportBook &book, Database &db, List list, ReportPages *out);
};
