#pragma once

#include <QString>

class QApplication;

// Text on screen that reads in order and can be copied right.
//
// Two things get in the way in a right-to-left program whose face draws
// every digit in its Persian form (screenfont.h). A line takes its
// direction from its first strong character, so a Persian sentence that
// begins with « and a Latin name, a number or a path is laid out left to
// right and read from its end. And what has to be read and copied exactly
// (a path, 30.jpg, an address and port, F12, Version 1.0) shows Persian
// digits, which are other characters: a person copying them by hand types
// something else.
namespace ScreenText {

// A sentence as a message box or a label shows it: paths kept whole (see
// bidi.h), each Persian line right to left, technical words drawn with the
// digits as they are written. Rich text with every character of the
// sentence escaped: nothing in it is taken for markup.
QString sentence(const QString &text);

// Whether every ASCII digit of a plain text stands in a technical word
// (bidi.h), as in "F12 چاپ " or "Version 1.0": such a caption is drawn
// whole in the face with ASCII digits, its letters the same design.
bool digitsAllTechnical(const QString &text);

// Watches the application's widgets from now on:
// - a button's or a plain label's caption that digitsAllTechnical() accepts
//   is drawn in the face with ASCII digits (checked again when it changes);
// - an entry box folds the Persian and Arabic-Indic digits a Persian
//   keyboard types or a paste brings into ASCII digits, which is what the
//   program stores and compares: typed 05 and ۰۵ would look the same in the
//   screen face and be two different texts. Password boxes keep what is
//   typed (their own rules fold them).
void watch(QApplication &app);

} // namespace ScreenText
