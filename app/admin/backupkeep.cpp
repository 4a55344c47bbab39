/*
 * Names backup files by the day and time they were made and prunes a folder of them. Only names
 * matching the pattern nameFor() produces are ever considered. Their fixed-width date and time
 * sort by age, so the oldest beyond a count are deleted first.
 */
#include "backupkeep.h"

#include "persiancalendar.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace BackupKeep {

QString nameFor(const QString &folder, const QDateTime &now, bool dump)
{
    const QString day = PersianCalendar::entryDate(now.date()).replace(u'/', u'-');
    // At 03:15:00.123 the time part is 031500123: nine digits, as isKeptName() expects.
    return QDir(folder).filePath(QStringLiteral("deposit-%1-%2.%3")
                                     .arg(day, now.time().toString(QStringLiteral("HHmmsszzz")),
                                          dump ? QStringLiteral("dump") : QStringLiteral("db")));
}

bool isKeptName(const QString &fileName)
{
    static const QRegularExpression kept(QStringLiteral("^deposit-\\d{4}-\\d{2}-\\d{2}-\\d{9}\\.(db|dump)$"));
    return kept.match(fileName).hasMatch();
}

QStringList removeBeyond(const QString &folder, int keep, QString *failed)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (isKeptName(name))
            names << name;
    }
    // The day and the time in the name, each of fixed width, order them by age.
    std::sort(names.begin(), names.end());
    QStringList removed;
    // With 7 matching files and keep 3, i runs from 0 to 3 and the four oldest go; keep 0 removes
    // them all. The first failed removal stops the loop, and only that one name is reported.
    for (qsizetype i = 0; i + keep < names.size(); ++i) {
        if (!QFile::remove(QDir(folder).filePath(names[i]))) {
            if (failed)
                *failed = names[i];
            break;
        }
        removed << names[i];
    }
    return removed;
}

} // namespace BackupKeep
