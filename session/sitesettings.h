#pragma once

#include "status.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// One row of the site table: which server-name file a workstation reads and
// how its connection string begins.
struct Site
{
    QString id;
    QString serverNameFile;
    QString connectionPrefix;
    QString caption;
    QString pictureFolderFile;
};

// The installation's settings file (Qt INI format; where it is found:
// settingsplaces.h). Several files may be read, each over the ones before.
// [general] holds the installation's fixed values; every other group is a
// site, named by its identifier. In a site's values "{password}" stands for
// the site's own `password` and "{name}" for the general value `name`.
// A value that is missing stays missing: whatever needs it is disabled.
class SiteSettings
{
public:
    // General keys.
    static inline const QString kFileServerHost = QStringLiteral("fileServerHost");
    static inline const QString kMaintenanceName = QStringLiteral("maintenanceName");
    static inline const QString kOverridePassword = QStringLiteral("overridePassword");
    static inline const QString kAdministrationCode = QStringLiteral("administrationCode");
    static inline const QString kSettingsPassword = QStringLiteral("settingsPassword");
    static inline const QString kBlockingPassPhrase = QStringLiteral("blockingPassPhrase");
    static inline const QString kProvinceName = QStringLiteral("provinceName");
    static inline const QString kPasswordHashCost = QStringLiteral("passwordHashCost");
    // How long one database statement or lock wait may take, in whole
    // seconds; empty: the database's default (30).
    static inline const QString kStatementTimeoutSeconds = QStringLiteral("statementTimeoutSeconds");
    // The folder of id.txt and the site files (settingsplaces.h).
    static inline const QString kSiteFolder = QStringLiteral("siteFolder");
    // Names above the signature titles of the refund sheet: refundSheetOfficial1..4.
    static QString refundSheetOfficialKey(int n) { return QStringLiteral("refundSheetOfficial%1").arg(n); }

    static inline const QString kFileName = QStringLiteral("deposit.ini");

    SiteSettings() = default;
    static Status load(const QString &path, SiteSettings *out);
    // The files in turn, a value of a later file over the same value of an
    // earlier one (a general key, or one key of a site); a value a later
    // file leaves empty keeps the earlier one.
    static Status loadLayers(const QStringList &paths, SiteSettings *out);

    // The file read, or the files, for messages.
    const QString &fileName() const { return m_file; }
    // The file a general value came from; empty when it is missing or was set in code.
    QString valueFile(const QString &key) const { return m_from.value(key); }
    // A general value; empty when missing.
    QString value(const QString &key) const { return m_general.value(key); }
    bool has(const QString &key) const { return !m_general.value(key).isEmpty(); }
    // The statement time limit: *seconds is 0 when the value is empty (the
    // default), a failure naming the key and the file when it is not a whole
    // number of seconds from 1 to 86400.
    Status statementTimeoutSeconds(int *seconds) const;
    QStringList siteIds() const { return m_sites.keys(); }

    // The site whose identifier equals `id` exactly (no trimming), with its
    // placeholders filled in. nullopt with *why empty: no such site; with
    // *why set: the site needs a value the file lacks.
    std::optional<Site> site(const QString &id, QString *why) const;

    // For tests and set-up tools.
    void setValue(const QString &key, const QString &value) { m_general.insert(key, value); }
    void addSite(const Site &site, const QString &password = QString());

private:
    struct Raw
    {
        Site site;
        QString password;
    };
    QString m_file;
    QHash<QString, QString> m_general;
    QHash<QString, QString> m_from;
    QHash<QString, Raw> m_sites;

    Status read(const QString &path);
};
