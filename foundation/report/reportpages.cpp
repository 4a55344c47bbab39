/*
 * Answers for a laid-out report: the source's pages come first, each laid out when asked for, then
 * the appended pages, whose count is passed to the source so page totals include them.
 */
#include "reportpages.h"

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const DrawOp &op : ops) {
        if (op.kind == DrawOp::Kind::Text)
            out << op.text;
    }
    return out;
}

QStringList ReportPage::texts(const QString &name) const
{
    QStringList out;
    // Only text operations of the named element, in drawing order.
    for (const DrawOp *op : named(name)) {
        if (op->kind == DrawOp::Kind::Text)
            out << op->text;
    }
    return out;
}

QList<const DrawOp *> ReportPage::named(const QString &name) const
{
    QList<const DrawOp *> out;
    for (const DrawOp &op : ops) {
        if (op.name == name)
            out << &op;
    }
    return out;
}

ReportPage ReportPages::page(int index) const
{
    const int own = source ? source->count() : 0;
    // An index past every page gives an empty page through QList::value().
    if (index < own)
        return source->page(index, int(appended.size()));
    return appended.value(index - own);
}

QList<ReportPage> ReportPages::all() const
{
    QList<ReportPage> out;
    out.reserve(count());
    // Lays out every page of the source, one call each.
    for (int i = 0; i < count(); ++i)
        out << page(i);
    return out;
}

void ReportPages::append(ReportPage page)
{
    appended << std::move(page);
}

QStringList ReportPages::notes() const
{
    return source ? source->notes() : QStringList();
}

QList<TextOverflow> ReportPages::overflows() const
{
    return source ? source->overflows() : QList<TextOverflow>();
}
