#pragma once

#include "filter.h"
#include "schema.h"
#include "status.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Database;

// A snapshot of one table (or of the companies query) held in memory.
// It is narrowed by a filter text and ordered by one field without asking
// the database again; the current row is edited, appended or deleted and
// written back by its ID with bound values only.
//
// Values: Key and Integer as int, Decimal as qlonglong, Text as QString,
// DateTime as QDateTime, Blob as QByteArray; a NULL is an invalid QVariant.
//
// When several posts run inside one Transaction that is then rolled back,
// the snapshot already holds the posted values: call refresh().
class RecordSet
{
public:
    enum class State { Closed, Browse, Edit, Insert };

    // A whole table, in the order of `orderBy` (ID when empty).
    RecordSet(Database &db, const QString &table, const QString &orderBy = QString());
    // The companies query (sherkat with its blank-stripped name column).
    static RecordSet companies(Database &db);
    // The rows of a query of the program's own text with bound values, read
    // only: `def` names and types its columns in select order. For reports
    // over joins and sums.
    static RecordSet query(Database &db, TableDef def, const QString &selectSql, const QVariantList &binds = {});
    // Rows made by the program itself (a computed report), read only: open()
    // shows the rows last given to setRows(), in their order.
    static RecordSet inMemory(Database &db, TableDef def);
    void setRows(QList<QList<QVariant>> rows);
    bool isReadOnly() const { return m_writeTable.isEmpty(); }

    Status open();
    void close();
    // Reads only rows that may satisfy this filter text (its comparisons
    // other than like go to the database with bound values); setFilter
    // still decides what is shown. For large tables, such as the lines of
    // one contract. Takes effect at the next open().
    Status setReadCondition(const QString &filterText);
    // Reads only these fields (and ID); the others hold NULL in the snapshot
    // and cannot be changed in an edit. For wide tables of many rows where a
    // screen needs few columns. Empty: every field. Takes effect at the next open().
    Status setColumns(const QStringList &fields);
    bool isRead(int column) const { return m_slots.isEmpty() || m_slots[column] >= 0; }
    // Reads by stepping every row of the table rather than through an index
    // (see Dialect::selectAll): for a read condition that holds for a large
    // share of it. Takes effect at the next open().
    void setReadByScan(bool scan) { m_scan = scan; }
    // Rows arriving in parts, for a grid that should show at once: open()
    // reads only the first `rows` rows in the order of ID, and the rest come
    // with readMore(), each part narrowed by the filter as it arrives. What
    // needs every row (an order, a locate, a new row) reads the rest first,
    // so it gives what it would after all had arrived; sum() and the reports
    // refuse until then. 0, the default: every row at open(). Tables read
    // in another order and queries always read every row at open().
    void setFirstRows(int rows) { m_firstRows = rows; }
    bool isComplete() const { return !m_arriving; }
    // Reads up to `rows` more rows (every row left when 0 or less), over at
    // most a span of keys twice what that many rows have taken so far, so
    // that a long stretch of rows the read condition leaves out is crossed
    // in several parts. A failure leaves the rows read so far and ends the
    // arrival, except while the connection waits for another call
    // (isDatabaseWaiting()): that is refused with the busy message and the
    // arrival goes on at the next call. `until`: where rows are stepped one by one (SQLite), the part
    // ends early once it has run out, so that a part of rows spread far over
    // the file does not hold up the window; the next part goes on from there.
    // The arrival ends at the highest key there was at open(): a row another
    // workstation adds meanwhile is not part of the snapshot, as it would not
    // be of one read whole.
    Status readMore(int rows, QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever));
    Status readRest() { return readMore(0); }
    // The connection is waiting for another call (see Database::isWaiting):
    // work that reads now is refused with the busy message.
    bool isDatabaseWaiting() const;
    // Reads the rows again: keeps the filter text, drops the chosen order.
    Status refresh();

    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Closed; }
    const QString &tableName() const { return m_writeTable; }
    const QList<FieldDef> &fields() const { return m_def.fields; }
    int fieldIndex(const QString &name) const { return m_def.indexOf(name); }

    // Visible rows and navigation.
    int count() const { return int(m_visible.size()); }
    int totalCount() const { return int(m_rows.size()); }
    int position() const { return m_current; }
    bool setPosition(int visibleRow);
    bool first() { return setPosition(0); }
    bool last() { return setPosition(count() - 1); }
    bool next() { return setPosition(m_current + 1); }
    bool previous() { return setPosition(m_current - 1); }
    bool hasCurrent() const { return m_current >= 0 && m_current < count(); }

    // Value of the current row (of the pending edit while editing).
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    // Value of the current row as this snapshot read it, whatever is pending
    // (NULL for a new row).
    QVariant readValue(const QString &field) const;
    // Value of a visible row, for grids and reports.
    const QVariant &valueAt(int visibleRow, int column) const;
    // Checked sum of a Decimal or Integer column over the visible rows; a
    // failure while rows are still to arrive (readRest() first).
    Status sum(const QString &field, qint64 *total) const;

    // Filtering and order. A text that cannot be parsed or compared leaves
    // the rows as they were and returns the reason.
    Status setFilter(const QString &text);
    void clearFilter();
    const QString &filter() const { return m_filterText; }
    Status setOrder(const QString &field);
    const QString &order() const { return m_orderField; }
    // Makes the visible row whose field equals value (whole, exact) current.
    bool locate(const QString &field, const QVariant &value);

    // Editing the current row.
    Status edit();
    Status append();
    Status setValue(const QString &field, const QVariant &value);
    bool isModified(const QString &field) const;
    // Writes the pending row. An edit is written only where each changed
    // field still holds what this snapshot read (see isChecked()): a row
    // another user changed meanwhile in those fields is left as it is, the
    // snapshot takes the row as it is now stored, the edit is dropped and
    // the failure's message (ChangedElsewhere) lists what was typed, by
    // the captions given. A row deleted meanwhile keeps the edit open.
    Status post();
    // Whether the last post() was refused because another user had changed the row.
    bool changedElsewhere() const { return m_changedElsewhere; }
    // Names of fields as the screen shows them, for the messages of post().
    void setCaptions(QHash<QString, QString> captions) { m_captions = std::move(captions); }
    // Whether a save (and a delete) asks that the field still holds what was read. Not so
    // for password hashes (a log-in writes a new hash of the same password)
    // and for columns that statements over many rows write as well: the
    // refund request's selection mark, an .xls export's layout columns and
    // the register's totals, which each save computes from the lines.
    static bool isChecked(const QString &table, const QString &field);
    // Runs inside the transaction of a post, once the row is written and
    // before its history is: for what a save computes in the database from
    // other rows. It gets the row's ID and the changed fields, and hands
    // back fields whose stored values the snapshot and the history then
    // take. A failure fails the post, nothing written.
    using AfterWrite = std::function<Status(int id, const QStringList &changed, QHash<QString, QVariant> *stored)>;
    void setAfterWrite(AfterWrite afterWrite) { m_afterWrite = std::move(afterWrite); }
    void cancel();
    // Deletes the current row. As a save does, it asks that each checked
    // field the snapshot read still holds what it read (see isChecked()):
    // a row another user changed meanwhile is left as it is, the snapshot
    // takes the row as it is now stored, changedElsewhere() tells so and
    // the failure's message is ChangedElsewhere::kNotDeleted. A row deleted
    // meanwhile simply leaves the snapshot. The history records the row as
    // the database held it when it was deleted.
    Status remove();
    // Runs inside the transaction of a remove(), once the row is deleted and
    // before its history is written: for what the database keeps from other
    // rows. It gets the row's ID and its fields as they were deleted (every
    // field of the table, by name). A failure fails the remove, nothing deleted.
    using AfterRemove = std::function<Status(int id, const QHash<QString, QVariant> &deleted)>;
    void setAfterRemove(AfterRemove afterRemove) { m_afterRemove = std::move(afterRemove); }

private:
    class Source;
    using Row = QList<QVariant>;

    RecordSet(Database &db, TableDef def, QString writeTable, QString selectSql,
              std::function<void(Row &)> derive);
    QVariant toStored(const FieldDef &f, const QVariant &v, bool *ok) const;
    // Shared strings for repeated texts, per column read, kept from one part
    // of arriving rows to the next.
    class TextPools;
    static std::shared_ptr<TextPools> newTextPools();
    // `allColumns`: the result has every field, whatever setColumns() chose;
    // `texts`: the pools to share strings through (the call's own when null).
    // `until`/`cut`: stepping stops once the deadline has passed, telling so.
    Status readRows(const QString &sql, const QVariantList &binds, QList<Row> *rows, bool allColumns = false,
                    TextPools *texts = nullptr, QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever),
                    bool *cut = nullptr) const;
    // Rows hold the read columns only; these map a field's column to its cell.
    const QVariant &cell(int row, int column) const
    {
        if (m_slots.isEmpty())
            return m_rows[row][column];
        const int slot = m_slots[column];
        return slot < 0 ? nullValue() : m_rows[row][slot];
    }
    static const QVariant &nullValue();
    Row fullRow(int row) const;
    Row compactRow(const Row &full) const;
    void computeSlots();
    QVariant toBound(const FieldDef &f, const QVariant &v) const;
    void rebuildVisible(int keepRow);
    // Orders row numbers by one field: text in Persian alphabetical order,
    // numbers by value, NULL first; rows alike keep their order.
    void sortRows(QList<int> &rows, int column) const;
    // Copies of the columns the filter reads, kept side by side in memory
    // so that a keystroke's pass over many rows stays fast.
    void ensureCaches(const QList<int> &columns, const QList<int> &likeColumns) const;
    void refreshCaches(int row);
    int currentRow() const { return hasCurrent() ? m_visible[m_current] : -1; }
    bool isWritable(int column) const;
    QString historyText(int column, const QVariant &value) const;
    // After an update that wrote nothing: the row read again into the
    // snapshot; gone, or changed by someone else (the edit is then dropped).
    Status refusedUpdate(int row);
    // What the database holds now in the given columns of the row that a save
    // writes without checking them (see isChecked).
    Status readUnchecked(int row, const QList<int> &columns, QHash<int, QVariant> *held) const;
    // After a delete that found nothing to delete: the row changed meanwhile
    // (read again into the snapshot, refused) or gone (dropped from it).
    Status refusedRemove(int row);
    // Drops a row from the snapshot, the next visible one becoming current.
    void dropRow(int row);
    Status rereadRow(int row, bool *found);
    QString typedText(int column) const;
    QString contractOf(const Row &row) const;
    // The rows after `afterKey` (from the first when null) up to and with
    // `upToKey` in the order of ID, at most `limit` (all when 0), under the
    // read condition.
    Status readPart(const QVariant &afterKey, int limit, qint64 upToKey, QList<Row> *rows,
                    QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever), bool *cut = nullptr) const;
    // Rows of a part just read added to the snapshot: its caches, and the
    // visible ones through the filter (or the order) already chosen.
    void takeArrived(QList<Row> &part);
    // Room for the rows still to arrive, as many as the keys read so far foretell.
    void reserveForRest();
    // The highest key of the table (0 when it has no row).
    Status readLastKey(qint64 *key) const;
    QVariant keyOf(const Row &row) const;

    Database &m_db;
    TableDef m_def;
    QString m_writeTable;
    QString m_orderBy;
    QString m_selectSql;
    QVariantList m_selectBinds;
    bool m_inMemory = false;
    QList<QList<QVariant>> m_memoryRows;
    QString m_readCondition;
    bool m_scan = false;
    QSet<QString> m_readOnly;
    QList<int> m_slots;       // per field: its cell in a row, -1 when not read; empty: all read
    QList<int> m_readColumns; // the fields read, in order
    std::function<void(Row &)> m_derive;

    int m_firstRows = 0;
    bool m_arriving = false;
    QVariant m_lastKey;      // the key the next part goes on from, while rows arrive
    qint64 m_firstKey = 0;   // the key of the first row read
    qint64 m_endKey = 0;     // the highest key at open(): where the arrival ends
    qsizetype m_partRowsRead = 0; // rows read so far, before the filter
    std::shared_ptr<TextPools> m_texts; // while rows arrive
    QString m_where; // the read condition as SQL, with its binds
    QVariantList m_whereBinds;

    State m_state = State::Closed;
    QList<Row> m_rows;
    QList<int> m_visible;
    int m_current = -1;

    QString m_filterText;
    Filter::Compiled m_filter;
    QString m_orderField;
    mutable QHash<int, QList<QVariant>> m_columnCache;
    mutable QHash<int, QStringList> m_folded;

    Row m_buffer;
    QSet<int> m_changed;
    bool m_changedElsewhere = false;
    QHash<QString, QString> m_captions;
    AfterWrite m_afterWrite;
    AfterRemove m_afterRemove;
};
