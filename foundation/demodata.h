#pragma once

#include "passwordhash.h"
#include "status.h"

#include <QString>
#include <QStringList>

class Clock;
class Database;

// Sample content for a newcomer's first start: the office's particulars,
// two users, companies, the six deposit kinds, and contracts with their
// deposit and refund lines dated within the current Jalali year up to today.
// Everything but the dates (and the password salts) is the same on every run.
namespace DemoData {

struct Options
{
    QString userPassword;      // the log-in password of every demo user
    PasswordHash::Cost cost;   // cost of the stored password hashes
};

// The demo users' log-in names, the one with every right first.
QStringList userNames();

// Loads the demo data in one transaction; on failure nothing is written.
// Refuses when masolin, user_pas, sherkat, noe_seporde, seporde or
// riz_seporde already holds a row, or when the password is empty.
Status load(Database &db, const Clock &clock, const Options &options);

} // namespace DemoData
