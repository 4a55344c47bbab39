#pragma once

#include "placeholder.h"
#include "recordset.h"
#include "spreadsheetexport.h"
#include "status.h"

#include <QHash>
#include <QString>

class FileOpener;
class Workstation;

// The receipt announcement: the letter to the provincial treasury that lists
// the deposit lines received in a period for one budget kind, on paper or
// as an .xls file. No widgets here; the window shows the letter when
// accept() answers ShowLetter.
class ReceiptAnnouncement
{
public:
    enum class Kind { Paper, Spreadsheet };
    enum class Outcome {
        Incomplete,  // a box was empty; the message has been shown
        ShowLetter,  // rows() and placeholders() are ready for the letter
        Exported,    // the file is written and opened
        Failed,      // the reason has been shown
    };

    struct Request
    {
        Kind kind = Kind::Paper;
        QString path;
        QString budgetKind;
        QString start;
        QString end;
    };

    static inline const QString kTemplate = QStringLiteral("receipt_letter");
    // Placeholder names in templates/receipt_letter.json.
    static inline const QString kKindPlaceholder = QStringLiteral("kind");
    static inline const QString kTotalPlaceholder = QStringLiteral("total");
    static inline const QString kYearPlaceholder = QStringLiteral("year");
    static inline const QString kMonthPlaceholder = QStringLiteral("month");
    // The addressee's province: the site setting provinceName.
    static inline const QString kProvincePlaceholder = QStringLiteral("province");
    // The sheet's columns A to K.
    static const QStringList &exportFields();
    // The fields accept() reads: the sheet's and the letter's columns
    // (onvan_sherkat, mablagh_sep) and the filter's; not the separators a
    // to f, whose cells the export fills with the "," it stores. The others
    // hold NULL in rows(): a period may hold tens of thousands of lines.
    static const QStringList &readFields();
    static inline const QString kIntegerFormat = QStringLiteral("###############");
    static inline const QString kRealFormat = QStringLiteral("#############################");

    ReceiptAnnouncement(Workstation &ws, FileOpener &opener);

    // Opens the row source over riz_seporde (every show of the screen).
    Status open();
    void close();

    // Checks the boxes, narrows the rows, adds up the total and fills the
    // placeholders; exports the file for the "Excel" kind.
    Outcome accept(const Request &request);

    // "tarikh >= '…' and tarikh <= '…' and sep_est = '1' and noe_seporde = '…'"
    static QString filterFor(const QString &start, const QString &end, const QString &budgetKind);
    // Sum of mablagh_sep over the visible rows; an empty or broken amount counts 0.
    static Status totalOf(const RecordSet &rows, qint64 *total);

    RecordSet &rows() { return m_rows; }
    qint64 total() const { return m_total; }
    const QHash<QString, Placeholder> &placeholders() const { return m_placeholders; }
    const QString &writtenFile() const { return m_export.writtenFile(); }

private:
    Outcome fail(const Status &why);

    Workstation &m_ws;
    RecordSet m_rows;
    SpreadsheetExport m_export;
    qint64 m_total = 0;
    QHash<QString, Placeholder> m_placeholders;
};
