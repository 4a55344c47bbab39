/*
 * Turns a print dialog's choices into output. The chosen pages are taken from the printer's range.
 * They then either go into the PDF file the printer names, through a SafeFile, or are written as
 * PDF to a temporary file that PrintSystem::submit sends as one job built from the printer's
 * settings. Laid-out pages are narrowed through a ChosenPages source. An already saved PDF is sent
 * as it is, with the chosen pages given to the job as page-ranges text. jobName builds a one-line
 * title from texts on the first page.
 */
#include "reportprinter.h"

#include "printsystem.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "safefile.h"

#include <QFile>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

namespace {

// Texts of failed Statuses; the %1 here is the temporary file's error string.
const QString kNoPages = QStringLiteral("گزارش صفحه اي براي چاپ ندارد");
const QString kTemporaryNotWritten = QStringLiteral("فايل موقت چاپ نوشته نشد: %1");
const QString kWholeFileOnly = QStringLiteral("از گزارش باز شده فقط همه صفحات با هم در فايل نوشته مي شوند");
// Parts of a job name: %1 is the contract text or the first sh_name cell of the first page.
const QString kContract = QStringLiteral("قرارداد %1");
const QString kLetter = QStringLiteral("نامه %1");
// Where Qt's print dialog leaves the queue's options it set (QCUPSSupport).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Letters have no heading: their names, as their screens are called.
const QHash<QString, QString> kLetterNames = {
    {QStringLiteral("receipt_letter"), QStringLiteral("اعلام وصول سپرده ها")},
    {QStringLiteral("refund_letter"), QStringLiteral("درخواست استرداد سپرده")},
};

// The zero-based pages to print out of `count`, in order.
QList<int> chosenPages(const QPrinter &printer, int count)
{
    // Only a dialog set to a page range narrows the pages; any other print range gives empty
    // ranges, which let every page through. Ranges are one-based: with count 5 and range 2-3 the
    // result is {1, 2}.
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    QList<int> out;
    for (int page = 1; page <= count; ++page) {
        if (ranges.isEmpty() || ranges.contains(page))
            out << page - 1;
    }
    return out;
}

// Enough to test the size, because chosenPages yields each page at most once and in order, so a
// full choice has exactly count entries.
bool everyPage(const QList<int> &pages, int count)
{
    return pages.size() == count;
}

// "2-5,7": the pages as the print system takes them.
QString pageRanges(const QList<int> &pages)
{
    QStringList parts;
    // Folds runs of consecutive zero-based pages into one-based ranges: {1, 2, 3, 4, 6} gives
    // "2-5,7". The pages must ascend, as chosenPages gives them.
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        parts << (i == j ? QString::number(pages[i] + 1) : QStringLiteral("%1-%2").arg(pages[i] + 1).arg(pages[j] + 1));
        i = j + 1;
    }
    return parts.join(u',');
}

// Some pages of a report, as they stand in it (numbered "page n of all").
class ChosenPages : public PageSource
{
public:
    // Keeps the full pages and maps each index to a chosen page, so page(0) over {1, 4} is the
    // report's second page; the second argument of page() is not used.
    ChosenPages(ReportPages pages, QList<int> chosen) : m_pages(std::move(pages)), m_chosen(std::move(chosen)) {}
    int count() const override { return int(m_chosen.size()); }
    ReportPage page(int index, int) override { return m_pages.page(m_chosen[index]); }
    QStringList notes() override { return {}; }
    QList<TextOverflow> overflows() override { return {}; }

private:
    ReportPages m_pages;
    QList<int> m_chosen;
};

// Returns the report itself when every page is wanted; otherwise a copy of its template name, page
// size and sums over a ChosenPages source.
ReportPages chosen(const ReportPages &pages, const QList<int> &wanted)
{
    if (everyPage(wanted, pages.count()))
        return pages;
    ReportPages out;
    out.templateName = pages.templateName;
    out.pageSize = pages.pageSize;
    out.sums = pages.sums;
    out.source = std::make_shared<ChosenPages>(pages, wanted);
    return out;
}

PrintSystem::Job jobFor(const QPrinter &printer)
{
    PrintSystem::Job job;
    job.printer = printer.printerName();
    job.title = printer.docName();
    job.copies = printer.copyCount();
    job.collate = printer.collateCopies();
    // What else the dialog set for the queue (pages per sheet, odd or even pages, job hold, …); the
    // pages, copies and sides are this job's own.
    static const QStringList kOwn = {QStringLiteral("page-ranges"), QStringLiteral("copies"), QStringLiteral("sides"),
                                     QStringLiteral("multiple-document-handling"), QStringLiteral("document-format")};
    // The list alternates names and values, so it is walked in pairs and a trailing name without a
    // value is dropped. Names in kOwn are skipped because the job sets those fields itself.
    const QStringList set = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < set.size(); i += 2) {
        if (!kOwn.contains(set[i]))
            job.options << set[i] << set[i + 1];
    }
    // Any other duplex mode, the automatic one included, is sent as one-sided.
    job.sides = printer.duplex() == QPrinter::DuplexLongSide    ? PrintSystem::Job::Sides::LongEdge
                : printer.duplex() == QPrinter::DuplexShortSide ? PrintSystem::Job::Sides::ShortEdge
                                                                : PrintSystem::Job::Sides::OneSided;
    return job;
}

bool toFile(const QPrinter &printer)
{
    // Only PDF output means a file; native output goes through the print system.
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// A text as a queue can show it: one line, no direction marks.
QString plain(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // Drops format characters such as direction marks but keeps the non-joiner; simplified()
        // then turns line breaks and runs of spaces into single spaces and trims the ends.
        if (c.category() != QChar::Other_Format || c == QChar(0x200C)) // the zero-width non-joiner is part of a word
            out += c;
    }
    return out.simplified();
}

} // namespace

Status ReportPrinter::print(const ReportPages &pages, const ReportFonts &fonts, QPrinter &printer,
                            const PageProgress &progress)
{
    // An empty report and a range that picks no page (9-12 of a 5-page report) fail with the same
    // message.
    if (pages.count() == 0)
        return Status::failure(kNoPages);
    const QList<int> pageList = chosenPages(printer, pages.count());
    if (pageList.isEmpty())
        return Status::failure(kNoPages);
    const ReportPages wanted = chosen(pages, pageList);
    // commit() is reached only when both opening and writing succeeded.
    if (toFile(printer)) {
        SafeFile file(printer.outputFileName());
        if (Status st = file.open(); !st.ok())
            return st;
        if (Status st = PdfExport::writeFile(wanted, fonts, file, PdfExport::kDotsPerInch, progress); !st.ok())
            return st;
        return file.commit();
    }
    // A printer that cannot print now is said before any page is made.
    if (const QString why = PrintSystem::problem(PrintSystem::check(printer.printerName())); !why.isEmpty())
        return Status::failure(why);
    // QTemporaryFile removes its file when it goes out of scope, which is after submit has
    // returned. flush() makes the bytes reach the file before the print system reads it by path.
    QTemporaryFile file;
    if (!file.open())
        return Status::failure(kTemporaryNotWritten.arg(file.errorString()));
    if (Status st = PdfExport::write(wanted, fonts, &file, PdfExport::kDotsPerInch, progress); !st.ok())
        return st;
    if (!file.flush())
        return Status::failure(kTemporaryNotWritten.arg(file.errorString()));
    return PrintSystem::submit(file.fileName(), jobFor(printer));
}

// pageCount is the caller's count of the file's pages, used only to resolve the chosen range.
Status ReportPrinter::print(const QString &pdfPath, int pageCount, QPrinter &printer)
{
    if (pageCount == 0)
        return Status::failure(kNoPages);
    const QList<int> pageList = chosenPages(printer, pageCount);
    if (pageList.isEmpty())
        return Status::failure(kNoPages);
    const bool whole = everyPage(pageList, pageCount);
    if (toFile(printer)) {
        // The file is copied byte for byte, so it cannot be cut down to some pages.
        if (!whole)
            return Status::failure(kWholeFileOnly);
        SafeFile out(printer.outputFileName());
        if (Status st = out.open(); !st.ok())
            return st;
        QFile in(pdfPath);
        // The source is read in one piece. A failed open or a short write discards the target and
        // reports the source's error text.
        if (!in.open(QIODevice::ReadOnly) || out.device().write(in.readAll()) != in.size()) {
            out.discard();
            return Status::failure(SafeFile::failedText(out.path(), in.errorString()));
        }
        return out.commit();
    }
    PrintSystem::Job job = jobFor(printer);
    // Only a partial choice is sent as ranges; a full one prints the file without them.
    if (!whole)
        job.pageRanges = pageRanges(pageList);
    return PrintSystem::submit(pdfPath, job);
}

QString ReportPrinter::jobName(const ReportPages &pages)
{
    // Every part of the name comes from the first page only.
    const ReportPage first = pages.count() > 0 ? pages.page(0) : ReportPage();
    QString name = plain(first.texts(QStringLiteral("heading")).join(u' '));
    if (name.isEmpty())
        name = kLetterNames.value(pages.templateName, pages.templateName);
    const QString contract = plain(first.texts(QStringLiteral("contract")).join(u' '));
    // A contract already in the heading is not named twice.
    if (!contract.isEmpty() && !name.contains(contract))
        name += QStringLiteral(" - ") + kContract.arg(contract);
    // Only the first sh_name text is used; value(0) gives an empty string when there is none.
    const QString letter = plain(first.texts(QStringLiteral("cell:sh_name")).value(0));
    if (!letter.isEmpty())
        name += QStringLiteral(" - ") + kLetter.arg(letter);
    return name;
}
