/*
 * Supplies the three pick-dialog definitions and runs the record set of one of them. Each
 * definition names a table, an optional order, the shown code and name fields, and how each filter
 * box becomes a condition. open starts from empty box texts and no filter. setCriteria stores the
 * texts and installs the built filter only while the rows are open. close cancels, drops the
 * filter and closes. Because open clears the stored texts, criteria set before open never take
 * effect.
 */
#include "picklist.h"

#include "codetext.h"

namespace {

// Only the prefix and form are filled here; the value is left empty so builtFilter can set it from
// the current box text on each build.
FilterBuilder::Criterion criterion(const char *prefix, FilterBuilder::Form form)
{
    FilterBuilder::Criterion c;
    c.prefix = QString::fromUtf8(prefix);
    c.form = form;
    return c;
}

} // namespace

PickList::Definition PickList::contracts()
{
    Definition d;
    d.table = QStringLiteral("seporde");
    d.codeField = QStringLiteral("gharardad");
    d.nameField = QStringLiteral("onvan_sherkat");
    // Contract codes are compared as quoted text, while deposit types and companies compare bare
    // codes.
    d.codeCriterion = criterion("gharardad = ", FilterBuilder::Form::QuotedEquality);
    d.nameCriterion = criterion("onvan_sherkat  Like  ", FilterBuilder::Form::Contains);
    return d;
}

PickList::Definition PickList::depositTypes()
{
    Definition d;
    d.table = QStringLiteral("noe_seporde");
    d.codeField = QStringLiteral("cod");
    d.nameField = QStringLiteral("onvan");
    d.codeCriterion = criterion("cod = ", FilterBuilder::Form::BareEquality);
    d.nameCriterion = criterion("onvan  Like  ", FilterBuilder::Form::Contains);
    return d;
}

PickList::Definition PickList::companies()
{
    Definition d;
    d.table = QStringLiteral("sherkat");
    // Only this definition sets an ordering; the other two leave orderBy empty and read in table
    // order.
    d.orderBy = QStringLiteral("cod_sherkat");
    d.codeField = QStringLiteral("cod_sherkat");
    d.nameField = QStringLiteral("onvan_sherkat");
    d.codeCriterion = criterion("cod_sherkat = ", FilterBuilder::Form::BareEquality);
    d.nameCriterion = criterion("onvan_sherkat  Like  ", FilterBuilder::Form::Contains);
    return d;
}

// m_rows reads m_def.table and m_def.orderBy, which works because m_def is declared, and so moved
// in, before m_rows.
PickList::PickList(Database &db, Definition definition)
    : m_def(std::move(definition)), m_rows(db, m_def.table, m_def.orderBy)
{
}

Status PickList::open()
{
    // The boxes are emptied together with the filter so that a later builtFilter starts from the
    // same blank state as the unfiltered read.
    m_code.clear();
    m_name.clear();
    m_rows.clearFilter();
    return m_rows.open();
}

void PickList::close()
{
    // Pending changes are cancelled before the filter is cleared and the table closed.
    m_rows.cancel();
    m_rows.clearFilter();
    m_rows.close();
}

Status PickList::reread()
{
    // The record set keeps its filter text across a fresh read.
    m_rows.close();
    return m_rows.open();
}

QString PickList::builtFilter() const
{
    FilterBuilder::Criterion code = m_def.codeCriterion;
    // Only the code text passes through CodeText::asciiDigits; the name text is used as typed. The
    // code criterion goes first and the name criterion second.
    code.value = CodeText::asciiDigits(m_code);
    FilterBuilder::Criterion name = m_def.nameCriterion;
    name.value = m_name;
    return FilterBuilder::build({code, name});
}

Status PickList::setCriteria(const QString &code, const QString &name)
{
    m_code = code;
    m_name = name;
    // While the table is closed only the texts are kept and success is returned.
    if (!m_rows.isOpen())
        return Status::success();
    return m_rows.setFilter(builtFilter());
}

QVariant PickList::chosen(const QString &field) const
{
    // With no current row, as in an empty table or a filter matching nothing, an invalid QVariant
    // is returned; callers turn it into empty values.
    if (!m_rows.hasCurrent())
        return {};
    return m_rows.value(field);
}
