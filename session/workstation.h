#pragma once

#include "audit.h"
#include "currentuser.h"
#include "database.h"
#include "organisation.h"
#include "sitesettings.h"
#include "startup.h"

#include <memory>
#include <optional>

class Clock;
class Messages;

// What a workstation starts from, before it has a database: the clock, the
// message service, the installation's settings and the working folder.
struct WorkstationSetup
{
    const Clock &clock;
    Messages &messages;
    SiteSettings settings;
    QDir workingDir;
    // A settings file that could not be read: start-up stops with this message.
    QString settingsError = {};
    // A tool given its connection string itself: no site files are read and
    // the string is never written anywhere (it may carry a password).
    std::optional<SiteConnection> site = {};
};

// What every screen of this workstation shares: the installation's
// settings, the site and its connection string, the database connection,
// the organisation row, the clock and the message service.
//
// A workstation exists only connected: connect() is the one way to make
// one, and it hands one over only once the database and the organisation
// row are open. Whatever takes a Workstation may therefore use db() and
// organisation() from its constructor on; there is no moment at which they
// are not there.
class Workstation
{
public:
    // Start-up: the site files (steps 1-3), then the database and the
    // organisation row (step 4). On success *out holds the workstation; on
    // a failure it is left empty and the status says what went wrong.
    static Status connect(const WorkstationSetup &setup, std::unique_ptr<Workstation> *out);
    ~Workstation();
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;

    const Clock &clock() const { return m_clock; }
    Messages &messages() const { return m_messages; }
    const SiteSettings &settings() const { return m_settings; }
    const QDir &workingDir() const { return m_workingDir; }

    const SiteConnection &site() const { return m_site; }
    const QString &connectionString() const { return m_site.connectionString; }
    // Whether this database keeps the change history (an older one may lack its tables).
    bool keepsHistory() const { return m_auditor != nullptr; }
    // Open since start-up; a lost server connection still counts: the next statement connects again.
    bool isConnected() const { return m_db->isOpen() && m_org->isOpen(); }
    Database &db() const { return *m_db; }
    Organisation &organisation() const { return *m_org; }

    // Today's Jalali date from the clock, read at each call: the date this
    // workstation records and shows as today's (log-in sessions, messages,
    // the status bar, the change history, the ageing report's as-of date),
    // so that neither the fiscal year nor a start-up before midnight holds
    // it back. The stamp start-up writes into the organisation row (its
    // year the fiscal year's) stays organisation().date().
    QString currentDate() const;
    QString fiscalYear() const { return m_org->fiscalYear(); }

    // The name the change history gives the program's own changes: the date
    // stamp written at start-up, or a change made while nobody is logged in.
    static inline const QString kSystemUser = QStringLiteral("(سيستم)");
    // Start-up's write of today's date stamp into the organisation row,
    // recorded in the history as the program's own change.
    Status writeDateStamp();

    // While one lives, the changes of this workstation are recorded under
    // `name`: a log-in records what it changes itself (a password stored
    // hashed) under the user who is logging in, not the one before.
    class ActingAs
    {
    public:
        ActingAs(Workstation &ws, const QString &name) : m_ws(ws), m_before(ws.m_actingAs) { ws.m_actingAs = name; }
        ~ActingAs() { m_ws.m_actingAs = m_before; }
        ActingAs(const ActingAs &) = delete;
        ActingAs &operator=(const ActingAs &) = delete;

    private:
        Workstation &m_ws;
        QString m_before;
    };
    // Who the change history names for a change made now: never nobody.
    QString changedBy() const;

    CurrentUser &user() { return m_user; }
    const CurrentUser &user() const { return m_user; }
    // The workstation's network name, at most 15 characters.
    QString computerName() const;

private:
    Workstation(const WorkstationSetup &setup, SiteConnection site, std::unique_ptr<Database> db);
    Status open();

    const Clock &m_clock;
    Messages &m_messages;
    SiteSettings m_settings;
    QDir m_workingDir;
    SiteConnection m_site;
    std::unique_ptr<Auditor> m_auditor;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Organisation> m_org;
    CurrentUser m_user;
    QString m_actingAs;
};
