#pragma once

#include <QString>
#include <QStringList>

// What a screen puts into a named text element of a template before showing
// it: a literal text, or a field of the organisation row that the layout
// reads when the report is laid out.
class Placeholder
{
public:
    enum class Kind { Literal, OrganisationField };

    static Placeholder literal(QString text) { return Placeholder(Kind::Literal, std::move(text)); }
    static Placeholder organisationField(QString field) { return Placeholder(Kind::OrganisationField, std::move(field)); }
    // A literal the program composes of stored texts joined by `gap`, such
    // as a contract's number and date: the layout sets each part apart from
    // the others, so a part in Latin letters keeps its place in the
    // right-to-left line.
    static Placeholder isolatedParts(QStringList parts, QString gap)
    {
        Placeholder p(Kind::Literal, parts.join(gap));
        p.m_parts = std::move(parts);
        p.m_gap = std::move(gap);
        return p;
    }

    Kind kind() const { return m_kind; }
    // The literal text (the parts joined), or the name of the organisation field.
    const QString &content() const { return m_content; }
    bool isolates() const { return !m_parts.isEmpty(); }
    const QStringList &parts() const { return m_parts; }
    const QString &gap() const { return m_gap; }

    bool operator==(const Placeholder &) const = default;

private:
    Placeholder(Kind kind, QString content) : m_kind(kind), m_content(std::move(content)) {}

    Kind m_kind;
    QString m_content;
    QStringList m_parts;
    QString m_gap;
};
