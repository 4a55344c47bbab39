/*
 * On Unix systems other than macOS, starts xset detached to force the display off; without xset on
 * the path, or elsewhere, nothing happens.
 */
#include "monitorstandby.h"

#include <QProcess>
#include <QStandardPaths>

namespace MonitorStandby {

void switchOff()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xset = QStandardPaths::findExecutable(QStringLiteral("xset"));
    if (!xset.isEmpty())
        QProcess::startDetached(xset, {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
#endif
}

} // namespace MonitorStandby
