#pragma once

#include <QString>

#include <optional>

// A computed value of a report: the running row number, the current page,
// the total page count, the sum of a row-source column over all rows, or
// the difference of two such sums. Written in templates as
//   row | page | pages | sum(field) | sum(field) - sum(field)
struct ReportExpression
{
    enum class Kind { RowNumber, Page, Pages, Sum, Difference };

    Kind kind = Kind::RowNumber;
    QString first;  // column of Sum and the minuend of Difference
    QString second; // subtrahend of Difference

    bool operator==(const ReportExpression &) const = default;

    // Null when the text is none of the forms above.
    static std::optional<ReportExpression> parse(const QString &text);
    QString toString() const;
};
