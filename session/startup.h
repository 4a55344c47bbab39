#pragma once

#include "sitesettings.h"
#include "status.h"

#include <QDir>
#include <QString>

class Database;

// What start-up learns from the site files.
struct SiteConnection
{
    QString siteId;
    QString connectionString;
    QString caption;
    QString pictureFolderFile;
};

// Reading the site identifier and the server-name file, and building the
// connection string. A file's value is its content without surrounding
// blanks and line ends (a name written with echo ends in a line break); a
// relative path is taken from the site folder; "\" in a path is a folder separator.
class SiteReader
{
public:
    static inline const QString kIdFile = QStringLiteral("id.txt");

    SiteReader(const SiteSettings &settings, QDir siteFolder);

    Status read(SiteConnection *out) const;
    // The absolute path of a site file named as the site table names it.
    QString resolve(const QString &path) const;
    // A file's value (its content as text, without surrounding blanks and
    // line ends), or a failure naming the file.
    static Status readWhole(const QString &path, const QString &what, QString *content);

private:
    const SiteSettings &m_settings;
    QDir m_dir;
};

// The mark deposit-admin copy leaves in a database whose data it has copied
// to another (the office moved to a server): a table of one row naming
// where the data went and when. A workstation still pointed at the old
// database stops at start, so that nothing is typed where the office no
// longer looks.
struct MovedMarker
{
    static inline const QString kTable = QStringLiteral("moved_to");
    static inline const QString kTarget = QStringLiteral("target");
    static inline const QString kAt = QStringLiteral("moved_at");
    static inline const QString kMoved =
        QStringLiteral("اطلاعات اين دفتر در %2 به پايگاه داده «%1» منتقل شده است و پايگاه «%3» كه اين ايستگاه به آن "
                       "وصل است ديگر به كار نمي رود؛ اين ايستگاه را به پايگاه جديد وصل كنيد");

    // Whether the database holds the mark (*exists), and what it says.
    static Status read(Database &db, bool *exists, QString *target = nullptr, QString *at = nullptr);
    // A failure (kMoved) when the database is marked as moved.
    static Status check(Database &db);
};
