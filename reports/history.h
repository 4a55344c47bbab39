#pragma once

#include "audit.h"
#include "recordset.h"
#include "status.h"

#include <QString>

#include <memory>

class Database;
class FileOpener;
class ReportBook;
class Workstation;
struct ReportPages;

// The change history of the audited tables, read for the history screen,
// its printed list and the tool: one row per changed field of each recorded
// change (a change without fields, such as an insert of nothing or a
// delete of an empty row, still has its one row), oldest first. Criteria
// go to the database as bound values only. audit_log has no index beside
// its key (a save stays cheap), so each reading scans it.
//
// rows() holds what is stored: table and field names, hidden values as
// their marker; the tool prints these. shownRows() holds the same rows as a
// user reads them on the screen and on paper: tables and fields by their
// screens' captions (HistoryCaptions), a changed password once.
class ChangeHistory
{
public:
    struct Criteria
    {
        QString fromDate; // Jalali yyyy/mm/dd, inclusive; empty: no lower bound
        QString toDate;   // inclusive; empty: no upper bound
        QString user;     // part of the name, yeh and kaf in either form
        QString table;    // an audited table, by its name or its caption; empty: all
        QString contract; // exact
        QString company;  // a contractor's name, yeh and kaf in either form (HistoryFilter)
        QString action;   // as stored or as shown (ثبت, ويرايش, حذف, or an event's name)
        QString field;    // a field's stored name or caption: only its changes
        // One row's history: both set, or rowId < 0 for none.
        QString rowTable;
        int rowId = -1;

        bool hasRow() const { return rowId >= 0 && !rowTable.isEmpty(); }
    };

    // Columns of rows(), in select order.
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kTime = QStringLiteral("time");       // hh:mm:ss text
    static inline const QString kUser = QStringLiteral("user");
    static inline const QString kComputer = QStringLiteral("computer");
    static inline const QString kTable = QStringLiteral("table_name");
    static inline const QString kRowId = QStringLiteral("row_id");
    static inline const QString kActionText = QStringLiteral("action_text"); // in Persian
    static inline const QString kContract = QStringLiteral("contract");
    static inline const QString kField = QStringLiteral("field");
    static inline const QString kOld = QStringLiteral("old_value");
    static inline const QString kNew = QStringLiteral("new_value");
    static inline const QString kLogId = QStringLiteral("log_id");
    static inline const QString kFieldNo = QStringLiteral("field_no"); // the field's place in its change
    static inline const QString kAction = QStringLiteral("action"); // as stored: insert, update, delete

    static inline const QString kTemplate = QStringLiteral("history_list");

    explicit ChangeHistory(Workstation &workstation);
    ~ChangeHistory();
    ChangeHistory(const ChangeHistory &) = delete;
    ChangeHistory &operator=(const ChangeHistory &) = delete;

    // Whether the logged-in user may see the history: "all" = "True" or the
    // maintenance account; and whether the database keeps it at all.
    Status mayOpen() const;

    // A date box's text: empty, or a real Jalali date written yyyy/mm/dd.
    static bool isDate(const QString &text);
    // The criteria's own faults (dates, their order, the table), before any reading.
    static Status check(const Criteria &criteria);
    // The stored action name in Persian; other texts unchanged.
    static QString actionText(const QString &action);
    // Back: the stored name of an action shown or typed; other texts unchanged.
    static QString storedAction(const QString &text);
    // The actions a history holds, as shown: the three changes, then the events.
    static QStringList shownActions();
    static const TableDef &rowDef();

    // Whether the history's chain of digests holds (AuditChain), as the
    // screen says it: how many rows it covers, or where it breaks.
    static QString chainState(Database &db);

    // Reads the history of the criteria. On a failure the rows read before stay.
    Status open(const Criteria &criteria);
    void close();
    const Criteria &criteria() const { return m_criteria; }

    // The rows read last; a closed, empty record set before the first open().
    RecordSet &rows();
    // The same rows as shown, in the same order and columns.
    RecordSet &shownRows();
    // How a changed field reads: its caption and its two values, a hidden
    // value's markers as one "changed" in the new value (the old when the
    // row was deleted).
    static Auditor::FieldChange shown(const QString &table, const Auditor::FieldChange &change);

    // The printed list over the rows read last, with the criteria in its heading.
    Status layout(ReportBook &book, ReportPages *out);
    QString heading() const;

    // Writes the rows as shown (the screen's columns, captions first) to an
    // .xls file: the path text, ".xls" added unless it already ends so;
    // missing folders are made. Opens the file written.
    Status exportXls(const QString &pathText, FileOpener &opener);
    const QString &writtenFile() const { return m_written; }
    static QString fileNameFor(const QString &pathText);
    // The shown columns of the screen and the export, with their captions.
    static const QList<QPair<QString, QString>> &shownColumns();

private:
    QString selectSql(const Criteria &criteria, QVariantList *binds) const;

    Workstation &m_ws;
    Criteria m_criteria;
    std::unique_ptr<RecordSet> m_rows;
    std::unique_ptr<RecordSet> m_shown;
    QString m_written;
};
