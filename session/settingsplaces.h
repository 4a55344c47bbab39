#pragma once

#include "sitesettings.h"
#include "status.h"

#include <QDir>
#include <QString>
#include <QStringList>

// Where a workstation's settings file and site folder are, so the program
// starts the same from any working folder:
//  - deposit.ini next to the program (a copy run from its own folder, as
//    scripts/run.sh runs it): that file alone;
//  - otherwise the installed places, each over the one before:
//    /etc/deposit/deposit.ini (the computer's), then
//    ~/.config/deposit/deposit.ini (one user's).
// The site folder, which holds id.txt and the site files named by relative
// paths, is the settings' `siteFolder` (relative: from the folder of the
// settings file that names it). Without it: for a copy with its settings
// next to it, the working folder, or the program's folder when only that one
// holds id.txt; for an installed program, /var/lib/deposit.
class SettingsPlaces
{
public:
    static inline const QString kSystemFile = QStringLiteral("/etc/deposit/deposit.ini");
    static inline const QString kInstalledSiteFolder = QStringLiteral("/var/lib/deposit");

    // The places of this computer and user for a program in `programFolder`
    // started in `workingFolder`.
    static SettingsPlaces forProgram(const QString &programFolder, const QDir &workingFolder);

    QString programFolder;
    QDir workingFolder;
    // The installed settings files, the later over the earlier; files that
    // do not exist are passed over.
    QStringList installedFiles;
    // The site folder of an installed program that names none.
    QString installedSiteFolder = kInstalledSiteFolder;

    // Reads the settings and says the site folder. A failure names the file;
    // *siteFolder is set either way, so start-up can still name it.
    Status locate(SiteSettings *settings, QDir *siteFolder) const;
};
