#pragma once

#include <QObject>

class NewMessageBox;
class Workstation;

// The message poll of a running copy: on each tick of the main window
// (MainWindow::pollMessages) it takes the oldest pending message addressed
// to the current user and shows it in the new-message box, or acknowledges
// it without showing anything. While the box shows a message the next one
// waits. A database error is reported once, and again only after a poll
// has succeeded in between.
class MessageNotifier : public QObject
{
    Q_OBJECT
public:
    MessageNotifier(Workstation &workstation, NewMessageBox &box, QObject *parent = nullptr);

    void poll();

private:
    Workstation &m_ws;
    NewMessageBox &m_box;
    bool m_busy = false;
    bool m_failing = false;
};
