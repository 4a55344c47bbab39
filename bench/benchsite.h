#pragma once

#include "messages.h"
#include "sitesettings.h"
#include "status.h"
#include "workstation.h"

#include <QString>

#include <memory>

class Clock;

// A workstation over a benchmark's database, made as the program makes
// one: the site files "id.txt" (the site "b") and "server.txt" (the
// connection string) written into a folder, the site in the settings, and
// messages that answer every question with "No". The clock is the
// caller's, so each benchmark keeps its own idea of the time.
//
// The workstation exists only once connect() has succeeded.
class BenchSite
{
public:
    BenchSite(const QString &folder, const QString &connection, const Clock &clock,
              const QString &caption = QString(), const QString &pictureFolderFile = QString());

    // Whether the two site files were written.
    const Status &files() const { return m_files; }

    // Reads the site files and connects ws(); a failure to write the files
    // comes first.
    Status connect();

    Workstation &ws() { return *m_ws; }
    ScriptedMessages &messages() { return m_messages; }

    // A further workstation over the same site, clock and messages, started
    // as the program starts one: for figures that time the start itself.
    Status another(std::unique_ptr<Workstation> *out);

private:
    QString m_folder;
    const Clock &m_clock;
    SiteSettings m_settings;
    ScriptedMessages m_messages;
    Status m_files;
    std::unique_ptr<Workstation> m_ws;
};
