/*
 * Shows the start-up window and drives one connection attempt through the Phase values. The first
 * show moves Starting to Connecting and queues run(), so the window paints first. run() either
 * fails into Stuck and reports through the message service, or moves to HandingOver and starts a
 * 100 ms single-shot timer. That timer hides the window, stops the watcher, sets Running and emits
 * handOver. The watcher ticks every 100 ms and shows the unreachable panel on any tick outside
 * HandingOver and Running.
 */
#include "startupwindow.h"

#include "messages.h"
#include "workstation.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>

namespace {

const QString kMuteSound = QStringLiteral("قطع صدا");
const QString kPlaySound = QStringLiteral("پخش صدا");
const QString kPersianKeyboard = QStringLiteral("صفحه کليد - فارسي");
const QString kEnglishKeyboard = QStringLiteral("صفحه کليد - انگليسي");
const QString kHelp = QStringLiteral("راهنما");
const QString kExit = QStringLiteral("خروج");

} // namespace

StartupWindow::StartupWindow(WorkstationSetup setup, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_setup(std::move(setup))
{
    setWindowTitle(kTitle);
    setFixedSize(451, 240);
    setLayoutDirection(Qt::RightToLeft);

    m_panel = new QWidget(this);
    auto *row = new QHBoxLayout(m_panel);
    auto *picture = new QLabel(m_panel);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    auto *text = new QLabel(kUnreachable, m_panel);
    text->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    text->setWordWrap(true);
    row->addWidget(picture);
    row->addWidget(text, 1);
    // The panel spans 431 of the window's 451 pixels, leaving 10 on each side, and stays hidden
    // until the watcher shows it.
    m_panel->setGeometry(10, 80, 431, 80);
    m_panel->hide();

    auto *exit = new QAction(kExit, this);
    exit->setShortcut(Qt::Key_Escape);
    connect(exit, &QAction::triggered, this, &StartupWindow::exitRequested);
    addAction(exit);

    m_watcher.setInterval(100);
    connect(&m_watcher, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::HandingOver && m_phase != Phase::Running)
            m_panel->show();
    });
    m_watcher.start();

    m_handOver.setSingleShot(true);
    m_handOver.setInterval(100);
    connect(&m_handOver, &QTimer::timeout, this, [this] {
        hide();
        m_watcher.stop();
        m_phase = Phase::Running;
        Q_EMIT handOver();
    });

    // Centres the window: for an available area of 1920x1040 at the origin, its centre (959, 519)
    // minus the window's own centre (225, 119) puts it at (734, 400).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// isHidden rather than isVisible, so this reports the panel's own state even while the window
// itself is hidden.
bool StartupWindow::isPanelShown() const
{
    return !m_panel->isHidden();
}

void StartupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_phase == Phase::Starting) {
        m_phase = Phase::Connecting;
        // Let the window paint before the (possibly slow) connection.
        QTimer::singleShot(0, this, &StartupWindow::run);
    }
}

void StartupWindow::fail(const QString &message)
{
    m_phase = Phase::Stuck;
    m_setup.messages.error(message);
}

void StartupWindow::run()
{
    if (Status st = Workstation::connect(m_setup, &m_ws); !st.ok())
        return fail(st.message());
    m_phase = Phase::HandingOver;
    m_handOver.start();
    // The hand-over timer fires only once control returns to the event loop, so the stamp is
    // written before the window hides; a failure here is reported but does not stop the hand-over.
    if (Status st = m_ws->writeDateStamp(); !st.ok())
        m_ws->messages().error(st.message());
}

void StartupWindow::closeEvent(QCloseEvent *event)
{
    // Closing is always accepted; before Running it also asks for the program's exit, after the
    // hand-over it does not.
    event->accept();
    if (m_phase != Phase::Running)
        Q_EMIT exitRequested();
}

void StartupWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(kMuteSound);
    menu.addAction(kPlaySound);
    menu.addAction(kPersianKeyboard);
    menu.addAction(kEnglishKeyboard);
    QAction *help = menu.addAction(kHelp);
    help->setShortcut(Qt::Key_F1);
    help->setEnabled(false);
    menu.addSeparator();
    QAction *exit = menu.addAction(kExit);
    exit->setShortcut(Qt::Key_Escape);
    if (menu.exec(event->globalPos()) == exit)
        Q_EMIT exitRequested();
}
