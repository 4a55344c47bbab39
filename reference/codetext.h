#pragma once

#include <QString>

#include <optional>

// Codes typed into the code boxes of the reference screens. Persian and
// Arabic-Indic digits count as the digits they stand for, since the
// Persian keyboard layout types them.
namespace CodeText {

// The text with every Persian or Arabic-Indic digit replaced by its ASCII digit.
QString asciiDigits(const QString &text);

// A whole number of the database's integer range (32 bits), optionally
// signed, blanks around it ignored; nullopt for anything else, empty text included.
std::optional<int> parse(const QString &text);

} // namespace CodeText
