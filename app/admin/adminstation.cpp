#include "adminstation.h"

#include "startup.h"

#include <QFile>

void StreamMessages::inform(const QString &text)
{
    m_err << "deposit-admin: " << text << Qt::endl;
}

void StreamMessages::error(const QString &text)
{
    m_err << "deposit-admin: " << text << Qt::endl;
}

bool StreamMessages::askYesNo(const QString &text)
{
    m_err << "deposit-admin: " << text << " (answered no)" << Qt::endl;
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

const QString kSiteId = QStringLiteral("admin");
const QString kServerFile = QStringLiteral("server.txt");
const QString kUserName = QStringLiteral("deposit-admin");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

AdminStation::AdminStation(const QString &connection, QTextStream &err)
    : m_connection(connection), m_messages(err)
{
}

AdminStation::~AdminStation() = default;

Status AdminStation::connect()
{
    if (!m_dir.isValid())
        return Status::failure(QStringLiteral("cannot make a temporary folder: %1").arg(m_dir.errorString()));
    if (!writeFile(m_dir.filePath(SiteReader::kIdFile), kSiteId.toUtf8())
        || !writeFile(m_dir.filePath(kServerFile), m_connection.toUtf8()))
        return Status::failure(QStringLiteral("cannot write the site files in %1").arg(m_dir.path()));
    SiteSettings settings;
    // The string goes in the server-name file, which is read as it stands: in
    // the site's prefix, braces (as in "Driver={…}") would be taken for placeholders.
    settings.addSite({kSiteId, kServerFile, QString(), QStringLiteral("deposit-admin"), QString()});
    if (Status st = Workstation::connect({m_clock, m_messages, std::move(settings), QDir(m_dir.path())}, &m_ws);
        !st.ok())
        return st;
    // What the tool changes is recorded in the history under its own name; it holds no rights.
    m_ws->user().set(kUserName, -1, {}, m_ws->computerName(), false);
    return Status::success();
}
