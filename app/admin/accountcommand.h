#pragma once

#include <QStringList>
#include <QTextStream>

// The user accounts (user_pas) from the tool, as the accounts screen keeps them:
//   deposit-admin account add --name NAME [--grant RIGHTS] --connection "..." --password-stdin
//   deposit-admin account rights --name NAME [--grant RIGHTS] [--revoke RIGHTS] --connection "..."
//   deposit-admin account password --name NAME --connection "..." --password-stdin
//   deposit-admin account list --connection "..."
// RIGHTS are the fields of the screen's six check boxes, separated by
// commas, or "all"; one both granted and revoked is revoked. A password
// comes from standard input (--password-stdin,
// put into the arguments as --password by the caller) or the environment
// (DEPOSIT_ACCOUNT_PASSWORD), never from the command line, and is stored as
// the program stores it: its argon2id hash. Each change is one row of the
// change history, under "deposit-admin (the computer's user)".
bool isAccountCommand(const QStringList &arguments);
// 0 on success, 2 on a usage error, 1 on a failure (nothing stored).
int runAccountCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The usage lines of the account commands.
QString accountUsage();
