/*
 * Persian captions, labels and menu entries of the deposit search window, kept character for
 * character. Some use the Arabic form of a letter and others the Persian form (kByKind against
 * kByDeposit), so retyping one can change what matches or compares equal. kKindOwned and kKindCost
 * hold the same text as the two kind items the ageing window lists. kDepositAmount and
 * kRefundAmount end in a space after the colon, unlike the other labels. kPick, kSearch and
 * kCancel carry the key names F1, F9 and Esc inside their text.
 */
#pragma once
#include <QString>

// The texts of the deposit search, exactly as the office knows them.
namespace SearchTexts {
inline const QString kCaption = QStringLiteral("جستجو در لیست سپرده ها");
inline const QString kPrompt = QStringLiteral("شرط مورد نظر را انتخاب کنيد ؟");
inline const QString kKind = QStringLiteral("نوع سپرده :");
inline const QString kContract = QStringLiteral("شماره قرارداد :");
inline const QString kCompany = QStringLiteral("شرکت / شخص :");
inline const QString kDepositAmount = QStringLiteral("مبلغ سپرده : ");
inline const QString kRefundAmount = QStringLiteral("مبلغ استرداد : ");
inline const QString kDateFrom = QStringLiteral("از تاريخ قرارداد :");
inline const QString kDateTo = QStringLiteral("لغايت");
inline const QString kKindOwned = QStringLiteral("تملک");
inline const QString kKindCost = QStringLiteral("هزينه ای");
inline const QString kPick = QStringLiteral("F1");
inline const QString kPrint = QStringLiteral("چاپ اطلاعات");
inline const QString kShowForm = QStringLiteral("نمايش فرم");
inline const QString kSearch = QStringLiteral("جستجو F9 ");
inline const QString kCancel = QStringLiteral("انصراف Esc");
inline const QString kRefused = QStringLiteral("سطح دستيابي شما محدود است");

// Grid captions.
inline const QString kColKind = QStringLiteral("نوع سپرده");
inline const QString kColContract = QStringLiteral("شماره قرارداد");
inline const QString kColDate = QStringLiteral("تاریخ قرارداد");
inline const QString kColCompany = QStringLiteral("شرکت / شخص");
inline const QString kColDeposit = QStringLiteral("مبلغ سپرده");
inline const QString kColRefund = QStringLiteral("مبلغ استرداد");
inline const QString kColNotes = QStringLiteral("توضیحات");

// Order menu.
inline const QString kByKind = QStringLiteral("بترتيب - نوع سپرده");
inline const QString kByContract = QStringLiteral("بترتيب- شماره قرارداد");
inline const QString kByDate = QStringLiteral("بترتيب - تاریخ قرارداد");
inline const QString kByCompany = QStringLiteral("بترتيب - شرکت/شخص");
inline const QString kByDeposit = QStringLiteral("بترتیب - مبلغ سپرده");
inline const QString kByRefund = QStringLiteral("بترتیب - مبلغ استرداد");
inline const QString kById = QStringLiteral("بترتيب ID");
} // namespace SearchTexts
