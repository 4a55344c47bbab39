#pragma once

#include "contractkey.h"
#include "recordset.h"
#include "status.h"

#include <QStringList>

#include <optional>

class Workstation;

// The deposit register: every row of seporde, one per contract, in the
// table's order. Browse mode moves over the rows; edit mode holds one new
// or changed row as a pending edit, which also takes the contract totals
// that the lines screen writes, until save() posts it or cancel() drops it.
// The window paints this class; tests drive it directly.
class Register
{
public:
    enum class Mode { Browse, Edit };

    struct SaveResult
    {
        bool saved = false; // posted and re-read; back in browse mode
        QString notice;     // missing or refused input: a plain message box; the edit stays open
        QString error;      // the database refused or could not be read again: the error box
    };

    // The fields the user types, in the Enter order of the entry boxes.
    static const QStringList &typedFields();
    // The fields that must not be empty when saving.
    static const QStringList &requiredFields();
    // The name of a field for messages (its column caption).
    static QString captionOf(const QString &field);

    explicit Register(Workstation &workstation);

    // Reads every row of seporde and goes to the first, in browse mode.
    Status open();
    void close();
    bool isOpen() const { return m_rows.isOpen(); }
    RecordSet &rows() { return m_rows; }
    const RecordSet &rows() const { return m_rows; }
    Mode mode() const { return m_mode; }

    // New: a blank row after the last; Edit: the current row.
    Status beginNew();
    Status beginEdit();

    // What a typed box holds, written into the pending row (edit mode only);
    // a text equal to the row's value changes nothing.
    Status setText(const QString &field, const QString &text);
    // The current row's field as a box shows it (the pending row's while editing).
    QString text(const QString &field) const;
    // A contract total of the current row (pending while editing); 0 when empty.
    qint64 total(LineKind kind) const;

    // The company pick's choice: name and code into the pending row; an
    // empty choice empties both.
    Status setCompany(const QString &name, std::optional<int> code);
    // A contract total written by the lines screen into the pending row.
    Status setTotal(LineKind kind, qint64 total);
    // The current row's contract key (the pending row's while editing).
    ContractKey currentKey() const;

    // Checks the required fields and the widths, posts the row with its
    // pending totals, reads the table again and returns to browse mode on
    // the saved row. Totals the lines screen wrote are stored as the sums
    // of the lines as the database holds them. A row another user changed
    // meanwhile is not written: the error says so with what was typed, and
    // the register is back in browse mode on the row as it is stored now.
    SaveResult save();
    // Drops the pending row, totals included, and returns to browse mode.
    void cancel();
    // Deletes the current row of seporde (browse mode); its lines stay. A
    // row another user changed meanwhile is not deleted: the failure says
    // so, and the row shows as it is stored now (RecordSet::remove()).
    Status removeCurrent();

    // Makes the row with this ID current; false when it is not among the rows read.
    bool locate(int id);
    // Reads the table again, staying on the same row (by ID) when it is still there.
    Status reread();

private:
    Status storeTotals(int id, const QStringList &changed, QHash<QString, QVariant> *stored);

    Workstation &m_ws;
    RecordSet m_rows;
    Mode m_mode = Mode::Browse;
};
