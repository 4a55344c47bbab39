#pragma once

#include "desktopfileopener.h"
#include "keyboardrule.h"
#include "reportbook.h"

#include <QObject>

class AboutBox;
class AgeingScreen;
class HistoryScreen;
class ReceiptScreen;
class RefundScreen;
class LinesScreen;
class RegisterScreen;
class SearchScreen;
class StatusDialog;
class CompanyPick;
class ContractPick;
class DepositTypePick;
class ListScreen;
class ProfileScreen;
class BackgroundScreen;
class LoginScreen;
class MainWindow;
class MessageNotifier;
class NetworkUsersScreen;
class NewMessageBox;
class SendMessageScreen;
class StartupWindow;
class UserAccountsScreen;
class Workstation;

// Every screen of the program, created once at start in a fixed order and
// kept for the whole run. Screens reach each other through this owner.
class Screens : public QObject
{
    Q_OBJECT
public:
    explicit Screens(Workstation &workstation);
    ~Screens() override;

    void start();
    // Another start of the program asked this copy to come forward.
    void bringForward();

    StartupWindow &startup() const { return *m_startup; }
    LoginScreen &login() const { return *m_login; }
    MainWindow &main() const { return *m_main; }

Q_SIGNALS:
    // The program should end (an exit command was confirmed).
    void quitRequested();

private:
    void openScreen(int command);

    Workstation &m_ws;
    // Shared by the letter screens for the whole run.
    ReportBook m_book;
    DesktopFileOpener m_opener;
    KeyboardRule m_keyboard;
    // In the order of creation.
    StartupWindow *m_startup;
    LoginScreen *m_login;
    MainWindow *m_main;
    UserAccountsScreen *m_accounts;
    ProfileScreen *m_profile;
    ListScreen *m_depositTypes;
    ListScreen *m_companies;
    ContractPick *m_contractPick;
    DepositTypePick *m_depositTypePick;
    CompanyPick *m_companyPick;
    RegisterScreen *m_register;
    LinesScreen *m_lines;
    StatusDialog *m_contractStatus;
    SearchScreen *m_search;
    ReceiptScreen *m_receipt;
    StatusDialog *m_companyStatus;
    RefundScreen *m_refund;
    HistoryScreen *m_history;
    AgeingScreen *m_ageing;
    BackgroundScreen *m_background;
    NetworkUsersScreen *m_networkUsers;
    SendMessageScreen *m_sendMessage;
    NewMessageBox *m_newMessage;
    MessageNotifier *m_notifier;
    AboutBox *m_about;
};
