/*
 * Prepares a benchmark site by writing the site files into a folder and registering site "b" in
 * the settings, then opens workstations over it with the caller's clock.
 */
#include "benchsite.h"

#include <QDir>
#include <QFile>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

BenchSite::BenchSite(const QString &folder, const QString &connection, const Clock &clock, const QString &caption,
                     const QString &pictureFolderFile)
    : m_folder(folder), m_clock(clock)
{
    const QDir dir(folder);
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("id.txt"), QByteArray("b")},
                                      std::pair{QStringLiteral("server.txt"), connection.toUtf8()}}) {
        // Stops writing after the first failure and records that file's path as the failure.
        if (m_files.ok() && !writeFile(dir.filePath(name), bytes))
            m_files = Status::failure(dir.filePath(name));
    }
    m_settings.addSite({QStringLiteral("b"), QStringLiteral("server.txt"), QString(), caption, pictureFolderFile});
}

Status BenchSite::connect()
{
    if (!m_files.ok())
        return m_files;
    // Any file-write failure comes before the connection; on success the workstation is stored in
    // m_ws.
    return another(&m_ws);
}

Status BenchSite::another(std::unique_ptr<Workstation> *out)
{
    return Workstation::connect({m_clock, m_messages, m_settings, QDir(m_folder)}, out);
}
