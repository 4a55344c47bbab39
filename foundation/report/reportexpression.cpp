/*
 * Parses the small expression language of templates into a ReportExpression and writes it back as
 * text. parse() trims the text, then checks the three keywords, then a single sum(field), then a
 * difference of two sums. toString() gives the spelling written in templates.
 */
#include "reportexpression.h"

#include <QRegularExpression>

namespace {

// A field name as the schema writes them.
const QString kName = QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_ -]*?))");

std::optional<QString> sumOf(const QString &text)
{
    // The lazy name is followed by \s*, so "sum( amount )" gives "amount" without the spaces. A
    // name must begin with a letter or an underscore.
    static const QRegularExpression re(QStringLiteral(R"(^\s*sum\s*\(\s*)") + kName + QStringLiteral(R"(\s*\)\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

} // namespace

std::optional<ReportExpression> ReportExpression::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"row")
        return ReportExpression{Kind::RowNumber, {}, {}};
    if (t == u"page")
        return ReportExpression{Kind::Page, {}, {}};
    if (t == u"pages")
        return ReportExpression{Kind::Pages, {}, {}};
    if (const auto field = sumOf(t))
        return ReportExpression{Kind::Sum, *field, {}};

    // A difference: split at the minus sign that sits between two sums.
    for (qsizetype i = t.indexOf(u')'); i >= 0; i = t.indexOf(u')', i + 1)) {
        qsizetype j = i + 1;
        while (j < t.size() && t[j].isSpace())
            ++j;
        if (j < t.size() && (t[j] == u'-' || t[j] == QChar(0x2212))) {
            const auto a = sumOf(t.left(i + 1));
            const auto b = sumOf(t.mid(j + 1));
            if (a && b)
                return ReportExpression{Kind::Difference, *a, *b};
        }
    }
    return std::nullopt;
}

QString ReportExpression::toString() const
{
    switch (kind) {
    case Kind::RowNumber:
        return QStringLiteral("row");
    case Kind::Page:
        return QStringLiteral("page");
    case Kind::Pages:
        return QStringLiteral("pages");
    case Kind::Sum:
        return QStringLiteral("sum(%1)").arg(first);
    case Kind::Difference:
        return QStringLiteral("sum(%1) - sum(%2)").arg(first, second);
    }
    // Reached only for a value outside the enum.
    return {};
}
