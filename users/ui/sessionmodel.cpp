/*
 * Lists the session registry's rows through the generic record-set model with four captioned
 * columns. Only the log-in time column is overridden, so that it shows a time of day instead of
 * the stored value.
 */
#include "sessionmodel.h"

#include "recordset.h"
#include "sessionregistry.h"
#include "shell.h"

#include <QDateTime>

SessionModel::SessionModel(SessionRegistry &sessions, QObject *parent)
    : RecordSetModel(sessions.rows(),
                     {{SessionRegistry::kComputer, SessionRegistry::kComputerColumn},
                      {SessionRegistry::kUser, SessionRegistry::kUserColumn},
                      {SessionRegistry::kDate, SessionRegistry::kDateColumn, Qt::AlignCenter},
                      {SessionRegistry::kTime, SessionRegistry::kTimeColumn}},
                     parent),
      m_timeColumn(columnOf(SessionRegistry::kTime))
{
}

QVariant SessionModel::data(const QModelIndex &index, int role) const
{
    // Only display and tooltip text of the time column is replaced; every other column and role
    // goes to the base model below.
    if (index.isValid() && index.column() == m_timeColumn && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
        const QVariant at = recordSet().valueAt(index.row(), recordSet().fieldIndex(SessionRegistry::kTime));
        // A null stored time shows as an empty cell; otherwise only the time-of-day part of the
        // stored value is formatted.
        return at.isNull() ? QString() : Shell::longTime(at.toDateTime().time());
    }
    return RecordSetModel::data(index, role);
}
