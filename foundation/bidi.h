#pragma once

#include <QList>
#include <QString>

// File paths inside right-to-left sentences. The bidirectional algorithm
// reorders a path's neutral slashes and dots around the Persian words next
// to it ("tmp/…/deposit.ini/"); a path wrapped in a left-to-right embedding
// (U+202A … U+202C) reads as it is written, and the two characters are
// invisible. (Qt 6.4 draws the newer isolates, U+2066 … U+2069, as if they
// were not there.) A path is what stands between « and » and holds a / or \, or
// a word outside them that starts like one (/, \, ~, ./, ../, a drive
// letter). Dates (digits and slashes only) stay as they are: they read
// right already.
QString isolatePaths(const QString &text);

// A right-to-left mark (U+200F) in front of every line that holds a Persian
// letter but whose first strong character is not one: a line's direction is
// that of its first strong character, so a sentence that begins with « and
// a Latin name, a number or a path would be laid out left to right and read
// from its end. Lines that already start right to left, and lines with no
// Persian letter (a driver's English message), are left as they are.
QString rightToLeftLines(const QString &text);

// Words in a text that are written the same in every language and must be
// read, copied and typed exactly as they are: a path or file name, a network
// address, a port or a version behind an English word, a key name like F12.
// Only those that hold an ASCII digit are given (what else they hold reads
// the same in any face). A number among Persian words (an amount, a count, a
// date) is not one of them.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextSpan &) const = default;
};
QList<TextSpan> technicalWords(const QString &text);
