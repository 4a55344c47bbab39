#pragma once

#include "status.h"

#include <QList>
#include <QString>

#include <array>

class Database;
class RecordSet;

// The refund line a sheet is made for (L), with the account and bank that
// the bank panel holds.
struct RefundLine
{
    int id = -1;
    QString date;         // tarikh (D)
    QString contract;     // gharardad
    QString company;      // onvan_sherkat
    QString contractDate; // t_gharardad
    QString budgetKind;   // noe_seporde
    QString account;      // shoamre_hesab
    QString bank;         // bank

    // The current line of a view over riz_seporde, as stored.
    static RefundLine current(const RecordSet &lines);
};

// One row of the sheet: one deposit kind.
struct RefundFigures
{
    qint64 deposit = 0;   // deposit lines of every date
    qint64 earlier = 0;   // refund lines dated before D ("قبل")
    qint64 current = 0;   // refund lines dated D ("فعلی")
    qint64 refunded = 0;  // earlier + current ("جمع")
    qint64 remaining = 0; // deposit - earlier - current ("مانده"), may be negative
};

struct RefundSheetData
{
    bool printed = false; // false: the line has no date, nothing was done
    RefundLine line;
    std::array<RefundFigures, 6> rows{}; // in the order of LinesTexts::kDepositKinds
    QList<int> writtenLines;             // IDs of the lines that received the account and bank
};

// Computes the refund sheet of a refund line L of date D over the
// contract's lines:
//  - current refunds: the contract's refund lines dated exactly D;
//  - earlier refunds: its refund lines whose date is before D in text order
//    (a date not written yyyy/mm/dd falls out of that order);
//  - deposits: its deposit lines of every date;
// each added to the row of its deposit kind (tozihat compared exactly with
// the six kinds; any other text counts nowhere). Refunds after D count
// nowhere. Every current and earlier refund line receives L's account and
// bank, all in one transaction: all of them or none.
class RefundSheet
{
public:
    explicit RefundSheet(Database &db);

    Status compute(const RefundLine &line, RefundSheetData *out);

    // The riz_seporde line with this ID, as stored.
    static Status readLine(Database &db, int id, RefundLine *out);

private:
    Database &m_db;
};
