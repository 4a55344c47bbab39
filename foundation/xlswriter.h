#pragma once

#include "safefile.h"

#include "sharedstrings.h"
#include "status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// Writes a workbook in the Excel 97-2003 binary format (.xls, BIFF8 inside a
// compound file) with one worksheet, "Sheet 1", filled row by row from the
// top. No caption row is added: the first row given is the first row of the
// sheet.
//
// Cells, by the type held in the QVariant:
//   int, qint64 and the other integer types: a number shown in the integer
//     format when a double holds it exactly, otherwise text (below);
//   double or float: a number shown in the real format;
//   QString: text (kept once in the shared string table);
//   null or invalid, and empty text: no cell;
//   anything else: its toString() as text.
// Numbers in an .xls file are IEEE doubles: every integer up to 2^53
// (9007199254740992) is exact, and past it only some are (2^53 + 2, 10^18).
// An integer no double holds, such as 2^53 + 1 or 999999999999999999, is
// written as a text cell with every digit, as a number cell in the integer
// format would show it (e.g. "999999999999999999" in "###############",
// "999,999,999,999,999,999" in "#,##0", "-…" for a negative value), aligned
// right as numbers are and carrying the integer format. A format with codes
// an integer's text does not render (exponents, percentages, conditions, …)
// gives the plain digits.
//
// Rows are encoded as they come (memory grows with the data, never with its
// square); save() then writes the file in one pass.
class XlsWriter
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;
    static constexpr int kMaxFormatLength = 255;

    XlsWriter();

    // Number format codes of integer and of real cells, e.g. "###############".
    // Set them before the first row: an integer written as text is rendered
    // in the integer format when its row is added.
    void setNumberFormats(const QString &integer, const QString &real);
    const QString &integerFormat() const { return m_integerFormat; }
    const QString &realFormat() const { return m_realFormat; }

    // Adds the next row of the sheet; cell i goes to column i.
    void addRow(const QVariantList &cells);
    int rowCount() const { return m_rowCount; }

    // Writes the workbook to `path` whole or not at all (SafeFile): on any
    // failure an earlier file of that name is untouched, no other file is
    // left and the message names the file. The folder must exist.
    Status save(const QString &path) const;
    // Writes the workbook into an opened SafeFile and finishes it (flushed
    // and synced); the caller places it.
    Status save(SafeFile &file) const;

    static QString sheetName() { return QStringLiteral("Sheet 1"); }
    // The print footer: "Page <page number> of <page count>".
    static QString footer() { return QStringLiteral("Page &P of &N"); }

private:
    struct PendingRow
    {
        quint16 row;
        quint16 firstColumn;
        quint16 endColumn;      // last column + 1
        qsizetype cellBytes;    // size of the row's cell records in m_blockCells
    };

    void addNumber(quint16 row, quint16 column, quint16 xf, double value);
    void addText(quint16 row, quint16 column, quint16 xf, const QString &text);
    // Every integer cell goes through here: a number when a double holds the
    // value exactly, otherwise its text in the integer format.
    void addInteger(quint16 row, quint16 column, bool negative, quint64 magnitude);
    void flushBlock();
    static qsizetype encodeBlock(const QList<PendingRow> &rows, const QByteArray &cells, QByteArray &out);

    QByteArray workbookGlobals(qint64 *sheetOffsetAt) const;
    QByteArray sheetHead(qint64 sheetStart, const QList<qsizetype> &dbcells) const;
    static QByteArray sheetTail();

    QString m_integerFormat;
    QString m_realFormat;
    SharedStrings m_strings;

    QByteArray m_body;              // finished row blocks: ROW records, cells, DBCELL
    QList<qsizetype> m_dbcells;     // position in m_body of each block's DBCELL
    QList<PendingRow> m_pending;    // rows of the block being filled
    QByteArray m_blockCells;

    int m_rowCount = 0;
    int m_firstRow = -1;            // rows and columns that hold cells
    int m_lastRow = -1;
    int m_firstColumn = kMaxColumns;
    int m_endColumn = 0;
    QString m_error;
};
