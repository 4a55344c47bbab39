#include "clock.h"
#include "localzone.h"
#include "messageservice.h"
#include "screens.h"
#include "singleinstance.h"
#include "sitesettings.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

int main(int argc, char *argv[])
{
    LocalZone::pin();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("deposit"));
    QApplication::setApplicationDisplayName(StartupWindow::kTitle);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));

    SingleInstance guard(SingleInstance::defaultKey());
    if (!guard.claim())
        return 0; // the running copy has been brought forward

    SystemClock clock;
    DesktopMessages messages;
    SiteSettings settings;
    const Status loaded =
        SiteSettings::load(QDir(QApplication::applicationDirPath()).filePath(SiteSettings::kFileName), &settings);
    Workstation workstation(clock, messages, settings, QDir::current());
    if (!loaded.ok())
        workstation.setSettingsError(loaded.message());

    Screens screens(workstation);
    QObject::connect(&guard, &SingleInstance::activationRequested, &screens, &Screens::bringForward);
    QObject::connect(&screens, &Screens::quitRequested, &app, &QApplication::quit);
    screens.start();
    return app.exec();
}
