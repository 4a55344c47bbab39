#include "deposittypelist.h"

#include "codetext.h"

namespace {

CodeList::Definition listDefinition()
{
    CodeList::Definition d;
    d.list = ListReport::List::DepositTypes;
    d.title = DepositTypeList::kTitle;
    d.titleCaption = DepositTypeList::kTitleCaption;
    d.codeField = DepositTypeList::kCodeField;
    d.titleField = DepositTypeList::kTitleField;
    d.titleWidth = 100;
    d.codeCriterion.prefix = QStringLiteral("cod = ");
    d.codeCriterion.form = FilterBuilder::Form::BareEquality;
    d.titleCriterion.prefix = QStringLiteral("onvan  Like  ");
    d.titleCriterion.form = FilterBuilder::Form::Contains;
    return d;
}

} // namespace

DepositTypeList::DepositTypeList(Workstation &workstation) : CodeList(workstation, listDefinition()) {}

CodeList::SaveResult DepositTypeList::saveNew(const QString &code, const QString &title)
{
    return store(code, title);
}

CodeList::SaveResult DepositTypeList::saveEdit(const QString &code, const QString &title)
{
    return store(code, title);
}

CodeList::SaveResult DepositTypeList::store(const QString &code, const QString &title)
{
    if (code.trimmed().isEmpty() || title.isEmpty())
        return notice(kMissing);
    if (const QString bad = badInput(code, title); !bad.isEmpty())
        return notice(bad);
    RecordSet &r = rows();
    const int number = *CodeText::parse(code);
    // A code kept in editing is not checked again: rows stored with one
    // code before it was checked can still be renamed.
    const QVariant before = r.value(kCodeField);
    const bool newCode = mode() == Mode::New || before.isNull() || before.toInt() != number;
    Status st = r.setValue(kCodeField, number);
    if (st.ok())
        st = r.setValue(kTitleField, title);
    bool taken = false;
    if (st.ok())
        st = newCode ? postCheckingCode(number, &taken) : r.post();
    if (taken)
        return notice(kTaken); // what was typed stays in the boxes
    if (!st.ok())
        return failure(st);
    const QVariant id = r.value(Schema::kKey);
    setMode(Mode::Browse);
    if (Status again = r.refresh(); !again.ok())
        return failure(again);
    // The stored row stays current after the list is read again.
    r.locate(Schema::kKey, id);
    return stored(true);
}
