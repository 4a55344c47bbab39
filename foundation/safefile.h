#pragma once

#include "leftovers.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <memory>

// Writes a file whole or not at all, the one way the program writes files.
//
// The content goes to a temporary file beside the target. finish() flushes
// and syncs it, checking every error (a full disk shows up at the flush or
// the sync, not always at the write). place() then puts it in the target's
// place in one rename, keeping an earlier file of that name aside until
// confirm() drops it or restore() puts it back: a file that goes together
// with a database commit is placed first, and the earlier file comes back if
// the commit fails. commit() is finish, place and confirm in one.
//
// Until the new file is placed the earlier one is untouched; a SafeFile
// destroyed before confirm() leaves neither a temporary file behind nor the
// target changed. Every failure names the path and the cause.
//
// The files it makes beside the target carry Leftovers' names, and open()
// first sweeps the folder. A process that ends midway therefore leaves the
// folder for the next write there (or the next start, see
// Leftovers::sweepUnfinished()) to bring back to how it was before: the
// temporary file goes and, between place() and confirm(), the earlier file
// comes back (or the new one goes, if there was none). commit() keeps no
// earlier file: its rename is the whole change.
class SafeFile
{
public:
    explicit SafeFile(QString path);
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Permissions of a new target (an earlier target's are kept); by default
    // read and write for everyone the process's umask allows.
    void setNewFilePermissions(QFileDevice::Permissions permissions) { m_newPermissions = permissions; }

    const QString &path() const { return m_path; }
    // Creates the temporary file; a folder that does not exist is not made.
    Status open();
    // Where the content goes between open() and finish().
    QIODevice &device();
    // Flushes, syncs and closes the temporary file.
    Status finish();
    // For content another writer puts into the temporary file itself (a
    // database engine copying itself): closes it here and gives its path.
    QString handOverTemporary();
    // Then syncs what that writer left there and takes it as finished.
    Status adoptTemporary();
    // finish() if not done yet, then the new file takes the target's place.
    Status place();
    // The placed file stays; the earlier one is dropped.
    void confirm();
    // Undoes place(): the earlier file comes back (or no file, if there was none).
    void restore();
    // finish, place, confirm.
    Status commit();
    // Gives the new content up; the target is left as it was.
    void discard();

    // Writes `bytes` as the whole content of `path`.
    static Status write(const QString &path, const QByteArray &bytes);
    // "فايل «path» نوشته نشد: why"
    static QString failedText(const QString &path, const QString &why);

private:
    // Gives the new content up; `why` is taken by value, as it may be a
    // member that discarding drops.
    Status fail(QString why);
    void removeTemporary();
    // The earlier file under its second name, or the mark that there was none.
    Status keepAside();
    // The earlier file back after a failed placing, and the marks gone.
    void putBack();
    void dropAside();
    // The finished temporary file renamed to the target.
    Status replaceTarget();

    class Writer;

    QString m_path;
    QString m_temporary;
    QString m_aside;
    QString m_none;
    Leftovers::Names m_names;
    // Held while this write's files are in use, so that no sweep takes them.
    Leftovers::Claim m_partClaim;
    Leftovers::Claim m_asideClaim;
    std::unique_ptr<Leftovers::Note> m_note;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<Writer> m_writer;
    QFileDevice::Permissions m_newPermissions;
    bool m_finished = false;
    bool m_placed = false;
    bool m_hadEarlier = false;
    bool m_movedAside = false;
};
