/*
 * Declares the full-screen log-in widget, its captions as public constants, accessors to its
 * boxes, progress bar, notification and Login object, and the loggedIn and exitRequested signals.
 * The screen owns its Login, timers and KeyboardRule by value and holds the Workstation by
 * reference, so the Workstation must outlive it.
 */
#pragma once

#include "keyboardrule.h"
#include "login.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Notification;
class Workstation;

// The full-screen log-in screen.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // Inline statics, so every file that includes this header shares one definition of each
    // caption.
    static inline const QString kTitle = QStringLiteral("نام كاربر و رمز عبور را وارد كنيد ");
    static inline const QString kUserLabel = QStringLiteral(": نام کاربر");
    static inline const QString kPasswordLabel = QStringLiteral(": رمز عبور");
    static inline const QString kLogIn = QStringLiteral("ورود به سيستم");
    static inline const QString kExit = QStringLiteral("خروح از سيستم");
    static inline const QString kToday = QStringLiteral("امروز :");
    static inline const QString kTime = QStringLiteral("ساعت :");
    static inline const QString kNotificationTitle = QStringLiteral("ولمور");

    explicit LoginScreen(Workstation &workstation, QWidget *parent = nullptr);

    // Shown again for another user: both boxes cleared, accounts read again.
    void showForNewUser();
    // Direct access to the Login that checks names, pairs and log-ins for this screen.
    Login &login() { return m_login; }
    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }
    QProgressBar *progress() const { return m_progress; }
    Notification *notification() const { return m_notification; }

Q_SIGNALS:
    // The log-in was accepted and the hand-over bar has run: show the main window.
    void loggedIn();
    // Emitted by the exit button, Escape, the context menu's exit item, and a close outside the
    // hand-over.
    void exitRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void prepare();
    void userChanged(const QString &text);
    void checkPassword();
    void logIn();
    void paint(QLineEdit *box, bool good);
    void applyKeyboardRule();

    // A reference, held for the screen's whole life.
    Workstation &m_ws;
    // Constructed from the same Workstation as m_ws.
    Login m_login;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_logInButton;
    QPushButton *m_exitButton;
    QProgressBar *m_progress;
    QLabel *m_date;
    QLabel *m_clock;
    Notification *m_notification;
    // Refreshes the clock label every 200 ms once prepare has started it.
    QTimer m_clockTimer;
    // Single-shot; each change to either box restarts it.
    QTimer m_passwordPause;
    // Runs only from an accepted log-in until the bar is full.
    QTimer m_handOver;
    KeyboardRule m_keyboard;
    // True from an accepted log-in until the bar reaches 100.
    bool m_busy = false;
};
