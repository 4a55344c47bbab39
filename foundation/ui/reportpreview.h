#pragma once

#include "reportfonts.h"
#include "reportpages.h"
#include "status.h"

#include <QDialog>
#include <QPdfDocument>
#include <QPointF>
#include <QStringList>

#include <memory>
#include <optional>

class Messages;
class QAction;
class QLabel;
class QPdfView;
class QPrinter;
class QTemporaryFile;

// The report preview: shows a laid-out report (written to PDF) or a saved
// one, at 100 % when it opens, and offers print, zoom, page navigation,
// text search, save and open. Questions and notices go through Messages.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("پيش نمايش");
    static inline const QString kPrint = QStringLiteral("چاپ");
    static inline const QString kZoomIn = QStringLiteral("بزرگنمايي");
    static inline const QString kZoomOut = QStringLiteral("كوچكنمايي");
    static inline const QString kFirst = QStringLiteral("صفحه اول");
    static inline const QString kPrevious = QStringLiteral("صفحه قبل");
    static inline const QString kNext = QStringLiteral("صفحه بعد");
    static inline const QString kLast = QStringLiteral("صفحه آخر");
    static inline const QString kSearch = QStringLiteral("جستجو متن");
    static inline const QString kSearchPrompt = QStringLiteral("متن مورد نظر :");
    static inline const QString kSearchNext = QStringLiteral("مورد بعدي");
    static inline const QString kNotFound = QStringLiteral("متن «%1» پيدا نشد");
    static inline const QString kSave = QStringLiteral("ذخيره");
    static inline const QString kOpen = QStringLiteral("باز كردن");
    static inline const QString kClose = QStringLiteral("بستن");
    static inline const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");
    static inline const QString kPageOf = QStringLiteral("صفحه %1 از %2");
    static inline const QString kFont = QStringLiteral("قلم: %1");
    static inline const QString kPreparing = QStringLiteral("آماده كردن گزارش");
    static inline const QString kPrinting = QStringLiteral("چاپ گزارش");
    static inline const QString kSearching = QStringLiteral("جستجوي متن در صفحات");
    static inline const QString kTemporaryNotWritten = QStringLiteral("فايل موقت پيش نمايش نوشته نشد: %1");
    static inline const QString kPrintStopped = QStringLiteral("چاپ متوقف شد و چيزي به چاپگر فرستاده نشد.");
    static inline const QString kSaveInstead = QStringLiteral("\nآيا گزارش در فايل PDF ذخيره شود؟");

    explicit ReportPreview(Messages &messages, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // A report just laid out; printing paints these pages. A long report
    // shows its progress meanwhile; Status::cancelled() when the user stopped it.
    Status showPages(const ReportPages &pages, const ReportFonts &fonts);
    // A report saved before.
    Status openFile(const QString &path);

    int pageCount() const;
    int currentPage() const; // zero-based
    qreal zoomFactor() const;
    QString fontDescription() const { return m_fontText; }
    QPdfDocument &document() { return *m_document; }
    // Number of places the last search found.
    int searchHits() const { return int(m_hits.size()); }

    void goToPage(int page);
    void firstPage() { goToPage(0); }
    void previousPage() { goToPage(currentPage() - 1); }
    void nextPage() { goToPage(currentPage() + 1); }
    void lastPage() { goToPage(pageCount() - 1); }
    void zoomIn();
    void zoomOut();

    // Finds every place of the text and shows the first; 0 when none.
    // Latin case is ignored, yeh and kaf match in either form, and the
    // words of a right-to-left phrase are found in the order the page keeps them.
    int find(const QString &text);
    void findNext();
    Status saveTo(const QString &path);
    // Prints on the printer the QPrinter names (or into its PDF file), with
    // its range, copies and sides; the job is named after the report unless
    // the printer has a document name. A long report shows its progress.
    Status printTo(QPrinter &printer);
    // The name print jobs of this report go under.
    QString jobName() const { return m_jobName; }

    // The commands as the user gives them: they ask through Messages or dialogs.
    void askSearch();
    void askSave();
    void askOpen();
    // With no printer at all, offers to save the report as PDF instead.
    void askPrint();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // In a right-to-left window: the page scrolled to its right edge.
    void showRightEdge();
    QAction *addCommand(const QString &name, const QString &text, const QKeySequence &key, void (ReportPreview::*slot)());
    // Shows the PDF in `file`, which the preview keeps while it shows it.
    Status load(std::unique_ptr<QTemporaryFile> file);
    static Status copyAll(QIODevice &from, QIODevice &to);
    void setZoom(qreal factor);
    // A place the search found: its page and its top left corner there.
    struct Hit
    {
        int page = 0;
        QPointF location;
    };
    // The places of any of the (folded) phrases on the page, in its order.
    QList<Hit> hitsOnPage(int page, const QStringList &phrases);
    void showHit(int index);
    void refreshLabels();

    Messages &m_messages;
    std::unique_ptr<QPdfDocument> m_document;
    QPdfView *m_view;
    QLabel *m_pageLabel;
    QLabel *m_zoomLabel;
    QLabel *m_fontLabel;
    std::unique_ptr<QTemporaryFile> m_file;
    std::optional<ReportPages> m_pages;
    std::optional<ReportFonts> m_fonts;
    QString m_fontText;
    QString m_jobName;
    QList<Hit> m_hits;
    int m_hit = -1;
};
