#pragma once

#include <QStringList>
#include <QTextStream>

// A workstation's own role on a PostgreSQL server, made by the owner of the
// tables with the administrator's connection string:
//   deposit-admin workstation-role --role NAME --connection "<owner's connection string>"
// The role's password comes from the line after the connection string on
// standard input (--role-password-stdin) or DEPOSIT_ROLE_PASSWORD, never
// from the command line; it reaches the server as a SCRAM verifier made on
// this side, so the server's log never holds it as typed.
//
// The role may read and write the working tables (and use their key
// sequences), only read and add to the change history, and move the
// history's chain head (UPDATE on that one table); it owns nothing, so it
// can neither change nor drop a table, and gets no CREATE on the schema.
// Run again, it sets the password and the rights anew (rights given by
// hand beside these are taken back). An existing role that is a superuser
// or owns tables is refused: it could rewrite the history anyway.
bool isRoleCommand(const QStringList &arguments);
// 0 on success, 2 on a usage error, 1 on a failure.
int runRoleCommand(const QStringList &arguments, const QString &password, QTextStream &out, QTextStream &err);
