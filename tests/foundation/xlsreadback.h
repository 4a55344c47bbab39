#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Skips the calling test function when no python3-xlrd is installed.
#define REQUIRE_XLRD()                                                                                 \
    do {                                                                                               \
        if (XlsReadBack::python().isEmpty())                                                           \
            QSKIP("python3-xlrd is not installed");                                                    \
    } while (false)

// Reads .xls files back with Debian's python3-xlrd, a reader this project did
// not write, and reports what it found as JSON.
class XlsReadBack
{
public:
    // A python interpreter that can import xlrd, or "" when there is none.
    static QString python();

    // The workbook as xlrd sees it:
    //   sheets       sheet names
    //   nrows, ncols
    //   rows         per row, per column: null (empty) or {t: "n"|"s", v: text, f: number format}
    //                (a number's v is its exact decimal digits when it is integral), and
    //                a: "left", "centre", "right", ... when the cell's horizontal
    //                alignment is not the general one
    //   footer       text of the sheet's FOOTER record
    //   dimensions   [first row, last row + 1, first column, last column + 1]
    //   unique       strings in the shared string table
    //   continues    CONTINUE records after the SST
    //   problems     broken cross references among INDEX, DBCELL, ROW, cells and
    //                EXTSST, and records over the size limit
    //   log          what xlrd warned about
    static std::optional<QJsonObject> workbook(const QString &path, QString *why);

    // One stream of a compound file as xlrd's container reader sees it:
    //   size, sha256 (hex), log
    static std::optional<QJsonObject> stream(const QString &path, const QString &name, QString *why);

    // Rows of a _data() table of amounts around what a double holds
    // exactly, for each engine: columns engine, amount and asText (whether
    // a file keeps it as text to keep every digit).
    static void wideAmountRows(const QStringList &engines);

private:
    static std::optional<QJsonObject> run(const QString &script, const QStringList &arguments, QString *why);
};
