/*
 * The Persian texts of the ageing report and its window: the report's caption, the four spans of
 * years held, its column titles, its failure messages, the criteria lines under the title, the
 * chart's title and legend, and the window's labels and buttons. Each is an inline constant, so
 * every file that includes this header shares one object per text. Texts with %1 or %2 are meant
 * to be filled by QString::arg().
 */
#pragma once
#include <QString>

// Texts of the ageing report and its window.
namespace AgeingTexts {

// kWindowTitle further down is initialised from this constant. Both are inline variables defined
// in this order in every file that includes the header, so kCaption is always built first.
inline const QString kCaption = QStringLiteral("گزارش سپرده هاي نگهداري شده بر حسب مدت");
// The spans of years a deposit has been held, in rising order: less than one, one to two, two to
// five, over five.
inline const QString kUnderOne = QStringLiteral("کمتر از 1 سال");
inline const QString kOneToTwo = QStringLiteral("1 تا 2 سال");
inline const QString kTwoToFive = QStringLiteral("2 تا 5 سال");
inline const QString kOverFive = QStringLiteral("بيش از 5 سال");
// The heading of the deposits whose date could not be placed in any of the four spans above.
inline const QString kUnreadable = QStringLiteral("تاريخ نامعتبر");
inline const QString kHeld = QStringLiteral("جمع مانده");
inline const QString kDormant = QStringLiteral("راکد");
inline const QString kContract = QStringLiteral("شماره قرارداد");
inline const QString kCompany = QStringLiteral("شرکت / شخص");
inline const QString kBudgetKind = QStringLiteral("نوع بودجه");
inline const QString kDepositKind = QStringLiteral("نوع سپرده");
inline const QString kTotal = QStringLiteral("جمع");

inline const QString kBadDormantYears =
    QStringLiteral("تعداد سال هاي بدون گردش بايد عدد صحيح بزرگتر از صفر باشد");
inline const QString kNoAsOfDate = QStringLiteral("تاريخ جاري سيستم «%1» تاريخ معتبري نيست");
// %1 is the row number in the deposit lines table whose amount is not a whole number;
// kNegativeAmount fills %1 the same way.
inline const QString kBadAmount = QStringLiteral("مبلغ رديف %1 جدول ريز سپرده ها عدد صحيح نيست");
inline const QString kNegativeAmount = QStringLiteral("مبلغ رديف %1 جدول ريز سپرده ها منفي است");
// %1 names the total that grew past what can be held; the message itself says the report was not
// built.
inline const QString kOverflow = QStringLiteral("جمع مبالغ %1 از حد قابل نگهداري بيشتر است؛ گزارش ساخته نشد");
inline const QString kTooManyKinds = QStringLiteral("تعداد انواع سپرده يا بودجه در جدول ريز سپرده ها بيش از حد است");
// %1: what was typed in the as-of box.
inline const QString kBadAsOfDate =
    QStringLiteral("«%1» تاريخ درستي نيست؛ تاريخ گزارش را به صورت سال/ماه/روز مانند 1404/12/29 بنويسيد");
inline const QString kAsOfCaption = QStringLiteral("تا تاريخ");
inline const QString kNotRun = QStringLiteral("ابتدا گزارش را نمايش دهيد");
inline const QString kNoPath = QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد");
inline const QString kNoFolder = QStringLiteral("پوشه «%1» ساخته نشد");
// %1 is the most rows an Excel file takes and %2 the rows the report has.
inline const QString kTooManyRows = QStringLiteral("فايل Excel بيش از %1 رديف نمي‌پذيرد؛ گزارش %2 رديف دارد");

// One line per criterion in use, each with its value as %1; the dormant line's %1 is the number of
// years without movement.
inline const QString kCriteriaDate = QStringLiteral("تا تاريخ %1");
inline const QString kCriteriaKind = QStringLiteral("نوع بودجه: %1");
inline const QString kCriteriaCompany = QStringLiteral("شرکت / شخص: %1");
inline const QString kCriteriaDormant = QStringLiteral("راکد: بدون گردش در %1 سال اخير");

// %1 is the year the chart covers.
inline const QString kChartTitle = QStringLiteral("سپرده هاي دريافتي و مسترد شده بر حسب ماه - سال %1");
// The chart page's number: %1 the page, %2 of how many.
inline const QString kChartPageNumber = QStringLiteral("صفحه : %1 از : %2");
inline const QString kReceived = QStringLiteral("دريافتي");
inline const QString kRefunded = QStringLiteral("مسترد شده");

// The window.
inline const QString kWindowTitle = kCaption;
inline const QString kBudgetKindLabel = QStringLiteral("نوع بودجه :");
inline const QString kCompanyLabel = QStringLiteral("شرکت / شخص :");
inline const QString kDormantLabel = QStringLiteral("سال هاي بدون گردش :");
inline const QString kShow = QStringLiteral("نمايش");
inline const QString kPrint = QStringLiteral("چاپ");
inline const QString kExport = QStringLiteral("ايجاد فايل Excel");
inline const QString kClose = QStringLiteral("بستن");
inline const QString kPathLabel = QStringLiteral("مسير فايل :");
inline const QString kBrowse = QStringLiteral("...");
// %1 is the number of contracts, %2 how many of them are dormant and %3 the total held.
inline const QString kSummary = QStringLiteral("%1 قرارداد، %2 راکد؛ جمع مانده: %3");
inline const QString kWritten = QStringLiteral("فايل «%1» ايجاد شد");

} // namespace AgeingTexts
