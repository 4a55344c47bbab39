#include "screens.h"

#include "loginscreen.h"
#include "mainwindow.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QApplication>

Screens::Screens(Workstation &workstation) : m_ws(workstation)
{
    // Created hidden, in this order; each lives for the whole run.
    m_startup = new StartupWindow(m_ws);
    m_login = new LoginScreen(m_ws);
    m_main = new MainWindow(m_ws);

    connect(m_startup, &StartupWindow::handOver, this, [this] { m_login->showFullScreen(); });
    connect(m_startup, &StartupWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_login, &LoginScreen::loggedIn, m_main, &MainWindow::show);
    connect(m_login, &LoginScreen::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
    connect(m_main, &MainWindow::newUserRequested, m_login, &LoginScreen::showForNewUser);
    connect(m_main, &MainWindow::exitRequested, this, &Screens::quitRequested, Qt::QueuedConnection);
}

Screens::~Screens()
{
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
