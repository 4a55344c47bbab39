#pragma once

#include "storedtext.h"

#include <QString>
#include <QTextStream>

// How a command of the tool ends when it did not work, in one wording for all.
namespace CommandExit {

// The work failed: the message (which may quote stored values, escaped as
// StoredText::escapedMessage does), exit code 1.
inline int failed(QTextStream &err, const QString &message)
{
    err << "deposit-admin: " << StoredText::escapedMessage(message) << Qt::endl;
    return 1;
}

// The command was given wrongly: the message and the command's usage, exit code 2.
inline int usage(QTextStream &err, const QString &message, const QString &usageText)
{
    err << "deposit-admin: " << message << "\n" << usageText;
    err.flush();
    return 2;
}

} // namespace CommandExit
