/*
 * Names, recognises and undoes the side files of writes. namesFor draws a six-character token for
 * a write's part, earlier and none names, and parse splits such a name with the same pattern.
 * Claim keeps a shared flock on a file while a write uses it, and held() probes with an exclusive
 * non-blocking flock, so sweep can tell running writes from ended ones. Note keeps a locked file
 * naming a write's folder, which sweepUnfinished reads to sweep that folder at the next start.
 */
#include "leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral(".~deposit.");
const QString kNoteSuffix = QStringLiteral(".note");

const QRegularExpression &namePattern()
{
    // Group 1 is the stem a write's files share, group 2 the target's name and group 3 the kind.
    // For example, ".~deposit.a.db.Xy12ab.part-wal" gives stem ".~deposit.a.db.Xy12ab", target
    // "a.db" and kind part.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\.~deposit\\.([^/\\\\]+)\\.[A-Za-z0-9]{6})\\.(part|earlier|none)(-journal|-wal|-shm)?$"));
    return pattern;
}

QString token()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString t;
    for (int i = 0; i < 6; ++i)
        t += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return t;
}

#ifndef Q_OS_WIN
int openLocked(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Shared: a write holds it; a sweep asks for it alone and so learns the write runs.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // errno is saved across close() so the caller sees why the lock failed.
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}
#endif

// Whether a running write holds the file. One that cannot be asked is taken as held.
bool held(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    // The exclusive lock is granted only while no other open of the file holds a lock; closing
    // drops the probe's own lock at once.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
#endif
}

bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    Q_UNUSED(a);
    Q_UNUSED(b);
    return false;
#else
    struct stat sa, sb;
    // The result is true only when both stat calls succeed and device and inode agree; a missing
    // file gives false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

// The files one ended write left, by kind.
struct Write
{
    QString target;
    QStringList files;
    QString earlier;
    QString none;
};

} // namespace

namespace Leftovers {

Names namesFor(const QString &target)
{
    const QFileInfo info(target);
    // For example, "/d/a.db" gives the stem "/d/.~deposit.a.db.<token>", in the target's own
    // folder.
    const QString stem = info.dir().filePath(kPrefix + info.fileName() + u'.' + token());
    return {stem + QStringLiteral(".part"), stem + QStringLiteral(".earlier"), stem + QStringLiteral(".none")};
}

bool parse(const QString &fileName, Name *out)
{
    const QRegularExpressionMatch m = namePattern().match(fileName);
    if (!m.hasMatch())
        return false;
    out->stem = m.captured(1);
    out->target = m.captured(2);
    const QString kind = m.captured(3);
    out->kind = kind == u"part" ? Kind::Part : kind == u"earlier" ? Kind::Earlier : Kind::None;
    return true;
}

Claim &Claim::operator=(Claim &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool Claim::create(const QString &path)
{
    release();
#ifdef Q_OS_WIN
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // On Windows no descriptor is kept: 0 only marks the claim as taken, and release() closes
    // nothing.
    m_fd = 0;
    return true;
#else
    // O_EXCL makes creation fail on an existing name, so two writes cannot claim one file.
    m_fd = openLocked(path, O_RDWR | O_CREAT | O_EXCL);
    return m_fd >= 0;
#endif
}

bool Claim::take(const QString &path)
{
    release();
#ifdef Q_OS_WIN
    m_fd = QFileInfo::exists(path) ? 0 : -1;
#else
    m_fd = openLocked(path, O_RDONLY);
#endif
    return m_fd >= 0;
}

void Claim::release()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

QString notesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("deposit/unfinished"));
}

Note::Note(const QString &folder)
{
    // Only a help for the next start: a write goes on without it (the next
    // write in the same folder sweeps it too).
    const QString notes = notesFolder();
    if (!QDir().mkpath(notes))
        return;
    // Up to four random names are tried; create() refuses an existing one, so a collision just
    // draws again.
    for (int attempt = 0; attempt < 4 && m_path.isEmpty(); ++attempt) {
        const QString path = QDir(notes).filePath(token() + token() + kNoteSuffix);
        if (m_claim.create(path))
            m_path = path;
    }
    QFile note(m_path);
    // On any failure the file is removed and the claim dropped; the empty m_path then makes the
    // destructor do nothing.
    if (m_path.isEmpty() || !note.open(QIODevice::WriteOnly) || note.write(folder.toUtf8()) < 0 || !note.flush()) {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path.clear();
        m_claim.release();
    }
}

Note::~Note()
{
    // The file is removed while m_claim still locks it, since members are destroyed only after
    // this body.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void Swept::add(const Swept &other)
{
    removed += other.removed;
    restored += other.restored;
    withdrawn += other.withdrawn;
}

Swept sweep(const QString &folderPath)
{
    Swept swept;
    const QDir folder(folderPath);
    if (!folder.exists())
        return swept;
    QHash<QString, Write> writes;
    QStringList order;
    // Hidden is needed because every name starts with a dot; symbolic links are left out.
    const QStringList names =
        folder.entryList({kPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString &fileName : names) {
        Name name;
        if (!parse(fileName, &name))
            continue;
        // order keeps the stems in sorted listing order, which the QHash alone does not give.
        if (!writes.contains(name.stem))
            order << name.stem;
        Write &w = writes[name.stem];
        w.target = folder.filePath(name.target);
        const QString path = folder.filePath(fileName);
        w.files << path;
        if (fileName.endsWith(QStringLiteral(".earlier")))
            w.earlier = path;
        else if (fileName.endsWith(QStringLiteral(".none")))
            w.none = path;
    }
    for (const QString &stem : std::as_const(order)) {
        const Write &w = writes[stem];
        // A single held file, part or journal or side name, leaves the whole write for a later
        // sweep.
        if (std::any_of(w.files.cbegin(), w.files.cend(), held))
            continue; // a write that still runs
        if (!w.earlier.isEmpty()) {
            // Still the target itself (the write ended before its rename): only the second name goes.
            if (!sameFile(w.earlier, w.target)) {
                // If the earlier file cannot be put back, the group is left untouched, so a later
                // sweep can try again.
                if (!replaceFile(w.earlier, w.target))
                    continue;
                swept.restored << w.target;
            }
        } else if (!w.none.isEmpty() && QFileInfo::exists(w.target)) {
            // A none name means there was no earlier file, so an existing target is the
            // unconfirmed new one.
            if (!QFile::remove(w.target))
                continue;
            swept.withdrawn << w.target;
        }
        for (const QString &file : w.files) {
            // Every side file is deleted, but removed lists only the parts and their journals.
            if (QFile::remove(file) && file != w.earlier && file != w.none)
                swept.removed << file;
        }
    }
    if (!order.isEmpty())
        syncFolder(folderPath);
    return swept;
}

Swept sweepUnfinished()
{
    Swept swept;
    const QDir notes(notesFolder());
    for (const QString &name : notes.entryList({u'*' + kNoteSuffix}, QDir::Files)) {
        const QString path = notes.filePath(name);
        // A locked note belongs to a write still running, in any process.
        if (held(path))
            continue;
        QFile note(path);
        if (note.open(QIODevice::ReadOnly)) {
            const QString folder = QString::fromUtf8(note.readAll());
            note.close();
            if (!folder.isEmpty())
                swept.add(sweep(folder));
        }
        // The note goes even when unreadable or empty, so a broken note is not read at every
        // start.
        QFile::remove(path);
    }
    return swept;
}

QString notice(const Swept &swept)
{
    QStringList lines;
    for (const QString &path : swept.restored)
        lines << QStringLiteral("ساخت فايل «%1» در اجراي پيشين برنامه ناتمام ماند؛ فايل قبلي به جاي آن برگردانده شد")
                     .arg(QDir::toNativeSeparators(path));
    for (const QString &path : swept.withdrawn)
        lines << QStringLiteral("ساخت فايل «%1» در اجراي پيشين برنامه ناتمام ماند و فايل تازه حذف شد")
                     .arg(QDir::toNativeSeparators(path));
    return lines.join(u'\n');
}

#ifdef Q_OS_WIN
bool replaceFile(const QString &from, const QString &to)
{
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
}

void syncFolder(const QString &) {}
#else
bool replaceFile(const QString &from, const QString &to)
{
    // rename() replaces an existing `to` in one step.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

} // namespace Leftovers
