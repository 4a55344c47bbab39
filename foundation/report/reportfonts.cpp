#include "reportfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtEndian>

const QString ReportFonts::kBundledFamily = QStringLiteral("Vazirmatn");
const QString ReportFonts::kFallbackFamily = QStringLiteral("Noto Sans Arabic");

namespace {

const char *const kBundledFiles[] = {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-Bold.ttf"};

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

// Registers both weights from the resources; false when they are not built in.
bool registerBundled()
{
    if (hasFamily(ReportFonts::kBundledFamily))
        return true;
    bool any = false;
    for (const char *path : kBundledFiles) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = ReportFonts::withoutContextualAlternates(file.readAll());
        any = QFontDatabase::addApplicationFontFromData(data) >= 0 || any;
    }
    return any && hasFamily(ReportFonts::kBundledFamily);
}

} // namespace

ReportFonts ReportFonts::load()
{
    return choose(registerBundled());
}

ReportFonts ReportFonts::withoutBundled()
{
    return choose(false);
}

ReportFonts ReportFonts::choose(bool bundledAvailable)
{
    ReportFonts f;
    if (bundledAvailable) {
        f.m_family = kBundledFamily;
        f.m_bundled = true;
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
