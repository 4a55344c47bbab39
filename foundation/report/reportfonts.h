#pragma once

#include "textstyle.h"

#include <QFont>
#include <QString>

// The face reports are printed in: the bundled "Vazirmatn FD" (compiled
// into the program when scripts/fonts.sh could fetch it), which draws the
// ASCII digits of the texts as Persian digits while the text itself (PDF
// search and copy, the .xls) stays ASCII; else the plain Vazirmatn, if that
// is all the build found (Latin digits on paper); else Debian's "Noto Sans
// Arabic"; else the default face with a note. A missing face is never an
// error.
//
// The bundled face is registered without its contextual alternates: those
// glyphs have no character of their own, so words holding them (سپرده,
// تاريخ, دستگاه, …) could not be found or copied in the PDF. The regular
// letter forms are used instead.
class ReportFonts
{
public:
    // Registers the bundled face with the font database if that was not
    // done yet in this process, and chooses the family.
    static ReportFonts load();
    // Chooses as if no face were bundled.
    static ReportFonts withoutBundled();

    const QString &family() const { return m_family; }
    bool isBundled() const { return m_bundled; }
    // Which face and why, for the report's notes.
    QString description() const;

    // "B Yekan+" is the bold weight, "B Yekan" the regular one; the height
    // in pixels at 96 dpi becomes points, so any device gets the same size.
    QFont font(const TextStyle &style) const;
    // The same with `spacing` extra pixels (at 96 dpi) between characters.
    QFont font(const TextStyle &style, double spacing) const;

    // The font file without the lookups of its contextual alternates
    // ("calt"); other data unchanged. A file that cannot be read is returned as it is.
    static QByteArray withoutContextualAlternates(const QByteArray &font);

    static const QString kBundledFamily; // Persian digits
    static const QString kPlainFamily;   // the same face with Latin digits
    static const QString kFallbackFamily;

private:
    // `bundled`: the family registered from the resources, or empty.
    static ReportFonts choose(const QString &bundled);

    QString m_family;
    bool m_bundled = false;
    QString m_note;
};
