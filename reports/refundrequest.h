#pragma once

#include "placeholder.h"
#include "recordset.h"
#include "refundlock.h"
#include "spreadsheetexport.h"
#include "status.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class FileOpener;
class Workstation;

// The refund request: the user ticks deposit lines (tik "ok"/"no" in
// riz_seporde), records one refund line per ticked deposit, and makes the
// letter to the provincial treasury or its .xls file from the ticked lines.
// No widgets here; the window shows the letter when accept() answers ShowLetter.
class RefundRequest
{
public:
    enum class Kind { Paper, Spreadsheet };
    enum class Outcome { Incomplete, ShowLetter, Exported, Failed };

    // The three filter boxes under the grid.
    struct Filters
    {
        QString amount;       // under "مبلغ سپرده": mablagh_sep
        QString creditNumber; // under "شماره بستانکاری": sh_bestankari
        QString depositor;    // under "عنوان سپرده گذار": onvan_sherkat, anywhere in the name
    };

    struct Request
    {
        Kind kind = Kind::Paper;
        QString path;
        QString budgetKind;
        QString letterNumber;
        QString letterDate;
    };

    static inline const QString kTemplate = QStringLiteral("refund_letter");
    static inline const QString kKindPlaceholder = QStringLiteral("kind");
    static inline const QString kTotalPlaceholder = QStringLiteral("total");
    static inline const QString kAccountPlaceholder = QStringLiteral("account");
    // The addressee's province: the site setting provinceName.
    static inline const QString kProvincePlaceholder = QStringLiteral("province");
    static inline const QString kTicked = QStringLiteral("ok");
    static inline const QString kUnticked = QStringLiteral("no");
    static inline const QString kTickedFilter = QStringLiteral("tik = 'ok'");
    // The sheet's columns A to M.
    static const QStringList &exportFields();
    static inline const QString kIntegerFormat = QStringLiteral("####################");
    static inline const QString kRealFormat = QStringLiteral("########################");

    RefundRequest(Workstation &ws, FileOpener &opener);

    // Every show of the screen: takes the request for this workstation
    // (RefundLock; held elsewhere, a failure naming where), clears tik on
    // every line of riz_seporde (one transaction with the taking), opens the
    // rows and applies the filter of empty boxes.
    Status open();
    // Lets the request go for other workstations.
    void close();
    // While the screen stays open without any action: holds the request for
    // another lease. Each action below holds it too, and is refused, storing
    // nothing, where another workstation took it over meanwhile.
    Status keepHeld();
    bool isHeld() const { return m_lock.isHeld(); }
    // Reads only this many lines at open(), the rest as they are asked for
    // (RecordSet::setFirstRows); 0, the default: every line.
    void setFirstRows(int rows) { m_rows.setFirstRows(rows); }

    // The grid filter of the boxes; a box that should hold a number and does
    // not gives a failure with a message for the user.
    static Status gridFilter(const Filters &filters, QString *out);
    // Rebuilds the grid filter; on failure the grid stays as it was.
    Status setFilters(const Filters &filters);
    const Filters &filters() const { return m_filters; }

    // Ticks or unticks a visible row of the grid and stores it.
    Status setTicked(int visibleRow, bool ticked);
    static bool isTicked(const QVariant &tik) { return tik.toString() == kTicked; }

    // The add button: the names of the ticked lines, and one refund line
    // (sep_est 2) recorded for each ticked deposit that has none, in one
    // transaction, which also stores the totals of their contracts'
    // register rows. Where a refund would take more than is left of its
    // deposit (ContractTotals::Balance::remaining), the user is asked first,
    // naming what is left; "No" records nothing (Status::cancelled()).
    // `pastDepositConfirmed`: the user said beforehand that such refunds are
    // meant (the tool's option); they are recorded and what is left of
    // each is shown as a notice instead of the question.
    Status addChosen(QStringList *chosen, bool pastDepositConfirmed = false);
    const QStringList &chosen() const { return m_chosen; }

    // Writes the letter number and date into the ticked lines, fills the
    // placeholders and, for "Excel", exports the file. With ShowLetter the
    // rows hold the ticked lines until finishLetter(). Every ticked line is
    // in the request, whatever its budget kind; those of another kind than
    // the request's are named to the user once the request is made.
    Outcome accept(const Request &request);
    // After an accept to a file inside the caller's own transaction, once
    // the caller's commit is known: stored keeps the new file, otherwise the
    // earlier file of that name (or none) comes back.
    void settleExport(bool stored) { m_export.settle(stored); }
    // After the letter was shown: back to the grid filter.
    void finishLetter();

    // The grid's rows; from accept() with ShowLetter until finishLetter(), the ticked lines.
    RecordSet &rows() { return m_showingLetter ? m_ticked : m_rows; }
    qint64 total() const { return m_total; }
    const QHash<QString, Placeholder> &placeholders() const { return m_placeholders; }
    const QString &writtenFile() const { return m_export.writtenFile(); }

private:
    Outcome fail(const Status &why);
    Status restoreGrid();
    Status clearTicks();
    Status openTicked();
    Status writeLetterNumber(const Request &request);
    // Opens the refund view on the refund lines of this contract, depositor and amount.
    Status findRefunds(const QString &contract, const QString &company, qint64 amount);
    // What is said of ticked deposits whose refund would take more than is
    // left of them (empty when there are none), read before anything is written.
    Status refundsBeyondDeposits(QString *said);
    // The ticked lines of another budget kind than `budgetKind`, one text each.
    QStringList otherBudgetKinds(const QString &budgetKind);
    void fillPlaceholders(const QString &budgetKind);

    Workstation &m_ws;
    FileOpener &m_opener;
    RefundLock m_lock;
    RecordSet m_rows;
    RecordSet m_ticked;
    RecordSet m_refunds;
    bool m_showingLetter = false;
    SpreadsheetExport m_export;
    Filters m_filters;
    QString m_gridFilter = QStringLiteral("sep_est = 1");
    QStringList m_chosen;
    qint64 m_total = 0;
    std::optional<Placeholder> m_account;
    QHash<QString, Placeholder> m_placeholders;
};
