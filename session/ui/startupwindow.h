#pragma once

#include "workstation.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;

// The small window shown while the workstation finds its database. On
// success it hands over to the log-in screen after 100 ms; on a failure it
// shows the error, then the server-unreachable panel, and stays there.
// It makes the workstation; whoever receives handOver() takes it.
class StartupWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { Starting, Connecting, HandingOver, Stuck, Running };

    static inline const QString kTitle = QStringLiteral("ولمور - سپرده");
    static inline const QString kUnreachable = QStringLiteral("برقراري ارتباط با سرور امكان پذير نيست");

    explicit StartupWindow(WorkstationSetup setup, QWidget *parent = nullptr);

    Phase phase() const { return m_phase; }
    bool isPanelShown() const;
    // The connected workstation, from the hand-over until it is taken.
    Workstation *workstation() const { return m_ws.get(); }
    std::unique_ptr<Workstation> takeWorkstation() { return std::move(m_ws); }

Q_SIGNALS:
    // Show the log-in screen now.
    void handOver();
    void exitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void run();
    void fail(const QString &message);

    WorkstationSetup m_setup;
    std::unique_ptr<Workstation> m_ws;
    Phase m_phase = Phase::Starting;
    QWidget *m_panel;
    QTimer m_watcher;
    QTimer m_handOver;
};
