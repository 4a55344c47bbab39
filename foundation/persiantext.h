#pragma once

#include <QCollator>
#include <QString>

// Persian text as people look for it and read it in order. A keyboard
// writes ی and ک either in their Persian or in their Arabic form (ي, ى, ك)
// and both are found in the office's data: whatever a person types to find
// something matches either form, while stored text stays as it was typed.
namespace PersianText {

// The text with every Arabic form of yeh and kaf in its Persian form; all
// else unchanged (the length stays the same, positions keep their meaning).
QString fold(const QString &text);
// Whether `text` holds `part` with yeh and kaf in either form (and Latin
// letters of either case when `cs` says so).
bool contains(const QString &text, const QString &part, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// fold(a) == fold(b), without making either.
bool equal(QStringView a, QStringView b);

// Persian alphabetical order (پ after ب, چ after ج, ژ after ز, گ after ک),
// the two forms of each letter equal, Latin case ignored, digits by value.
int compare(const QString &a, const QString &b);
// For sorting many: compare() of each pair, with its collator made once.
const QCollator &collator();
// For sorting many rows: made once per text, keys compare as compare()
// compares their texts, and much faster.
QCollatorSortKey sortKey(const QString &text);

} // namespace PersianText
