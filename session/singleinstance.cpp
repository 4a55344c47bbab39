#include "singleinstance.h"

#include "messages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray kActivate = "activate\n";

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

// The socket beside its lock file.
QString socketPath(const QString &lockPath)
{
    return lockPath.chopped(QStringLiteral(".lock").size()) + QStringLiteral(".socket");
}

// Whether the file reads as a lock a copy wrote: its first line a process number.
bool readsAsLock(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable: left to QLockFile
    bool number = false;
    return file.readLine(32).trimmed().toLongLong(&number) > 0 && number;
}

} // namespace

QString SingleInstance::defaultKey()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && !isForeign(runtime))
        return runtime;
#ifdef Q_OS_UNIX
    // Qt would make a folder of its own under the temporary folder and warn
    // about it; names with the user's number serve as well there.
    return QDir::tempPath();
#else
    const QString location = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return location.isEmpty() ? QDir::tempPath() : location;
#endif
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : SingleInstance(key, QString(), parent) {}

SingleInstance::SingleInstance(const QString &key, const QString &folder, QObject *parent) : QObject(parent)
{
    const QByteArray digest =
        QCryptographicHash::hash((key + u'|' + userName()).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString dir = folder.isEmpty() ? runtimeFolder() : folder;
    QString name = QStringLiteral("deposit-");
#ifdef Q_OS_UNIX
    if (folder.isEmpty() && dir == QDir::tempPath())
        name += QString::number(::geteuid()) + u'-';
#endif
    m_base = QDir(dir).filePath(name + QString::fromLatin1(digest));
    m_lockPath = candidates().first();
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains("activate"))
                    Q_EMIT activationRequested();
                peer->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QStringList SingleInstance::candidates() const
{
    QStringList names{m_base + QStringLiteral(".lock")};
    for (int n = 2; n <= 4; ++n)
        names << m_base + u'-' + QString::number(n) + QStringLiteral(".lock");
    return names;
}

bool SingleInstance::isForeign(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    return info.exists() && info.ownerId() != ::geteuid();
#else
    Q_UNUSED(path);
    return false;
#endif
}

void SingleInstance::listen()
{
    const QString socket = socketPath(m_lockPath);
    QLocalServer::removeServer(socket); // left over by a copy that crashed
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(socket);
}

bool SingleInstance::claim(Messages &messages)
{
    for (const QString &path : candidates()) {
        m_lockPath = path;
        const QFileInfo info(path);
        // An empty file, another account's or one that names no process is
        // no lock of a copy of ours: removed unless some process still holds
        // it (a copy writing it just now).
        const bool foreign = isForeign(path);
        if (info.exists() && (foreign || !readsAsLock(path))) {
            QLockFile old(path);
            if (!old.removeStaleLockFile() && foreign)
                continue; // not ours to remove: another name
        }
        m_lock = std::make_unique<QLockFile>(path);
        m_lock->setStaleLockTime(m_staleTime);
        if (m_lock->tryLock(0)) {
            listen();
            return true;
        }
        break;
    }
    if (!m_lock || m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made here (a folder not writable, files of others
        // in every name): the program runs rather than not at all.
        m_lock.reset();
        return true;
    }
    m_lock.reset();
    // The first copy may still be starting: try for a little while.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(m_lockPath));
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(500);
            socket.waitForDisconnected(500);
            messages.inform(kBroughtForward);
            return false;
        }
        QThread::msleep(100);
    }
    messages.error(kNotAnswering);
    return false;
}
