/*
 * Gives the companies list its definition and its save rules. proposeNew fills a new row's code
 * with one more than the last row's code. saveNew and saveEdit check the input with badInput, look
 * for the code among the rows this list reads through isTaken, then post through postCheckingCode,
 * so a code stored elsewhere in the meantime is refused too. editBegun keeps the row's code, which
 * lets saveEdit store a name change without any code check.
 */
#include "companylist.h"

#include "codetext.h"

#include <limits>

namespace {

CodeList::Definition listDefinition()
{
    CodeList::Definition d;
    d.list = ListReport::List::Companies;
    d.title = CompanyList::kTitle;
    d.titleCaption = CompanyList::kNameCaption;
    d.codeField = CompanyList::kCodeField;
    d.titleField = CompanyList::kNameField;
    d.titleWidth = 100;
    // The code criterion compares against a quoted value, while the title criterion searches the
    // onvan_sherkat_like column with stripBlanks set.
    d.codeCriterion.prefix = QStringLiteral("cod_sherkat =");
    d.codeCriterion.form = FilterBuilder::Form::QuotedEquality;
    d.titleCriterion.prefix = QStringLiteral("onvan_sherkat_like  like ");
    d.titleCriterion.form = FilterBuilder::Form::Contains;
    d.titleCriterion.stripBlanks = true;
    d.countCaption = CompanyList::kCountCaption;
    return d;
}

} // namespace

CompanyList::CompanyList(Workstation &workstation) : CodeList(workstation, listDefinition()) {}

void CompanyList::proposeNew()
{
    // The row that was last before the append, in the list's current order.
    RecordSet &r = rows();
    qint64 last = 0;
    if (r.count() > 0) {
        bool ok = false;
        // The last row's code is read as text; a non-number counts as 0, which proposes 1. A last
        // code of 41 proposes 42.
        last = r.valueAt(r.count() - 1, r.fieldIndex(kCodeField)).toString().toLongLong(&ok);
        if (!ok)
            last = 0;
    }
    // At int's maximum no code is proposed, because last + 1 would not fit.
    if (last < std::numeric_limits<int>::max())
        (void)r.setValue(kCodeField, int(last + 1));
}

void CompanyList::editBegun()
{
    m_codeAtEdit = rows().value(kCodeField);
}

Status CompanyList::isTaken(int code, bool *taken)
{
    FilterBuilder::Criterion c;
    c.prefix = QStringLiteral("cod_sherkat = ");
    c.form = FilterBuilder::Form::BareEquality;
    c.value = QString::number(code);
    // The check filters this list's own rows instead of querying the table, and the filter is
    // cleared even when it fails. Callers therefore append or locate the row again afterwards.
    Status st = rows().setFilter(FilterBuilder::piece(c));
    *taken = st.ok() && rows().count() > 0;
    rows().clearFilter();
    return st;
}

CodeList::SaveResult CompanyList::saveNew(const QString &code, const QString &title)
{
    if (const QString bad = badInput(code, title); !bad.isEmpty())
        return notice(bad);
    // value_or(0) turns an unparsable or empty code into 0, so empty and non-positive codes both
    // get kMissing.
    const int number = CodeText::parse(code).value_or(0);
    if (number <= 0 || title.trimmed().isEmpty())
        return notice(kMissing);

    RecordSet &r = rows();
    // The pending row is dropped before filtering, and every path after the check appends a fresh
    // row, so the list stays in new mode.
    r.cancel();
    bool taken = false;
    if (Status st = isTaken(number, &taken); !st.ok()) {
        (void)r.append();
        return failure(st);
    }
    if (taken) {
        // A fresh row: what was typed is not kept.
        (void)r.append();
        return notice(kTaken, true);
    }
    Status st = r.append();
    if (st.ok())
        st = r.setValue(kCodeField, number);
    if (st.ok())
        st = r.setValue(kNameField, title);
    if (st.ok())
        st = postCheckingCode(number, &taken);
    if (taken) {
        // Stored meanwhile by another workstation: refused as a code the
        // list shows, with a fresh row.
        r.cancel();
        (void)r.append();
        return notice(kTaken, true);
    }
    if (!st.ok())
        return failure(st);
    setMode(Mode::Browse);
    // Read again, in code order, and show the highest code.
    if (Status again = r.refresh(); !again.ok())
        return failure(again);
    r.last();
    return stored(false);
}

CodeList::SaveResult CompanyList::saveEdit(const QString &code, const QString &title)
{
    if (const QString bad = badInput(code, title); !bad.isEmpty())
        return notice(bad);
    const std::optional<int> number = CodeText::parse(code);
    RecordSet &r = rows();
    const QVariant id = r.value(Schema::kKey);

    // The code is compared with the one the row had when editing began, not with the pending
    // value.
    if (number && !m_codeAtEdit.isNull() && *number == m_codeAtEdit.toInt()) {
        // The code is unchanged: the name is stored as it is, even empty.
        Status st = r.setValue(kNameField, title);
        if (st.ok())
            st = r.post();
        if (!st.ok())
            return failure(st);
        setMode(Mode::Browse);
        return stored(false);
    }
    if (!number || *number <= 0)
        return notice(kMissing);

    // The edit is cancelled for the filtered check, then the row is found again by its key and
    // editing starts over, whatever the check found.
    r.cancel();
    bool taken = false;
    const Status checked = isTaken(*number, &taken);
    r.locate(Schema::kKey, id);
    (void)r.edit();
    if (!checked.ok())
        return failure(checked);
    if (taken) {
        // The row shows its stored values again.
        return notice(kTaken, true);
    }
    Status st = r.setValue(kCodeField, *number);
    if (st.ok())
        st = r.setValue(kNameField, title);
    if (st.ok())
        st = postCheckingCode(*number, &taken);
    if (taken) {
        // Stored meanwhile by another workstation: the row shows its stored values again.
        r.cancel();
        r.locate(Schema::kKey, id);
        (void)r.edit();
        return notice(kTaken, true);
    }
    if (!st.ok())
        return failure(st);
    setMode(Mode::Browse);
    return stored(false);
}
