#pragma once

#include "fieldlookup.h"
#include "placeholder.h"
#include "status.h"

#include <QHash>
#include <QString>

#include <memory>

class Messages;
class QWidget;
class RecordSet;
class ReportBook;
class ReportPreview;

// What a screen calls to print: fills the placeholders it gives (they stay
// set for later showings), lays the report out over the visible rows of its
// record set and the organisation row, and opens the preview modally at
// 100 %. The record set is only read; its filter stays as it was.
//
//   ReportService reports(book, ws.messages(), this);
//   reports.showReport(QStringLiteral("sample_list"), rows, fieldsOf(ws.organisation()),
//                      {{QStringLiteral("heading"), Placeholder::literal(heading)}});
class ReportService
{
public:
    ReportService(ReportBook &book, Messages &messages, QWidget *parent = nullptr);

    // False when the report could not be made; the reason has been shown.
    bool showReport(const QString &templateName, const RecordSet &rows, const FieldLookup &organisation,
                    const QHash<QString, Placeholder> &placeholders = {});

    // The same up to the preview, which the caller shows.
    Status prepare(const QString &templateName, const RecordSet &rows, const FieldLookup &organisation,
                   const QHash<QString, Placeholder> &placeholders, std::unique_ptr<ReportPreview> *out);

    ReportBook &book() { return m_book; }

private:
    ReportBook &m_book;
    Messages &m_messages;
    QWidget *m_parent;
};
