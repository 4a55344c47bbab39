#pragma once

#include "status.h"

#include "safefile.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class Database;
class FileOpener;
class RecordSet;
class XlsWriter;

// The "Excel" kind of the two treasury letters: stores the export's fixed
// values back into the filtered deposit lines (riz_seporde), then writes
// those lines to an .xls file and opens it.
//
// The write-back is one transaction: a two-character credit entry year
// (sal_bestankari) gets its century, the nearest to today's Jalali year
// ("94" in 1404 is 1394, "10" is 1410); a to f become ","; on request
// mablagh_sep is copied into mablagh_sep_kol. If any row cannot be stored,
// nothing is stored and no file is written. The file is the path text with
// ".xls" appended (always, even after ".xls"); missing folders are made.
class SpreadsheetExport
{
public:
    struct Request
    {
        QStringList fields;         // fields of riz_seporde: the sheet's columns, in order
        QString filter;             // filter text of the report's row source
        QString path;               // text of the path box
        QString integerFormat;      // number format of integer cells, e.g. "###############"
        QString realFormat;         // and of real cells
        bool copyAmountToTotal = false;
        // Off when the caller commits an outer transaction after run(): it
        // then opens the file once it knows the outcome.
        bool openFile = true;
    };

    SpreadsheetExport(Database &db, const Clock &clock, FileOpener &opener);

    // Reads the lines of request.filter and exports them.
    Status run(const Request &request);
    // Exports the lines `rows` holds (an open record set of riz_seporde,
    // filtered as the caller wants, with the request's fields, ID,
    // sal_bestankari and mablagh_sep read; the separators need not be, nor
    // mablagh_sep_kol when the amount is copied: their cells show what the
    // write-back stores). A widened year is posted through `rows`; the
    // separators and the amount copy are stored by set-based statements
    // and not read back into it.
    Status run(const Request &request, RecordSet &rows);
    // The file written by the last successful run.
    const QString &writtenFile() const { return m_written; }
    // After a run() inside the caller's own transaction: the new file is in
    // place and an earlier file of that name kept aside until the caller
    // knows whether its commit stored the write-back. stored: the new file
    // stays; otherwise the earlier file comes back (or none, if there was
    // none). A run in its own transaction settles itself.
    void settle(bool stored);

    // "لطفا مسير ايجاد فايل را وارد کنيد": run() answers this when the path text is blank.
    static QString noPathMessage();
    static bool hasPath(const QString &pathText) { return !pathText.trimmed().isEmpty(); }
    static QString fileNameFor(const QString &pathText) { return pathText + QStringLiteral(".xls"); }
    // a to f: the columns the write-back sets to ",".
    static bool isSeparator(const QString &field);

private:
    // A two-digit year widened, row by row through the record set.
    Status widenYears(RecordSet &rows);
    // The separators (and the amount's copy) stored by statements over the rows' keys.
    Status storeSeparators(const RecordSet &rows, const Request &request);
    // The sheet of the rows with what the write-back stores; touches
    // neither the rows nor the database, so it may run beside storeSeparators().
    static void makeSheet(const RecordSet &rows, const Request &request, XlsWriter &writer);

    Database &m_db;
    const Clock &m_clock;
    FileOpener &m_opener;
    QString m_written;
    std::unique_ptr<SafeFile> m_pending;
};
