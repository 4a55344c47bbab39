#pragma once

#include "screens.h"
#include "workstation.h"

#include <QDir>
#include <QString>

#include <memory>

class BackupBox;
class Clock;
class DailyBackup;
class FileOpener;
class Messages;
class QApplication;
class QIcon;

// The desktop program as main() assembles it: the settings and the site
// folder where settingsplaces.h finds them, the
// start-up window, then the log-in screen and every other screen over the
// connected workstation; after each log-in, the daily backup. The
// program's tests start it through this class too, with a fixed clock,
// scripted messages and a recording file opener.
class Program
{
public:
    struct Services
    {
        const Clock &clock;
        Messages &messages;
        FileOpener &opener;
    };

    // Right to left, the Persian locale and the program's name, for the whole application.
    static void configure(QApplication &app);
    // The program's picture, the windows' icon (drawn in packaging/deposit.svg).
    static QIcon icon();
    // The program's title, the caption of its message boxes.
    static QString title();

    Program(const QString &programFolder, const QDir &workingFolder, Services services);
    ~Program();

    Screens &screens() { return *m_screens; }
    // Shows the start-up window; it connects and hands over to the log-in screen.
    void start() { m_screens->start(); }

private:
    std::unique_ptr<Screens> m_screens;
    // The embedded database's backup at the first log-in of the day, made
    // once connected; both go before the screens and their workstation.
    std::unique_ptr<DailyBackup> m_dailyBackup;
    std::unique_ptr<BackupBox> m_backupBox;
};
