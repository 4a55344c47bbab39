/*
 * Talks to CUPS over its default connection. printers() lists the queues and tells whether the
 * service answered. check() looks up one queue and sorts it into a state. problem() turns that
 * state into the user's message, empty when the printer is ready. submit() runs check() first,
 * then builds an option array and sends a PDF, freeing the array either way.
 */
#include "printsystem.h"

#include <cups/cups.h>

#include <memory>

namespace {

// %1 takes the printer name in the stopped, rejecting, missing and not-sent messages; the
// no-service message has none.
const QString kStopped = QStringLiteral(
    "چاپگر «%1» متوقف است و چيزي به آن فرستاده نشد.\n"
    "چاپگر را روشن و آماده كنيد و از مسئول رايانه ها بخواهيد آن را دوباره راه بيندازد، يا چاپگر ديگري را برگزينيد.");
const QString kRejecting = QStringLiteral(
    "چاپگر «%1» اكنون كار تازه نمي پذيرد و چيزي به آن فرستاده نشد.\n"
    "از مسئول رايانه ها بخواهيد پذيرش كار را براي آن باز كند، يا چاپگر ديگري را برگزينيد.");
const QString kMissing = QStringLiteral(
    "چاپگر «%1» در اين رايانه تعريف نشده است و چيزي چاپ نشد.\n"
    "چاپگر ديگري را برگزينيد يا از مسئول رايانه ها بخواهيد آن را تعريف كند.");
const QString kNoService = QStringLiteral(
    "سرويس چاپ اين رايانه پاسخ نمي دهد و چيزي چاپ نشد.\n"
    "از مسئول رايانه ها بخواهيد سرويس چاپ (CUPS) را راه بيندازد.");
const QString kNoPrinter = QStringLiteral(
    "هيچ چاپگري براي اين رايانه تعريف نشده است و گزارش چاپ نمي شود.\n"
    "از مسئول رايانه ها بخواهيد چاپگر اداره را براي اين رايانه تعريف كند.");
// Appended to a problem message whenever the queue reported a state message of its own.
const QString kServiceSays = QStringLiteral("\nپيام سرويس چاپ: %1");
const QString kNotSent = QStringLiteral("گزارش به چاپگر «%1» فرستاده نشد: %2");

// Deleter that frees CUPS destinations by count; a single destination from cupsGetNamedDest is
// freed with count 1.
struct DestsFree
{
    int count = 0;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

// Reads the error of the last CUPS call, so it must come right after the call it judges.
bool serviceDown()
{
    return cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

// An absent option gives a null pointer, which becomes an empty string.
QString option(const cups_dest_t &dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

} // namespace

QStringList PrintSystem::printers(bool *reached)
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // No destinations together with service-unavailable means the service is down. No destinations
    // without it means it answered but has no printers.
    const bool down = count == 0 && serviceDown();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Instances of a queue are skipped, so each queue is named once.
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    if (reached)
        *reached = !down;
    return names;
}

QString PrintSystem::defaultPrinter()
{
    // A null name asks for the default destination; null when there is none.
    std::unique_ptr<cups_dest_t, DestsFree> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr), DestsFree{1});
    return dest ? QString::fromUtf8(dest->name) : QString();
}

PrintSystem::Printer PrintSystem::check(const QString &name)
{
    Printer out;
    out.name = name;
    std::unique_ptr<cups_dest_t, DestsFree> dest(
        name.isEmpty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr), DestsFree{1});
    if (!dest) {
        // Asked of a server that does not answer, the library says "not
        // found" too: the list of all tells the two apart.
        bool reached = true;
        // Only the reached flag is used; the names are dropped.
        printers(&reached);
        out.state = reached ? Printer::State::Missing : Printer::State::NoService;
        return out;
    }
    out.message = option(*dest, "printer-state-message");
    // Stopped takes precedence over not accepting jobs.
    if (option(*dest, "printer-state").toInt() == IPP_PSTATE_STOPPED)
        out.state = Printer::State::Stopped;
    else if (option(*dest, "printer-is-accepting-jobs") == u"false")
        out.state = Printer::State::Rejecting;
    else
        out.state = Printer::State::Ready;
    return out;
}

QString PrintSystem::problem(const Printer &printer)
{
    QString text;
    switch (printer.state) {
    // A ready printer gives an empty text, which lets submit() go on.
    case Printer::State::Ready: return {};
    case Printer::State::Stopped: text = kStopped.arg(printer.name); break;
    case Printer::State::Rejecting: text = kRejecting.arg(printer.name); break;
    case Printer::State::Missing: text = kMissing.arg(printer.name); break;
    case Printer::State::NoService: text = kNoService; break;
    }
    if (!printer.message.isEmpty())
        text += kServiceSays.arg(printer.message);
    return text;
}

QString PrintSystem::noPrinter(bool serviceReached)
{
    return serviceReached ? kNoPrinter : kNoService;
}

Status PrintSystem::submit(const QString &pdfPath, const Job &job, int *jobId)
{
    // A printer that is not ready fails the job before anything is sent.
    if (const QString why = problem(check(job.printer)); !why.isEmpty())
        return Status::failure(why);
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    // Copies below 1 are sent as 1.
    count = cupsAddIntegerOption("copies", qMax(1, job.copies), count, &options);
    if (!job.pageRanges.isEmpty())
        count = cupsAddOption("page-ranges", job.pageRanges.toLatin1().constData(), count, &options);
    // Collation only matters with more than one copy.
    if (job.copies > 1)
        count = cupsAddOption("multiple-document-handling",
                              job.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                              count, &options);
    // One-sided is every queue's own default; a printer that prints on one side only is never asked for two.
    if (job.sides != Job::Sides::OneSided)
        count = cupsAddOption("sides", job.sides == Job::Sides::LongEdge ? "two-sided-long-edge" : "two-sided-short-edge",
                              count, &options);
    // job.options holds name/value pairs in turn; with five entries, entries 0-1 and 2-3 are sent
    // and entry 4 is dropped.
    for (qsizetype i = 0; i + 1 < job.options.size(); i += 2)
        count = cupsAddOption(job.options[i].toUtf8().constData(), job.options[i + 1].toUtf8().constData(), count, &options);
    // The file path is passed in the local 8-bit encoding of the file system, and the printer name
    // and title as UTF-8.
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, job.printer.toUtf8().constData(), pdfPath.toLocal8Bit().constData(),
                                  job.title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns 0 when it fails, and its error text goes into the message.
    if (id <= 0)
        return Status::failure(kNotSent.arg(job.printer, QString::fromUtf8(cupsLastErrorString())));
    // The job id is written only when the caller gave somewhere to put it.
    if (jobId)
        *jobId = id;
    return Status::success();
}
