/*
 * Lists the riz_seporde lines of one contract or one company and lays them out through ReportBook.
 * The Kind picks the key field, the template and the empty-box message. open() reads the masolin
 * profile row, which feeds the organisation lookup during layout. layout() opens the profile when
 * needed, then builds the exact-match filter and reads the lines. After that it sets the heading
 * placeholder from the first line and hands the lines and the lookup to the book.
 */
#include "statusreport.h"

#include "filterbuilder.h"
#include "placeholder.h"
#include "reportbook.h"
#include "statustexts.h"
#include "workstation.h"

StatusReport::StatusReport(Workstation &workstation, Kind kind) : m_ws(workstation), m_kind(kind) {}

StatusReport::~StatusReport() = default;

QString StatusReport::templateName() const
{
    return m_kind == Kind::Contract ? QStringLiteral("contract_status") : QStringLiteral("company_status");
}

QString StatusReport::keyField() const
{
    return m_kind == Kind::Contract ? QStringLiteral("gharardad") : QStringLiteral("onvan_sherkat");
}

QString StatusReport::emptyMessage() const
{
    return m_kind == Kind::Contract ? StatusTexts::kContractEmpty : StatusTexts::kCompanyEmpty;
}

QString StatusReport::filterText() const
{
    // An apostrophe is doubled inside the quotes, so it is matched as typed.
    return keyField() + QStringLiteral(" = ") + FilterBuilder::quote(m_text);
}

Status StatusReport::open()
{
    // Closes both record sets first, so a second open starts from a fresh profile set.
    close();
    m_profile = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("masolin"));
    if (Status st = m_profile->open(); !st.ok())
        return st;
    // Puts the profile on its first row so the lookup in layout() has a current row to read.
    m_profile->first();
    return Status::success();
}

void StatusReport::close()
{
    if (m_profile)
        m_profile->close();
    if (m_lines)
        m_lines->close();
}

QString StatusReport::heading() const
{
    // With no lines read yet or none found, each field reads empty and the heading keeps only its
    // fixed texts.
    const bool any = m_lines && m_lines->count() > 0;
    auto first = [&](const QString &field) {
        return any ? m_lines->valueAt(0, m_lines->fieldIndex(field)).toString() : QString();
    };
    if (m_kind == Kind::Contract)
        return StatusTexts::kContractHeadingStart + first(QStringLiteral("onvan_sherkat"))
               + StatusTexts::kContractHeadingMiddle + first(QStringLiteral("gharardad"));
    return StatusTexts::kCompanyHeadingStart + first(QStringLiteral("onvan_sherkat"));
}

Status StatusReport::layout(ReportBook &book, ReportPages *out)
{
    // Returns before m_lines is touched, so the previous lines and their heading stay.
    if (m_text.isEmpty())
        return Status::failure(emptyMessage());
    if (!m_profile || !m_profile->isOpen()) {
        if (Status st = open(); !st.ok())
            return st;
    }
    const QString filter = filterText();
    auto lines = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("riz_seporde"));
    // The same filter is given as the read condition before opening and as the filter after it.
    if (Status st = lines->setReadCondition(filter); !st.ok())
        return st;
    if (Status st = lines->open(); !st.ok())
        return st;
    if (Status st = lines->setFilter(filter); !st.ok())
        return st;
    // m_lines is replaced only after all three steps succeed. Any earlier failure keeps the lines
    // of the last print.
    m_lines = std::move(lines);
    // heading() runs after the move, so it reads the first row of the new lines.
    if (Status st = book.setPlaceholder(templateName(), QStringLiteral("heading"), Placeholder::literal(heading()));
        !st.ok())
        return st;
    const RecordSet *profile = m_profile.get();
    // Captures the raw profile pointer, so m_profile must stay open until book.layout returns.
    // With no current row the lookup gives a null QVariant.
    const FieldLookup organisation = [profile](const QString &field) {
        return profile->hasCurrent() ? profile->value(field) : QVariant();
    };
    return book.layout(templateName(), *m_lines, organisation, out);
}
