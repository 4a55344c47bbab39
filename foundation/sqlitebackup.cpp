#include "sqlitebackup.h"

#include "crashpoint.h"
#include "database.h"
#include "safefile.h"
#include "schema.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The file opened by SQLite as immutable: read only, without locks and
// without the journal files a database in WAL mode would otherwise get
// beside it. For files nobody writes meanwhile (a backup, a copy just made).
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path)
    {
        static QAtomicInteger<int> counter;
        m_name = QStringLiteral("deposit-readonly-%1").arg(counter.fetchAndAddRelaxed(1));
        const QFileInfo info(path);
        if (!info.exists()) {
            m_status = Status::failure(QStringLiteral("فايل «%1» وجود ندارد").arg(nativePath(path)));
            return;
        }
        if (!info.isFile()) {
            m_status = Status::failure(QStringLiteral("«%1» فايل نيست").arg(nativePath(path)));
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?immutable=1"));
        if (!db.open()) {
            m_reason = db.lastError().text();
            m_status = Status::failure(QStringLiteral("فايل «%1» باز نشد: %2").arg(nativePath(path), m_reason));
        }
        m_path = path;
    }

    ~ReadOnlyFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    const Status &status() const { return m_status; }
    // The engine's own words for the last failure, without the file's name.
    const QString &reason() const { return m_reason; }

    // Runs `sql` and hands over the first column of every row.
    Status rows(const QString &sql, QStringList *values) const
    {
        values->clear();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            m_reason = q.lastError().text();
            return Status::failure(QStringLiteral("فايل «%1» پايگاه داده خواندني نيست: %2")
                                       .arg(nativePath(m_path), m_reason));
        }
        while (q.next())
            *values << q.value(0).toString();
        return Status::success();
    }

private:
    QString m_name;
    QString m_path;
    Status m_status;
    mutable QString m_reason;
};

// What SQLite's own check finds wrong in an open file: nothing when it is sound.
Status integrity(const ReadOnlyFile &file, QStringList *problems)
{
    problems->clear();
    if (!file.status().ok())
        return file.status();
    QStringList result;
    if (Status st = file.rows(QStringLiteral("PRAGMA integrity_check"), &result); !st.ok())
        return st;
    if (result != QStringList{QStringLiteral("ok")})
        *problems = result.mid(0, 3);
    return Status::success();
}

QString damaged(const QString &what, const QStringList &problems)
{
    return QStringLiteral("%1 آسيب ديده است: %2").arg(what, problems.join(QStringLiteral("؛ ")));
}

} // namespace

namespace SqliteBackup {

QFileDevice::Permissions permissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
}

Status write(Database &db, const QString &path)
{
    if (db.dialect().kind() != Dialect::Kind::Sqlite)
        return Status::failure(QStringLiteral("پايگاه داده «%1» از نوع SQLite نيست").arg(db.describe()));
    const QString exists = QStringLiteral("فايل «%1» از پيش وجود دارد").arg(nativePath(path));
    if (QFileInfo::exists(path))
        return Status::failure(exists);
    SafeFile copy(path);
    copy.setNewFilePermissions(permissions());
    if (Status st = copy.open(); !st.ok())
        return st;
    // VACUUM INTO needs a file that does not exist or is empty: the empty
    // temporary file SafeFile made.
    const QString temporary = copy.handOverTemporary();
    // What goes wrong in the copying or in the copy is the database's (a
    // damaged one copies its damage): told of the database, never of the
    // temporary file, which the user never sees.
    const QString database = QStringLiteral("پايگاه داده «%1»").arg(db.describe());
    if (Status st = db.exec(QStringLiteral("VACUUM INTO ?"), {temporary}); !st.ok())
        return Status::failure(SafeFile::failedText(path, database + QStringLiteral(": ") + st.message()));
    CrashPoint::reach("backup-copied");
    if (Status st = copy.adoptTemporary(); !st.ok())
        return st;
    {
        const ReadOnlyFile written(temporary);
        QStringList problems;
        if (Status st = integrity(written, &problems); !st.ok())
            return Status::failure(SafeFile::failedText(
                path, database + QStringLiteral(": ") + (written.reason().isEmpty() ? st.message() : written.reason())));
        if (!problems.isEmpty())
            return Status::failure(SafeFile::failedText(path, damaged(database, problems)));
    }
    if (QFileInfo::exists(path)) // made by someone else meanwhile
        return Status::failure(exists);
    return copy.commit();
}

Status check(const QString &path)
{
    const ReadOnlyFile file(path);
    QStringList problems;
    if (Status st = integrity(file, &problems); !st.ok())
        return st;
    if (!problems.isEmpty())
        return Status::failure(damaged(QStringLiteral("فايل «%1»").arg(nativePath(path)), problems));
    return Status::success();
}

Status missingTables(const QString &path, QStringList *missing)
{
    missing->clear();
    const ReadOnlyFile file(path);
    if (!file.status().ok())
        return file.status();
    QStringList present;
    if (Status st = file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), &present);
        !st.ok())
        return st;
    for (const TableDef &t : Schema::tables()) {
        if (!Schema::isOptional(t.name) && !present.contains(t.name, Qt::CaseInsensitive))
            *missing << t.name;
    }
    return Status::success();
}

} // namespace SqliteBackup
