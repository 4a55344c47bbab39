#pragma once

#include "contractkey.h"
#include "fieldlookup.h"
#include "status.h"

#include <QStringList>

class Database;
class RecordSet;
class ReportBook;
struct RefundSheetData;
struct ReportPages;

// Who signs a refund sheet: the names above the four signature titles
// ("مسئول سپرده", "مسئول تنظیم حساب", "مسئول رسیدگی", "ذیحساب") and the
// site caption written after "ذیحساب".
struct RefundSigners
{
    QStringList officials; // four names, right to left; missing ones print empty
    QString siteCaption;
};

// Lays out the printed outputs of the register and the lines screen in
// the report frame: the list of registered contracts, the list of a
// contract's deposit lines and the refund sheet. Placeholders are set
// before each layout, so nothing of an earlier report stays.
class DepositReports
{
public:
    DepositReports(ReportBook &book, Database &db);

    // The register's visible rows, A4 landscape.
    Status registerList(const RecordSet &rows, const FieldLookup &organisation, ReportPages *out);
    // A contract's deposit lines (the view of the lines screen), A4 portrait.
    Status linesList(const RecordSet &lines, const ContractKey &key, const FieldLookup &organisation,
                     ReportPages *out);
    // A computed refund sheet, one A4 portrait page.
    Status refundSheet(const RefundSheetData &sheet, const RefundSigners &signers, const FieldLookup &organisation,
                       ReportPages *out);

    // The placeholder names of the sheet's cells: "deposit:1" … "remaining:6".
    static QString cellName(const QString &column, int row);

private:
    ReportBook &m_book;
    Database &m_db;
};
