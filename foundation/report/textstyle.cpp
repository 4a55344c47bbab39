#include "textstyle.h"

#include <QStringList>

namespace {

constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kMaroon = qRgb(128, 0, 0);

struct Named
{
    const char *name;
    TextStyle style;
};

// The visual constants of every printed output.
const Named kStyles[] = {
    {"organisation", {true, 19, kNavy}}, // organisation names in the title box
    {"heading", {false, 16, kNavy}},     // report heading in the page header
    {"caption", {true, 15, kNavy}},      // column captions, labels, page-number labels
    {"data", {false, 13, kBlue}},        // data cells and totals
    {"number", {true, 15, kGreen}},      // page number, total pages, the date value
    {"value", {false, 13, kMaroon}},     // values filled in at run time, letter values
};

} // namespace

std::optional<TextStyle> TextStyle::named(const QString &name)
{
    for (const Named &n : kStyles) {
        if (name == QLatin1String(n.name))
            return n.style;
    }
    return std::nullopt;
}

QString TextStyle::names()
{
    QStringList out;
    for (const Named &n : kStyles)
        out << QString::fromLatin1(n.name);
    return out.join(QStringLiteral(", "));
}
