#pragma once

#include "status.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// Where a report screen's .xls export goes: the path box's text, with
// ".xls" added unless it already ends so, its missing folders made.
namespace XlsFileName {

inline QString of(const QString &pathText)
{
    const QString path = pathText.trimmed();
    return path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xls");
}

// `noFolder` takes the folder as %1.
inline Status makeFolder(const QString &fileName, const QString &noFolder)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return Status::failure(noFolder.arg(QDir::toNativeSeparators(folder)));
    return Status::success();
}

} // namespace XlsFileName
