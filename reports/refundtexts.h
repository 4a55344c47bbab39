#pragma once

#include <QString>

// The refund request screen's own texts, exactly as the office knows them.
namespace RefundTexts {

inline const QString kCaption = QStringLiteral("درخواست استرداد سپرده");
inline const QString kReportKind = QStringLiteral("نوع گزارش : ");
inline const QString kPaper = QStringLiteral("عادی");
inline const QString kSpreadsheet = QStringLiteral("Excel");
inline const QString kPath = QStringLiteral("مسير  : ");
inline const QString kBudgetKind = QStringLiteral("نوع سپرده : ");
inline const QString kCapital = QStringLiteral("تملک");
inline const QString kCurrent = QStringLiteral("هزينه ای");
inline const QString kLetterNumber = QStringLiteral("شماره نامه : ");
inline const QString kLetterDate = QStringLiteral("تاریخ نامه : ");
inline const QString kFilterStrip = QStringLiteral("فيلترسازی :");
inline const QString kChosenList = QStringLiteral("لیست انتخابی  : ");
inline const QString kAccept = QStringLiteral("قبول &Enter");
inline const QString kCancel = QStringLiteral("انصراف &Esc");
inline const QString kIncomplete = QStringLiteral("لطفا اطلاعات را تکميل کنيد");
inline const QString kBadLetterDate = QStringLiteral("لطفا تاریخ نامه را بصورت صحصح وارد کنید");

// Grid captions, left to right.
inline const QString kAmountColumn = QStringLiteral("مبلغ سپرده");
inline const QString kCreditNumberColumn = QStringLiteral("شماره بستانکاری");
inline const QString kDepositorColumn = QStringLiteral("عنوان سپرده گذار");
inline const QString kTickColumn = QStringLiteral("...");

// Our own wording for filter boxes that hold something other than a number.
inline const QString kCreditNumberNotNumber = QStringLiteral("شماره بستانکاری بايد عدد باشد");
inline const QString kAmountNotNumber = QStringLiteral("مبلغ سپرده بايد عدد باشد");

} // namespace RefundTexts
