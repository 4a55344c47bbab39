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
