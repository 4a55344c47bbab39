#pragma once

#include "clock.h"
#include "messages.h"
#include "status.h"
#include "workstation.h"

#include <QTextStream>

#include <memory>

// Messages for a tool without windows: notices and errors are written to a
// text stream; questions are answered "No" and nothing is ever chosen.
class StreamMessages final : public Messages
{
public:
    explicit StreamMessages(QTextStream &err) : m_err(err) {}
    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool askYesNo(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, bool secret) override;
    QString chooseOpenFile(const QString &caption, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &filter) override;

private:
    QTextStream &m_err;
};

// A workstation for the tool, connected to the database of a connection
// string given to it as it stands (no site files).
class AdminStation
{
public:
    AdminStation(const QString &connection, QTextStream &err);
    ~AdminStation();

    Status connect();
    Workstation &ws() { return *m_ws; }

private:
    QString m_connection;
    SystemClock m_clock;
    StreamMessages m_messages;
    std::unique_ptr<Workstation> m_ws;
};
