#pragma once

#include "shell.h"
#include "status.h"

#include <QTimer>
#include <QWidget>

class CategoryMenu;
class QLabel;
class QPushButton;
class QToolButton;
class SaveProgress;
class Workstation;

// The main window: dispatches to every other screen, shows who works where
// and when, carries the background picture and polls for messages. Created
// hidden at start; each accepted log-in shows it again.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(Workstation &workstation, QWidget *parent = nullptr);

    Shell &shell() { return m_shell; }
    SaveProgress &saveProgress() const { return *m_progress; }
    CategoryMenu &categoryMenu() const { return *m_menu; }

    // Runs a command as its button does.
    void run(Shell::Command command);

    // The background picture (for the background picture screen).
    Status setBackground(const QString &file);
    void clearBackground();
    void setBackgroundStretched(bool stretched);

    // The text of status-bar panel 1..5.
    QString panelText(int panel) const;

Q_SIGNALS:
    // Open the screen of `command` (a command this window does not handle itself).
    void commandRequested(Shell::Command command);
    // Open the user accounts screen; clearFilter: with its view's filter cleared.
    void userAccountsRequested(bool clearFilter);
    // The window has hidden itself: show the log-in screen for a new user.
    void newUserRequested();
    // The user confirmed leaving: end the program.
    void exitRequested();
    // Every 500 ms while a user is logged in and the window is visible.
    void pollMessages();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildTopStrip();
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildToolbox();
    QWidget *buildStatusBar();
    QPushButton *commandButton(const Shell::Item &item, QWidget *parent);
    void showSteps();
    void showBackground();
    void showLogo();
    void fillStatusBar();
    void browse(Shell::Step step);
    void askExit();
    void pollTick();

    Workstation &m_ws;
    Shell m_shell;
    SaveProgress *m_progress;
    CategoryMenu *m_menu = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_picture = nullptr;
    QList<QLabel *> m_panels;
    QTimer m_clock;
    QTimer m_poll;
    bool m_leaving = false;
};
