/*
 * Turns the site folder's files into a SiteConnection and checks a database for the moved mark.
 * SiteReader::read reads id.txt, looks the identifier up in SiteSettings, and reads the
 * server-name file that site names. It appends that file's content to the site's connection
 * prefix, with relative paths taken from the site folder. MovedMarker::read finds the mark table
 * through the dialect's catalogue before selecting from it, and check turns a present mark into a
 * failure.
 */
#include "startup.h"

#include "connectionstring.h"
#include "database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Shows control characters of an identifier so that a stray line break is visible.
QString visible(const QString &text)
{
    QString out;
    // Each line break or tab becomes its escape, e.g. "A1\r\n" shows as A1\r\n, so a mismatched
    // identifier in a message reveals why.
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

} // namespace

SiteReader::SiteReader(const SiteSettings &settings, QDir siteFolder)
    : m_settings(settings), m_dir(std::move(siteFolder))
{
}

QString SiteReader::resolve(const QString &path) const
{
    QString p = path;
#ifndef Q_OS_WIN
    // Elsewhere than Windows, backslashes become slashes so that paths written the Windows way
    // still resolve. An absolute path stays as it is; a relative one is joined to the site folder.
    p.replace(u'\\', u'/');
#endif
    return QFileInfo(p).isAbsolute() ? p : m_dir.filePath(p);
}

Status SiteReader::readWhole(const QString &path, const QString &what, QString *content)
{
    QFile f(path);
    if (!f.exists())
        return Status::failure(QStringLiteral("%1 «%2» پيدا نشد").arg(what, path));
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1 «%2» خوانده نمي شود: %3").arg(what, path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // Checked after readAll because reading can fail even when opening succeeded.
    if (f.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1 «%2» خوانده نمي شود: %3").arg(what, path, f.errorString()));
    *content = QString::fromUtf8(bytes);
    // Decoded as UTF-8; the byte-order mark goes before trimming so that trimming reaches the real
    // text.
    if (content->startsWith(QChar(0xFEFF)))
        content->remove(0, 1); // a byte-order mark is not part of the value
    *content = content->trimmed();
    return Status::success();
}

Status SiteReader::read(SiteConnection *out) const
{
    QString id;
    if (Status st = readWhole(resolve(kIdFile), QStringLiteral("فايل شناسه محل"), &id); !st.ok())
        return st;
    QString why;
    // nullopt with why set means the site lacks a value; nullopt without it means no site has this
    // identifier.
    const std::optional<Site> site = m_settings.site(id, &why);
    if (!site) {
        if (!why.isEmpty())
            return Status::failure(why);
        return Status::failure(QStringLiteral("شناسه محل «%1» در فايل %2 در جدول محل هاي فايل تنظيمات «%3» نيست")
                                   .arg(visible(id), resolve(kIdFile), m_settings.fileName()));
    }
    QString server;
    if (Status st = readWhole(resolve(site->serverNameFile), QStringLiteral("فايل نام سرور"), &server); !st.ok())
        return st;
    // An embedded database named by a relative path lives in the site
    // folder, wherever the program was started from.
    if (site->connectionPrefix.endsWith(QStringLiteral("Data Source="), Qt::CaseInsensitive)
        && ConnectionString(site->connectionPrefix).value(QStringLiteral("Provider")).compare(u"SQLite", Qt::CaseInsensitive) == 0
        && QFileInfo(server).isRelative())
        server = resolve(server);
    out->siteId = id;
    // E.g. prefix "Provider=SQLite;Data Source=" and server "data/deposit.db" give a Data Source
    // under the site folder; for other prefixes the server text is appended unchanged.
    out->connectionString = site->connectionPrefix + server;
    out->caption = site->caption;
    // Only resolved to a path here; the file itself is not read.
    out->pictureFolderFile = resolve(site->pictureFolderFile);
    return Status::success();
}

Status MovedMarker::read(Database &db, bool *exists, QString *target, QString *at)
{
    *exists = false;
    const QString catalogue = db.dialect().kind() == Dialect::Kind::Sqlite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?")
        : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_name = ?");
    // The callback marks existence for any returned row. Without the table the result is success
    // with *exists false, and the select below is never run.
    if (Status st = db.exec(catalogue, {kTable}, [&](const QSqlQuery &) { *exists = true; }); !st.ok() || !*exists)
        return st;
    const Dialect &d = db.dialect();
    // Each row overwrites target and at, so the last row wins; a null pointer skips that value.
    return db.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(d.quote(kTarget), d.quote(kAt), d.quote(kTable)), {},
                   [&](const QSqlQuery &q) {
                       if (target)
                           *target = q.value(0).toString();
                       if (at)
                           *at = q.value(1).toString();
                   });
}

Status MovedMarker::check(Database &db)
{
    bool moved = false;
    QString target;
    QString at;
    // A read failure is passed on as it is; an unmarked database yields success.
    if (Status st = read(db, &moved, &target, &at); !st.ok() || !moved)
        return st;
    // kMoved takes the target as %1, the time as %2 and this database's description as %3.
    return Status::failure(kMoved.arg(target, at, db.describe()));
}
