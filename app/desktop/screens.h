#pragma once

#include <QObject>

class LoginScreen;
class MainWindow;
class StartupWindow;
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
    Workstation &m_ws;
    // In the order of creation.
    StartupWindow *m_startup;
    LoginScreen *m_login;
    MainWindow *m_main;
};
