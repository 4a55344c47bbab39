#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A folder on a file system of its own, 256 KB, nearly full: writes into it
// fail for lack of space, as on a full disk. It needs the right to mount
// (root); isReady() is false where there is none, and the test is skipped.
class SmallDisk
{
public:
    // `leaveFree`: bytes left free after filling it.
    explicit SmallDisk(qint64 leaveFree = 4096)
    {
        if (!m_dir.isValid())
            return;
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                        QStringLiteral("-o"), QStringLiteral("size=256k"),
                                                        QStringLiteral("tmpfs"), m_dir.path()})
            != 0)
            return;
        m_mounted = true;
        QFile filler(QDir(m_dir.path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Give back what was asked for.
        filler.resize(qMax<qint64>(0, filler.size() - leaveFree));
        m_ready = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isReady() const { return m_ready; }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_ready = false;
};
