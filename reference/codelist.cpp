/*
 * Implements the shared behaviour of the code lists. open() builds the list's RecordSet from
 * ListReport::source and a second RecordSet over masolin for the printed list, and each entry
 * point checks isOpen() and the mode before it touches the rows. beginNew, beginEdit and
 * beginSearch leave browse mode only after browsing() allows it, and save() passes the typed texts
 * to the subclass's saveNew or saveEdit, or to select() in search mode. Subclasses build their
 * results with notice(), failure() and stored(). postCheckingCode() lets them check a code inside
 * the post's own transaction, and isGone() asks the table directly whether another workstation has
 * deleted the row.
 */
#include "codelist.h"

#include "codetext.h"
#include "database.h"
#include "reportbook.h"
#include "workstation.h"

#include <QSqlQuery>

namespace {

// Makes the saves of one code in one table wait for each other until the
// transaction that holds it ends, so that the later one's check sees the
// earlier one's row. SQLite needs nothing: the row just written holds the
// database's one write lock until the commit.
Status holdCode(Database &db, const QString &table, int code)
{
    switch (db.dialect().kind()) {
    case Dialect::Kind::Sqlite: return Status::success();
    case Dialect::Kind::PostgreSql:
        // The transaction-scoped advisory lock takes two int keys: the table name's 16-bit
        // qChecksum and the code. Saves of other codes or tables do not wait on it, and it is
        // released at commit or rollback.
        return db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"),
                       {int(qChecksum(table.toUtf8())), code}, [](const QSqlQuery &) {});
    // With LockOwner set to Transaction, the application lock ends with the transaction. Table and
    // code are joined into the resource name, so each pair has its own lock.
    case Dialect::Kind::SqlServer:
        return db.exec(QStringLiteral("EXEC sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                                      "@LockOwner = 'Transaction'"),
                       {QStringLiteral("deposit.%1.%2").arg(table).arg(code)});
    }
    // Reached only for a kind outside the three enumerators handled above.
    return Status::success();
}

} // namespace

CodeList::CodeList(Workstation &workstation, Definition definition)
    : m_ws(workstation), m_def(std::move(definition))
{
}

CodeList::~CodeList() = default;

Status CodeList::open()
{
    // Both record sets are created on the first open and reused by every later open after close().
    if (!m_rows) {
        m_rows = std::make_unique<RecordSet>(ListReport::source(m_ws.db(), m_def.list));
        m_rows->setCaptions({{m_def.codeField, kCodeCaption}, {m_def.titleField, m_def.titleCaption}});
        m_profile = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("masolin"));
    }
    // Every open starts in browse mode with no filter, whatever state the list was in when it was
    // closed.
    m_mode = Mode::Browse;
    m_rows->clearFilter();
    // The profile is opened first; if that fails, the rows are not opened.
    if (Status st = m_profile->open(); !st.ok())
        return st;
    return m_rows->open();
}

void CodeList::close()
{
    // Before any open no record set exists, so only the mode is reset.
    if (m_rows) {
        // A pending append or edit is dropped before the filter is cleared and the sets are
        // closed.
        m_rows->cancel();
        m_rows->clearFilter();
        m_rows->close();
        m_profile->close();
    }
    m_mode = Mode::Browse;
}

QString CodeList::codeText() const
{
    // A closed list gives an empty string, and m_rows, which may still be null, is never
    // dereferenced.
    return isOpen() ? m_rows->value(m_def.codeField).toString() : QString();
}

QString CodeList::titleText() const
{
    return isOpen() ? m_rows->value(m_def.titleField).toString() : QString();
}

Status CodeList::browsing() const
{
    // This is the gate for every mode change and for deleting; a closed list is reported before a
    // wrong mode.
    if (!isOpen())
        return Status::failure(kClosed);
    if (m_mode != Mode::Browse)
        return Status::failure(kNotBrowsing);
    return Status::success();
}

Status CodeList::beginNew()
{
    if (Status st = browsing(); !st.ok())
        return st;
    m_rows->last();
    if (Status st = m_rows->append(); !st.ok())
        return st;
    // The mode changes only after a successful append, so a failed append leaves the list in
    // browse mode.
    m_mode = Mode::New;
    proposeNew();
    return Status::success();
}

Status CodeList::beginEdit()
{
    if (Status st = browsing(); !st.ok())
        return st;
    // A failed existence query is returned as it is, and no edit is begun.
    bool gone = false;
    if (Status st = isGone(&gone); !st.ok())
        return st;
    if (gone) {
        // If reading the rows again fails, that error is returned instead of kGone.
        if (Status st = rereadKeepingPlace(); !st.ok())
            return st;
        return Status::failure(kGone);
    }
    if (Status st = m_rows->edit(); !st.ok())
        return st;
    m_mode = Mode::Edit;
    // The hook runs only once the set is in edit state, so CompanyList records the code the row is
    // stored with.
    editBegun();
    return Status::success();
}

Status CodeList::beginSearch()
{
    if (Status st = browsing(); !st.ok())
        return st;
    // The mode is set before the filter is applied, so search mode holds even when the filter
    // fails, and cancel() can leave it.
    m_mode = Mode::Search;
    return m_rows->setFilter(builtFilter());
}

CodeList::SaveResult CodeList::save(const QString &code, const QString &title)
{
    // Browse mode gives a default SaveResult: nothing saved, nothing to show.
    switch (m_mode) {
    case Mode::New: return saveNew(code, title);
    case Mode::Edit: return saveEdit(code, title);
    case Mode::Search: return select();
    case Mode::Browse: break;
    }
    return {};
}

CodeList::SaveResult CodeList::select()
{
    // The chosen row's key is taken before the filter is cleared, so the same row can be found
    // again in the full list.
    const QVariant id = m_rows->hasCurrent() ? m_rows->value(Schema::kKey) : QVariant();
    m_rows->clearFilter();
    // With no current row, for example when the filter matched nothing, the list stays where
    // clearing the filter left it.
    if (!id.isNull())
        m_rows->locate(Schema::kKey, id);
    m_mode = Mode::Browse;
    SaveResult r;
    // Selecting counts as saved, so the caller goes back to browsing and the data boxes show the
    // chosen row.
    r.saved = true;
    r.reshow = true;
    return r;
}

void CodeList::cancel()
{
    if (!isOpen())
        return;
    m_rows->cancel();
    // Clearing an empty filter would move to the first row; leave the row alone then.
    if (!m_rows->filter().isEmpty())
        m_rows->clearFilter();
    m_mode = Mode::Browse;
}

Status CodeList::removeCurrent()
{
    if (Status st = browsing(); !st.ok())
        return st;
    return m_rows->remove();
}

QString CodeList::builtFilter() const
{
    // Copies of the definition's criteria receive the typed texts. The code text has Persian and
    // Arabic-Indic digits turned into ASCII first, and the title is used as typed. For example,
    // U+06F1 U+06F2 becomes 12.
    FilterBuilder::Criterion code = m_def.codeCriterion;
    code.value = CodeText::asciiDigits(m_codeCriterion);
    FilterBuilder::Criterion title = m_def.titleCriterion;
    title.value = m_titleCriterion;
    return FilterBuilder::build({code, title});
}

Status CodeList::setCriteria(const QString &code, const QString &title)
{
    // The texts are kept even when the list is closed or not searching, so a later beginSearch
    // builds its filter from them.
    m_codeCriterion = code;
    m_titleCriterion = title;
    if (!isOpen() || m_mode != Mode::Search)
        return Status::success();
    return m_rows->setFilter(builtFilter());
}

Status CodeList::setOrder(const QString &field)
{
    if (!isOpen())
        return Status::failure(kClosed);
    return m_rows->setOrder(field);
}

Status CodeList::layoutReport(ReportBook &book, ReportPages *out) const
{
    if (!isOpen())
        return Status::failure(kClosed);
    // The profile's current row supplies the organisation fields, and m_rows supplies its rows
    // under its current filter and order.
    return ListReport::layout(book, m_def.list, *m_rows, fieldsOf(*m_profile), out);
}

Status CodeList::reread()
{
    if (!isOpen())
        return Status::failure(kClosed);
    // The profile is refreshed first; if that fails, the rows stay as they were read.
    if (Status st = m_profile->refresh(); !st.ok())
        return st;
    return m_rows->refresh();
}

QString CodeList::badInput(const QString &code, const QString &title) const
{
    // An empty code passes here, and each subclass decides whether it counts as missing. The title
    // limit counts UTF-16 units through size(): with width 100, a 101-unit title gives the message
    // with 100 and 101.
    if (!code.trimmed().isEmpty() && !CodeText::parse(code))
        return kCodeNotNumber.arg(code.trimmed());
    if (title.size() > m_def.titleWidth)
        return kTitleTooLong.arg(m_def.titleWidth).arg(title.size());
    return {};
}

CodeList::SaveResult CodeList::notice(const QString &text, bool reshow)
{
    SaveResult r;
    r.notice = text;
    r.reshow = reshow;
    return r;
}

CodeList::SaveResult CodeList::failure(const Status &status)
{
    SaveResult r;
    r.error = status.message();
    // A row changed by another user ends the save. The list returns to browse, the boxes show the
    // stored row again, and the database message stays in error.
    if (isOpen() && m_rows->changedElsewhere()) {
        m_mode = Mode::Browse;
        r.reshow = true;
        return r;
    }
    // The row being edited was deleted by another workstation meanwhile:
    // the edit goes, and so does the row, with the list read again.
    bool gone = false;
    // isGone is consulted only in edit mode, and only a successful query can switch the message; a
    // failed query leaves the plain error.
    if (isOpen() && m_mode == Mode::Edit && isGone(&gone).ok() && gone) {
        m_rows->cancel();
        m_mode = Mode::Browse;
        // If reading again fails, its error replaces the message; otherwise the user sees kGone,
        // and reread tells the caller to redraw the grid.
        if (Status st = rereadKeepingPlace(); !st.ok())
            r.error = st.message();
        else
            r.error = kGone;
        r.reshow = true;
        r.reread = true;
    }
    return r;
}

Status CodeList::isGone(bool *gone) const
{
    *gone = false;
    // A closed list or a missing current row counts as not gone, so the caller goes on.
    if (!isOpen() || !m_rows->hasCurrent())
        return Status::success();
    const QVariant id = m_rows->value(Schema::kKey);
    if (id.isNull())
        return Status::success(); // a new row, not stored yet
    Database &db = m_ws.db();
    const Dialect &d = db.dialect();
    qint64 found = 0;
    // The query counts rows with this key in the list's base table. Names are quoted by the
    // dialect and the key is bound as a parameter.
    const Status st = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                  .arg(d.quote(m_rows->tableName()), d.quote(Schema::kKey)),
                              {id}, [&](const QSqlQuery &q) { found = q.value(0).toLongLong(); });
    *gone = st.ok() && found == 0;
    return st;
}

Status CodeList::rereadKeepingPlace()
{
    // The index before the refresh is clamped into the new range: at 7 with 5 rows left, row 4
    // becomes current. An empty result leaves the position untouched.
    const int at = m_rows->position();
    if (Status st = m_rows->refresh(); !st.ok())
        return st;
    if (m_rows->count() > 0)
        m_rows->setPosition(qBound(0, at, m_rows->count() - 1));
    return Status::success();
}

Status CodeList::postCheckingCode(int code, bool *taken)
{
    *taken = false;
    RecordSet &r = *m_rows;
    Database &db = m_ws.db();
    const QString table = r.tableName();
    const QString codeField = m_def.codeField;
    // The callback runs after the row is written and captures this call's locals by reference, so
    // it is valid only during post(). It takes the code lock first, then counts rows with the
    // code, leaving out the written row's own id. For example, editing id 5 to code 12 while id 9
    // holds 12 gives others = 1.
    r.setAfterWrite([&](int id, const QStringList &, QHash<QString, QVariant> *) {
        if (Status st = holdCode(db, table, code); !st.ok())
            return st;
        const Dialect &d = db.dialect();
        qint64 others = 0;
        Status st = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 <> ?")
                                .arg(d.quote(table), d.quote(codeField), d.quote(Schema::kKey)),
                            {code, id}, [&](const QSqlQuery &q) { others = q.value(0).toLongLong(); });
        if (!st.ok())
            return st;
        if (others > 0) {
            *taken = true;
            // The failure makes post() fail; callers test *taken, not the message text.
            return Status::failure(QStringLiteral("%1 = %2").arg(codeField).arg(code));
        }
        return Status::success();
    });
    const Status posted = r.post();
    // The callback is removed whether or not the post succeeded, since it refers to locals of this
    // call.
    r.setAfterWrite({});
    return posted;
}

CodeList::SaveResult CodeList::stored(bool progress)
{
    SaveResult r;
    r.saved = true;
    r.progress = progress;
    r.reshow = true;
    return r;
}
