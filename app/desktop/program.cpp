#include "program.h"

#include "backupbox.h"
#include "depositversion.h"
#include "dailybackup.h"
#include "leftovers.h"
#include "loginscreen.h"
#include "messages.h"
#include "qttexts.h"
#include "screenfont.h"
#include "sessionlog.h"
#include "settingsplaces.h"
#include "startupwindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>

void Program::configure(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("deposit"));
    // No display name: the window system would add it to every window's
    // title and cut the screens' own captions short. The program's title
    // stands on the start-up window and on the message boxes (title()).
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QLocale::setDefault(persian);
    QApplication::setApplicationVersion(QStringLiteral(DEPOSIT_VERSION));
    // The program's own picture on every window and in the task bar.
    QApplication::setWindowIcon(icon());
    // Persian digits wherever a person reads a number on screen.
    ScreenFont::apply();
    // Qt's own dialogs and buttons (print, page set-up, files, message box
    // buttons) in Persian.
    QtTexts::install(app, persian);
}

QIcon Program::icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/deposit-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString Program::title()
{
    return StartupWindow::kTitle;
}

Program::Program(const QString &programFolder, const QDir &workingFolder, Services services)
{
    // Files that a write cut short by the end of the program (or of the tool) left: undone, and said once.
    if (const QString undone = Leftovers::notice(Leftovers::sweepUnfinished()); !undone.isEmpty())
        services.messages.inform(undone);
    SiteSettings settings;
    QDir siteFolder;
    const Status loaded = SettingsPlaces::forProgram(programFolder, workingFolder).locate(&settings, &siteFolder);
    WorkstationSetup setup{services.clock, services.messages, std::move(settings), siteFolder};
    if (!loaded.ok())
        setup.settingsError = loaded.message();
    // The screens connect the workstation first and are made with it.
    m_screens = std::make_unique<Screens>(std::move(setup), services.opener);
    // Once the main window shows after a log-in, the day's backup if it is still to be made.
    Messages &messages = services.messages;
    QObject::connect(m_screens.get(), &Screens::connected, m_screens.get(), [this, &messages] {
        m_dailyBackup = std::make_unique<DailyBackup>(*m_screens->workstation());
        m_backupBox = std::make_unique<BackupBox>();
        QObject::connect(m_screens->login(), &LoginScreen::loggedIn, m_screens->login(), [this] {
            m_dailyBackup->afterLogIn([this](const std::function<void()> &work) { m_backupBox->run(work); });
        });
        // A user with every right is told at once when the change history's chain does not hold.
        QObject::connect(m_screens->login(), &LoginScreen::loggedIn, m_screens->login(), [this, &messages] {
            if (const QString notice = SessionLog::chainNotice(*m_screens->workstation()); !notice.isEmpty())
                messages.error(notice);
        });
        // Leaving the program ends the session, in the change history too.
        QObject::connect(m_screens.get(), &Screens::quitRequested, m_screens.get(),
                         [this] { (void)SessionLog::loggedOut(*m_screens->workstation()); });
    });
}

Program::~Program() = default;
