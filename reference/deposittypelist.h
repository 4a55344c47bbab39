#pragma once

#include "codelist.h"

// The deposit types list (table noe_seporde). A save needs both a code and
// a title; a new code, or a code changed in editing, that another deposit
// type holds in the database at the save is refused.
class DepositTypeList final : public CodeList
{
public:
    static inline const QString kTitle = QStringLiteral("نوع سپرده ها");
    static inline const QString kTitleCaption = QStringLiteral("عنوان");
    static inline const QString kMissing = QStringLiteral("لطفا اطلاعات را تکمیل کنید");
    // Bad input (not in the office's own texts), worded as the companies list's.
    static inline const QString kTaken = QStringLiteral("كد نوع سپرده تكراري ميباشد");

    static inline const QString kCodeField = QStringLiteral("cod");
    static inline const QString kTitleField = QStringLiteral("onvan");

    explicit DepositTypeList(Workstation &workstation);

protected:
    SaveResult saveNew(const QString &code, const QString &title) override;
    SaveResult saveEdit(const QString &code, const QString &title) override;

private:
    SaveResult store(const QString &code, const QString &title);
};
