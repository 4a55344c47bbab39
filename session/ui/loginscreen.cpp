/*
 * Builds the frameless, right-to-left log-in window: a fixed-width panel centred on black, with
 * user and password boxes, log-in and exit buttons, a progress bar and a date and clock strip.
 * Every show runs prepare, which clears the boxes and opens the account list through m_login.
 * Three timers drive the screen: a pause timer checks the name and password pair after 300 ms
 * without typing; a clock timer refreshes the time; and a hand-over timer fills the bar after an
 * accepted log-in, then hides the window and emits loggedIn. m_busy marks the hand-over, so that
 * during it log-in attempts are ignored and closing does not request exit.
 */
#include "loginscreen.h"

#include "clock.h"
#include "messages.h"
#include "notification.h"
#include "persiancalendar.h"
#include "shell.h"
#include "workstation.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kUndo = QStringLiteral("&Undo");
const QString kCut = QStringLiteral("&Cut");
const QString kCopy = QStringLiteral("&Copy");
const QString kPaste = QStringLiteral("&Past");
const QString kEnterItem = QStringLiteral("ورود");
const QString kHelpItem = QStringLiteral("راهنما ");
const QString kExitItem = QStringLiteral("خروج");

// Colour for a recognised entry; paint gives an empty box no style at all.
const QString kGood = QStringLiteral("color: green;");
// Colour for a non-empty entry that is not recognised.
const QString kUnknown = QStringLiteral("color: rgb(200,160,0); background: rgb(255,255,200);");

} // namespace

LoginScreen::LoginScreen(Workstation &workstation, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ws(workstation), m_login(workstation)
{
    setWindowTitle(QStringLiteral("ولمور - سپرده"));
    setLayoutDirection(Qt::RightToLeft);
    // The black window fills the screen around the panel.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("loginPanel"));
    panel->setAutoFillBackground(true);
    panel->setFixedWidth(420);
    panel->setStyleSheet(QStringLiteral("#loginPanel { background: rgb(202,223,247); border-radius: 8px; }"));

    auto *title = new QLabel(kTitle, panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    m_user = new QLineEdit(panel);
    m_user->setObjectName(QStringLiteral("userName"));
    m_user->setContextMenuPolicy(Qt::NoContextMenu); // the screen's own menu serves this box
    m_password = new QLineEdit(panel);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setContextMenuPolicy(Qt::PreventContextMenu); // no cut, copy or paste here
    m_logInButton = new QPushButton(kLogIn, panel);
    m_exitButton = new QPushButton(kExit, panel);
    m_progress = new QProgressBar(panel);
    // The 0..100 range matches the hand-over timer, which steps by 3 and caps at 100.
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_date = new QLabel(panel);
    m_clock = new QLabel(panel);

    auto *form = new QFormLayout;
    form->addRow(kUserLabel, m_user);
    form->addRow(kPasswordLabel, m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_logInButton);
    buttons->addWidget(m_exitButton);
    auto *strip = new QHBoxLayout;
    strip->addWidget(new QLabel(kToday, panel));
    strip->addWidget(m_date, 1);
    strip->addWidget(new QLabel(kTime, panel));
    strip->addWidget(m_clock);
    auto *column = new QVBoxLayout(panel);
    column->addWidget(title);
    column->addLayout(form);
    column->addLayout(buttons);
    column->addWidget(m_progress);
    column->addLayout(strip);

    // A one-cell grid with AlignCenter keeps the panel in the middle of the full-screen window at
    // its own size.
    auto *centre = new QGridLayout(this);
    centre->addWidget(panel, 0, 0, Qt::AlignCenter);

    m_notification = new Notification(this);
    // The filter lets a mouse press in the user box apply the keyboard rule again; see
    // eventFilter.
    m_user->installEventFilter(this);

    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_logInButton);
    setTabOrder(m_logInButton, m_exitButton);

    connect(m_user, &QLineEdit::textChanged, this, &LoginScreen::userChanged);
    connect(m_user, &QLineEdit::returnPressed, this, &LoginScreen::logIn);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::logIn);
    // Each keystroke restarts the single-shot timer, so checkPassword runs once, 300 ms after
    // typing stops.
    connect(m_password, &QLineEdit::textChanged, this, [this] { m_passwordPause.start(); });
    connect(m_logInButton, &QPushButton::clicked, this, &LoginScreen::logIn);
    connect(m_exitButton, &QPushButton::clicked, this, &LoginScreen::exitRequested);

    auto *exit = new QAction(kExitItem, this);
    exit->setShortcut(Qt::Key_Escape);
    // With WindowShortcut, Escape works wherever the focus is in this window.
    exit->setShortcutContext(Qt::WindowShortcut);
    connect(exit, &QAction::triggered, this, &LoginScreen::exitRequested);
    addAction(exit);

    // Checking a password hash takes a moment: judge the password after a pause in typing.
    m_passwordPause.setSingleShot(true);
    m_passwordPause.setInterval(300);
    connect(&m_passwordPause, &QTimer::timeout, this, &LoginScreen::checkPassword);

    m_clockTimer.setInterval(200);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        m_clock->setText(Shell::longTime(m_ws.clock().now().time()));
    });

    // Each tick adds 3: after 33 ticks the bar reads 99, and the 34th tick is capped at 100, which
    // ends the hand-over. How fast this runs depends on the timers of the event loop.
    m_handOver.setInterval(1);
    connect(&m_handOver, &QTimer::timeout, this, [this] {
        m_progress->setValue(std::min(100, m_progress->value() + 3));
        if (m_progress->value() >= 100) {
            m_handOver.stop();
            m_busy = false;
            // The screen hides itself before loggedIn is emitted.
            hide();
            Q_EMIT loggedIn();
        }
    });
}

void LoginScreen::prepare()
{
    // Date and time are set here so they appear before the first timer tick.
    m_date->setText(PersianCalendar::displayDate(m_ws.clock().today()));
    m_clock->setText(Shell::longTime(m_ws.clock().now().time()));
    m_clockTimer.start();
    m_user->clear();
    m_password->clear();
    // The boxes were just cleared, so paint removes any colour left from the previous user.
    paint(m_user, false);
    paint(m_password, false);
    m_progress->setValue(0);
    m_user->setFocus();
    // If the accounts fail to open, the error is reported but the screen stays up.
    if (Status st = m_login.open(); !st.ok())
        m_ws.messages().error(st.message());
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    prepare();
}

// An already visible window gets no new show event, so prepare is called directly; otherwise
// showFullScreen triggers showEvent, which calls prepare.
void LoginScreen::showForNewUser()
{
    if (isVisible())
        prepare();
    else
        showFullScreen();
}

void LoginScreen::paint(QLineEdit *box, bool good)
{
    // Empty text clears the style whatever good says.
    box->setStyleSheet(box->text().isEmpty() ? QString() : (good ? kGood : kUnknown));
}

void LoginScreen::applyKeyboardRule()
{
    // The rule comes from the organisation's settings and is applied only while the workstation is
    // connected.
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

bool LoginScreen::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        applyKeyboardRule();
    return QWidget::event(event);
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_user && event->type() == QEvent::MouseButtonPress)
        applyKeyboardRule();
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::userChanged(const QString &text)
{
    applyKeyboardRule();
    // Once the name is known, focus moves to the password box. The pause is restarted so the pair
    // is checked again with the new name.
    const bool known = m_login.isKnownName(text);
    paint(m_user, known);
    if (known)
        m_password->setFocus();
    m_passwordPause.start();
}

void LoginScreen::checkPassword()
{
    // While the database is still busy with another call, the check waits another 300 ms instead
    // of being issued now.
    if (m_ws.db().isWaiting()) {
        m_passwordPause.start(); // asked again once the database answers the other call
        return;
    }
    paint(m_password, m_login.isValidPair(m_user->text(), m_password->text()));
}

void LoginScreen::logIn()
{
    // Return or the button during the hand-over does nothing.
    if (m_busy)
        return;
    const Login::Result result = m_login.logIn(m_user->text(), m_password->text());
    switch (result.outcome) {
    // Blocked ends here with nothing shown. Refused becomes a pop-up notification and Failed an
    // error message.
    case Login::Outcome::Blocked: return;
    case Login::Outcome::Refused: m_notification->popUp(kNotificationTitle, result.message); return;
    case Login::Outcome::Failed: m_ws.messages().error(result.message); return;
    case Login::Outcome::Accepted: break;
    }
    // After acceptance, a maintenance user's box is set to the fixed maintenance name, whatever
    // was typed.
    if (m_ws.user().isMaintenanceName())
        m_user->setText(CurrentUser::kMaintenanceName);
    m_busy = true;
    m_progress->setValue(0);
    m_handOver.start();
}

void LoginScreen::closeEvent(QCloseEvent *event)
{
    // The close is always accepted. Exit is requested only outside the hand-over, so an accepted
    // log-in is not turned into leaving the program.
    event->accept();
    if (!m_busy)
        Q_EMIT exitRequested();
}

void LoginScreen::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is built anew on the stack for each right-click. Its edit actions act on the user
    // box even when the password box has focus.
    QMenu menu(this);
    QAction *undo = menu.addAction(kUndo, m_user, &QLineEdit::undo);
    undo->setShortcut(QKeySequence::Undo);
    menu.addAction(kCut, m_user, &QLineEdit::cut)->setShortcut(QKeySequence::Cut);
    menu.addAction(kCopy, m_user, &QLineEdit::copy)->setShortcut(QKeySequence::Copy);
    menu.addAction(kPaste, m_user, &QLineEdit::paste)->setShortcut(QKeySequence::Paste);
    menu.addAction(kEnterItem, this, &LoginScreen::logIn)->setShortcut(Qt::Key_Return);
    // The help item has no slot connected.
    menu.addAction(kHelpItem)->setShortcut(Qt::Key_F1);
    menu.addAction(kExitItem, this, &LoginScreen::exitRequested)->setShortcut(Qt::Key_Escape);
    menu.exec(event->globalPos());
}
