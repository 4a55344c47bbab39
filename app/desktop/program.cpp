#include "program.h"

#include "backupbox.h"
#include "dailybackup.h"
#include "leftovers.h"
#include "loginscreen.h"
#include "messages.h"
#include "screenfont.h"
#include "sitesettings.h"
#include "startupwindow.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void Program::configure(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("deposit"));
    QApplication::setApplicationDisplayName(StartupWindow::kTitle);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QLocale::setDefault(persian);
    // Persian digits wherever a person reads a number on screen.
    ScreenFont::apply();
    // Qt's own dialogs and buttons (print, page set-up, files, message box
    // buttons) in Persian: Qt's translation from beside the program, else
    // from where Qt keeps its translations.
    auto *qt = new QTranslator(&app);
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    if (qt->load(persian, QStringLiteral("qtbase"), QStringLiteral("_"), besideProgram)
        || qt->load(persian, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

Program::Program(const QString &programFolder, const QDir &workingFolder, Services services)
{
    // Files that a write cut short by the end of the program (or of the tool) left: undone, and said once.
    if (const QString undone = Leftovers::notice(Leftovers::sweepUnfinished()); !undone.isEmpty())
        services.messages.inform(undone);
    SiteSettings settings;
    const Status loaded = SiteSettings::load(QDir(programFolder).filePath(SiteSettings::kFileName), &settings);
    WorkstationSetup setup{services.clock, services.messages, std::move(settings), workingFolder};
    if (!loaded.ok())
        setup.settingsError = loaded.message();
    // The screens connect the workstation first and are made with it.
    m_screens = std::make_unique<Screens>(std::move(setup), services.opener);
    // Once the main window shows after a log-in, the day's backup if it is still to be made.
    QObject::connect(m_screens.get(), &Screens::connected, m_screens.get(), [this] {
        m_dailyBackup = std::make_unique<DailyBackup>(*m_screens->workstation());
        m_backupBox = std::make_unique<BackupBox>();
        QObject::connect(m_screens->login(), &LoginScreen::loggedIn, m_screens->login(), [this] {
            m_dailyBackup->afterLogIn([this](const std::function<void()> &work) { m_backupBox->run(work); });
        });
    });
}

Program::~Program() = default;
