/*
 * Each reader wraps one JSON object and the dotted path that leads to it. child() and item() make
 * readers for nested objects and list entries with the path extended, and every typed getter fails
 * through fail(), which throws Error with that path and the key. Getters with a fallback use it
 * only when the key is absent; a key present with the wrong type still fails.
 */
#include "templatereader.h"

#include <QStringList>

#include <cmath>

TemplateReader::TemplateReader(const QJsonObject &object, QString where)
    : m_object(object), m_where(std::move(where))
{
}

TemplateReader TemplateReader::child(const QString &key) const
{
    const QJsonValue v = required(key);
    if (!v.isObject())
        fail(key, QStringLiteral("an object is expected"));
    // At the root the path is the key alone; below it, the path is the parent's path, a dot and
    // the key, as in bands.data.
    return TemplateReader(v.toObject(), m_where.isEmpty() ? key : m_where + u'.' + key);
}

TemplateReader TemplateReader::item(const QJsonArray &array, int index, const QString &key) const
{
    const QString at = (m_where.isEmpty() ? key : m_where + u'.' + key) + QStringLiteral("[%1]").arg(index);
    // Throws directly rather than through fail(), since the indexed place already holds the key
    // and fail() would add it again.
    if (!array.at(index).isObject())
        throw Error{at, QStringLiteral("an object is expected")};
    return TemplateReader(array.at(index).toObject(), at);
}

QJsonArray TemplateReader::array(const QString &key) const
{
    if (!has(key))
        return {};
    const QJsonValue v = m_object.value(key);
    if (!v.isArray())
        fail(key, QStringLiteral("a list is expected"));
    return v.toArray();
}

double TemplateReader::number(const QString &key) const
{
    const QJsonValue v = required(key);
    // NaN and infinities are rejected along with the wrong types, so callers always get a finite
    // number.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        fail(key, QStringLiteral("a number is expected"));
    return v.toDouble();
}

double TemplateReader::number(const QString &key, double fallback) const
{
    return has(key) ? number(key) : fallback;
}

QString TemplateReader::string(const QString &key) const
{
    const QJsonValue v = required(key);
    if (!v.isString())
        fail(key, QStringLiteral("a text is expected"));
    return v.toString();
}

QString TemplateReader::string(const QString &key, const QString &fallback) const
{
    return has(key) ? string(key) : fallback;
}

bool TemplateReader::boolean(const QString &key, bool fallback) const
{
    if (!has(key))
        return fallback;
    const QJsonValue v = m_object.value(key);
    if (!v.isBool())
        fail(key, QStringLiteral("true or false is expected"));
    return v.toBool();
}

QString TemplateReader::choice(const QString &key, const QStringList &choices, const QString &fallback) const
{
    const QString v = string(key, fallback);
    // The fallback must be one of the choices too, or an absent key fails as well.
    if (!choices.contains(v))
        fail(key, QStringLiteral("\"%1\" is not one of: %2").arg(v, choices.join(QStringLiteral(", "))));
    return v;
}

TextStyle TemplateReader::style(const QString &fallback) const
{
    const QString name = string(QStringLiteral("style"), fallback);
    const std::optional<TextStyle> named = TextStyle::named(name);
    if (!named)
        fail(QStringLiteral("style"), QStringLiteral("\"%1\" is not one of: %2").arg(name, TextStyle::names()));
    TextStyle s = *named;
    // "size" overrides the named style's px and must stay above 0.
    s.px = number(QStringLiteral("size"), s.px);
    if (s.px <= 0)
        fail(QStringLiteral("size"), QStringLiteral("a height above 0 is expected"));
    if (has(QStringLiteral("colour"))) {
        const QJsonArray rgb = array(QStringLiteral("colour"));
        // The colour must be a list of exactly three numbers, each from 0 to 255.
        bool ok = rgb.size() == 3;
        for (const QJsonValue &c : rgb)
            ok = ok && c.isDouble() && c.toDouble() >= 0 && c.toDouble() <= 255;
        if (!ok)
            fail(QStringLiteral("colour"), QStringLiteral("[red, green, blue] from 0 to 255 is expected"));
        s.colour = qRgb(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
    }
    return s;
}

Qt::Alignment TemplateReader::alignment(Qt::Alignment fallback) const
{
    if (!has(QStringLiteral("align")))
        return fallback;
    // Reached only when "align" is present, so the fallback given here is never used.
    const QString a = choice(QStringLiteral("align"),
                             {QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("center")}, {});
    if (a == u"right")
        return Qt::AlignRight;
    if (a == u"left")
        return Qt::AlignLeft;
    return Qt::AlignHCenter;
}

bool TemplateReader::grouped() const
{
    if (!has(QStringLiteral("format")))
        return false;
    // Any other format text fails, so leaving the key out is the only way to get no grouping.
    const QString f = string(QStringLiteral("format"));
    if (f != u"#,")
        fail(QStringLiteral("format"), QStringLiteral("only \"#,\" is known"));
    return true;
}

void TemplateReader::onlyKeys(const QStringList &known) const
{
    // The first unknown key found stops the read.
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
        if (!known.contains(it.key()))
            fail(it.key(), QStringLiteral("unknown key"));
    }
}

void TemplateReader::fail(const QString &what) const
{
    throw Error{m_where, what};
}

void TemplateReader::fail(const QString &key, const QString &what) const
{
    throw Error{m_where.isEmpty() ? key : m_where + u'.' + key, what};
}

QJsonValue TemplateReader::required(const QString &key) const
{
    // A missing key is reported at its own path, for example bands.data.height.
    if (!has(key))
        fail(key, QStringLiteral("missing"));
    return m_object.value(key);
}
