/*
 * Holds the receipt announcement screen's texts: its caption, the two report kinds, the two budget
 * kinds, the period boxes, the buttons with their keys, and the message accept() shows when a box
 * is empty.
 */
#pragma once

#include <QString>

// The receipt announcement screen's own texts, exactly as the office knows them.
namespace ReceiptTexts {

inline const QString kCaption = QStringLiteral("اعلام وصول سپرده ها");
inline const QString kPrompt = QStringLiteral("لطفا بازه زمانی را مشخص کنید ؟");
inline const QString kReportKind = QStringLiteral("نوع گزارش : ");
inline const QString kPaper = QStringLiteral("عادی");
inline const QString kSpreadsheet = QStringLiteral("Excel");
inline const QString kPath = QStringLiteral("مسير  : ");
inline const QString kBudgetKind = QStringLiteral("نوع سپرده : ");
inline const QString kCapital = QStringLiteral("تملک");
inline const QString kCurrent = QStringLiteral("هزينه ای");
inline const QString kFrom = QStringLiteral("از تاریخ : ");
inline const QString kTo = QStringLiteral("لغایت :");
inline const QString kAccept = QStringLiteral("قبول &Enter");
inline const QString kCancel = QStringLiteral("انصراف &Esc");
// Shown by ReceiptAnnouncement::accept() when the period or the budget kind is empty.
inline const QString kIncomplete = QStringLiteral("لطفا اطلاعات را تکميل کنيد");

} // namespace ReceiptTexts
