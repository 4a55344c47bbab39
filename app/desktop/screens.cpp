/*
 * Builds and owns every window of the program around one connected workstation. The constructor
 * makes only the start-up window. When that window hands over, the workstation is taken from it
 * and build() creates the other screens in a fixed order. build() also wires them to each other
 * and to the main window's commands; then the log-in screen shows full screen and connected is
 * emitted. openScreen and screenOf map a Shell command to the same screen: the first shows it, the
 * second returns it. Until the hand-over the screen pointers are null, which bringForward skips
 * and which the destructor deletes without effect.
 */
#include "screens.h"

#include "aboutbox.h"
#include "ageingscreen.h"
#include "backgroundscreen.h"
#include "companylist.h"
#include "companypick.h"
#include "contractpick.h"
#include "deposittypelist.h"
#include "deposittypepick.h"
#include "historyscreen.h"
#include "linesscreen.h"
#include "listscreen.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "messagenotifier.h"
#include "networkusersscreen.h"
#include "newmessagebox.h"
#include "profilescreen.h"
#include "receiptscreen.h"
#include "refundscreen.h"
#include "registerscreen.h"
#include "searchscreen.h"
#include "sendmessagescreen.h"
#include "startupwindow.h"
#include "statusdialog.h"
#include "useraccountsscreen.h"
#include "waitbox.h"
#include "workstation.h"

#include <QApplication>

Screens::Screens(WorkstationSetup setup, FileOpener &opener) : m_opener(opener)
{
    // The setup is moved into the start-up window and must not be used here afterwards.
    m_startup = new StartupWindow(std::move(setup));
    connect(m_startup, &StartupWindow::handOver, this, [this] {
        // The workstation passes to this object before build(), which reads it through m_ws.
        m_ws = m_startup->takeWorkstation();
        build();
        m_login->showFullScreen();
        // Emitted only after build(), so a slot can already reach login() and workstation();
        // Program hooks its log-in handlers here.
        Q_EMIT connected();
    });
    // Queued, so quitRequested is emitted from the event loop after the start-up window's own
    // handling has returned.
    connect(m_startup, &StartupWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
}

void Screens::build()
{
    // Called only from the hand-over, when m_ws is set.
    Workstation &ws = *m_ws;
    // Every wait on the database from here on shows that it waits.
    m_wait = new WaitBox;
    m_wait->serve(ws.db());
    // Created hidden, in this order; each lives for the rest of the run.
    m_login = new LoginScreen(ws);
    m_main = new MainWindow(ws); // holds the save-progress box
    m_accounts = new UserAccountsScreen(ws);
    // The background screen takes the main window, so m_main must exist first.
    m_background = new BackgroundScreen(ws, *m_main);
    m_profile = new ProfileScreen(ws);
    m_lines = new LinesScreen(ws); // the register needs its lines screen
    // The register takes the lines screen, so m_lines is made just before it.
    m_register = new RegisterScreen(ws, *m_lines);
    m_depositTypes = new ListScreen(ws, std::make_unique<DepositTypeList>(ws));
    m_companies = new ListScreen(ws, std::make_unique<CompanyList>(ws));
    m_contractStatus = new StatusDialog(ws, StatusReport::Kind::Contract);
    m_contractPick = new ContractPick(ws);
    m_depositTypePick = new DepositTypePick(ws);
    m_companyPick = new CompanyPick(ws);
    m_search = new SearchScreen(ws);
    m_networkUsers = new NetworkUsersScreen(ws);
    m_sendMessage = new SendMessageScreen(ws);
    m_newMessage = new NewMessageBox;
    // The notifier takes the new-message box made on the line above.
    m_notifier = new MessageNotifier(ws, *m_newMessage);
    m_about = new AboutBox;
    // The report book, file opener and keyboard rule are members shared by the receipt, refund,
    // history and ageing screens.
    m_receipt = new ReceiptScreen(ws, m_book, m_opener, m_keyboard);
    m_companyStatus = new StatusDialog(ws, StatusReport::Kind::Company);
    m_refund = new RefundScreen(ws, m_book, m_opener, m_keyboard);
    m_history = new HistoryScreen(ws, m_book);
    m_ageing = new AgeingScreen(ws, m_book, m_opener);

    // Maximised at each log-in, whatever became of it before (a window
    // manager may give a window it restored from minimised its normal size).
    connect(m_login, &LoginScreen::loggedIn, m_main, &MainWindow::showMaximized);
    // Both exit requests are queued like the start-up window's.
    connect(m_login, &LoginScreen::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_main, &MainWindow::newUserRequested, m_login, &LoginScreen::showForNewUser);
    connect(m_main, &MainWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    // The command travels as an int and openScreen casts it back to Shell::Command.
    connect(m_main, &MainWindow::commandRequested, this, [this](Shell::Command c) { openScreen(int(c)); });
    // The accounts screen keeps no filter, so there is none to clear.
    connect(m_main, &MainWindow::userAccountsRequested, this, [this](bool) { m_accounts->show(); });
    connect(m_main, &MainWindow::pollMessages, m_notifier, &MessageNotifier::poll);
    connect(m_networkUsers, &NetworkUsersScreen::sendMessageRequested, this, [this] { m_sendMessage->show(); });
    // An answer goes to the sender unless the clerk chooses someone else.
    connect(m_newMessage, &NewMessageBox::replyRequested, this,
            [this] { m_sendMessage->showReplyTo(m_newMessage->message().sender); });
    // Asking for a new record in the company pick opens the companies list.
    m_companyPick->setNewRecordHandler([this] { m_companies->run(); });
    m_register->setCompanyPick(m_companyPick);
    m_register->setSearch([this] { m_search->run(); });
    // The register and the lines screen both send a row's history to the one history screen.
    m_register->setHistory([this](const QString &table, int id) { m_history->showRow(table, id); });
    m_lines->setHistory([this](const QString &table, int id) { m_history->showRow(table, id); });
    m_search->setCompanyPick(m_companyPick);
    m_contractStatus->setContractPick(m_contractPick);
    m_companyStatus->setCompanyPick(m_companyPick);
    connect(m_search, &SearchScreen::openDepositRequested, this, [this](int id) {
        // A non-negative id opens that deposit. A negative one, e.g. -1, raises the register if it
        // is running and otherwise runs it.
        if (id >= 0)
            m_register->showRow(id);
        else if (m_register->isRunning())
            m_register->raise();
        else
            m_register->run();
    });
}

// Commands without a case do nothing; UserAdministration has none, since the accounts screen opens
// through userAccountsRequested instead.
void Screens::openScreen(int command)
{
    // Screens are modal from their constructors: show() is enough.
    switch (Shell::Command(command)) {
    case Shell::Command::NetworkUsers: m_networkUsers->show(); break;
    case Shell::Command::SendMessage: m_sendMessage->show(); break;
    case Shell::Command::BackgroundPicture: m_background->show(); break;
    case Shell::Command::About: m_about->show(); break;
    case Shell::Command::Companies:
    // Companies and Recipients open the same list screen.
    case Shell::Command::Recipients: m_companies->run(); break;
    case Shell::Command::DepositTypes: m_depositTypes->run(); break;
    // Only the pick's window matters here; the picked value is discarded.
    case Shell::Command::GoodsOut: (void)m_depositTypePick->pick(DepositTypePick::Caller::MainMenu); break;
    case Shell::Command::OrganisationProfile: m_profile->run(); break;
    case Shell::Command::DepositRegister: m_register->run(); break;
    case Shell::Command::Search: m_search->run(); break;
    case Shell::Command::ContractStatus: m_contractStatus->run(); break;
    case Shell::Command::CompanyStatus: m_companyStatus->run(); break;
    case Shell::Command::ReceiptAnnouncement: m_receipt->exec(); break;
    case Shell::Command::RefundRequest: m_refund->exec(); break;
    case Shell::Command::ChangeHistory: m_history->showAll(); break;
    case Shell::Command::Ageing: m_ageing->showReport(); break;
    default: break;
    }
}

// Returns null for GoodsOut and any other command without a case. Before build() every screen
// pointer is still null.
QWidget *Screens::screenOf(int command) const
{
    switch (Shell::Command(command)) {
    case Shell::Command::NetworkUsers: return m_networkUsers;
    case Shell::Command::SendMessage: return m_sendMessage;
    case Shell::Command::BackgroundPicture: return m_background;
    case Shell::Command::About: return m_about;
    case Shell::Command::Companies:
    case Shell::Command::Recipients: return m_companies;
    case Shell::Command::DepositTypes: return m_depositTypes;
    case Shell::Command::OrganisationProfile: return m_profile;
    case Shell::Command::DepositRegister: return m_register;
    case Shell::Command::Search: return m_search;
    case Shell::Command::ContractStatus: return m_contractStatus;
    case Shell::Command::CompanyStatus: return m_companyStatus;
    case Shell::Command::ReceiptAnnouncement: return m_receipt;
    case Shell::Command::RefundRequest: return m_refund;
    case Shell::Command::ChangeHistory: return m_history;
    case Shell::Command::Ageing: return m_ageing;
    case Shell::Command::UserAdministration: return m_accounts;
    default: return nullptr;
    }
}

// Deleted roughly in reverse order of creation. The m_ws member is released only after this body
// has run, so every screen goes before the workstation.
Screens::~Screens()
{
    // Every screen goes before the workstation it works on.
    delete m_notifier;
    delete m_ageing;
    delete m_history;
    delete m_refund;
    delete m_receipt;
    delete m_companyStatus;
    delete m_search;
    delete m_contractStatus;
    delete m_register;
    delete m_lines;
    delete m_companyPick;
    delete m_depositTypePick;
    delete m_contractPick;
    delete m_companies;
    delete m_depositTypes;
    delete m_profile;
    delete m_about;
    delete m_background;
    delete m_newMessage;
    delete m_sendMessage;
    delete m_networkUsers;
    delete m_accounts;
    delete m_main;
    delete m_login;
    delete m_wait;
    // The start-up window is the only one made in the constructor; it is deleted last.
    delete m_startup;
}

void Screens::start()
{
    m_startup->show();
}

void Screens::bringForward()
{
    // Main window first, then log-in, then start-up: only the first visible one is brought
    // forward.
    for (QWidget *w : {static_cast<QWidget *>(m_main), static_cast<QWidget *>(m_login),
                       static_cast<QWidget *>(m_startup)}) {
        // Before the hand-over the main and log-in pointers are null.
        if (!w || !w->isVisible())
            continue;
        // Back from minimised as it was: the main window maximised, the log-in full screen.
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
        return;
    }
}
