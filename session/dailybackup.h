#pragma once

#include "status.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class Workstation;

// A backup of the embedded database at the first log-in of each day. It
// goes into the installation's backup folder ([general] backupFolder; empty:
// a folder "backups" beside the database file, a relative path taken from
// the working folder), one file a day named by the database file and the
// Jalali date, so that the names sort by date ("deposit-1405-09-22.db").
// Whether today's backup is still to be made is judged by the files in that
// folder, so it holds across restarts and for every workstation of the
// database. Only once a new backup is written and checked are the oldest
// beyond [general] backupKeep (empty: 14) removed. A server database is left
// to the server's own backups.
class DailyBackup
{
public:
    static inline const QString kFolderKey = QStringLiteral("backupFolder");
    static inline const QString kKeepKey = QStringLiteral("backupKeep");
    static inline const QString kDefaultFolder = QStringLiteral("backups");
    static constexpr int kDefaultKeep = 14;

    static inline const QString kFailed =
        QStringLiteral("نسخه پشتيبان امروز از پايگاه داده ساخته نشد؛ كار با برنامه ادامه دارد، "
                       "اما تا رفع اشكال، پشتيبان تازه اي از اطلاعات وجود ندارد.\n%1");
    static inline const QString kBadKeep =
        QStringLiteral("مقدار «%1» در فايل تنظيمات «%2» بايد عددي از 1 تا 10000 باشد: «%3»");
    // Each begins with a Persian word, so that a line that names a path still reads right to left.
    static inline const QString kNotAFolder = QStringLiteral("به جاي پوشه پشتيبان «%1» يك فايل هست");
    static inline const QString kNoFolder = QStringLiteral("پوشه پشتيبان «%1» ساخته نشد");

    // What a day's backup is: the database's connection string and file,
    // the folder, the file of that day and how many to keep.
    struct Plan
    {
        QString connection;
        QString database;
        QString folder;
        QString file;
        int keep = kDefaultKeep;
    };

    enum class Outcome {
        NotKept,     // a server database, or today's backup already tried in this run
        AlreadyMade, // today's file is in the folder
        Made,
        Failed, // shown to the clerk
    };

    // Runs the work so that the windows keep painting; returns once it has ended.
    using Runner = std::function<void(const std::function<void()> &work)>;

    explicit DailyBackup(Workstation &workstation);

    // After an accepted log-in: today's backup, unless the folder holds it
    // already, made through `runner` (none: on this thread). A failure is
    // shown once; later log-ins of the same day in this run leave it at that.
    Outcome afterLogIn(const Runner &runner = {});

    // The file of a day for the database file `database`: its name without
    // its extension, then the Jalali date, ".db".
    static QString fileName(const QString &database, QDate day);
    // The plan for `day`; a failure for a setting that cannot be used.
    Status plan(QDate day, Plan *out) const;
    // Makes the plan's backup on its own connection (on any thread), checks
    // it, then removes the oldest of the folder beyond the keep count.
    // *made is false when the file turned out to be there already (made by
    // another workstation meanwhile).
    static Status make(const Plan &plan, bool *made);

private:
    Workstation &m_ws;
    QDate m_failedOn;
};
