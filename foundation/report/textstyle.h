#pragma once

#include <QRgb>
#include <QString>

#include <optional>

// How a text of a report looks: the weight of the report face ("B Yekan+"
// is the bold one, "B Yekan" the regular), the height in pixels at 96 dots
// per inch, and the colour. The named styles are the office's visual
// constants; a template may change the height or the colour of one element.
struct TextStyle
{
    bool bold = false;
    double px = 13;
    QRgb colour = qRgb(0, 0, 255);

    bool operator==(const TextStyle &) const = default;

    // organisation, heading, caption, data, number, value.
    static std::optional<TextStyle> named(const QString &name);
    static QString names();
};
