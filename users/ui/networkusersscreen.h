#pragma once

#include "sessionregistry.h"

#include <QDialog>

class DataGrid;
class QPushButton;
class SaveProgress;
class SessionModel;
class Workstation;

// Who has logged in on the network: the session registry, read-only, with
// refresh, send message, disconnect (which does nothing) and exit (Esc).
// Stays on top.
class NetworkUsersScreen : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("ليست كاربران متصل به شبكه");
    static inline const QString kRefresh = QStringLiteral("بروز رساني");
    static inline const QString kSendMessage = QStringLiteral("ارسال پيام");
    static inline const QString kDisconnect = QStringLiteral("قطع اتصال");
    static inline const QString kExit = QStringLiteral("خروج");

    explicit NetworkUsersScreen(Workstation &workstation, QWidget *parent = nullptr);

    SessionRegistry &sessions() { return m_sessions; }
    // The grid, made by the first showing; nullptr before.
    DataGrid *grid() const { return m_grid; }
    QPushButton *button(const QString &caption) const;
    SaveProgress &saveProgress() const { return *m_progress; }

    // "بروز رساني": the progress box, then the registry read again.
    void refresh();
    // "خروج" and Esc: the list is closed with the screen.
    void reject() override;

Q_SIGNALS:
    // "ارسال پيام": open the send-message screen.
    void sendMessageRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRows(const Status &opened);

    Workstation &m_ws;
    SessionRegistry m_sessions;
    SessionModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QWidget *m_gridPlace;
    SaveProgress *m_progress;
};
