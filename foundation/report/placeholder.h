#pragma once

#include <QString>

// What a screen puts into a named text element of a template before showing
// it: a literal text, or a field of the organisation row that the layout
// reads when the report is laid out.
class Placeholder
{
public:
    enum class Kind { Literal, OrganisationField };

    static Placeholder literal(QString text) { return Placeholder(Kind::Literal, std::move(text)); }
    static Placeholder organisationField(QString field) { return Placeholder(Kind::OrganisationField, std::move(field)); }

    Kind kind() const { return m_kind; }
    // The literal text, or the name of the organisation field.
    const QString &content() const { return m_content; }

    bool operator==(const Placeholder &) const = default;

private:
    Placeholder(Kind kind, QString content) : m_kind(kind), m_content(std::move(content)) {}

    Kind m_kind;
    QString m_content;
};
