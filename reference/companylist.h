#pragma once

#include "codelist.h"

// The companies list (table sherkat, read through the companies query):
// proposes the next code for a new company and refuses a code that another
// company already has, whether the list shows it or another workstation
// stored it since the list was read.
class CompanyList final : public CodeList
{
public:
    static inline const QString kTitle = QStringLiteral("ليست شركت ها / شخص");
    static inline const QString kNameCaption = QStringLiteral("عنوان شرکت/شخص");
    static inline const QString kCountCaption = QStringLiteral("تعداد ركورد ها :");
    static inline const QString kMissing = QStringLiteral("لطفا كد و نام شركت را وارد كنيد");
    static inline const QString kTaken = QStringLiteral("كد شركت تكراري ميباشد");

    static inline const QString kCodeField = QStringLiteral("cod_sherkat");
    static inline const QString kNameField = QStringLiteral("onvan_sherkat");
    static inline const QString kStrippedField = QStringLiteral("onvan_sherkat_like");

    explicit CompanyList(Workstation &workstation);

    // The code held when editing began.
    const QVariant &codeAtEdit() const { return m_codeAtEdit; }

protected:
    void proposeNew() override;
    void editBegun() override;
    SaveResult saveNew(const QString &code, const QString &title) override;
    SaveResult saveEdit(const QString &code, const QString &title) override;

private:
    // Whether a row read by this list holds the code.
    Status isTaken(int code, bool *taken);

    QVariant m_codeAtEdit;
};
