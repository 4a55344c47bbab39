#pragma once

#include <QString>
#include <QStringList>

// Every text of the deposit lines screen, its bank panel, the printed list
// of deposit lines and the refund sheet, exactly as the office knows them.
namespace LinesTexts {

// Title line: the prefix, then the contract number, one blank and the company.
inline const QString kDepositTitle = QStringLiteral("ريز مبالغ سپرده قرارداد  ");
inline const QString kRefundTitle = QStringLiteral("ريز مبالغ استرداد قرارداد  ");

// Captions above the entry boxes and atop the columns, right to left.
inline const QString kDateCaption = QStringLiteral("تاریخ");
inline const QString kKindCaption = QStringLiteral("نوع سپرده");
inline const QString kDepositAmountCaption = QStringLiteral("مبلغ سپرده");
inline const QString kRefundAmountCaption = QStringLiteral("مبلغ استرداد");
inline const QString kCreditNumberCaption = QStringLiteral("شماره بستانکاری");
inline const QString kCreditRowCaption = QStringLiteral("ردیف بستانکاری");
inline const QString kCreditYearCaption = QStringLiteral("سال");
inline const QString kDocumentCaption = QStringLiteral("شماره سند");
inline const QString kTotalCaption = QStringLiteral("جمع :");

// The six deposit kinds, as lines store them and as the drop-down offers them.
inline const QStringList kDepositKinds = {
    QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بيمه"),
    QStringLiteral("سپرده ماليات"), QStringLiteral("سپرده خالص"),       QStringLiteral("سپرده مجدد"),
};

// The banks of the bank panel, in this order.
inline const QStringList kBanks = {
    QStringLiteral("ملي ايران"), QStringLiteral("تجارت"),       QStringLiteral("ملت"),
    QStringLiteral("صادرات"),    QStringLiteral("سپه"),         QStringLiteral("كشاورزي"),
    QStringLiteral("رفاه كارگران"), QStringLiteral("مسكن"),     QStringLiteral("انصار"),
    QStringLiteral("پارسيان"),   QStringLiteral("پاسارگاد"),    QStringLiteral("سامان"),
    QStringLiteral("دي"),        QStringLiteral("شهر"),         QStringLiteral("تات"),
    QStringLiteral("توسعه تعاون"), QStringLiteral("اقتصاد نوين"), QStringLiteral("ايران زمين"),
};

// Buttons, keys and the popup menu.
inline const QString kPrint = QStringLiteral("F12 چاپ ");
inline const QString kEdit = QStringLiteral("F6 ويرايش");
inline const QString kNew = QStringLiteral("F5  جديد ");
inline const QString kDelete = QStringLiteral("F7 حذف ");
inline const QString kExit = QStringLiteral("Esc  خروج ");
inline const QString kSave = QStringLiteral(" F2 ثبت ");
inline const QString kCancel = QStringLiteral(" Esc انصراف");
inline const QString kSearchEntry = QStringLiteral("جستجو");
inline const QString kF1Entry = QStringLiteral("f1");
inline const QString kOrderByCode = QStringLiteral("&مرتب سازي براساس - كد ");
inline const QString kOrderByCompany = QStringLiteral("&مرتب سازي براساس - شركت         ");

inline const QString kDeleteQuestion = QStringLiteral("آيا رکورد فعلي حذف شود ؟");

// The bank panel.
inline const QString kAccountCaption = QStringLiteral("شماره حساب :");
inline const QString kBankCaption = QStringLiteral("نام بانک :");
inline const QString kSheetButton = QStringLiteral("گزارش");
inline const QString kPanelCancel = QStringLiteral(" انصراف");

// The printed list of deposit lines: heading prefix, contract, the middle part, company.
inline const QString kListTemplate = QStringLiteral("lines_list");
inline const QString kListHeading = QStringLiteral("ليست مبالغ سپرده قرارداد  ");
inline const QString kListHeadingCompany = QStringLiteral("  شرکت  ");

// The refund sheet.
inline const QString kSheetTemplate = QStringLiteral("refund_sheet");
inline const QString kSheetHeading = QStringLiteral(" برگ استرداد سپرده - ");
inline const QString kSheetContractGap = QStringLiteral("  ");
// Row labels of the sheet, in the order of kDepositKinds.
inline const QStringList kSheetRows = {
    QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بیمه"),
    QStringLiteral("سپرده مالیات"), QStringLiteral("سپرده خالص"),       QStringLiteral("سپرده مجدد"),
};

} // namespace LinesTexts
