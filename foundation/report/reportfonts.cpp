#include "reportfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtEndian>

const QString ReportFonts::kBundledFamily = QStringLiteral("Vazirmatn FD");
const QString ReportFonts::kPlainFamily = QStringLiteral("Vazirmatn");
const QString ReportFonts::kFallbackFamily = QStringLiteral("Noto Sans Arabic");

namespace {

struct Face
{
    const QString &family;
    const char *files[2]; // regular and bold weights
};

// In the order they are preferred; the build compiles in what it found.
const Face kBundledFaces[] = {
    {ReportFonts::kBundledFamily, {":/fonts/Vazirmatn-FD-Regular.ttf", ":/fonts/Vazirmatn-FD-Bold.ttf"}},
    {ReportFonts::kPlainFamily, {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-Bold.ttf"}},
};

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

bool hasFamily(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Registers both weights of a face from the resources; false when they are
// not built in.
bool registerFace(const Face &face)
{
    if (hasFamily(face.family))
        return true;
    bool any = false;
    for (const char *path : face.files) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = ReportFonts::withoutContextualAlternates(file.readAll());
        any = QFontDatabase::addApplicationFontFromData(data) >= 0 || any;
    }
    return any && hasFamily(face.family);
}

// The family of the first bundled face that could be registered, or empty.
QString registerBundled()
{
    for (const Face &face : kBundledFaces) {
        if (registerFace(face))
            return face.family;
    }
    return QString();
}

} // namespace

ReportFonts ReportFonts::load()
{
    return choose(registerBundled());
}

ReportFonts ReportFonts::withoutBundled()
{
    return choose(QString());
}

ReportFonts ReportFonts::choose(const QString &bundled)
{
    ReportFonts f;
    if (!bundled.isEmpty()) {
        f.m_family = bundled;
        f.m_bundled = true;
        if (bundled != kBundledFamily)
            f.m_note = QStringLiteral("قلم Vazirmatn FD در برنامه نيست؛ رقمها لاتين چاپ مي شوند");
    } else if (hasFamily(kFallbackFamily)) {
        f.m_family = kFallbackFamily;
        f.m_note = QStringLiteral("قلم Vazirmatn در برنامه نيست");
    } else {
        f.m_family = QGuiApplication::font().family();
        f.m_note = QStringLiteral("نه قلم Vazirmatn در برنامه است و نه Noto Sans Arabic در سيستم");
    }
    return f;
}

QString ReportFonts::description() const
{
    return m_note.isEmpty() ? m_family : QStringLiteral("%1 (%2)").arg(m_family, m_note);
}

QFont ReportFonts::font(const TextStyle &style) const
{
    QFont f(m_family);
    f.setPointSizeF(style.px * 72.0 / 96.0);
    f.setBold(style.bold);
    f.setKerning(true);
    return f;
}

QFont ReportFonts::font(const TextStyle &style, double spacing) const
{
    QFont f = font(style);
    if (spacing != 0) // pixels at 96 dpi: Qt scales them to the device as it does the font
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QByteArray ReportFonts::withoutContextualAlternates(const QByteArray &font)
{
    // Offset table, then 16-byte table records: tag, checksum, offset, length.
    if (font.size() < 12)
        return font;
    const int tables = u16(font, 4);
    qsizetype gsub = -1;
    qsizetype gsubLength = 0;
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + qsizetype(i) * 16;
        if (record + 16 > font.size())
            return font;
        if (font.mid(record, 4) == "GSUB") {
            gsub = u32(font, record + 8);
            gsubLength = u32(font, record + 12);
        }
    }
    if (gsub < 0 || gsubLength < 10 || gsub + gsubLength > font.size())
        return font;

    // GSUB header: version (4 bytes), script list, feature list, lookup list.
    const qsizetype featureList = gsub + u16(font, gsub + 6);
    if (featureList + 2 > gsub + gsubLength)
        return font;
    const int features = u16(font, featureList);
    QByteArray out = font;
    for (int i = 0; i < features; ++i) {
        const qsizetype record = featureList + 2 + qsizetype(i) * 6; // tag, offset
        if (record + 6 > gsub + gsubLength)
            return font;
        if (font.mid(record, 4) != "calt")
            continue;
        const qsizetype feature = featureList + u16(font, record + 4);
        if (feature + 4 > gsub + gsubLength)
            return font;
        // Feature table: parameters offset, lookup count, lookup indices.
        qToBigEndian<quint16>(0, out.data() + feature + 2);
    }
    return out;
}
