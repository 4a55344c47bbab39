/*
 * forProgram() gathers the candidate paths for this computer and user; locate() then chooses the
 * settings files, loads them as layers and settles the site folder from what they say.
 */
#include "settingsplaces.h"

#include "startup.h"

#include <QFileInfo>
#include <QStandardPaths>

SettingsPlaces SettingsPlaces::forProgram(const QString &programFolder, const QDir &workingFolder)
{
    SettingsPlaces places;
    places.programFolder = programFolder;
    places.workingFolder = workingFolder;
    places.installedFiles = {kSystemFile};
    // ~/.config (or $XDG_CONFIG_HOME), whatever the application's name.
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no config location known, only the system file is tried.
    if (!userConfig.isEmpty())
        places.installedFiles << QDir(userConfig).filePath(QStringLiteral("deposit/") + SiteSettings::kFileName);
    return places;
}

Status SettingsPlaces::locate(SiteSettings *settings, QDir *siteFolder) const
{
    const QDir program(programFolder);
    const QString beside = program.filePath(SiteSettings::kFileName);
    QStringList files;
    if (QFileInfo::exists(beside)) {
        files << beside;
    } else {
        for (const QString &file : installedFiles)
            if (QFileInfo::exists(file))
                files << file;
    }
    // installed is also true when nothing was found, so a run with no settings file falls back to
    // the installed site folder.
    const bool installed = files.isEmpty() || files.first() != beside;

    // Nothing found at all: the message names every place looked in.
    Status st = files.isEmpty()
                    ? Status::failure(QStringLiteral("فايل تنظيمات «%1» پيدا نشد")
                                          .arg(QStringList(QStringList{beside} + installedFiles).join(QStringLiteral("» و «"))))
                    : SiteSettings::loadLayers(files, settings);

    const QString named = settings->value(SiteSettings::kSiteFolder).trimmed();
    if (!named.isEmpty()) {
        // valueFile() names the layer that set siteFolder, so a relative path written in the
        // user's file resolves from that file's folder, not from the system file's.
        const QFileInfo base(settings->valueFile(SiteSettings::kSiteFolder));
        *siteFolder = QDir(SiteReader(*settings, base.absoluteDir()).resolve(named));
    } else if (installed) {
        *siteFolder = QDir(installedSiteFolder);
    } else if (!workingFolder.exists(SiteReader::kIdFile) && program.exists(SiteReader::kIdFile)) {
        *siteFolder = program;
    } else {
        *siteFolder = workingFolder;
    }
    return st;
}
