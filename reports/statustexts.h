#pragma once
#include <QString>

// The texts of the two status dialogs and their reports.
namespace StatusTexts {
inline const QString kContractCaption = QStringLiteral("وضعیت سپرده قرارداد خاص");
inline const QString kCompanyCaption = QStringLiteral("وضعیت سپرده شرکت خاص");
inline const QString kPrompt = QStringLiteral("لطفا اطلاعات را تکمیل کنيد ؟");
inline const QString kContractLabel = QStringLiteral("شماره قرارداد :");
inline const QString kCompanyLabel = QStringLiteral("شرکت / شخص :");
inline const QString kPick = QStringLiteral("F1");
inline const QString kAccept = QStringLiteral("قبول &Enter");
inline const QString kCancel = QStringLiteral("انصراف &Esc");
inline const QString kContractEmpty = QStringLiteral("لطفا شماره قرارداد را وارد کنيد");
inline const QString kCompanyEmpty = QStringLiteral("لطفا شرکت مورد نظر را وارد کنيد");
// Report headings, around the fields of the first listed row.
inline const QString kContractHeadingStart = QStringLiteral(" لیست سپرده ها ( ");
inline const QString kContractHeadingMiddle = QStringLiteral(" ) قرارداد  : ");
inline const QString kCompanyHeadingStart = QStringLiteral(" لیست سپرده ها - ");
} // namespace StatusTexts
