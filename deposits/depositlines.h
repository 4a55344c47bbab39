#pragma once

#include "contractkey.h"
#include "recordset.h"
#include "status.h"

#include <QString>

#include <functional>
#include <optional>

class Workstation;
struct RefundSheetData;

// What the entry boxes of the lines screen hold, as typed.
struct LineEntry
{
    QString date;         // tarikh
    QString kind;         // tozihat, the deposit kind
    QString amount;       // mablagh_sep or mablagh_est, by the screen's kind
    QString creditNumber; // sh_bestankari
    QString creditRow;    // radif_bestankari
    QString creditYear;   // sal_bestankari
    QString document;     // sanad
    // The bank panel's boxes, when it shows: they go into the line as well.
    std::optional<QString> account; // shoamre_hesab
    std::optional<QString> bank;    // bank
};

// The lines of one contract in deposit mode or refund mode: the view over
// riz_seporde narrowed to the contract and the kind (read from the
// database by the contract's index, decided in memory by the filter), the
// current line's new or pending edit, and the contract total, which is
// written into the register's pending row on opening and after each save
// or deletion. Each save and deletion of a line also stores the contract's
// totals into its register rows in the database, in the same transaction
// (ContractTotals), so that they hold whether or not the register row is saved.
class DepositLines
{
public:
    enum class Mode { Browse, Edit };

    struct SaveResult
    {
        bool saved = false; // posted, re-read, totals written; back in browse mode
        QString notice;     // refused input: a plain message box; the edit stays open
        QString error;      // the database refused: the error box; the edit stays open
    };

    // Writes a contract total into the register's pending row.
    using TotalWriter = std::function<Status(LineKind kind, qint64 total)>;

    explicit DepositLines(Workstation &workstation);

    // Reads the contract's lines of the kind, in browse mode, and writes
    // their total into the register (when a writer is given).
    Status open(LineKind kind, const ContractKey &key, TotalWriter writeTotal = {});
    void close();
    bool isOpen() const { return m_view.isOpen(); }

    LineKind kind() const { return m_kind; }
    const ContractKey &key() const { return m_key; }
    // "ريز مبالغ سپرده قرارداد  " + G + " " + C, or the refund form.
    QString title() const;
    QString amountField() const { return LineKinds::amountField(m_kind); }
    QString amountCaption() const;
    // The view's filter text.
    QString filterText() const { return m_key.linesFilter(m_kind); }

    RecordSet &rows() { return m_view; }
    const RecordSet &rows() const { return m_view; }
    Mode mode() const { return m_mode; }

    // The total as last recomputed (on opening, after each save and deletion).
    qint64 total() const { return m_total; }

    // The current line's values as the boxes show them (amounts grouped).
    LineEntry currentEntry() const;

    Status beginNew();
    Status beginEdit();
    // Edit mode: checks and stores what was typed. Browse mode: stores the
    // current line again as it is (F2 while the command bar shows). Either
    // way the contract key and the kind are written anew, a two-digit
    // credit-entry year is widened, and the totals are recomputed. A line
    // another user changed meanwhile is not written: the error says so
    // with what was typed, back in browse mode on the line as stored now.
    SaveResult save(const LineEntry &entry);
    SaveResult saveCurrent();
    void cancel();
    // Deletes the current line (browse mode), reads the view again and
    // recomputes the total. A line another user changed meanwhile is not
    // deleted: the failure says so, and the view and the total show it as
    // it is stored now.
    Status removeCurrent();

    // Sums the amounts of the view (an empty amount counts as 0) and
    // writes the sum into the register. An overflow is refused.
    Status recomputeTotals();
    // Orders the view by a field (the filter stays).
    Status setOrder(const QString &field);
    // Reads the view again (filter and order stay), on the same line.
    Status reread();

    // The refund sheet of the current line with what the bank panel holds:
    // computes it, writes the account and bank into the counted refund
    // lines in one transaction, and reads the view again on the same line.
    // A line without a date gives a sheet marked as not printed.
    Status refundSheet(const QString &account, const QString &bank, RefundSheetData *out);

    // The Jalali year of today (credit-entry years are widened towards it).
    int todayYear() const;

private:
    Status store(const LineEntry &entry, SaveResult *r);
    Status fillKey();
    bool locate(const QVariant &id);

    Workstation &m_ws;
    RecordSet m_view;
    LineKind m_kind = LineKind::Deposit;
    ContractKey m_key;
    TotalWriter m_writeTotal;
    Mode m_mode = Mode::Browse;
    qint64 m_total = 0;
    QString m_order;
};
