#pragma once

#include "recordsetmodel.h"

class SessionRegistry;

// The session rows as the network users and send-message screens list
// them: computer, user, log-in date (centred) and log-in time of day.
class SessionModel : public RecordSetModel
{
    Q_OBJECT
public:
    explicit SessionModel(SessionRegistry &sessions, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_timeColumn;
};
