/*
 * Builds the frameless, maximised, right-to-left main window from top to bottom. A top strip holds
 * the site caption and the minimise and exit buttons; a header holds the title and an optional
 * logo; the body holds the category menu, the background picture with its browse arrows, and the
 * toolbox; a five-panel status bar closes it. Every command button feeds into run, which handles
 * window-level commands itself and emits signals for the rest. Each non-spontaneous show runs
 * showSteps, which refreshes the caption, picture, logo and panels and starts the clock and poll
 * timers. Leaving goes through askExit or closeEvent; after confirmation each sets m_leaving and
 * emits exitRequested.
 */
#include "mainwindow.h"

#include "categorymenu.h"
#include "messages.h"
#include "monitorstandby.h"
#include "picturefile.h"
#include "recordset.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The table and the two columns that showLogo reads.
const QString kOrganisation = QStringLiteral("masolin");
const QString kLogo = QStringLiteral("image");
const QString kLogoAlt = QStringLiteral("im");

constexpr int kClockMs = 250;
// Period of pollTick, which emits pollMessages.
constexpr int kPollMs = 500;
// Callers of panelText number the panels 1..5; m_panels indexes them 0..4.
constexpr int kPanels = 5;
// Also sets the header's minimum height to 64 + 8 = 72, so showing the logo does not make the
// header taller.
constexpr int kLogoHeight = 64;

// Command buttons are light blue, light yellow under the mouse pointer.
const QString kButtonStyle = QStringLiteral(
    "QPushButton[command=\"true\"] { background-color: rgb(202, 223, 247); border: 1px solid rgb(150, 180, 220);"
    " padding: 4px; }"
    "QPushButton[command=\"true\"]:hover { background-color: rgb(255, 255, 140); }");

// AlignAbsolute makes Right mean the physical right edge, even under the window's right-to-left
// direction.
const Qt::Alignment kTopRight = Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute;
const Qt::Alignment kBottomRight = Qt::AlignBottom | Qt::AlignRight | Qt::AlignAbsolute;

} // namespace

MainWindow::MainWindow(Workstation &workstation, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ws(workstation), m_shell(workstation)
{
    setWindowTitle(Shell::kTitle);
    setLayoutDirection(Qt::RightToLeft);
    setWindowState(Qt::WindowMaximized);
    // A style sheet set on the window reaches every child, including the command buttons
    // CategoryMenu creates.
    setStyleSheet(kButtonStyle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopStrip());
    layout->addWidget(buildHeader());
    layout->addWidget(buildBody(), 1);
    layout->addWidget(buildStatusBar());

    m_progress = new SaveProgress(this);

    // The action has no text; it is added to the window only for its Escape shortcut.
    auto *exit = new QAction(this);
    exit->setShortcut(Qt::Key_Escape);
    connect(exit, &QAction::triggered, this, &MainWindow::askExit);
    addAction(exit);

    m_clock.setInterval(kClockMs);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        // m_panels[2] and m_panels[3] are panels 3 and 4. buildStatusBar has already filled the
        // list, and the timer first starts in showSteps.
        m_panels[2]->setText(m_shell.timePanel());
        // A window left open past midnight shows the new day.
        m_panels[3]->setText(m_shell.datePanel());
    });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &MainWindow::pollTick);
}

QWidget *MainWindow::buildTopStrip()
{
    auto *strip = new QWidget(this);
    auto *grid = new QGridLayout(strip);
    grid->setContentsMargins(4, 2, 4, 2);

    m_caption = new QLabel(strip);
    m_caption->setObjectName(QStringLiteral("siteCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The caption and the button box share cell 0,0: the caption is centred across the strip, and
    // the buttons sit over it at the top right.
    grid->addWidget(m_caption, 0, 0, Qt::AlignCenter);

    auto *buttons = new QWidget(strip);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto *minimise = new QToolButton(buttons);
    minimise->setObjectName(QStringLiteral("minimise"));
    minimise->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    connect(minimise, &QToolButton::clicked, this, [this] { run(Shell::Command::Minimise); });
    auto *exit = new QToolButton(buttons);
    exit->setObjectName(QStringLiteral("exit"));
    exit->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(exit, &QToolButton::clicked, this, [this] { run(Shell::Command::Exit); });
    // Right to left: the first is rightmost.
    row->addWidget(exit);
    row->addWidget(minimise);
    grid->addWidget(buttons, 0, 0, kTopRight);
    return strip;
}

QWidget *MainWindow::buildHeader()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(8, 4, 8, 4);

    auto *title = new QLabel(Shell::kTitle, header);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    // The title font is 8 points larger than the label's inherited font.
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    title->setFont(font);
    grid->addWidget(title, 0, 0, Qt::AlignCenter);

    m_logo = new QLabel(header);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setFixedHeight(kLogoHeight);
    // Stays hidden until showLogo decodes a logo.
    m_logo->hide();
    grid->addWidget(m_logo, 0, 0, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute);
    header->setMinimumHeight(kLogoHeight + 8);
    return header;
}

QPushButton *MainWindow::commandButton(const Shell::Item &item, QWidget *parent)
{
    auto *button = new QPushButton(item.caption, parent);
    button->setProperty("command", true);
    // The command is copied, so the lambda does not refer to the item after the loop.
    const Shell::Command command = item.command;
    connect(button, &QPushButton::clicked, this, [this, command] { run(command); });
    return button;
}

QWidget *MainWindow::buildToolbox()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("toolbox"));
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFixedWidth(150);
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(4, 4, 4, 4);
    auto *heading = new QLabel(Shell::kToolbox, strip);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(heading);
    for (const Shell::Item &item : Shell::toolbox()) {
        // buildBody creates the category menu's buttons through CategoryMenu::addCommand and wires
        // them the same way.
        QPushButton *button = commandButton(item, strip);
        button->setMinimumHeight(36);
        column->addWidget(button);
    }
    column->addStretch(1);
    return strip;
}

QWidget *MainWindow::buildBody()
{
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(4, 4, 4, 4);

    // Right to left: the category menu on the right, the toolbox on the left.
    m_menu = new CategoryMenu(body);
    // CategoryMenu's size hints use the larger of this width and the width its captions need.
    m_menu->setMinimumWidth(220); // wider when a caption needs it
    for (const Shell::Category &category : Shell::categories()) {
        const int index = m_menu->addCategory(category.caption);
        for (const Shell::Item &item : category.items) {
            QPushButton *button = m_menu->addCommand(index, item.caption);
            const Shell::Command command = item.command;
            connect(button, &QPushButton::clicked, this, [this, command] { run(command); });
            // A hidden item still gets a button and a connection, and it still counts toward the
            // menu's width.
            button->setVisible(!item.hidden);
        }
    }
    row->addWidget(m_menu);

    auto *middle = new QWidget(body);
    auto *grid = new QGridLayout(middle);
    grid->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(middle);
    m_picture->setObjectName(QStringLiteral("picture"));
    // With Ignored policies, the pixmap's size never pushes on the layout; the label takes
    // whatever space is left, and scaledContents stretches the picture to fill it.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setScaledContents(true);
    m_picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_picture, 0, 0);

    auto *buttons = new QWidget(middle);
    auto *pair = new QHBoxLayout(buttons);
    pair->setContentsMargins(6, 6, 6, 6);
    auto *next = new QToolButton(buttons);
    next->setObjectName(QStringLiteral("nextPicture"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(next, &QToolButton::clicked, this, [this] { run(Shell::Command::NextPicture); });
    auto *previous = new QToolButton(buttons);
    previous->setObjectName(QStringLiteral("previousPicture"));
    previous->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(previous, &QToolButton::clicked, this, [this] { run(Shell::Command::PreviousPicture); });
    // Under right-to-left, previous is added first and so sits rightmost, with a right-pointing
    // arrow; next sits to its left with a left-pointing arrow.
    pair->addWidget(previous);
    pair->addWidget(next);
    // The arrows lie over the picture in the same cell, pinned to the bottom right.
    grid->addWidget(buttons, 0, 0, kBottomRight);
    row->addWidget(middle, 1);

    row->addWidget(buildToolbox());
    return body;
}

QWidget *MainWindow::buildStatusBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Right to left: panel 1 is rightmost; panel 5 takes the remaining width.
    for (int i = 1; i <= kPanels; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMargin(2);
        if (i < kPanels)
            panel->setMinimumWidth(160);
        // Only the last panel gets a stretch, so it takes all the width left after the other four,
        // which are at least 160 wide.
        row->addWidget(panel, i == kPanels ? 1 : 0);
        m_panels << panel;
    }
    return bar;
}

QString MainWindow::panelText(int panel) const
{
    // value() gives nullptr outside the list, so panel 0 or 6 returns an empty string instead of
    // failing.
    return m_panels.value(panel - 1) ? m_panels.value(panel - 1)->text() : QString();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised is not a new show.
    if (!event->spontaneous())
        showSteps();
}

void MainWindow::showSteps()
{
    m_caption->setText(m_ws.site().caption);
    // Each show starts with every group closed.
    m_menu->collapseAll();
    showBackground();
    // Starting an active QTimer restarts its interval, so running timers are left alone.
    if (!m_clock.isActive())
        m_clock.start();
    if (!m_poll.isActive())
        m_poll.start();
    showLogo();
    fillStatusBar();
}

void MainWindow::showBackground()
{
    // No picture, or a file that is not there, leaves the picture empty.
    const QString file = m_shell.resolve(m_shell.backgroundPicture());
    // An unset or missing file clears the picture silently; only a failed read of an existing file
    // reports an error.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        clearBackground();
        return;
    }
    if (Status st = setBackground(file); !st.ok()) {
        clearBackground();
        m_ws.messages().error(st.message());
    }
}

Status MainWindow::setBackground(const QString &file)
{
    // Only a regular file within the picture limits; a FIFO or a huge picture is refused unread.
    QImage picture;
    // Missing and Unreadable get this window's own wording with the file name; any other outcome
    // uses PictureFile's refusal text.
    switch (const PictureFile::Outcome outcome = PictureFile::read(file, &picture)) {
    case PictureFile::Outcome::Read:
        break;
    case PictureFile::Outcome::Missing:
        return Status::failure(Shell::kPictureMissing.arg(file));
    case PictureFile::Outcome::Unreadable:
        return Status::failure(Shell::kPictureUnreadable.arg(file));
    default:
        return Status::failure(PictureFile::refusal(outcome, file));
    }
    // On failure the previous pixmap stays; showBackground clears it itself.
    m_picture->setPixmap(QPixmap::fromImage(picture));
    return Status::success();
}

void MainWindow::clearBackground()
{
    m_picture->clear();
}

void MainWindow::setBackgroundStretched(bool stretched)
{
    // When not stretched, the picture shows at its own size, centred by the label's alignment.
    m_picture->setScaledContents(stretched);
}

void MainWindow::showLogo()
{
    // Hidden first, so every early return leaves no logo from a previous session.
    m_logo->hide();
    if (!m_ws.isConnected())
        return;
    RecordSet organisation(m_ws.db(), kOrganisation);
    if (Status st = organisation.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    // Only the first record is used.
    organisation.first();
    const QByteArray image = organisation.value(kLogo).toByteArray();
    const QByteArray im = organisation.value(kLogoAlt).toByteArray();
    if (image.isEmpty() && im.isEmpty())
        return;
    // Decoded straight to the height it is shown at, within the picture limits.
    QImage logo;
    // If decoding fails, the error is shown and the logo stays hidden.
    if (PictureFile::decode(image, "JPEG", &logo, QSize(QWIDGETSIZE_MAX, kLogoHeight)) != PictureFile::Outcome::Read) {
        m_ws.messages().error(Shell::kLogoUnreadable);
        return;
    }
    m_logo->setPixmap(QPixmap::fromImage(logo));
    m_logo->show();
}

void MainWindow::fillStatusBar()
{
    // Index 0 is panel 1, the rightmost.
    m_panels[0]->setText(m_shell.helpPanel());
    m_panels[1]->setText(m_shell.unitPanel());
    m_panels[2]->setText(m_shell.timePanel());
    m_panels[3]->setText(m_shell.datePanel());
    m_panels[4]->setText(m_shell.userPanel());
}

void MainWindow::run(Shell::Command command)
{
    switch (command) {
    case Shell::Command::UserAdministration:
        // Shell decides what user administration does. Only the two open outcomes need another
        // screen, and true asks for the accounts view with its filter cleared.
        switch (m_shell.administerUsers()) {
        case Shell::Admin::OpenAccountsUnfiltered:
            Q_EMIT userAccountsRequested(true);
            break;
        case Shell::Admin::OpenAccounts:
            Q_EMIT userAccountsRequested(false);
            break;
        case Shell::Admin::PasswordChanged:
        case Shell::Admin::PasswordRefused:
        case Shell::Admin::Nothing:
            break;
        }
        return;
    case Shell::Command::Standby:
        MonitorStandby::switchOff();
        return;
    case Shell::Command::NewUser:
        // The window hides first; the receiver of newUserRequested brings back the log-in screen.
        hide();
        Q_EMIT newUserRequested();
        return;
    case Shell::Command::Exit:
        askExit();
        return;
    case Shell::Command::Minimise:
        showMinimized();
        return;
    case Shell::Command::NextPicture:
        browse(Shell::Step::Next);
        return;
    case Shell::Command::PreviousPicture:
        browse(Shell::Step::Previous);
        return;
    // Any other command is forwarded only when Shell says it opens a screen; the rest are ignored
    // here.
    default:
        if (Shell::opensScreen(command))
            Q_EMIT commandRequested(command);
        return;
    }
}

void MainWindow::browse(Shell::Step step)
{
    // Shell is given setBackground to load pictures. Only when it returns true does the save
    // progress start and the window take focus again.
    if (!m_shell.browse(step, [this](const QString &file) { return setBackground(file); }))
        return;
    m_progress->start();
    activateWindow();
    setFocus();
}

void MainWindow::askExit()
{
    if (!m_shell.confirmExit())
        return;
    // Set before minimising and signalling, so any close that follows is accepted in closeEvent
    // without a second question.
    m_leaving = true;
    showMinimized();
    Q_EMIT exitRequested();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_leaving) {
        event->accept();
        return;
    }
    // The close is ignored unless confirmed, so declining keeps the window open.
    event->ignore();
    if (!m_shell.confirmSystemClose())
        return;
    m_leaving = true;
    showMinimized();
    Q_EMIT exitRequested();
}

void MainWindow::pollTick()
{
    // While the window is hidden for a new user, the timer keeps running but emits nothing.
    if (m_ws.user().isLoggedIn() && isVisible())
        Q_EMIT pollMessages();
}
