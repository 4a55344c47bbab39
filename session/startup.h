#pragma once

#include "sitesettings.h"
#include "status.h"

#include <QDir>
#include <QString>

// What start-up learns from the site files.
struct SiteConnection
{
    QString siteId;
    QString connectionString;
    QString caption;
    QString pictureFolderFile;
};

// Reading the site identifier and the server-name file, and building the
// connection string. Files are read whole, with no trimming; a relative path
// is taken from the working folder; "\" in a path is a folder separator.
class SiteReader
{
public:
    static inline const QString kIdFile = QStringLiteral("id.txt");

    SiteReader(const SiteSettings &settings, QDir workingDir);

    Status read(SiteConnection *out) const;
    // The absolute path of a site file named as the site table names it.
    QString resolve(const QString &path) const;
    // The whole content of a file as text, or a failure naming the file.
    static Status readWhole(const QString &path, const QString &what, QString *content);

private:
    const SiteSettings &m_settings;
    QDir m_dir;
};
