#include "startup.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Shows control characters of an identifier so that a stray line break is visible.
QString visible(const QString &text)
{
    QString out;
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

SiteReader::SiteReader(const SiteSettings &settings, QDir workingDir)
    : m_settings(settings), m_dir(std::move(workingDir))
{
}

QString SiteReader::resolve(const QString &path) const
{
    QString p = path;
#ifndef Q_OS_WIN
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
    if (f.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("%1 «%2» خوانده نمي شود: %3").arg(what, path, f.errorString()));
    *content = QString::fromUtf8(bytes);
    if (content->startsWith(QChar(0xFEFF)))
        content->remove(0, 1); // a byte-order mark is not part of the value
    return Status::success();
}

Status SiteReader::read(SiteConnection *out) const
{
    QString id;
    if (Status st = readWhole(resolve(kIdFile), QStringLiteral("فايل شناسه محل"), &id); !st.ok())
        return st;
    QString why;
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
    out->siteId = id;
    out->connectionString = site->connectionPrefix + server;
    out->caption = site->caption;
    out->pictureFolderFile = resolve(site->pictureFolderFile);
    return Status::success();
}
