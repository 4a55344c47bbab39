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
// One workstation at a time makes refund requests (RefundLock).
inline const QString kHeldElsewhere = QStringLiteral("درخواست استرداد سپرده هم اكنون در كامپيوتر «%1» به دست كاربر «%2» باز است؛ "
                                                     "پس از بستن آن دوباره امتحان كنيد");
inline const QString kTakenOver = QStringLiteral("درخواست استرداد سپرده ديگر در اختيار اين كامپيوتر نيست و اين كار ثبت نشد؛ "
                                                 "صفحه را ببنديد و دوباره باز كنيد");
inline const QString kNoLockTable = QStringLiteral("پايگاه داده جدول refund_lock را ندارد؛ آن را با deposit-admin init به روز كنيد");
inline const QString kBadLetterDate = QStringLiteral("لطفا تاریخ نامه را بصورت صحصح وارد کنید");

// Grid captions, left to right.
inline const QString kAmountColumn = QStringLiteral("مبلغ سپرده");
inline const QString kCreditNumberColumn = QStringLiteral("شماره بستانکاری");
inline const QString kDepositorColumn = QStringLiteral("عنوان سپرده گذار");
inline const QString kTickColumn = QStringLiteral("...");

// Our own wording for a refund past what is left of a deposit: one line per
// such deposit, then the question, asked before anything is recorded.
inline const QString kBeyondDeposit = QStringLiteral("استرداد اين سپرده ها از مانده آنها بيشتر است:\n%1");
inline const QString kRecordBeyond = QStringLiteral("آيا استرداد آنها ثبت شود ؟");
// Contract, depositor and deposit kind (the parts there are), joined by kPartsJoint.
inline const QString kBeyondLine = QStringLiteral("قرارداد %1 : استرداد %2 ، مانده %3");
inline const QString kPartsJoint = QStringLiteral(" - ");
// And for ticked lines whose budget kind is not the one the request is made
// for: they stay in the letter or the file, and the user is told which they are.
inline const QString kOtherBudgetKind = QStringLiteral("نوع سپرده اين سطرها «%1» نيست و در درخواست آمده اند:\n%2");
// Contract, depositor, amount, the line's own budget kind.
inline const QString kOtherBudgetKindLine = QStringLiteral("قرارداد %1 : %2");
inline const QString kNoBudgetKind = QStringLiteral("(بدون نوع)");

// Our own wording for filter boxes that hold something other than a number.
inline const QString kCreditNumberNotNumber = QStringLiteral("شماره بستانکاری بايد عدد باشد");
inline const QString kAmountNotNumber = QStringLiteral("مبلغ سپرده بايد عدد باشد");

} // namespace RefundTexts
