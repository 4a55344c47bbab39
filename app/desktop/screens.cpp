#include "screens.h"

#include "loginscreen.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QApplication>

Screens::Screens(Workstation &workstation) : m_ws(workstation)
{
    m_startup = new StartupWindow(m_ws);
    m_login = new LoginScreen(m_ws);

    connect(m_startup, &StartupWindow::handOver, this, [this] { m_login->showFullScreen(); });
    connect(m_login, &LoginScreen::exitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
    connect(m_startup, &StartupWindow::exitRequested, qApp, &QApplication::quit, Qt::QueuedConnection);
}

Screens::~Screens()
{
    delete m_login;
    delete m_startup;
}

void Screens::start()
{
    m_startup->show();
}

void Screens::bringForward()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized() && w->isWindow() && !w->parentWidget()) {
            w->raise();
            w->activateWindow();
            return;
        }
        if (w->isVisible() && w->isMinimized()) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
    }
}
