#pragma once

#include <QString>

// An argument the tool does not know, named in the error without any value
// it may carry: "--pasword=secret", or a connection string with its password
// given without its option, is never written back to the screen or a log.
inline QString describeUnknownArgument(const QString &argument)
{
    if (!argument.startsWith(u'-'))
        return QStringLiteral("unexpected argument (not shown)");
    return QStringLiteral("unknown option ") + argument.section(u'=', 0, 0);
}
