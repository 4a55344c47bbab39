#pragma once

#include "textstyle.h"

#include <QFont>
#include <QString>

// The face reports are printed in: the bundled Vazirmatn (compiled into
// the program when scripts/fonts.sh could fetch it), else Debian's
// "Noto Sans Arabic", else the default face with a note. A missing face is
// never an error.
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

    // The font file without the lookups of its contextual alternates
    // ("calt"); other data unchanged. A file that cannot be read is returned as it is.
    static QByteArray withoutContextualAlternates(const QByteArray &font);

    static const QString kBundledFamily;
    static const QString kFallbackFamily;

private:
    static ReportFonts choose(bool bundledAvailable);

    QString m_family;
    bool m_bundled = false;
    QString m_note;
};
