#include "dailybackup.h"

#include "clock.h"
#include "database.h"
#include "leftovers.h"
#include "messages.h"
#include "persiancalendar.h"
#include "sqlitebackup.h"
#include "startup.h"
#include "workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

// Removes the oldest daily backups of the plan's database beyond its keep
// count (never the plan's own file, even where a workstation whose clock
// was ahead left later ones). Files of other names stay.
void removeOldest(const DailyBackup::Plan &plan)
{
    const QRegularExpression daily(QStringLiteral("^%1-\\d{4}-\\d{2}-\\d{2}\\.db$")
                                       .arg(QRegularExpression::escape(QFileInfo(plan.database).completeBaseName())));
    const QDir folder(plan.folder);
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden).filter(daily);
    std::sort(names.begin(), names.end(), std::greater<>());
    const QString own = QFileInfo(plan.file).fileName();
    for (qsizetype i = plan.keep; i < names.size(); ++i) {
        if (names[i] != own)
            QFile::remove(folder.filePath(names[i]));
    }
}

} // namespace

DailyBackup::DailyBackup(Workstation &workstation) : m_ws(workstation) {}

QString DailyBackup::fileName(const QString &database, QDate day)
{
    QString date = PersianCalendar::entryDate(day);
    date.replace(u'/', u'-');
    return QFileInfo(database).completeBaseName() + u'-' + date + QStringLiteral(".db");
}

Status DailyBackup::plan(QDate day, Plan *out) const
{
    const SiteSettings &settings = m_ws.settings();
    Plan p;
    p.connection = m_ws.connectionString();
    // As SQLite opened it: a relative path from the program's current folder.
    p.database = QFileInfo(ConnectionString(p.connection).value(QStringLiteral("Data Source"))).absoluteFilePath();
    const QString keep = settings.value(kKeepKey).trimmed();
    if (!keep.isEmpty()) {
        bool ok = false;
        p.keep = keep.toInt(&ok);
        if (!ok || p.keep < 1 || p.keep > 10000)
            return Status::failure(kBadKeep.arg(kKeepKey, settings.fileName(), keep));
    }
    const QString folder = settings.value(kFolderKey).trimmed();
    p.folder = folder.isEmpty() ? QFileInfo(p.database).dir().filePath(kDefaultFolder)
                                : SiteReader(settings, m_ws.workingDir()).resolve(folder);
    p.folder = QDir::cleanPath(QFileInfo(p.folder).absoluteFilePath());
    p.file = QDir(p.folder).filePath(fileName(p.database, day));
    *out = std::move(p);
    return Status::success();
}

Status DailyBackup::make(const Plan &plan, bool *made)
{
    *made = false;
    const QFileInfo folder(plan.folder);
    if (folder.exists() && !folder.isDir())
        return Status::failure(kNotAFolder.arg(QDir::toNativeSeparators(plan.folder)));
    if (!folder.exists() && !QDir().mkpath(plan.folder))
        return Status::failure(kNoFolder.arg(QDir::toNativeSeparators(plan.folder)));
    // A backup cut short (the program ended while writing it) leaves nothing behind for long.
    (void)Leftovers::sweep(plan.folder);
    if (QFileInfo::exists(plan.file))
        return Status::success();
    {
        // A connection of its own, on the thread that runs this.
        Database db{ConnectionString(plan.connection)};
        if (Status st = db.open(Database::OpenMode::ExistingOnly); !st.ok())
            return st;
        if (Status st = SqliteBackup::write(db, plan.file); !st.ok())
            return QFileInfo::exists(plan.file) ? Status::success() : st; // another workstation's, made meanwhile
    }
    *made = true;
    removeOldest(plan);
    return Status::success();
}

DailyBackup::Outcome DailyBackup::afterLogIn(const Runner &runner)
{
    if (m_ws.db().dialect().kind() != Dialect::Kind::Sqlite)
        return Outcome::NotKept;
    const QDate today = m_ws.clock().today();
    if (m_failedOn == today)
        return Outcome::NotKept;
    Plan p;
    Status st = plan(today, &p);
    bool made = false;
    if (st.ok()) {
        // Even looking into the folder may wait (a network folder): all of it runs through the runner.
        const std::function<void()> work = [&] { st = make(p, &made); };
        if (runner)
            runner(work);
        else
            work();
    }
    if (st.ok())
        return made ? Outcome::Made : Outcome::AlreadyMade;
    m_failedOn = today;
    m_ws.messages().error(kFailed.arg(st.message()));
    return Outcome::Failed;
}
