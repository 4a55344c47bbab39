/*
 * Holds report templates read from a folder of JSON files, named without their ".json" suffix.
 * get() reads a template on its first request and keeps it in m_loaded, so placeholders set
 * through setPlaceholder() stay on that cached copy. layout() refuses rows that are not all read,
 * fetches the template and runs ReportLayout over the rows.
 */
#include "reportbook.h"

#include "recordset.h"
#include "reportfonts.h"
#include "reportlayout.h"
#include "templateloader.h"

#include <QDir>
#include <QGuiApplication>

ReportBook::ReportBook(QString folder) : m_folder(std::move(folder)) {}

QStringList ReportBook::names() const
{
    QStringList out;
    for (const QString &file : QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        out << file.chopped(5);
    return out;
}

Status ReportBook::get(const QString &name, ReportTemplate **out)
{
    auto it = m_loaded.find(name);
    if (it == m_loaded.end()) {
        auto t = std::make_unique<ReportTemplate>();
        // A template that fails to load is not cached, so the next get() tries the file again.
        if (Status st = TemplateLoader::fromFile(QDir(m_folder).filePath(name + QStringLiteral(".json")), name, t.get());
            !st.ok())
            return st;
        it = m_loaded.emplace(name, std::move(t)).first;
    }
    *out = it->second.get();
    return Status::success();
}

Status ReportBook::setPlaceholder(const QString &templateName, const QString &element, const Placeholder &content)
{
    ReportTemplate *t = nullptr;
    if (Status st = get(templateName, &t); !st.ok())
        return st;
    return t->setPlaceholder(element, content);
}

Status ReportBook::layout(const QString &name, const RecordSet &rows, const FieldLookup &organisation,
                          ReportPages *out)
{
    // A report lists every row: rows still arriving must be read first.
    if (!rows.isComplete())
        return Status::failure(QStringLiteral("همه رديف هاي گزارش هنوز خوانده نشده است"));
    ReportTemplate *t = nullptr;
    if (Status st = get(name, &t); !st.ok())
        return st;
    ReportLayout layout(*t, rows, organisation);
    // Texts are fitted with the fonts the report is painted in; fonts need
    // a GUI application, without one the painter fits them.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        layout.setFonts(ReportFonts::load());
    return layout.run(out);
}
