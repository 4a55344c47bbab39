#pragma once

#include "status.h"

#include <QString>

// What a text field of the deposit database may hold, and how a text read
// from it is shown so that nothing in it can mislead.
//
// Characters that change how a text reads without being seen are refused
// in every stored text: the direction controls (U+202A…U+202E,
// U+2066…U+2069, U+200E, U+200F, U+061C), which can show "RV-6789" for a
// stored "RV\u202E9876-", and the control characters (C0, DEL, C1, and the
// line and paragraph separators U+2028, U+2029). Tab and line ends are
// allowed only in a field of several lines. Number-like fields (account,
// contract, letter and document numbers, codes, dates) refuse the
// zero-width characters as well (U+200B, U+200C, U+200D, U+2060, U+FEFF):
// a number with one inside looks like another and is not found by it. The
// zero-width non-joiner stays allowed in every other text: Persian words
// are written with it.
namespace StoredText {

enum class Kind {
    Line,   // one line of text
    Lines,  // several lines: tab and line ends allowed
    Number, // a number-like text: no zero-width character either
};

// The kind of a text field of the schema (Line for any field not listed).
Kind kindOf(const QString &table, const QString &field);

// The position of the first character a field of this kind may not hold, or -1.
qsizetype refusedAt(const QString &text, Kind kind);

// Whether `text` may be stored in table.field; the refusal names the box
// by `caption` (the field's name when empty) and the character refused.
Status check(const QString &table, const QString &field, const QString &text, const QString &caption = QString());

// A text read from the database as a report, a grid or an exported file
// shows it: each direction control, control character (but tab and line
// ends) and zero-width character (but the non-joiner and joiner, which
// Persian writing uses) becomes a visible mark of its code, "‹U+202E›", so
// that the rest stays in its stored order. Any other text comes back as it is.
QString visible(const QString &text);

// A value for a terminal or one cell of a tab-separated line, reversibly
// escaped: "\\" for a backslash, "\t", "\n", "\r", "\xHH" for any other
// control character below U+0100 (ESC is "\x1b", BEL "\x07"), and "\uHHHH"
// for each character visible() marks beyond them (U+202E is "\u202e").
QString escaped(const QString &text);
// A message for a terminal that may quote stored values: escaped() but
// for tab, line feed and backslash, which stay as the message lays them out.
QString escapedMessage(const QString &text);

} // namespace StoredText
