#include "localzone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

void LocalZone::pin()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
#endif
}
