#pragma once

#include "status.h"

#include <QString>
#include <QStringList>

// The workstation's print system (CUPS, through its client library, so
// CUPS_SERVER and the user's client.conf choose the server): the printer
// queues it offers, the state of one, and a finished PDF handed to it as
// one job. No widgets here.
class PrintSystem
{
public:
    struct Printer
    {
        enum class State {
            Ready,     // idle or printing, and taking jobs
            Stopped,   // stopped by its administrator (cupsdisable) or by a fault
            Rejecting, // not taking new jobs (cupsreject)
            Missing,   // no queue of that name
            NoService, // the print system itself does not answer
        };
        State state = State::Missing;
        QString name;
        QString message; // what the print system says of its state, if anything
    };

    // What a job asks for besides its file.
    struct Job
    {
        QString printer;
        QString title;      // what the queue shows for the job
        QString pageRanges; // "2-5"; empty for every page of the file
        int copies = 1;
        bool collate = true;
        enum class Sides { OneSided, LongEdge, ShortEdge } sides = Sides::OneSided;
        QStringList options; // more of the queue's options, name and value in turn (pages per sheet, job hold, …)
    };

    // The queues' names; empty when none is defined or the print system
    // does not answer (then `reached`, when given, is false).
    static QStringList printers(bool *reached = nullptr);
    static QString defaultPrinter();
    static Printer check(const QString &name);

    // What the clerk reads about a printer that cannot print now, and what
    // to do about it; empty for a ready one.
    static QString problem(const Printer &printer);
    // The same when the workstation has no printer at all.
    static QString noPrinter(bool serviceReached);

    // Hands the whole file (a PDF) to the printer as one job, after the
    // printer's state has been checked; the job's number in `jobId`.
    static Status submit(const QString &pdfPath, const Job &job, int *jobId = nullptr);
};
