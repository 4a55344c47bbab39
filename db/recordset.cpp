/*
 * Holds a table's rows, a query's rows or program-made rows in memory. It keeps an index list of
 * the rows that pass the filter, in the chosen order, with a current position into that list.
 * open() reads the rows whole, or only the first part when rows arrive in parts; takeArrived()
 * appends later parts without disturbing earlier row numbers. The filter reads per-column copies
 * (m_columnCache, m_folded) through Source, so every change to m_rows must refresh or clear those
 * caches. Editing copies a row into m_buffer under the Edit or Insert state; navigation and
 * filtering are refused until the edit ends.
 */
#include "recordset.h"

#include "amount.h"
#include "audit.h"
#include "database.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A default NULL that lives for the whole program, so valueAt() can return a reference even for a
// position out of range.
const QVariant kNull;

} // namespace

// Presents the cached columns to the filter by pointer. The filter may ask only for columns that
// ensureCaches() filled beforehand, since any other column's pointer stays null. It is built just
// before each pass and not kept, because it points into the hashes.
class RecordSet::Source final : public Filter::RowSource
{
public:
    explicit Source(const RecordSet &rs)
        : m_cells(rs.m_def.fields.size(), nullptr), m_folded(rs.m_def.fields.size(), nullptr)
    {
        for (auto it = rs.m_columnCache.cbegin(); it != rs.m_columnCache.cend(); ++it)
            m_cells[it.key()] = &it.value();
        for (auto it = rs.m_folded.cbegin(); it != rs.m_folded.cend(); ++it)
            m_folded[it.key()] = &it.value();
    }
    const QVariant &cell(int row, int column) const override { return (*m_cells[column])[row]; }
    const QString &foldedCell(int row, int column) const override { return (*m_folded[column])[row]; }

private:
    std::vector<const QList<QVariant> *> m_cells;
    std::vector<const QStringList *> m_folded;
};

namespace {

// A copy whose characters live next to those of its neighbours.
QVariant compactCopy(const QVariant &v)
{
    // Building from data and size makes a fresh buffer instead of sharing the row's string. Values
    // that are not strings are returned as they are.
    if (v.userType() == QMetaType::QString) {
        const QString &s = *static_cast<const QString *>(v.constData());
        return QString(s.constData(), s.size());
    }
    return v;
}

} // namespace

RecordSet::RecordSet(Database &db, const QString &table, const QString &orderBy)
    : m_db(db), m_writeTable(table), m_orderBy(orderBy)
{
    // An unknown table keeps only its name with no fields, so open() fails with the "not known"
    // message.
    if (const TableDef *def = Schema::table(table))
        m_def = *def;
    else
        m_def.name = table;
}

RecordSet::RecordSet(Database &db, TableDef def, QString writeTable, QString selectSql,
                     std::function<void(Row &)> derive)
    : m_db(db), m_def(std::move(def)), m_writeTable(std::move(writeTable)), m_selectSql(std::move(selectSql)),
      m_derive(std::move(derive))
{
}

RecordSet RecordSet::companies(Database &db)
{
    const TableDef &def = Schema::companiesQueryDef();
    const int name = def.indexOf(QStringLiteral("onvan_sherkat"));
    const int like = def.indexOf(QStringLiteral("onvan_sherkat_like"));
    // After a post the stripped column follows the name, as the query would give it.
    auto derive = [name, like](Row &row) {
        // Example: a name of "a b c" gives "abc" in the stripped column. A NULL name gives a NULL
        // there.
        row[like] = row[name].isNull() ? QVariant() : QVariant(row[name].toString().remove(u' '));
    };
    return RecordSet(db, def, QStringLiteral("sherkat"), QString(), derive);
}

RecordSet RecordSet::query(Database &db, TableDef def, const QString &selectSql, const QVariantList &binds)
{
    // With no write table the set is read only. open() binds m_selectBinds to this text in place
    // of the read condition's binds.
    RecordSet rs(db, std::move(def), QString(), selectSql, {});
    rs.m_selectBinds = binds;
    return rs;
}

RecordSet RecordSet::inMemory(Database &db, TableDef def)
{
    RecordSet rs(db, std::move(def), QString(), QString(), {});
    rs.m_inMemory = true;
    return rs;
}

void RecordSet::setRows(QList<QList<QVariant>> rows)
{
    m_memoryRows = std::move(rows);
}

bool RecordSet::isWritable(int column) const
{
    // A Key column is never writable. Any other column must exist by name in the write table, so a
    // column computed by a query, such as the companies query's stripped name, cannot be set.
    const FieldDef &f = m_def.fields[column];
    if (f.type == FieldType::Key)
        return false;
    const TableDef *table = Schema::table(m_writeTable);
    return table && table->field(f.name);
}

Status RecordSet::setReadCondition(const QString &filterText)
{
    Filter::Expression expr;
    // The text is checked against these fields now, but only the text is stored; open() turns it
    // into SQL.
    if (Status st = Filter::parse(filterText, &expr); !st.ok())
        return st;
    Filter::Compiled compiled;
    if (Status st = Filter::Compiled::compile(expr, m_def.fields, &compiled); !st.ok())
        return st;
    if (m_def.name == Schema::kCompaniesQuery && !filterText.isEmpty())
        return Status::failure(QStringLiteral("پرس و جوي شركت ها شرط خواندن نمي پذيرد"));
    m_readCondition = filterText;
    return Status::success();
}

Status RecordSet::setColumns(const QStringList &fields)
{
    // Every name must be a field of this set. The slots are computed from m_readOnly only at the
    // next open().
    for (const QString &f : fields) {
        if (fieldIndex(f) < 0)
            return Status::failure(QStringLiteral("فيلد «%1» در اين فهرست وجود ندارد").arg(f));
    }
    if (!m_selectSql.isEmpty() && !fields.isEmpty())
        return Status::failure(QStringLiteral("ستون هاي اين پرس و جو ثابت است"));
    m_readOnly = QSet<QString>(fields.cbegin(), fields.cend());
    return Status::success();
}

Status RecordSet::open()
{
    // Everything from the previous read is dropped first, including the caches, any pending edit
    // and the arrival state.
    close();
    m_changedElsewhere = false;
    if (m_def.fields.isEmpty())
        return Status::failure(QStringLiteral("جدول «%1» شناخته نشده است").arg(m_def.name));
    if (m_inMemory) {
        // Program-made rows are checked for width only, since cell() indexes them by field number.
        for (const Row &row : std::as_const(m_memoryRows)) {
            if (row.size() != m_def.fields.size())
                return Status::failure(QStringLiteral("رديف هاي «%1» با ستون هاي آن نمي خواند").arg(m_def.name));
        }
        m_rows = m_memoryRows;
        m_state = State::Browse;
        Filter::Expression expr;
        if (Filter::parse(m_filterText, &expr).ok())
            (void)Filter::Compiled::compile(expr, m_def.fields, &m_filter);
        rebuildVisible(-1);
        return Status::success();
    }
    m_where.clear();
    m_whereBinds.clear();
    // Only the comparisons the database can apply go into m_where. like comparisons are left to
    // the filter, so the rows read are a superset of those shown.
    if (!m_readCondition.isEmpty()) {
        Filter::Expression expr;
        if (Status st = Filter::parse(m_readCondition, &expr); !st.ok())
            return st;
        const Dialect &d = m_db.dialect();
        if (Status st = Filter::toSqlSuperset(expr, m_def.fields, [&d](const QString &n) { return d.quote(n); },
                                              &m_where, &m_whereBinds);
            !st.ok())
            return st;
    }
    // Must come before reading, because readRows() stores only the read columns and cell() maps
    // through m_slots.
    computeSlots();
    QList<Row> rows;
    // Parts are read only from a table whose ID field is read in ID order, so that each part can
    // go on after the last key. A query or the companies query is always read whole.
    const bool inParts = m_firstRows > 0 && m_selectSql.isEmpty() && m_def.name != Schema::kCompaniesQuery
        && (m_orderBy.isEmpty() || m_orderBy == Schema::kKey) && m_def.field(Schema::kKey);
    if (inParts) {
        // The rows there are now: those added later by others are not part
        // of this snapshot, as they would not be of one read whole.
        if (Status st = readLastKey(&m_endKey); !st.ok())
            return st;
        m_texts = newTextPools();
        if (Status st = readPart(QVariant(), m_firstRows, m_endKey, &rows); !st.ok())
            return st;
        // A first part shorter than m_firstRows means the table ran out. Example: with m_firstRows
        // 100, reading 40 rows ends the arrival at once and drops the text pools. A full part
        // whose last key already equals m_endKey is complete as well.
        m_arriving = rows.size() >= m_firstRows;
        if (m_arriving) {
            m_firstKey = keyOf(rows.first()).toLongLong();
            m_lastKey = keyOf(rows.last());
            m_partRowsRead = rows.size();
            m_arriving = m_lastKey.toLongLong() < m_endKey;
        }
        if (!m_arriving)
            m_texts.reset();
    } else {
        const QString sql = m_selectSql.isEmpty()
            ? (m_def.name == Schema::kCompaniesQuery
                   ? m_db.dialect().companiesQuery()
                   : m_db.dialect().selectAll(m_def, m_orderBy, m_where, m_readOnly, false, m_scan))
            : m_selectSql;
        // The read condition's binds go only with SQL this set builds; a fixed query text takes
        // its own binds.
        if (Status st = readRows(sql, m_selectSql.isEmpty() ? m_whereBinds : m_selectBinds, &rows); !st.ok())
            return st;
    }
    // The caches and the chosen order belonged to the old rows, so they are cleared. This is how
    // refresh() drops the order.
    m_rows = std::move(rows);
    m_state = State::Browse;
    m_folded.clear();
    m_columnCache.clear();
    m_orderField.clear();
    // Keep the filter text; it was valid for these columns before.
    Filter::Expression expr;
    // If the stored text no longer parses, m_filter keeps what it held before.
    if (Filter::parse(m_filterText, &expr).ok())
        (void)Filter::Compiled::compile(expr, m_def.fields, &m_filter);
    rebuildVisible(-1);
    return Status::success();
}

void RecordSet::close()
{
    m_state = State::Closed;
    m_arriving = false;
    // Releasing the pools ends any sharing between parts. A later open() starts new pools only
    // when it reads in parts.
    m_texts.reset();
    m_rows.clear();
    m_visible.clear();
    m_folded.clear();
    m_columnCache.clear();
    m_current = -1;
    m_buffer.clear();
    m_changed.clear();
    m_orderField.clear();
}

Status RecordSet::refresh()
{
    return open();
}

void RecordSet::takeArrived(QList<Row> &part)
{
    // New rows go after the existing ones, so earlier row numbers, and the visible list built from
    // them, stay valid.
    const int from = int(m_rows.size());
    for (Row &row : part)
        m_rows.append(std::move(row));
    for (int row = from; row < m_rows.size(); ++row)
        refreshCaches(row);
    // With an order chosen, new rows may belong anywhere, so the whole list is rebuilt around the
    // current row. Without one, rows arrive in ID order and the passing rows are simply appended.
    if (!m_orderField.isEmpty()) {
        rebuildVisible(currentRow());
        return;
    }
    // The filter of the rows already there, on the new ones.
    ensureCaches(m_filter.columns(), m_filter.likeColumns());
    const Source src(*this);
    for (int i = from; i < m_rows.size(); ++i) {
        if (m_filter.isEmpty() || m_filter.matches(src, i))
            m_visible << i;
    }
    // The first row shown becomes current only when nothing was current. An open edit keeps its
    // position.
    if (m_current < 0 && !m_visible.isEmpty() && m_state == State::Browse)
        m_current = 0;
}


bool RecordSet::setPosition(int visibleRow)
{
    // Moving is refused during an edit so the pending buffer stays tied to the row it was copied
    // from. Out of range, e.g. next() on the last row, leaves the position unchanged.
    if (m_state == State::Edit || m_state == State::Insert)
        return false;
    if (visibleRow < 0 || visibleRow >= count())
        return false;
    m_current = visibleRow;
    return true;
}

QVariant RecordSet::value(int column) const
{
    if (column < 0 || column >= m_def.fields.size())
        return {};
    // While editing, the pending buffer is returned, which may differ from what was read.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(column);
    const int row = currentRow();
    return row < 0 ? QVariant() : cell(row, column);
}

QVariant RecordSet::value(const QString &field) const
{
    return value(fieldIndex(field));
}

QVariant RecordSet::readValue(const QString &field) const
{
    const int column = fieldIndex(field);
    // A new row has no stored values, so every field reads as NULL.
    const int row = m_state == State::Insert ? -1 : currentRow();
    return column < 0 || row < 0 ? QVariant() : cell(row, column);
}

const QVariant &RecordSet::valueAt(int visibleRow, int column) const
{
    // Out-of-range arguments return the shared NULL rather than an invalid reference.
    if (visibleRow < 0 || visibleRow >= count() || column < 0 || column >= m_def.fields.size())
        return kNull;
    return cell(m_visible[visibleRow], column);
}

Status RecordSet::sum(const QString &field, qint64 *total) const
{
    if (!isComplete())
        return Status::failure(QStringLiteral("همه رديف ها هنوز خوانده نشده است"));
    const int c = fieldIndex(field);
    if (c < 0 || !m_def.fields[c].isNumeric())
        return Status::failure(QStringLiteral("فيلد «%1» عددي نيست").arg(field));
    // Runs over the visible rows only; a NULL counts as 0 through toLongLong(). On overflow,
    // Amount::add fails, the failure is returned and *total is left as it was.
    qint64 acc = 0;
    for (int row : m_visible) {
        if (!Amount::add(acc, cell(row, c).toLongLong(), &acc))
            return Status::failure(QStringLiteral("جمع فيلد «%1» از حد مجاز بزرگتر است").arg(field));
    }
    *total = acc;
    return Status::success();
}

void RecordSet::ensureCaches(const QList<int> &columns, const QList<int> &likeColumns) const
{
    for (int c : columns) {
        // Only columns not yet cached are built; refreshCaches() keeps the existing ones in step
        // row by row.
        if (m_columnCache.contains(c))
            continue;
        QList<QVariant> values;
        values.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            values << compactCopy(cell(row, c));
        m_columnCache.insert(c, std::move(values));
    }
    for (int c : likeColumns) {
        if (m_folded.contains(c))
            continue;
        QStringList folded;
        folded.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            folded << Filter::fold(cell(row, c).toString());
        m_folded.insert(c, std::move(folded));
    }
}

void RecordSet::refreshCaches(int row)
{
    // Updates only columns already cached. A row at the end is appended, any other row is replaced
    // in place.
    for (auto it = m_columnCache.begin(); it != m_columnCache.end(); ++it) {
        const QVariant v = compactCopy(cell(row, it.key()));
        if (row < it.value().size())
            it.value()[row] = v;
        else
            it.value() << v;
    }
    for (auto it = m_folded.begin(); it != m_folded.end(); ++it) {
        const QString text = Filter::fold(cell(row, it.key()).toString());
        if (row < it.value().size())
            it.value()[row] = text;
        else
            it.value() << text;
    }
}

void RecordSet::rebuildVisible(int keepRow)
{
    // The filter's columns must be cached before Source is built from the caches.
    ensureCaches(m_filter.columns(), m_filter.likeColumns());
    // Filtered first, then ordered: a stable order of the rows shown is the
    // same as the shown rows of a stable order of all, and costs less.
    QList<int> visible;
    visible.reserve(m_rows.size());
    if (m_filter.isEmpty()) {
        for (int i = 0; i < m_rows.size(); ++i)
            visible << i;
    } else {
        const Source src(*this);
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_filter.matches(src, i))
                visible << i;
        }
    }
    // An order naming a field not in this set gives -1 and leaves the rows in read order.
    const int sortColumn = m_orderField.isEmpty() ? -1 : fieldIndex(m_orderField);
    if (sortColumn >= 0)
        sortRows(visible, sortColumn);
    m_visible = std::move(visible);
    // keepRow is a row number in m_rows. The current position becomes that row's new visible
    // index, else the first visible row, else -1 when nothing is shown.
    m_current = m_visible.isEmpty() ? -1 : 0;
    if (keepRow >= 0) {
        const int at = m_visible.indexOf(keepRow);
        if (at >= 0)
            m_current = at;
    }
}

Status RecordSet::setFilter(const QString &text)
{
    if (m_state == State::Edit || m_state == State::Insert)
        return Status::failure(QStringLiteral("ابتدا رکورد در حال ويرايش را ثبت يا لغو كنيد"));
    // A message names a field by the caption the screen shows for it.
    auto captioned = [this](const Status &st) {
        // Each «field name» in the message is replaced by «caption» for the captions given. Fields
        // without a caption keep their names.
        QString message = st.message();
        for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
            message.replace(u'«' + it.key() + u'»', u'«' + it.value() + u'»');
        return Status::failure(message);
    };
    Filter::Expression expr;
    if (Status st = Filter::parse(text, &expr); !st.ok())
        return captioned(st);
    Filter::Compiled compiled;
    if (Status st = Filter::Compiled::compile(expr, m_def.fields, &compiled); !st.ok())
        return captioned(st);
    // Stored only after both checks pass, so a bad text changes neither the filter nor the rows
    // shown.
    m_filterText = text;
    m_filter = std::move(compiled);
    rebuildVisible(-1);
    return Status::success();
}

void RecordSet::clearFilter()
{
    (void)setFilter(QString());
}

Status RecordSet::setOrder(const QString &field)
{
    if (!field.isEmpty() && fieldIndex(field) < 0)
        return Status::failure(QStringLiteral("فيلد «%1» در اين فهرست وجود ندارد").arg(field));
    // Every row is read first so the order covers the whole table. If that read fails, the
    // previous order stays.
    if (Status st = readRest(); !st.ok())
        return st;
    // An empty field means no order, and rebuildVisible() keeps the rows in read order.
    m_orderField = field;
    rebuildVisible(currentRow());
    return Status::success();
}

bool RecordSet::locate(const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (c < 0 || m_state == State::Edit || m_state == State::Insert || !readRest().ok())
        return false;
    const bool numeric = m_def.fields[c].isNumeric();
    bool ok = true;
    // A numeric field compares by value. Example: " 42 " matches 42, while "4a" fails the parse
    // and returns false without scanning.
    const qint64 wanted = numeric ? value.toString().trimmed().toLongLong(&ok) : 0;
    if (!ok)
        return false;
    const QString wantedText = value.toString();
    // The first match in visible order wins, and NULL cells never match. Rows hidden by the filter
    // are not searched.
    for (int i = 0; i < m_visible.size(); ++i) {
        const QVariant &v = cell(m_visible[i], c);
        if (v.isNull())
            continue;
        if (numeric ? v.toLongLong() == wanted : v.toString() == wantedText) {
            m_current = i;
            return true;
        }
    }
    return false;
}

Status RecordSet::edit()
{
    if (m_state == State::Closed)
        return Status::failure(QStringLiteral("جدول باز نيست"));
    if (isReadOnly())
        return Status::failure(QStringLiteral("این فهرست فقط خواندنی است"));
    // An edit or insert already open succeeds without touching the buffer or the set of changed
    // fields.
    if (m_state != State::Browse)
        return Status::success();
    if (!hasCurrent())
        return Status::failure(QStringLiteral("رکوردي براي ويرايش انتخاب نشده است"));
    m_buffer = fullRow(currentRow());
    m_changed.clear();
    m_state = State::Edit;
    return Status::success();
}

Status RecordSet::append()
{
    if (m_state == State::Closed)
        return Status::failure(QStringLiteral("جدول باز نيست"));
    if (isReadOnly())
        return Status::failure(QStringLiteral("این فهرست فقط خواندنی است"));
    if (m_state != State::Browse)
        return Status::failure(QStringLiteral("ابتدا رکورد در حال ويرايش را ثبت يا لغو كنيد"));
    // The rest is read before inserting, as the header asks for work that needs every row.
    if (Status st = readRest(); !st.ok())
        return st;
    // A new row starts as one NULL per field, none marked as changed.
    m_buffer = Row(m_def.fields.size());
    m_changed.clear();
    m_state = State::Insert;
    return Status::success();
}

Status RecordSet::setValue(const QString &field, const QVariant &value)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return Status::failure(QStringLiteral("فيلد «%1» در اين فهرست وجود ندارد").arg(field));
    // Setting a value while browsing opens an edit of the current row implicitly; any failure of
    // edit() is returned unchanged.
    if (m_state == State::Browse) {
        if (Status st = edit(); !st.ok())
            return st;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        return Status::failure(QStringLiteral("جدول باز نيست"));
    if (!isWritable(c))
        return Status::failure(QStringLiteral("فيلد «%1» فقط خواندني است").arg(field));
    // A column not read at open() holds NULL only in the snapshot. An edit therefore may not set
    // it, though an insert may.
    if (m_state == State::Edit && !isRead(c))
        return Status::failure(QStringLiteral("فيلد «%1» خوانده نشده است و تغيير نمي كند").arg(field));
    bool ok = true;
    // toStored() converts the value to the field's stored type. The column is marked changed only
    // when the conversion succeeded.
    const QVariant stored = toStored(m_def.fields[c], value, &ok);
    if (!ok)
        return Status::failure(QStringLiteral("مقدار «%1» براي فيلد «%2» مناسب نيست").arg(value.toString(), field));
    m_buffer[c] = stored;
    m_changed.insert(c);
    return Status::success();
}

bool RecordSet::isModified(const QString &field) const
{
    // An unknown field gives -1, which is never in m_changed, so it reads as unmodified.
    return m_changed.contains(fieldIndex(field));
}
