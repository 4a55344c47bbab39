#pragma once

#include <QString>
#include <QStringList>

// Every text of the deposit register and of its printed list, exactly as
// the office knows them (Arabic-form letters, spacing and all).
namespace RegisterTexts {

inline const QString kHeading = QStringLiteral("سپرده ها");

// Captions of the entry boxes.
inline const QString kBudgetKindCaption = QStringLiteral("نوع سپرده :");
inline const QString kContractCaption = QStringLiteral("شماره قرارداد :");
inline const QString kContractDateCaption = QStringLiteral("تاريخ قرارداد : ");
inline const QString kSubjectCaption = QStringLiteral("موضوع  قرارداد :");
inline const QString kCompanyCaption = QStringLiteral("شرکت / شخص :");
inline const QString kDepositTotalCaption = QStringLiteral("مبلغ سپرده :");
inline const QString kRefundTotalCaption = QStringLiteral("مبلغ استرداد :");
inline const QString kDescriptionCaption = QStringLiteral("توضيحات :");

// The budget kinds offered by the drop-down box.
inline const QString kBudgetCapital = QStringLiteral("تملک");
inline const QString kBudgetCurrent = QStringLiteral("هزينه ای");
inline const QStringList kBudgetKinds = {kBudgetCapital, kBudgetCurrent};

// Columns of the list.
inline const QString kBudgetKindColumn = QStringLiteral("نوع سپرده");
inline const QString kContractColumn = QStringLiteral("شماره قرارداد");
inline const QString kContractDateColumn = QStringLiteral("تاریخ قرارداد");
inline const QString kSubjectColumn = QStringLiteral("موضوع قرارداد");
inline const QString kCompanyColumn = QStringLiteral("نام شرکت/شخص");
inline const QString kDepositTotalColumn = QStringLiteral("مبلغ سپرده");
inline const QString kRefundTotalColumn = QStringLiteral("مبلغ استرداد");
// A contract's total of its lines past the amounts' digits (the lines screen says the same).
inline const QString kTotalTooLarge = QStringLiteral("جمع مبالغ «%1» از %2 رقم بيشتر مي شود و ثبت نمي شود");
inline const QString kDescriptionColumn = QStringLiteral("توضیحات");
// Not a column: how the company's code is named in messages.
inline const QString kCompanyCodeColumn = QStringLiteral("کد شرکت");

// Buttons; the key of each is its shortcut.
inline const QString kPrint = QStringLiteral("F12 چاپ ");
inline const QString kSearch = QStringLiteral("F9 جستجو");
inline const QString kEdit = QStringLiteral("F6 ويرايش");
inline const QString kNew = QStringLiteral("F5  جديد ");
inline const QString kDelete = QStringLiteral("F7 حذف ");
inline const QString kExit = QStringLiteral("Esc  خروج ");
inline const QString kSave = QStringLiteral(" F2 ثبت ");
inline const QString kCancel = QStringLiteral(" Esc انصراف");
inline const QString kPick = QStringLiteral("F1");

inline const QString kIncomplete = QStringLiteral("لطفا اطلاعات را تکمیل کنید");
inline const QString kDeleteQuestion = QStringLiteral("آيا رکورد فعلي حذف شود ؟");

// The printed list.
inline const QString kReportTemplate = QStringLiteral("register_list");
inline const QString kReportHeading = QStringLiteral("لیست سپرده ها");

} // namespace RegisterTexts
