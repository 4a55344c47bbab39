#include "adminstation.h"

#include "startup.h"
#include "storedtext.h"

#include <QDir>


// The messages may quote stored values: nothing in them reaches the terminal as a control.
void StreamMessages::inform(const QString &text)
{
    m_err << "deposit-admin: " << StoredText::escapedMessage(text) << Qt::endl;
}

void StreamMessages::error(const QString &text)
{
    m_err << "deposit-admin: " << StoredText::escapedMessage(text) << Qt::endl;
}

bool StreamMessages::askYesNo(const QString &text)
{
    m_err << "deposit-admin: " << StoredText::escapedMessage(text) << " (answered no)" << Qt::endl;
    return false;
}

std::optional<QString> StreamMessages::inputText(const QString &, const QString &, bool)
{
    return std::nullopt;
}

QString StreamMessages::chooseOpenFile(const QString &, const QString &)
{
    return {};
}

QString StreamMessages::chooseSaveFile(const QString &, const QString &)
{
    return {};
}

namespace {

const QString kUserName = QStringLiteral("deposit-admin");

} // namespace

AdminStation::AdminStation(const QString &connection, QTextStream &err)
    : m_connection(connection), m_messages(err)
{
}

AdminStation::~AdminStation() = default;

Status AdminStation::connect()
{
    // The string is handed over as it stands, never written to a file: it may carry a password.
    WorkstationSetup setup{m_clock, m_messages, SiteSettings(), QDir::current()};
    setup.site = SiteConnection{QStringLiteral("admin"), m_connection, QStringLiteral("deposit-admin"), QString()};
    if (Status st = Workstation::connect(setup, &m_ws); !st.ok())
        return st;
    // What the tool changes is recorded in the history under its own name; it holds no rights.
    m_ws->user().set(kUserName, -1, {}, m_ws->computerName(), false);
    return Status::success();
}
