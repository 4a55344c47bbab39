/*
 * Turns the words after the tool's name into a LetterCommand, returning a usage message or an
 * empty text. parse takes the verb and the command name from the first two arguments and checks
 * them against reports() or exports(). It then reads the remaining --name value pairs against the
 * options optionsOf allows, plus the connection and the out or path option. Last it checks the
 * required and paired options and the forms of --order, --beyond-deposit and --tick. The three
 * lists are function-local statics, built on first call and handed out by reference.
 */
#include "letteroptions.h"

#include "unknownargument.h"

const QStringList &LetterOptions::reports()
{
    static const QStringList names{QStringLiteral("search"), QStringLiteral("contract-status"),
                                   QStringLiteral("company-status"), QStringLiteral("receipt"),
                                   QStringLiteral("refund-request"), QStringLiteral("refund-sheet")};
    return names;
}

const QStringList &LetterOptions::exports()
{
    static const QStringList names{QStringLiteral("receipt"), QStringLiteral("refund-request")};
    return names;
}

const QStringList &LetterOptions::orderFields()
{
    static const QStringList fields{QStringLiteral("noe_seporde"),     QStringLiteral("gharardad"),
                                    QStringLiteral("t_gharardad"),     QStringLiteral("onvan_sherkat"),
                                    QStringLiteral("mablagh_seporde"), QStringLiteral("mablagh_esterdad"),
                                    QStringLiteral("ID")};
    return fields;
}

namespace {

// Options each command takes; "connection" and "out"/"path" are added below.
QStringList optionsOf(const LetterCommand &c)
{
    // Chosen by c.what; a name that matches none of the tests below can, after parse's check
    // against reports() and exports(), only be refund-request, which gets the last list.
    if (c.what == u"search")
        return {QStringLiteral("kind"), QStringLiteral("contract"), QStringLiteral("company"), QStringLiteral("from"),
                QStringLiteral("to"), QStringLiteral("order")};
    if (c.what == u"contract-status")
        return {QStringLiteral("contract")};
    if (c.what == u"company-status")
        return {QStringLiteral("company")};
    if (c.what == u"receipt")
        return {QStringLiteral("kind"), QStringLiteral("from"), QStringLiteral("to")};
    // The bank panel's account and bank, and the site whose officials sign.
    if (c.what == u"refund-sheet")
        return {QStringLiteral("line"), QStringLiteral("account"), QStringLiteral("bank"), QStringLiteral("settings"),
                QStringLiteral("site")};
    // "beyond-deposit yes": refunds past what is left of their deposits are meant.
    return {QStringLiteral("kind"), QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("tick"),
            QStringLiteral("beyond-deposit")};
}

// The connection is always required, with path for an export and out for a report; search adds
// nothing, so it runs with only these two.
QStringList requiredOf(const LetterCommand &c)
{
    QStringList required{QStringLiteral("connection"), c.exporting ? QStringLiteral("path") : QStringLiteral("out")};
    if (c.what == u"contract-status")
        required << QStringLiteral("contract");
    else if (c.what == u"company-status")
        required << QStringLiteral("company");
    else if (c.what == u"receipt")
        required << QStringLiteral("kind") << QStringLiteral("from") << QStringLiteral("to");
    else if (c.what == u"refund-request")
        required << QStringLiteral("kind") << QStringLiteral("tick");
    else if (c.what == u"refund-sheet")
        required << QStringLiteral("line");
    return required;
}

} // namespace

QString LetterOptions::parse(const QStringList &args, LetterCommand *c)
{
    // Any first word other than "export" is taken as a report, and value() gives an empty text
    // when fewer than two arguments exist, which neither list contains, so a missing command name
    // fails below.
    c->exporting = args.value(0) == u"export";
    c->what = args.value(1);
    if (c->exporting && !exports().contains(c->what))
        return QStringLiteral("export needs what to write: receipt or refund-request");
    if (!c->exporting && !reports().contains(c->what))
        return QStringLiteral("report cannot print ") + c->what;
    QStringList allowed = optionsOf(*c);
    allowed << QStringLiteral("connection") << (c->exporting ? QStringLiteral("path") : QStringLiteral("out"));
    // Options come as pairs from the third argument on, so i advances twice per option: "report
    // receipt --kind A --from X --to Y" fills kind, from and to.
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        // A bare word, or "--" alone, gives an empty name and is reported as unknown; a repeated
        // option below is an error rather than the last one winning.
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (name.isEmpty() || !allowed.contains(name))
            return describeUnknownArgument(a);
        if (i + 1 >= args.size())
            return a + QStringLiteral(" needs a value");
        if (c->values.contains(name))
            return a + QStringLiteral(" is given twice");
        c->values.insert(name, args[++i]);
    }
    for (const QString &r : requiredOf(*c)) {
        if (!c->values.contains(r))
            return QStringLiteral("%1 %2 needs --%3").arg(args.value(0), c->what, r);
    }
    // Each pair must be given together or left out together; != on the two booleans catches one
    // without the other.
    if (c->values.contains(QStringLiteral("from")) != c->values.contains(QStringLiteral("to")))
        return QStringLiteral("--from and --to go together");
    if (c->values.contains(QStringLiteral("settings")) != c->values.contains(QStringLiteral("site")))
        return QStringLiteral("--settings and --site go together");
    const QString order = c->values.value(QStringLiteral("order"));
    if (c->values.contains(QStringLiteral("order")) && !orderFields().contains(order))
        return QStringLiteral("--order must be one of %1").arg(orderFields().join(QStringLiteral(", ")));
    // Absent counts as "no", so only a given value outside yes and no fails; only refund-request's
    // list lets the option in at all.
    const QString beyond = c->values.value(QStringLiteral("beyond-deposit"), QStringLiteral("no"));
    if (beyond != u"yes" && beyond != u"no")
        return QStringLiteral("--beyond-deposit must be yes or no");
    if (c->values.contains(QStringLiteral("tick"))) {
        // Each comma-separated part must be an integer with no spaces around it: "3,7" passes, "3,
        // 7" fails the trimmed test, and "3,,7" fails because an empty part does not convert.
        for (const QString &id : c->values.value(QStringLiteral("tick")).split(u',')) {
            bool ok = false;
            id.toInt(&ok);
            if (!ok || id.trimmed() != id)
                return QStringLiteral("--tick takes line IDs separated by commas");
        }
    }
    return {};
}

