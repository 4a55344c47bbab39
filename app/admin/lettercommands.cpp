/*
 * Runs the letter and report commands that end in a PDF or a spreadsheet. LetterOptions parses the
 * arguments into a LetterCommand and an AdminStation connects. The command name then chooses a
 * routine: the search list, the status reports, the receipt announcement, the refund request or
 * the refund sheet. Each routine drives the same screen classes a user would, with
 * SilentFileOpener so nothing is opened afterwards, and reports failures through CommandExit. The
 * refund request keeps what it stores in one transaction, committed only after its file is in
 * place.
 */
#include "lettercommands.h"

#include "adminstation.h"
#include "depositprintout.h"
#include "depositsearch.h"
#include "fileopener.h"
#include "letteroptions.h"
#include "pdfexport.h"
#include "receiptannouncement.h"
#include "refundrequest.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "safefile.h"
#include "sitesettings.h"
#include "statusreport.h"
#include "commandexit.h"

#include <QGuiApplication>

namespace {

// Opens nothing: the tool only writes the file.
class SilentFileOpener final : public FileOpener
{
public:
    void open(const QString &) override {}
};

// Shared by the routines that need no transaction. A failed write is exit 1; success prints the
// page count.
int writePdf(const ReportPages &pages, const QString &path, QTextStream &out, QTextStream &err)
{
    if (Status st = PdfExport::writeFile(pages, ReportFonts::load(), path); !st.ok())
        return CommandExit::failed(err, st.message());
    out << "Wrote " << pages.count() << " page(s) to " << path << "." << Qt::endl;
    return 0;
}

// Lays out a letter template over the rows with its placeholders.
int writeLetter(Workstation &ws, const QString &name, const RecordSet &rows,
                const QHash<QString, Placeholder> &placeholders, const QString &path, QTextStream &out,
                QTextStream &err)
{
    ReportBook book;
    // Every placeholder is set before layout. The first one refused stops with exit 1, and nothing
    // is written.
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        if (Status st = book.setPlaceholder(name, it.key(), it.value()); !st.ok())
            return CommandExit::failed(err, st.message());
    }
    ReportPages pages;
    if (Status st = book.layout(name, rows, fieldsOf(ws.organisation()), &pages); !st.ok())
        return CommandExit::failed(err, st.message());
    return writePdf(pages, path, out, err);
}

int search(const LetterCommand &c, Workstation &ws, QTextStream &out, QTextStream &err)
{
    DepositSearch s(ws);
    if (Status st = s.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    // The status starts out ok. Each filter is applied only while every earlier step succeeded, so
    // the first failure is the one reported.
    Status st;
    if (c.has(QStringLiteral("kind"))) {
        st = s.setKind(c.value(QStringLiteral("kind")));
        if (st.ok())
            st = s.setKindTicked(true);
    }
    if (st.ok() && c.has(QStringLiteral("contract"))) {
        st = s.setContract(c.value(QStringLiteral("contract")));
        if (st.ok())
            st = s.setContractTicked(true);
    }
    if (st.ok() && c.has(QStringLiteral("company"))) {
        st = s.setCompany(c.value(QStringLiteral("company")));
        if (st.ok())
            st = s.setCompanyTicked(true);
    }
    // The date range is used only when --from is given; --to goes with it even when absent, as an
    // empty value. The list is rebuilt right after the date tick, before --order is applied.
    if (st.ok() && c.has(QStringLiteral("from"))) {
        s.setFromDate(c.value(QStringLiteral("from")));
        s.setToDate(c.value(QStringLiteral("to")));
        st = s.setDateTicked(true);
        if (st.ok())
            st = s.rebuild();
    }
    if (st.ok() && c.has(QStringLiteral("order")))
        st = s.rows().setOrder(c.value(QStringLiteral("order")));
    if (!st.ok())
        return CommandExit::failed(err, st.message());
    ReportBook book;
    ReportPages pages;
    if (Status laid = s.layout(book, &pages); !laid.ok())
        return CommandExit::failed(err, laid.message());
    return writePdf(pages, c.value(QStringLiteral("out")), out, err);
}

int status(const LetterCommand &c, Workstation &ws, QTextStream &out, QTextStream &err)
{
    // Anything other than contract-status here is company-status, since runLetterCommand sends
    // only these two names.
    const bool contract = c.what == u"contract-status";
    StatusReport report(ws, contract ? StatusReport::Kind::Contract : StatusReport::Kind::Company);
    if (Status st = report.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    // The one text filter is --contract or --company, matching the kind chosen above.
    report.setText(c.value(contract ? QStringLiteral("contract") : QStringLiteral("company")));
    ReportBook book;
    ReportPages pages;
    if (Status st = report.layout(book, &pages); !st.ok())
        return CommandExit::failed(err, st.message());
    return writePdf(pages, c.value(QStringLiteral("out")), out, err);
}

int receipt(const LetterCommand &c, Workstation &ws, QTextStream &out, QTextStream &err)
{
    SilentFileOpener opener;
    ReceiptAnnouncement letter(ws, opener);
    if (Status st = letter.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    ReceiptAnnouncement::Request request;
    // --path goes to the request for an export, while --out is where the letter's PDF is written.
    request.kind = c.exporting ? ReceiptAnnouncement::Kind::Spreadsheet : ReceiptAnnouncement::Kind::Paper;
    request.path = c.value(QStringLiteral("path"));
    request.budgetKind = c.value(QStringLiteral("kind"));
    request.start = c.value(QStringLiteral("from"));
    request.end = c.value(QStringLiteral("to"));
    switch (letter.accept(request)) {
    case ReceiptAnnouncement::Outcome::ShowLetter:
        return writeLetter(ws, ReceiptAnnouncement::kTemplate, letter.rows(), letter.placeholders(),
                           c.value(QStringLiteral("out")), out, err);
    case ReceiptAnnouncement::Outcome::Exported:
        out << "Wrote " << letter.writtenFile() << "." << Qt::endl;
        return 0;
    // Nothing is written here: the reason went out through the station's messages, which write to
    // err.
    default: // the reason has been written by the messages
        return 1;
    }
}

int refund(const LetterCommand &c, Workstation &ws, QTextStream &out, QTextStream &err)
{
    // The screen's two buttons, add and accept, joined: what the command
    // stores (ticks, refund lines, letter number, the export's values) is
    // one transaction, committed only once the letter or the file is
    // complete. Any failure leaves the database and an earlier file as they were.
    Transaction tx(ws.db());
    // If the transaction cannot begin, the command stops before the screen is even opened.
    if (!tx.started().ok())
        return CommandExit::failed(err, tx.started().message());
    SilentFileOpener opener;
    RefundRequest request(ws, opener);
    if (Status st = request.open(); !st.ok())
        return CommandExit::failed(err, st.message());
    // Ticks the listed lines among those the screen shows, as a user would.
    RecordSet &rows = request.rows();
    const int idColumn = rows.fieldIndex(QStringLiteral("ID"));
    // --tick is a comma-separated list of line IDs, for example "12,15". Each ID is looked up by
    // the ID column among the rows the screen lists, and the first matching row is ticked. An ID
    // not listed stops the command with exit 1 before anything is added.
    for (const QString &text : c.value(QStringLiteral("tick")).split(u',')) {
        const int id = text.toInt();
        int found = -1;
        for (int r = 0; r < rows.count() && found < 0; ++r) {
            if (rows.valueAt(r, idColumn).toInt() == id)
                found = r;
        }
        if (found < 0)
            return CommandExit::failed(err, QStringLiteral("line %1 is not among the deposit lines the refund screen lists").arg(id));
        if (Status st = request.setTicked(found, true); !st.ok())
            return CommandExit::failed(err, st.message());
    }
    // A refund past what is left of its deposit is recorded only when the
    // command says so; otherwise the question is answered no and nothing is stored.
    QStringList chosen;
    // Only the exact value "yes" allows a refund past what is left of its deposit.
    if (Status st = request.addChosen(&chosen, c.value(QStringLiteral("beyond-deposit")) == u"yes"); !st.ok())
        return CommandExit::failed(err, st.message());
    RefundRequest::Request r;
    r.kind = c.exporting ? RefundRequest::Kind::Spreadsheet : RefundRequest::Kind::Paper;
    r.path = c.value(QStringLiteral("path"));
    r.budgetKind = c.value(QStringLiteral("kind"));
    r.letterNumber = c.value(QStringLiteral("number"));
    r.letterDate = c.value(QStringLiteral("date"));
    switch (request.accept(r)) {
    case RefundRequest::Outcome::ShowLetter: {
        ReportBook book;
        const QHash<QString, Placeholder> placeholders = request.placeholders();
        for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
            if (Status st = book.setPlaceholder(RefundRequest::kTemplate, it.key(), it.value()); !st.ok())
                return CommandExit::failed(err, st.message());
        }
        ReportPages pages;
        if (Status st = book.layout(RefundRequest::kTemplate, request.rows(), fieldsOf(ws.organisation()), &pages);
            !st.ok())
            return CommandExit::failed(err, st.message());
        // The letter is laid out before finishLetter(), so a layout failure returns with nothing
        // finished and nothing committed.
        request.finishLetter();
        const QString path = c.value(QStringLiteral("out"));
        // place() puts the new PDF at the path before the commit, so restore() can take it back
        // when the commit fails. confirm() settles the file only after the commit succeeded.
        SafeFile letter(path);
        if (Status st = letter.open(); !st.ok())
            return CommandExit::failed(err, st.message());
        if (Status st = PdfExport::writeFile(pages, ReportFonts::load(), letter); !st.ok())
            return CommandExit::failed(err, st.message());
        if (Status st = letter.place(); !st.ok())
            return CommandExit::failed(err, st.message());
        if (Status st = tx.commit(); !st.ok()) {
            letter.restore();
            return CommandExit::failed(err, st.message());
        }
        letter.confirm();
        out << "Wrote " << pages.count() << " page(s) to " << path << "." << Qt::endl;
        return 0;
    }
    case RefundRequest::Outcome::Exported: {
        // settleExport() is told whether the commit succeeded before the outcome is reported.
        const Status stored = tx.commit();
        request.settleExport(stored.ok());
        if (!stored.ok())
            return CommandExit::failed(err, stored.message());
        out << "Wrote " << request.writtenFile() << "." << Qt::endl;
        return 0;
    }
    // The command returns here without committing the transaction.
    default: // the reason has been written by the messages; nothing is stored
        return 1;
    }
}

int refundSheet(const LetterCommand &c, Workstation &ws, QTextStream &out, QTextStream &err)
{
    ReportBook book;
    ReportPages pages;
    bool printed = false;
    if (Status st = layOutRefundSheet(c, ws.db(), book, &pages, &printed); !st.ok())
        return CommandExit::failed(err, st.message());
    // A refund sheet is made only for a dated line, so an undated one is a failure even though
    // layout itself succeeded.
    if (!printed)
        return CommandExit::failed(err, QStringLiteral("line %1 has no date: a refund sheet is made only for a dated line")
                                            .arg(c.value(QStringLiteral("line"))));
    return writePdf(pages, c.value(QStringLiteral("out")), out, err);
}

} // namespace

// Lays out a refund sheet. --line must parse as an integer. Signers come from a site settings file
// only when --settings is given. --account and --bank are passed as absent, not as empty, when
// they are not given.
Status layOutRefundSheet(const LetterCommand &c, Database &db, ReportBook &book, ReportPages *out, bool *printed)
{
    *printed = false;
    bool lineOk = false;
    const int line = c.value(QStringLiteral("line")).toInt(&lineOk);
    if (!lineOk)
        return Status::failure(QStringLiteral("report refund-sheet needs --line with the ID of a refund line"));
    RefundSigners signers;
    // Without --settings, the signers stay as RefundSigners' defaults.
    if (c.has(QStringLiteral("settings"))) {
        SiteSettings settings;
        if (Status st = SiteSettings::load(c.value(QStringLiteral("settings")), &settings); !st.ok())
            return st;
        QString why;
        const std::optional<Site> site = settings.site(c.value(QStringLiteral("site")), &why);
        // The settings' own reason is preferred. When there is none, the message names the file
        // and the site asked for.
        if (!site)
            return Status::failure(why.isEmpty() ? QStringLiteral("%1 has no site %2")
                                                       .arg(c.value(QStringLiteral("settings")), c.value(QStringLiteral("site")))
                                                 : why);
        signers = DepositPrintout::signersFor(settings, site->caption);
    }
    // Tells an option left out (nullopt) apart from one given with an empty value.
    const auto optional = [&c](const QString &name) {
        return c.has(name) ? std::optional<QString>(c.value(name)) : std::nullopt;
    };
    DepositPrintout printout(book, db);
    return printout.refundSheet(line, optional(QStringLiteral("account")), optional(QStringLiteral("bank")), signers,
                                out, printed);
}

bool isLetterCommand(const QStringList &arguments)
{
    const QString what = arguments.value(1);
    // Under "report" only the names LetterOptions lists count, so other report commands are left
    // to their own parsers. Every "export" comes here.
    if (arguments.value(0) == u"report")
        return LetterOptions::reports().contains(what);
    return arguments.value(0) == u"export";
}

int runLetterCommand(const QStringList &arguments, QTextStream &out, QTextStream &err, const QString &usage)
{
    LetterCommand c;
    // Parse errors are written in the same form as CommandExit::usage, with the caller's usage
    // text, and exit with code 2.
    if (const QString error = LetterOptions::parse(arguments, &c); !error.isEmpty()) {
        err << "deposit-admin: " << error << "\n" << usage;
        return 2;
    }
    // Text is laid out with the font database, which only a GUI application object provides.
    if (!c.exporting && !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return CommandExit::failed(err, QStringLiteral("report needs the program to run with a QGuiApplication"));
    AdminStation station(c.value(QStringLiteral("connection")), err);
    if (Status st = station.connect(); !st.ok())
        return CommandExit::failed(err, st.message());
    Workstation &ws = station.ws();
    if (c.what == u"search")
        return search(c, ws, out, err);
    if (c.what == u"contract-status" || c.what == u"company-status")
        return status(c, ws, out, err);
    if (c.what == u"receipt")
        return receipt(c, ws, out, err);
    if (c.what == u"refund-sheet")
        return refundSheet(c, ws, out, err);
    // Every command name not matched above goes to the refund request.
    return refund(c, ws, out, err);
}
