#pragma once
#include "fieldlookup.h"
#include "recordset.h"
#include "status.h"
#include <memory>

class ReportBook;
class Workstation;
struct ReportPages;

// The deposit and refund lines (riz_seporde) of one contract or of one
// company or person, as the status dialogs print them: the box text is
// matched exactly (no trimming, no like), the rows come in the order the
// database gives, and the heading is taken from the first listed row.
// The text stays between two prints.
class StatusReport
{
public:
    enum class Kind { Contract, Company };

    StatusReport(Workstation &workstation, Kind kind);
    ~StatusReport();

    Kind kind() const { return m_kind; }
    // "contract_status" or "company_status".
    QString templateName() const;
    // The field matched: gharardad or onvan_sherkat.
    QString keyField() const;
    // What an empty box shows.
    QString emptyMessage() const;

    void setText(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }

    // The exact-match filter of the text.
    QString filterText() const;

    // Reads the profile row; the dialog calls it on every show.
    Status open();
    void close();

    // Reads the lines of the text and lays the report out. An empty text
    // fails with emptyMessage() and leaves the lines as they were.
    Status layout(ReportBook &book, ReportPages *out);
    // The lines read by the last layout (null before one).
    const RecordSet *lines() const { return m_lines.get(); }
    // The heading of the lines read last.
    QString heading() const;

private:
    Workstation &m_ws;
    Kind m_kind;
    QString m_text;
    std::unique_ptr<RecordSet> m_profile;
    std::unique_ptr<RecordSet> m_lines;
};
