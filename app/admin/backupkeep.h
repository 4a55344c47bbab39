#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Backups made again and again into one folder by a scheduled job: each
// named by the day (Solar Hijri) and the time it was made, so that names
// sort by age, and only the newest few kept.
namespace BackupKeep {

// The file a backup made at `now` gets in `folder`: deposit-1405-09-23-031500123.db
// (.dump for a server's dump).
QString nameFor(const QString &folder, const QDateTime &now, bool dump);
// Whether a file name is one nameFor() makes; nothing else is ever removed.
bool isKeptName(const QString &fileName);
// Removes the oldest such files beyond the newest `keep`; the names removed.
// *failed names one that could not be removed.
QStringList removeBeyond(const QString &folder, int keep, QString *failed);

} // namespace BackupKeep
