#pragma once

#include <QList>
#include <QString>

// Builds a screen's filter text from its criterion boxes.
namespace FilterBuilder {

enum class Form {
    QuotedEquality, // prefix + 'value'
    BareEquality,   // prefix + value (numeric fields)
    Contains,       // prefix + '*value*'
};

struct Criterion
{
    QString prefix;        // field and operator exactly as the screen writes them
    Form form = Form::QuotedEquality;
    QString value;         // as typed (an equality's Persian digits are taken as ASCII ones)
    bool enabled = true;   // a switched-off criterion is skipped
    bool stripBlanks = false; // remove U+0020 from the value first (stripped-name column)
};

// A text between single quotes, with every single quote doubled.
QString quote(const QString &text);
// One criterion's piece; empty when the criterion is skipped.
QString piece(const Criterion &criterion);
// The pieces of the criteria in their order, joined by " and ".
QString build(const QList<Criterion> &criteria);
// Joins ready-made pieces (some possibly empty) with " and ".
QString join(const QStringList &pieces);

} // namespace FilterBuilder
