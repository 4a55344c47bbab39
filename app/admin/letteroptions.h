#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A report or export command of the tool with its options.
struct LetterCommand
{
    bool exporting = false;          // "export" rather than "report"
    QString what;                    // search, receipt, …
    QHash<QString, QString> values;  // option name without dashes -> value

    QString value(const QString &name) const { return values.value(name); }
    bool has(const QString &name) const { return values.contains(name); }
};

namespace LetterOptions {

// What "report" prints and "export" writes.
const QStringList &reports();
const QStringList &exports();
// The fields the search list can be ordered by, as its grid offers them.
const QStringList &orderFields();

// Reads the arguments ("report search --kind …"); a usage error is returned
// as its message, and an empty text means *out is complete.
QString parse(const QStringList &arguments, LetterCommand *out);

} // namespace LetterOptions
