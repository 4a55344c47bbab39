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
#include "workstation.h"

#include <QApplication>

Screens::Screens(Workstation &workstation) : m_ws(workstation)
{
    // Created hidden, in this order; each lives for the whole run.
    m_startup = new StartupWindow(m_ws);
    m_login = new LoginScreen(m_ws);
    m_main = new MainWindow(m_ws); // holds the save-progress box
    m_accounts = new UserAccountsScreen(m_ws);
    m_background = new BackgroundScreen(m_ws, *m_main);
    m_profile = new ProfileScreen(m_ws);
    m_lines = new LinesScreen(m_ws); // the register needs its lines screen
    m_register = new RegisterScreen(m_ws, *m_lines);
    m_depositTypes = new ListScreen(m_ws, std::make_unique<DepositTypeList>(m_ws));
    m_companies = new ListScreen(m_ws, std::make_unique<CompanyList>(m_ws));
    m_contractStatus = new StatusDialog(m_ws, StatusReport::Kind::Contract);
    m_contractPick = new ContractPick(m_ws);
    m_depositTypePick = new DepositTypePick(m_ws);
    m_companyPick = new CompanyPick(m_ws);
    m_search = new SearchScreen(m_ws);
    m_networkUsers = new NetworkUsersScreen(m_ws);
    m_sendMessage = new SendMessageScreen(m_ws);
    m_newMessage = new NewMessageBox;
    m_notifier = new MessageNotifier(m_ws, *m_newMessage, this);
    m_about = new AboutBox;
    m_receipt = new ReceiptScreen(m_ws, m_book, m_opener, m_keyboard);
    m_companyStatus = new StatusDialog(m_ws, StatusReport::Kind::Company);
    m_refund = new RefundScreen(m_ws, m_book, m_opener, m_keyboard);
    m_history = new HistoryScreen(m_ws, m_book);
    m_ageing = new AgeingScreen(m_ws, m_book, m_opener);

    connect(m_startup, &StartupWindow::handOver, this, [this] { m_login->showFullScreen(); });
    connect(m_startup, &StartupWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_login, &LoginScreen::loggedIn, m_main, &MainWindow::show);
    connect(m_login, &LoginScreen::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_main, &MainWindow::newUserRequested, m_login, &LoginScreen::showForNewUser);
    connect(m_main, &MainWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_main, &MainWindow::commandRequested, this, [this](Shell::Command c) { openScreen(int(c)); });
    // The accounts screen keeps no filter, so there is none to clear.
    connect(m_main, &MainWindow::userAccountsRequested, this, [this](bool) { m_accounts->show(); });
    connect(m_main, &MainWindow::pollMessages, m_notifier, &MessageNotifier::poll);
    connect(m_networkUsers, &NetworkUsersScreen::sendMessageRequested, this, [this] { m_sendMessage->show(); });
    connect(m_newMessage, &NewMessageBox::replyRequested, this, [this] { m_sendMessage->show(); });
    m_companyPick->setNewRecordHandler([this] { m_companies->run(); });
    m_register->setCompanyPick(m_companyPick);
    m_register->setSearch([this] { m_search->run(); });
    m_register->setHistory([this](const QString &table, int id) { m_history->showRow(table, id); });
    m_lines->setHistory([this](const QString &table, int id) { m_history->showRow(table, id); });
    m_search->setCompanyPick(m_companyPick);
    m_contractStatus->setContractPick(m_contractPick);
    m_companyStatus->setCompanyPick(m_companyPick);
    connect(m_search, &SearchScreen::openDepositRequested, this, [this](int id) {
        if (id >= 0)
            m_register->showRow(id);
        else if (m_register->isRunning())
            m_register->raise();
        else
            m_register->run();
    });
}

void Screens::openScreen(int command)
{
    // Screens are modal from their constructors: show() is enough.
    switch (Shell::Command(command)) {
    case Shell::Command::NetworkUsers: m_networkUsers->show(); break;
    case Shell::Command::SendMessage: m_sendMessage->show(); break;
    case Shell::Command::BackgroundPicture: m_background->show(); break;
    case Shell::Command::About: m_about->show(); break;
    case Shell::Command::Companies:
    case Shell::Command::Recipients: m_companies->run(); break;
    case Shell::Command::DepositTypes: m_depositTypes->run(); break;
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

Screens::~Screens()
{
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
    delete m_startup;
}

void Screens::start()
{
    m_startup->show();
}

void Screens::bringForward()
{
    for (QWidget *w : {static_cast<QWidget *>(m_main), static_cast<QWidget *>(m_login),
                       static_cast<QWidget *>(m_startup)}) {
        if (!w->isVisible())
            continue;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
}
