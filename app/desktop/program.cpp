#include "program.h"

#include "sitesettings.h"
#include "startupwindow.h"

#include <QApplication>
#include <QLocale>

void Program::configure(QApplication &app)
{
    Q_UNUSED(app);
    QApplication::setApplicationName(QStringLiteral("deposit"));
    QApplication::setApplicationDisplayName(StartupWindow::kTitle);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
}

Program::Program(const QString &programFolder, const QDir &workingFolder, Services services)
{
    SiteSettings settings;
    const Status loaded = SiteSettings::load(QDir(programFolder).filePath(SiteSettings::kFileName), &settings);
    WorkstationSetup setup{services.clock, services.messages, std::move(settings), workingFolder};
    if (!loaded.ok())
        setup.settingsError = loaded.message();
    // The screens connect the workstation first and are made with it.
    m_screens = std::make_unique<Screens>(std::move(setup), services.opener);
}
