#pragma once

#include <QString>
#include <QStringList>

// What the program's file writes (SafeFile) leave beside a target while they
// run, and how what a write whose process ended left is undone.
//
// Every such file is named ".~deposit.<target's name>.<token>.<kind>": the
// token is six letters or digits, the kind "part" (the new content, not yet
// in the target's place), "earlier" (the target's earlier file, kept aside
// until the write is confirmed) or "none" (the same, where there was no
// earlier file); a database engine writing into a part may add its own
// "-journal", "-wal" or "-shm" to the name. Nothing else is ever matched.
//
// A running write holds a lock on each of its files (and a note naming its
// folder in the program's data folder); a process that ends, however it
// ends, drops its locks. sweep() leaves locked files alone and undoes what
// is left unlocked: parts are removed, and a file placed but never confirmed
// gives way to its earlier file (or to none).
namespace Leftovers {

enum class Kind { Part, Earlier, None };

// The names of one write beside `target`, with a fresh token.
struct Names
{
    QString part;
    QString earlier;
    QString none;
};
Names namesFor(const QString &target);

// One of the names above, taken apart.
struct Name
{
    QString target; // the target's file name
    QString stem;   // what the files of one write share
    Kind kind = Kind::Part;
};
bool parse(const QString &fileName, Name *out);

// A lock this process holds on a file while a write uses it; given up when
// released, destroyed, or when the process ends.
class Claim
{
public:
    Claim() = default;
    ~Claim() { release(); }
    Claim(Claim &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Claim &operator=(Claim &&other) noexcept;
    Claim(const Claim &) = delete;
    Claim &operator=(const Claim &) = delete;

    // A new, empty file, locked; false (errno set) if it exists or cannot be made.
    bool create(const QString &path);
    // An existing file, locked.
    bool take(const QString &path);
    void release();

private:
    int m_fd = -1;
};

// While a write runs: a note in the program's data folder that names the
// folder it writes in, so that the next start finds that folder.
class Note
{
public:
    explicit Note(const QString &folder);
    ~Note();
    Note(const Note &) = delete;
    Note &operator=(const Note &) = delete;

private:
    QString m_path;
    Claim m_claim;
};

struct Swept
{
    QStringList removed;   // parts and their journals
    QStringList restored;  // targets whose earlier file is back
    QStringList withdrawn; // targets placed unconfirmed where there was none before, removed
    void add(const Swept &other);
};

// Undoes what writes that have ended left in `folder`.
Swept sweep(const QString &folder);
// The same in every folder named by a note of a write that has ended, then the notes.
Swept sweepUnfinished();
// Where the notes are kept.
QString notesFolder();
// What the clerk is told of files put back or removed: one line a file;
// empty when there were none.
QString notice(const Swept &swept);

// The file-system steps writes are made of.
// Replaces `to` with `from` in one step.
bool replaceFile(const QString &from, const QString &to);
// A rename is durable once the folder holding it is synced.
void syncFolder(const QString &folder);

} // namespace Leftovers
