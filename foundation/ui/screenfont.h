#pragma once

#include <QFont>
#include <QString>

// The program's windows in Vazirmatn UI FD, a face made for screens that
// draws the digits 0–9 in their Persian forms: every number a person reads
// on screen (dates, amounts, codes, the clock) is in Persian digits, while
// what is typed, stored, compared and exported stays in ASCII digits.
//
// What must be read and copied exactly as written (a path, an address, a
// key name like F12, a version) is drawn in plain Vazirmatn, the same
// design with the digits as they are written (see screentext.h).
namespace ScreenFont {

inline const QString kFamily = QStringLiteral("Vazirmatn UI FD");
inline const QString kTechnicalFamily = QStringLiteral("Vazirmatn");

// Registers the bundled faces and makes the family the application's
// font, at the size the platform gives, and has the application's widgets
// watched as screentext.h describes. False, changing nothing, when the
// faces are not built in (scripts/fonts.sh did not run).
bool apply();

// Whether the windows draw ASCII digits in their Persian forms.
bool persianDigits();

// The faces, first found first, that draw ASCII digits as ASCII digits.
QStringList technicalFamilies();
// `base` drawn in those faces, its size and weight kept.
QFont technical(QFont base);

} // namespace ScreenFont
