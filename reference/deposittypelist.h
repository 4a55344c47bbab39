#pragma once

#include "codelist.h"

// The deposit types list (table noe_seporde). Codes are not tested for
// repetition; a save needs both a code and a title.
class DepositTypeList final : public CodeList
{
public:
    static inline const QString kTitle = QStringLiteral("نوع سپرده ها");
    static inline const QString kTitleCaption = QStringLiteral("عنوان");
    static inline const QString kMissing = QStringLiteral("لطفا اطلاعات را تکمیل کنید");

    static inline const QString kCodeField = QStringLiteral("cod");
    static inline const QString kTitleField = QStringLiteral("onvan");

    explicit DepositTypeList(Workstation &workstation);

protected:
    SaveResult saveNew(const QString &code, const QString &title) override;
    SaveResult saveEdit(const QString &code, const QString &title) override;

private:
    SaveResult store(const QString &code, const QString &title);
};
