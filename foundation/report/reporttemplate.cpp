/*
 * Keeps placeholder contents keyed by element name; only names of named Text or Field elements,
 * listed in band order without duplicates, can be set.
 */
#include "reporttemplate.h"

QStringList ReportTemplate::placeholderNames() const
{
    QStringList out;
    for (const ReportBand &b : bands) {
        for (const ReportElement &e : b.elements) {
            if (!e.name.isEmpty() && (e.kind == ReportElement::Kind::Text || e.kind == ReportElement::Kind::Field)
                && !out.contains(e.name))
                out << e.name;
        }
    }
    return out;
}

Status ReportTemplate::setPlaceholder(const QString &element, const Placeholder &content)
{
    if (!placeholderNames().contains(element))
        return Status::failure(QStringLiteral("قالب گزارش «%1» جايي به نام «%2» ندارد").arg(name, element));
    // Setting a name again replaces its earlier content.
    m_placeholders.insert(element, content);
    return Status::success();
}

const Placeholder *ReportTemplate::placeholder(const QString &element) const
{
    const auto it = m_placeholders.constFind(element);
    // The pointer stays valid only until the placeholders change.
    return it == m_placeholders.cend() ? nullptr : &it.value();
}
