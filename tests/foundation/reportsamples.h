#pragma once

#include "fieldlookup.h"
#include "status.h"

#include <QList>
#include <QVariant>
#include <QVariantHash>

class Database;
struct TableDef;

// Rows and an organisation record for the report tests.
namespace ReportSamples {

struct Contract
{
    QString contract;
    QString date;
    QString company;
    QVariant deposit;
    QVariant refund;
};

// Inserts contracts into seporde, in this order, in one transaction.
Status insertContracts(Database &db, const QList<Contract> &contracts);
// `count` contracts "1001", "1002", … of company "شركت ساختماني شماره N",
// deposit 1000 × N and refund N.
Status insertNumbered(Database &db, int count);
// Lines of riz_seporde for the letter: contract "L1".., amount 100 × N.
Status insertLetterLines(Database &db, int count);

// The organisation row as the report reads it; `logo` is the image field.
QVariantHash organisation(const QByteArray &logo = QByteArray());
FieldLookup lookup(const QVariantHash &record);
// The row source of a template, as the screens give it.
TableDef templateTable(const QString &name);
// A small JPEG picture.
QByteArray jpegLogo();

inline const QString kName1 = QStringLiteral("سازمان مديريت و برنامه ريزي");
inline const QString kName2 = QStringLiteral("استانداري خراسان رضوي");
inline const QString kDate = QStringLiteral("1403/05/12");

} // namespace ReportSamples
