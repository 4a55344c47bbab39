#include "safefile.h"

#include "crashpoint.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The system's reason for error number `err`; a full disk named in Persian as well.
QString systemError(int err = errno)
{
    const QString text = QString::fromLocal8Bit(std::strerror(err));
    if (err == ENOSPC)
        return QStringLiteral("جاي خالي روي ديسك نمانده است (%1)").arg(text);
    return text;
}

// Why a call on `file` failed: Qt's text, unless it has none to give (a
// write the disk took only part of, as a full one does, leaves it
// "Unknown error"); then the system's, from `err` taken right after the call.
QString reasonOf(const QFileDevice &file, int err)
{
    if (err == ENOSPC)
        return systemError(err);
    const QString said = file.errorString();
    const bool nothingSaid = said.isEmpty() || said == QLatin1String("Unknown error")
        || said == QIODevice::tr("Unknown error");
    return (nothingSaid || file.error() == QFileDevice::NoError) && err != 0 ? systemError(err) : said;
}

#ifdef Q_OS_WIN
bool syncDescriptor(int fd)
{
    return FlushFileBuffers(HANDLE(_get_osfhandle(fd))) != 0;
}

bool linkFile(const QString &existing, const QString &link)
{
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(existing).utf16()), nullptr)
        != 0;
}
#else
bool syncDescriptor(int fd)
{
    return ::fsync(fd) == 0;
}

bool linkFile(const QString &existing, const QString &link)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
}

QFileDevice::Permissions umaskPermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        p |= QFileDevice::WriteOther;
    return p;
}
#endif

} // namespace

using Leftovers::replaceFile;
using Leftovers::syncFolder;

// The device writers see: every write reaches the file whole or fails, and
// the first failure is kept. (A file that takes only part of a write, as a
// full disk does, reports no error for it; the rest is asked again, and
// that attempt tells why.)
class SafeFile::Writer : public QIODevice
{
public:
    explicit Writer(QFile &file) : m_file(file) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    const QString &failure() const { return m_failure; }

    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(pos); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_failure.isEmpty())
            return -1;
        qint64 done = 0;
        while (done < size) {
            const qint64 n = m_file.write(data + done, size - done);
            if (n <= 0) {
                m_failure = reasonOf(m_file, errno);
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    QFile &m_file;
    QString m_failure;
};

SafeFile::SafeFile(QString path) : m_path(QFileInfo(path).absoluteFilePath())
{
#ifdef Q_OS_WIN
    m_newPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
#else
    m_newPermissions = umaskPermissions();
#endif
}

SafeFile::~SafeFile()
{
    if (m_placed)
        restore();
    discard();
}

QString SafeFile::failedText(const QString &path, const QString &why)
{
    return QStringLiteral("فايل «%1» نوشته نشد: %2").arg(QDir::toNativeSeparators(path), why);
}

Status SafeFile::fail(QString why)
{
    discard();
    return Status::failure(failedText(m_path, why));
}

void SafeFile::removeTemporary()
{
    m_writer.reset();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        // What a database engine writing into it may have left beside it.
        for (const char *journal : {"-journal", "-wal", "-shm"})
            QFile::remove(m_temporary + QLatin1String(journal));
    }
    m_temporary.clear();
    m_partClaim.release();
}

void SafeFile::dropAside()
{
    for (QString *marker : {&m_aside, &m_none}) {
        if (!marker->isEmpty())
            QFile::remove(*marker);
        marker->clear();
    }
    m_asideClaim.release();
}

Status SafeFile::open()
{
    discard();
    const QFileInfo target(m_path);
    if (target.isDir())
        return fail(QStringLiteral("نام يک پوشه است"));
    if (!target.dir().exists())
        return fail(QStringLiteral("پوشه «%1» وجود ندارد").arg(QDir::toNativeSeparators(target.absolutePath())));
    // What an earlier write here left when its process ended goes first.
    (void)Leftovers::sweep(target.absolutePath());
    m_note = std::make_unique<Leftovers::Note>(target.absolutePath());
    m_names = Leftovers::namesFor(m_path);
    if (!m_partClaim.create(m_names.part))
        return fail(systemError());
    m_temporary = m_names.part;
    auto file = std::make_unique<QFile>(m_temporary);
    if (!file->open(QIODevice::WriteOnly))
        return fail(file->errorString());
    m_file = std::move(file);
    m_writer = std::make_unique<Writer>(*m_file);
    m_finished = false;
    CrashPoint::reach("file-opened");
    return Status::success();
}

QIODevice &SafeFile::device()
{
    Q_ASSERT(m_writer);
    return *m_writer;
}

Status SafeFile::finish()
{
    if (m_finished)
        return Status::success();
    if (!m_file || !m_writer)
        return fail(QStringLiteral("فايل باز نشده است"));
    // The first failed write is remembered; a full disk often only shows at
    // the flush or at the sync.
    if (!m_writer->failure().isEmpty())
        return fail(m_writer->failure());
    if (m_file->error() != QFileDevice::NoError)
        return fail(reasonOf(*m_file, 0));
    if (!m_file->flush())
        return fail(reasonOf(*m_file, errno));
    const QFileInfo target(m_path);
    const QFileDevice::Permissions permissions = target.exists() ? QFile::permissions(m_path) : m_newPermissions;
    if (!m_file->setPermissions(permissions))
        return fail(m_file->errorString());
    if (!syncDescriptor(m_file->handle()))
        return fail(systemError());
    m_writer.reset();
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        return fail(reasonOf(*m_file, errno));
    m_file.reset();
    m_finished = true;
    CrashPoint::reach("file-finished");
    return Status::success();
}

QString SafeFile::handOverTemporary()
{
    m_writer.reset();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    return m_temporary;
}

Status SafeFile::adoptTemporary()
{
    if (m_temporary.isEmpty())
        return fail(QStringLiteral("فايل باز نشده است"));
    QFile written(m_temporary);
    if (!written.open(QIODevice::ReadWrite))
        return fail(written.errorString());
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(m_path) ? QFile::permissions(m_path) : m_newPermissions;
    if (!written.setPermissions(permissions))
        return fail(written.errorString());
    if (!syncDescriptor(written.handle()))
        return fail(systemError());
    written.close();
    m_finished = true;
    CrashPoint::reach("file-finished");
    return Status::success();
}

Status SafeFile::keepAside()
{
    m_hadEarlier = QFileInfo::exists(m_path);
    if (!m_hadEarlier) {
        // Marks the placed file as unconfirmed: a sweep removes it.
        if (!m_asideClaim.create(m_names.none))
            return fail(systemError());
        m_none = m_names.none;
        return Status::success();
    }
    // The earlier file stays reachable under a second name until the caller
    // confirms; the target itself is replaced in one rename.
    m_aside = m_names.earlier;
    if (!linkFile(m_path, m_aside)) {
        if (!replaceFile(m_path, m_aside)) {
            const QString why = systemError();
            m_aside.clear();
            return fail(why);
        }
        m_movedAside = true;
    }
    if (!m_asideClaim.take(m_aside)) {
        const QString why = systemError();
        putBack();
        return fail(why);
    }
    return Status::success();
}

void SafeFile::putBack()
{
    // A file moved aside is the only copy: it is renamed back, or, failing
    // that, left for a later sweep, never removed.
    if (m_movedAside) {
        (void)replaceFile(m_aside, m_path);
        m_aside.clear();
    }
    dropAside();
}

Status SafeFile::replaceTarget()
{
    if (!replaceFile(m_temporary, m_path))
        return Status::failure(systemError());
    m_temporary.clear();
    syncFolder(QFileInfo(m_path).absolutePath());
    m_partClaim.release();
    CrashPoint::reach("file-placed");
    return Status::success();
}

Status SafeFile::place()
{
    if (Status st = finish(); !st.ok())
        return st;
    m_movedAside = false;
    if (Status st = keepAside(); !st.ok())
        return st;
    // Before the rename, the earlier file (or the mark that there was none)
    // is on disk: from here on a sweep undoes an unconfirmed placing.
    syncFolder(QFileInfo(m_path).absolutePath());
    CrashPoint::reach("file-kept-aside");
    if (Status st = replaceTarget(); !st.ok()) {
        putBack();
        return fail(st.message());
    }
    m_placed = true;
    return Status::success();
}

void SafeFile::confirm()
{
    // The caller's commit is stored; until the second name goes, a sweep
    // would still take the placing back.
    CrashPoint::reach("file-confirming");
    dropAside();
    m_placed = false;
    m_note.reset();
}

void SafeFile::restore()
{
    if (!m_placed)
        return;
    if (m_hadEarlier && !m_aside.isEmpty()) {
        m_movedAside = true;
        putBack();
    } else {
        QFile::remove(m_path);
        dropAside();
    }
    m_placed = false;
    syncFolder(QFileInfo(m_path).absolutePath());
    m_note.reset();
}

Status SafeFile::commit()
{
    if (Status st = finish(); !st.ok())
        return st;
    // Nothing to confirm later: the new file takes the name in one rename,
    // and until then the earlier one is untouched.
    if (Status st = replaceTarget(); !st.ok())
        return fail(st.message());
    m_note.reset();
    return Status::success();
}

void SafeFile::discard()
{
    removeTemporary();
    m_finished = false;
    if (!m_placed)
        m_note.reset();
}

Status SafeFile::write(const QString &path, const QByteArray &bytes)
{
    SafeFile file(path);
    if (Status st = file.open(); !st.ok())
        return st;
    file.device().write(bytes); // a failure is kept and reported by commit()
    return file.commit();
}
