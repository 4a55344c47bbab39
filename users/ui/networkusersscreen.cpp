/*
 * Shows the session registry in a read-only grid that is made on the first successful read. Each
 * non-spontaneous showing opens the registry, refresh closes and reopens it, and reject closes it
 * before the dialog hides. A failed open is reported after the grid, if there is one, is
 * refreshed.
 */
#include "networkusersscreen.h"

#include "datagrid.h"
#include "messages.h"
#include "saveprogress.h"
#include "sessionmodel.h"
#include "workstation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

NetworkUsersScreen::NetworkUsersScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_ws(workstation), m_sessions(workstation)
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    auto *heading = new QLabel(kCaption, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt;"));
    m_gridPlace = new QWidget(this);
    // A holder with no margins for the grid, which is added only once the registry has opened.
    new QVBoxLayout(m_gridPlace);
    m_gridPlace->layout()->setContentsMargins(0, 0, 0, 0);

    auto *refresh = new QPushButton(kRefresh, this);
    // The default button, so Enter refreshes.
    refresh->setDefault(true);
    connect(refresh, &QPushButton::clicked, this, &NetworkUsersScreen::refresh);
    auto *send = new QPushButton(kSendMessage, this);
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &NetworkUsersScreen::sendMessageRequested);
    auto *disconnect = new QPushButton(kDisconnect, this);
    disconnect->setAutoDefault(false); // does nothing
    auto *exit = new QPushButton(kExit, this);
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &NetworkUsersScreen::reject);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {refresh, send, disconnect, exit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_gridPlace, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    m_progress = new SaveProgress(this);
}

// Finds a button by its caption: the first child push button whose text matches, or nullptr.
QPushButton *NetworkUsersScreen::button(const QString &caption) const
{
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

void NetworkUsersScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show() from the program reads the registry; a spontaneous showing from the window
    // system does not.
    if (!event->spontaneous())
        showRows(m_sessions.open());
}

void NetworkUsersScreen::refresh()
{
    m_progress->start();
    m_sessions.close();
    showRows(m_sessions.open());
}

void NetworkUsersScreen::showRows(const Status &opened)
{
    // The grid is made once; if the first open fails, the next successful one makes it.
    if (opened.ok() && !m_grid) {
        m_model = new SessionModel(m_sessions, this);
        m_grid = new DataGrid(*m_model, m_gridPlace);
        m_model->setParent(m_grid); // goes after the grid that shows it
        m_grid->setObjectName(QStringLiteral("sessionsGrid"));
        m_grid->setWholeRowSelection(true);
        m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_gridPlace->layout()->addWidget(m_grid);
    }
    if (m_grid)
        m_grid->refresh();
    if (!opened.ok())
        m_ws.messages().error(opened.message());
}

void NetworkUsersScreen::reject()
{
    m_sessions.close();
    // The grid is refreshed against the closed registry before the dialog hides.
    if (m_grid)
        m_grid->refresh();
    QDialog::reject();
}
