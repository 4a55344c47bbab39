#pragma once

#include "fileopener.h"
#include "keyboardrule.h"
#include "reportbook.h"

#include "workstation.h"

#include <QObject>

#include <memory>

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
class WaitBox;
class UserAccountsScreen;

// Every screen of the program. The start-up window comes first and makes the
// connected workstation; only then are the other screens created, in a
// fixed order, each kept for the rest of the run. Screens reach each other
// through this owner.
class Screens : public QObject
{
    Q_OBJECT
public:
    // `opener` opens the files the letters write (the desktop's own programs).
    Screens(WorkstationSetup setup, FileOpener &opener);
    ~Screens() override;

    void start();
    // Another start of the program asked this copy to come forward.
    void bringForward();

    StartupWindow &startup() const { return *m_startup; }
    // The connected workstation and the screens made with it: null until
    // the start-up window has handed over.
    Workstation *workstation() const { return m_ws.get(); }
    LoginScreen *login() const { return m_login; }
    MainWindow *main() const { return m_main; }
    // The window a menu or toolbox command shows (for the program's tests).
    QWidget *screenOf(int command) const;

Q_SIGNALS:
    // The program should end (an exit command was confirmed).
    void quitRequested();
    // The workstation is connected and the screens are made; the log-in screen shows.
    void connected();

private:
    // Makes every screen that works on the database, once connected.
    void build();
    void openScreen(int command);

    std::unique_ptr<Workstation> m_ws;
    // Shared by the letter screens for the whole run.
    ReportBook m_book;
    FileOpener &m_opener;
    KeyboardRule m_keyboard;
    // In the order of creation.
    StartupWindow *m_startup;
    WaitBox *m_wait = nullptr;
    LoginScreen *m_login = nullptr;
    MainWindow *m_main = nullptr;
    UserAccountsScreen *m_accounts = nullptr;
    ProfileScreen *m_profile = nullptr;
    ListScreen *m_depositTypes = nullptr;
    ListScreen *m_companies = nullptr;
    ContractPick *m_contractPick = nullptr;
    DepositTypePick *m_depositTypePick = nullptr;
    CompanyPick *m_companyPick = nullptr;
    RegisterScreen *m_register = nullptr;
    LinesScreen *m_lines = nullptr;
    StatusDialog *m_contractStatus = nullptr;
    SearchScreen *m_search = nullptr;
    ReceiptScreen *m_receipt = nullptr;
    StatusDialog *m_companyStatus = nullptr;
    RefundScreen *m_refund = nullptr;
    HistoryScreen *m_history = nullptr;
    AgeingScreen *m_ageing = nullptr;
    BackgroundScreen *m_background = nullptr;
    NetworkUsersScreen *m_networkUsers = nullptr;
    SendMessageScreen *m_sendMessage = nullptr;
    NewMessageBox *m_newMessage = nullptr;
    MessageNotifier *m_notifier = nullptr;
    AboutBox *m_about = nullptr;
};
