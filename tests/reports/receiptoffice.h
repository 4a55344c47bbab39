#pragma once

#include "clock.h"
#include "messages.h"
#include "status.h"
#include "testdatabase.h"
#include "testworkstation.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

// A connected workstation for the two treasury letters (receipt announcement
// and refund request): a fresh database of one engine with the organisation
// row (code, accounts, bank), the province "نمونه" in the settings, scripted
// messages and a clock fixed on 1395/02/05. Lines of riz_seporde go in and
// come back out past the screens.
class ReceiptOffice
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    static inline const QString kProvince = QStringLiteral("نمونه");
    static inline const QString kCapitalAccount = QStringLiteral("4001-تملک");
    static inline const QString kCurrentAccount = QStringLiteral("4002-هزينه");

    static std::unique_ptr<ReceiptOffice> create(const QString &engine, QString *why);

    Workstation &ws() { return m_station->ws(); }
    Database &db() { return m_data->db(); }
    const TestDatabase &data() const { return *m_data; }
    ScriptedMessages messages;
    FixedClock clock{QDateTime(QDate(2016, 4, 24), QTime(9, 30))};

    // Inserts one line of riz_seporde; returns its ID (-1 on failure).
    int addLine(const Values &values);
    // One stored value, read past every screen (NULL as an invalid QVariant).
    QVariant stored(int id, const QString &field);
    // Stored rows of riz_seporde as "field=value|…" texts of the given fields, in ID order.
    QStringList dump(const QStringList &fields);
    int count(const QString &where = QString(), const QVariantList &binds = {});

private:
    ReceiptOffice() = default;
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TestWorkstation> m_station;
};
