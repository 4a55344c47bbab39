#pragma once

#include "audit.h"
#include "currentuser.h"
#include "database.h"
#include "organisation.h"
#include "sitesettings.h"
#include "startup.h"

#include <memory>

class Clock;
class Messages;

// What every screen of this workstation shares: the installation's
// settings, the site and its connection string, the database connection,
// the organisation row, the clock and the message service.
class Workstation
{
public:
    Workstation(const Clock &clock, Messages &messages, SiteSettings settings, QDir workingDir);
    ~Workstation();

    const Clock &clock() const { return m_clock; }
    Messages &messages() const { return m_messages; }
    const SiteSettings &settings() const { return m_settings; }
    const QDir &workingDir() const { return m_workingDir; }

    // A settings file that could not be read: start-up stops with this message.
    void setSettingsError(const QString &message) { m_settingsError = message; }

    // Start-up: the site files (steps 1-3), then the database and the organisation row (step 4).
    Status readSite();
    Status connect();

    const SiteConnection &site() const { return m_site; }
    const QString &connectionString() const { return m_site.connectionString; }
    // Whether this database keeps the change history (an older one may lack its tables).
    bool keepsHistory() const { return m_auditor != nullptr; }
    bool isConnected() const { return m_db && m_db->isOpen() && m_org && m_org->isOpen(); }
    Database &db() const { return *m_db; }
    Organisation &organisation() const { return *m_org; }

    // Today's date stamp as stored in the organisation row.
    QString currentDate() const { return m_org ? m_org->date() : QString(); }
    QString fiscalYear() const { return m_org ? m_org->fiscalYear() : QString(); }

    CurrentUser &user() { return m_user; }
    const CurrentUser &user() const { return m_user; }
    // The workstation's network name, at most 15 characters.
    QString computerName() const;

private:
    const Clock &m_clock;
    Messages &m_messages;
    SiteSettings m_settings;
    QDir m_workingDir;
    QString m_settingsError;
    SiteConnection m_site;
    std::unique_ptr<Auditor> m_auditor;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Organisation> m_org;
    CurrentUser m_user;
};
