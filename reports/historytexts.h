#pragma once

#include <QString>

// Texts of the change-history screen, its printed list and its messages.
namespace HistoryTexts {

inline const QString kCaption = QStringLiteral("تاريخچه تغييرات");
inline const QString kReportHeading = QStringLiteral("گزارش تغييرات");

inline const QString kNoHistory = QStringLiteral(
    "اين پايگاه داده جدول تاريخچه تغييرات را ندارد يا شكل قديمي آن را دارد؛ براي ساختن يا به روز كردن آن "
    "deposit-admin init را اجرا كنيد");
inline const QString kFromAfterTo = QStringLiteral("«از تاريخ» بعد از «تا تاريخ» است");
// %1: the box, %2: what was typed.
inline const QString kBadDate =
    QStringLiteral("«%1» تاريخ درستي نيست (%2)؛ تاريخ را به صورت سال/ماه/روز مانند 1395/02/05 بنويسيد");
inline const QString kBadTable = QStringLiteral("جدول «%1» تاريخچه تغييرات ندارد");

// A hidden value (a password) changed: shown once, in place of its two hidden values.
inline const QString kPasswordChanged = QStringLiteral("رمز تغيير كرد");

// Actions as they are shown.
inline const QString kInsert = QStringLiteral("ثبت");
inline const QString kUpdate = QStringLiteral("ويرايش");
inline const QString kDelete = QStringLiteral("حذف");

// Boxes and buttons.
inline const QString kFrom = QStringLiteral("از تاريخ");
inline const QString kTo = QStringLiteral("تا تاريخ");
inline const QString kUser = QStringLiteral("كاربر");
inline const QString kTable = QStringLiteral("جدول");
inline const QString kContract = QStringLiteral("شماره قرارداد");
inline const QString kShow = QStringLiteral("نمايش");
inline const QString kPrint = QStringLiteral("چاپ");
inline const QString kClose = QStringLiteral("خروج");
inline const QString kRowPrefix = QStringLiteral("تاريخچه رکورد %1 از جدول %2");

// Grid and list columns.
inline const QString kColDate = QStringLiteral("تاريخ");
inline const QString kColTime = QStringLiteral("ساعت");
inline const QString kColUser = QStringLiteral("كاربر");
inline const QString kColComputer = QStringLiteral("رايانه");
inline const QString kColTable = QStringLiteral("جدول");
// The changed row's ID, named as the printed list names it (its "رديف" is the line number).
inline const QString kColRecord = QStringLiteral("رکورد");
inline const QString kColAction = QStringLiteral("عمل");
inline const QString kColContract = QStringLiteral("قرارداد");
inline const QString kColField = QStringLiteral("فيلد");
inline const QString kColOld = QStringLiteral("مقدار قبلي");
inline const QString kColNew = QStringLiteral("مقدار جديد");

// Fields no screen names, or names as another field of its table is named.
inline const QString kBudgetKindField = QStringLiteral("نوع بودجه");
inline const QString kLineKindField = QStringLiteral("نوع رديف");
inline const QString kLineDeposit = QStringLiteral("سپرده");
inline const QString kLineRefund = QStringLiteral("استرداد");
inline const QString kLetterNumberField = QStringLiteral("شماره نامه");
inline const QString kLetterDateField = QStringLiteral("تاريخ نامه");

// More boxes and buttons.
inline const QString kCompany = QStringLiteral("شركت / شخص");
inline const QString kAction = QStringLiteral("عمل");
inline const QString kField = QStringLiteral("فيلد");
inline const QString kExport = QStringLiteral("Excel");

// The .xls export.
inline const QString kWritten = QStringLiteral("فايل «%1» ايجاد شد");
inline const QString kNotShown = QStringLiteral("ابتدا تاريخچه را نمايش دهيد");
inline const QString kNoPath = QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد");
inline const QString kNoFolder = QStringLiteral("پوشه «%1» ساخته نشد");
inline const QString kTooManyRows = QStringLiteral("فايل Excel بيش از %1 رديف نمي‌پذيرد؛ تاريخچه %2 رديف دارد");

} // namespace HistoryTexts
