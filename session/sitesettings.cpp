/*
 * Reads one or more INI files into general values and per-site rows, and later fills a site's
 * placeholders on request. Each file is merged over the ones before it by read(), which records
 * which file each general value came from. loadLayers builds into a fresh object and hands it over
 * only when every file has been read. site() then replaces {password} and {name} in the stored
 * strings, quoting whole values inside the connection prefix. statementTimeoutSeconds checks one
 * general value against its allowed range.
 */
#include "sitesettings.h"

#include "connectionstring.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kGeneral = QStringLiteral("general");

} // namespace

Status SiteSettings::load(const QString &path, SiteSettings *out)
{
    return loadLayers({path}, out);
}

Status SiteSettings::loadLayers(const QStringList &paths, SiteSettings *out)
{
    // Built in a local object so that *out changes only when every file reads; the first file that
    // fails ends the load with its status.
    SiteSettings s;
    for (const QString &path : paths)
        if (Status st = s.read(path); !st.ok())
            return st;
    // For messages only, e.g. "a.ini، b.ini" when two layers were read.
    s.m_file = paths.join(QStringLiteral("، "));
    *out = std::move(s);
    return Status::success();
}

Status SiteSettings::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Status::failure(QStringLiteral("فايل تنظيمات «%1» پيدا نشد").arg(path));
    if (!info.isReadable() || !info.isFile())
        return Status::failure(QStringLiteral("فايل تنظيمات «%1» خوانده نمي شود").arg(path));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return Status::failure(QStringLiteral("فايل تنظيمات «%1» قالب درستي ندارد").arg(path));

    auto general = [&] {
        for (const QString &key : ini.childKeys()) {
            const QString v = ini.value(key).toString();
            // An empty value in a later file keeps the earlier one. A key first seen empty is
            // still inserted, with its file recorded.
            if (v.isEmpty() && m_general.contains(key))
                continue;
            m_general.insert(key, v);
            m_from.insert(key, path);
        }
    };
    // QSettings shows the keys of [General] as keys outside any group.
    general();
    const QStringList groups = ini.childGroups();
    for (const QString &group : groups) {
        ini.beginGroup(group);
        // A group named kGeneral merges into the general values as well, instead of becoming a
        // site.
        if (group == kGeneral) {
            general();
        } else {
            // operator[] makes the row on first sight, so a later file adds to or overrides the
            // same site rather than replacing it whole.
            Raw &raw = m_sites[group];
            raw.site.id = group;
            auto take = [&](const char *key, QString *into) {
                // Same layering rule per site key: a non-empty value always wins; an empty one is
                // stored only while nothing is held yet.
                if (const QString v = ini.value(QLatin1String(key)).toString(); !v.isEmpty() || into->isEmpty())
                    *into = v;
            };
            take("serverNameFile", &raw.site.serverNameFile);
            take("connectionPrefix", &raw.site.connectionPrefix);
            take("caption", &raw.site.caption);
            take("pictureFolderFile", &raw.site.pictureFolderFile);
            take("password", &raw.password);
        }
        ini.endGroup();
    }
    return Status::success();
}

void SiteSettings::addSite(const Site &site, const QString &password)
{
    m_sites.insert(site.id, Raw{site, password});
}

std::optional<Site> SiteSettings::site(const QString &id, QString *why) const
{
    // Cleared first, so that only the first missing value found is reported and an unknown id
    // leaves it empty.
    why->clear();
    const auto it = m_sites.constFind(id);
    if (it == m_sites.constEnd())
        return std::nullopt;
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    // In the connection string a value standing whole goes in quotes where
    // it needs them: a password may hold ';', quotes or blanks.
    auto fill = [&](const QString &text, bool connection = false) -> QString {
        QString out;
        int last = 0;
        for (auto m = placeholder.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString name = match.captured(1);
            // Any name other than "password" is looked up among the general values; a missing one
            // yields an empty string. For example, "{fileServerHost}" with no such key gives ""
            // and sets *why.
            const QString v = name == u"password" ? it->password : m_general.value(name);
            if (v.isEmpty() && why->isEmpty())
                *why = QStringLiteral("مقدار «%1» براي محل «%2» در فايل تنظيمات «%3» تعيين نشده است")
                           .arg(name == u"password" ? QStringLiteral("password") : name, id, m_file);
            // Only the connection prefix quotes values, and only where ConnectionString judges the
            // placeholder to stand as the whole value.
            const bool whole = connection && ConnectionString::isWholeValue(text, match.capturedStart(), match.capturedEnd());
            out += text.mid(last, match.capturedStart() - last) + (whole ? ConnectionString::quoted(v) : v);
            last = match.capturedEnd();
        }
        return out + text.mid(last);
    };
    Site s = it->site;
    s.serverNameFile = fill(s.serverNameFile);
    s.connectionPrefix = fill(s.connectionPrefix, true);
    s.caption = fill(s.caption);
    s.pictureFolderFile = fill(s.pictureFolderFile);
    // All four fields are filled before this check, and a gap in any of them rejects the site.
    if (!why->isEmpty())
        return std::nullopt;
    return s;
}

Status SiteSettings::statementTimeoutSeconds(int *seconds) const
{
    *seconds = 0;
    // Empty or blank means the database default, reported as 0 with success.
    const QString text = value(kStatementTimeoutSeconds).trimmed();
    if (text.isEmpty())
        return Status::success();
    bool ok = false;
    const int n = text.toInt(&ok);
    // "90" gives 90; "0", "1.5", "abc" and "100000" all fail.
    if (!ok || n < 1 || n > 86400)
        return Status::failure(QStringLiteral("مقدار «%1» در فايل تنظيمات «%2» بايد تعداد ثانيه ها از 1 تا 86400 باشد: «%3»")
                                   .arg(kStatementTimeoutSeconds, m_file, text));
    *seconds = n;
    return Status::success();
}
