#include "screens.h"

#include "startupwindow.h"
#include "workstation.h"

#include <QApplication>
#include <QLabel>

Screens::Screens(Workstation &workstation) : m_ws(workstation)
{
    m_startup = new StartupWindow(m_ws);
    m_login = new QLabel(QStringLiteral("ورود به سيستم"));
    m_login->setWindowTitle(StartupWindow::kTitle);
    m_login->resize(640, 480);

    connect(m_startup, &StartupWindow::handOver, this, [this] { m_login->show(); });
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
