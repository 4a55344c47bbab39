#pragma once

#include "placeholder.h"
#include "reportelement.h"
#include "status.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QStringList>

#include <array>

struct ReportBand
{
    enum Kind { Title, PageHeader, Data, Summary, Count };

    double height = 0; // mm; a band of height 0 is absent
    QList<ReportElement> elements;

    bool isPresent() const { return height > 0; }
};

// One page design read from a template file, with the placeholders the
// screen has set. Lives as long as the screen that owns it: a placeholder
// keeps its content until it is set again.
class ReportTemplate
{
public:
    // List reports have a title band on the first page; letter reports repeat
    // their whole head (the page header) on every page.
    enum class Kind { List, Letter };

    QString name;
    Kind kind = Kind::List;
    QSizeF pageSize{210, 297}; // mm, already turned for landscape
    double margin = 10;        // mm on all four sides
    std::array<ReportBand, ReportBand::Count> bands;

    QSizeF printableSize() const { return {pageSize.width() - 2 * margin, pageSize.height() - 2 * margin}; }
    const ReportBand &band(ReportBand::Kind kind) const { return bands[kind]; }
    ReportBand &band(ReportBand::Kind kind) { return bands[kind]; }

    // Named text and field elements, which a screen may fill.
    QStringList placeholderNames() const;
    Status setPlaceholder(const QString &element, const Placeholder &content);
    void clearPlaceholder(const QString &element) { m_placeholders.remove(element); }
    const Placeholder *placeholder(const QString &element) const;

private:
    QHash<QString, Placeholder> m_placeholders;
};
