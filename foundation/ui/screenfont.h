#pragma once

#include <QString>

// The program's windows in Vazirmatn UI FD, a face made for screens that
// draws the digits 0–9 in their Persian forms: every number a person reads
// on screen (dates, amounts, codes, the clock) is in Persian digits, while
// what is typed, stored, compared and exported stays in ASCII digits.
namespace ScreenFont {

inline const QString kFamily = QStringLiteral("Vazirmatn UI FD");

// Registers the bundled faces and makes the family the application's
// font, at the size the platform gives. False, changing nothing, when the
// faces are not built in (scripts/fonts.sh did not run).
bool apply();

} // namespace ScreenFont
