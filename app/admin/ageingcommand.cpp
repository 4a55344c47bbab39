/*
 * Runs the ageing report from the command line. The arguments after "report ageing" are read as
 * --name value pairs, and the required ones and the as-of date are checked before any connection
 * is made. Then a workstation is connected, the report is configured, run and laid out, and its
 * pages are written as a PDF. Each stage returns at its first failure: usage faults with exit code
 * 2, work failures with 1. No file is written unless every earlier step worked.
 */
#include "ageingcommand.h"

#include "adminstation.h"
#include "ageing.h"
#include "pdfexport.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "unknownargument.h"
#include "commandexit.h"

#include <QGuiApplication>
#include <QHash>

namespace {

} // namespace

QString ageingUsage()
{
    return QStringLiteral("usage: deposit-admin report ageing [--kind K] [--company C] [--dormant-years N]\n"
                          "           [--as-of yyyy/mm/dd] --connection \"<connection string>\" --out FILE.pdf\n");
}

bool isAgeingCommand(const QStringList &arguments)
{
    return arguments.value(0) == u"report" && arguments.value(1) == u"ageing";
}

int runAgeingCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Option names without their leading dashes. An argument not starting with "--" gets an empty
    // name, which is never in this list, so it is reported as unknown.
    static const QStringList known = {QStringLiteral("kind"), QStringLiteral("company"),
                                      QStringLiteral("dormant-years"), QStringLiteral("as-of"), QStringLiteral("connection"),
                                      QStringLiteral("out")};
    if (!isAgeingCommand(arguments))
        return CommandExit::usage(err, QStringLiteral("not the ageing report"), ageingUsage());
    QHash<QString, QString> options;
    // Every option takes a value, so i steps over the value too: "--kind X --out f.pdf" reads
    // kind=X, then out=f.pdf. A trailing "--out" with nothing after it is a usage error.
    for (int i = 2; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (!known.contains(name))
            return CommandExit::usage(err, describeUnknownArgument(a), ageingUsage());
        if (i + 1 >= arguments.size())
            return CommandExit::usage(err, QStringLiteral("%1 needs a value").arg(a), ageingUsage());
        if (options.contains(name))
            return CommandExit::usage(err, QStringLiteral("%1 is given twice").arg(a), ageingUsage());
        options.insert(name, arguments[++i]);
    }
    // An option given with an empty value counts as missing as well.
    for (const char *required : {"connection", "out"}) {
        if (options.value(QString::fromLatin1(required)).isEmpty())
            return CommandExit::usage(err, QStringLiteral("--%1 is required").arg(QString::fromLatin1(required)), ageingUsage());
    }
    // Checked before connecting: a mistyped date is a usage fault.
    if (Status st = AgeingReport::checkAsOfDate(options.value(QStringLiteral("as-of"))); !st.ok())
        return CommandExit::usage(err, st.message(), ageingUsage());
    // Text is laid out with the font database, which only a GUI application object provides.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return CommandExit::failed(err, QStringLiteral("report needs the program to run with a QGuiApplication"));

    AdminStation station(options.value(QStringLiteral("connection")), err);
    if (Status st = station.connect(); !st.ok())
        return CommandExit::failed(err, st.message());
    AgeingReport report(station.ws());
    report.setBudgetKind(options.value(QStringLiteral("kind")));
    report.setCompany(options.value(QStringLiteral("company")));
    (void)report.setAsOfDate(options.value(QStringLiteral("as-of"))); // checked above
    // Only a --dormant-years actually given is passed on; without it the report keeps its own
    // setting. A bad value here is a failure (exit 1), not a usage error, because it is found only
    // after connecting.
    if (options.contains(QStringLiteral("dormant-years"))) {
        if (Status st = report.setDormantYears(options.value(QStringLiteral("dormant-years"))); !st.ok())
            return CommandExit::failed(err, st.message());
    }
    if (Status st = report.run(); !st.ok())
        return CommandExit::failed(err, st.message());
    ReportBook book;
    ReportPages pages;
    if (Status st = report.layout(book, &pages); !st.ok())
        return CommandExit::failed(err, st.message());
    const QString path = options.value(QStringLiteral("out"));
    if (Status st = PdfExport::writeFile(pages, ReportFonts::load(), path); !st.ok())
        return CommandExit::failed(err, st.message());
    // The summary counts the pages written, the report's contracts and its rows.
    out << "Wrote " << pages.count() << " page(s) to " << path << " (" << report.contractCount()
        << " contract(s), " << report.rows().size() << " row(s))." << Qt::endl;
    return 0;
}
