/*
 * Builds a report for a screen. The placeholders are stored in the ReportBook, the template is
 * laid out over the rows and the organisation fields, and a preview is loaded with the pages and
 * fonts. prepare stops at the first failing step and returns its Status. showReport shows that
 * failure, or runs the preview modally.
 */
#include "reportservice.h"

#include "messages.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"

ReportService::ReportService(ReportBook &book, Messages &messages, QWidget *parent)
    : m_book(book), m_messages(messages), m_parent(parent)
{
}

Status ReportService::prepare(const QString &templateName, const RecordSet &rows, const FieldLookup &organisation,
                              const QHash<QString, Placeholder> &placeholders, std::unique_ptr<ReportPreview> *out)
{
    // Placeholders are set in hash order. The first one that fails stops the loop, and those set
    // before it stay set.
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        if (Status st = m_book.setPlaceholder(templateName, it.key(), it.value()); !st.ok())
            return st;
    }
    ReportPages pages;
    if (Status st = m_book.layout(templateName, rows, organisation, &pages); !st.ok())
        return st;
    const ReportFonts fonts = ReportFonts::load();
    auto preview = std::make_unique<ReportPreview>(m_messages, m_parent);
    if (Status st = preview->showPages(pages, fonts); !st.ok())
        return st;
    *out = std::move(preview);
    // *out is written only here, so on any failure it keeps what it held.
    return Status::success();
}

bool ReportService::showReport(const QString &templateName, const RecordSet &rows, const FieldLookup &organisation,
                               const QHash<QString, Placeholder> &placeholders)
{
    std::unique_ptr<ReportPreview> preview;
    if (Status st = prepare(templateName, rows, organisation, placeholders, &preview); !st.ok()) {
        m_messages.failed(st);
        return false;
    }
    preview->exec();
    return true;
}
