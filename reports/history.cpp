/*
 * Reads the audit_log through one dialect-specific SELECT, with the date, table, contract, action
 * and row criteria as bound values. The user, company and field criteria are left to a
 * HistoryFilter, applied to each row and each decoded field change. Every change becomes one grid
 * row per kept field, built twice: once as stored and once through HistoryCaptions as a user reads
 * it. Both grids become in-memory record sets that replace the held ones only after both are
 * built. check() validates criteria before any reading, and layout() prints the shown rows with a
 * heading rebuilt from the criteria.
 */
#include "history.h"

#include "audit.h"
#include "auditchain.h"
#include "historycaptions.h"
#include "historyfilter.h"
#include "historytexts.h"
#include "placeholder.h"
#include "reportbook.h"
#include "workstation.h"

#include <QCalendar>
#include <QSqlQuery>

#include <algorithm>

using namespace HistoryTexts;

namespace {

// A text column of rowDef() with its display width.
FieldDef text(const char *name, int width)
{
    return {QString::fromLatin1(name), FieldType::Text, width};
}

// Integer columns take width 0.
FieldDef integer(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Integer, 0};
}

// The clock time of audit_log.time as hh:mm:ss, in each engine's own words.
QString timeOfDay(const Dialect &d, const QString &column)
{
    // Each engine stores audit_log.time differently, so the hh:mm:ss text that becomes the time
    // column is computed in the SELECT itself.
    switch (d.kind()) {
    case Dialect::Kind::Sqlite:
        // Stored as ISO text, "yyyy-MM-ddThh:mm:ss.zzz" or with a blank.
        return QStringLiteral("substr(%1, 12, 8)").arg(column);
    case Dialect::Kind::PostgreSql:
        return QStringLiteral("to_char(%1, 'HH24:MI:SS')").arg(column);
    case Dialect::Kind::SqlServer:
        // SQL Server style 108 converts a time to hh:mi:ss, which fits exactly into varchar(8).
        return QStringLiteral("CONVERT(varchar(8), %1, 108)").arg(column);
    }
    // A dialect kind not listed above gets the bare column.
    return column;
}

// %1 is the number of rows the verification covered, chained and unchained together.
const QString kChainHolds = QStringLiteral("زنجيره تاريخچه سالم است: هيچ يك از %1 رديف آن دست نخورده است");
const QString kChainBroken = QStringLiteral("زنجيره تاريخچه دست خورده است: %1");
const QString kChainUnread = QStringLiteral("زنجيره تاريخچه خوانده نشد: %1");

} // namespace

ChangeHistory::ChangeHistory(Workstation &workstation) : m_ws(workstation) {}

ChangeHistory::~ChangeHistory() = default;

const TableDef &ChangeHistory::rowDef()
{
    // The column order matches the rows built in open(): the eight cells of a change, then field,
    // old and new value, then log ID, field number and stored action, 14 columns in all.
    static const TableDef def{QStringLiteral("audit_history"),
                              {text("date", 50), text("time", 8), text("user", 50), text("computer", 50),
                               text("table_name", 50), integer("row_id"), text("action_text", 10),
                               text("contract", 20), text("field", 50), text("old_value", 4000),
                               text("new_value", 4000), integer("log_id"), integer("field_no"),
                               text("action", 10)}};
    return def;
}

Status ChangeHistory::mayOpen() const
{
    // The "all" right or the maintenance account is enough; any other user is refused before the
    // history setting is checked.
    if (!m_ws.user().hasRight(QStringLiteral("all")) && !m_ws.user().isMaintenance())
        return Status::failure(CurrentUser::kRefused);
    if (!m_ws.keepsHistory())
        return Status::failure(kNoHistory);
    return Status::success();
}

bool ChangeHistory::isDate(const QString &text)
{
    // An empty box means no bound, so it passes.
    if (text.isEmpty())
        return true;
    // Only the exact shape dddd/dd/dd is accepted, with zero-padded month and day.
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    static const QCalendar jalali(QCalendar::System::Jalali);
    // The calendar then rejects a month or day that does not exist, such as month 13 or a
    // last-month day 30 outside a leap year.
    return jalali.isDateValid(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

Status ChangeHistory::check(const Criteria &c)
{
    if (!isDate(c.fromDate))
        return Status::failure(kBadDate.arg(kFrom, c.fromDate));
    if (!isDate(c.toDate))
        return Status::failure(kBadDate.arg(kTo, c.toDate));
    // Date strings of one width compare as their dates do.
    if (!c.fromDate.isEmpty() && !c.toDate.isEmpty() && c.fromDate > c.toDate)
        return Status::failure(kFromAfterTo);
    // The table may be typed as a stored name or a caption; it must resolve to one of the
    // history's tables.
    if (!c.table.isEmpty() && HistoryCaptions::auditedTable(c.table).isEmpty())
        return Status::failure(kBadTable.arg(c.table));
    // A one-row history must name a table the Auditor audits; the session table is not enough
    // here.
    if (c.hasRow() && !Auditor::audits(c.rowTable))
        return Status::failure(kBadTable.arg(c.rowTable));
    return Status::success();
}

QString ChangeHistory::chainState(Database &db)
{
    AuditChain::Report report;
    // A failed read gives its message in the "not read" text and not the "broken" one.
    if (Status st = AuditChain::verify(db, &report); !st.ok())
        return kChainUnread.arg(st.message());
    if (!report.holds)
        return kChainBroken.arg(report.problem);
    return kChainHolds.arg(report.chained + report.unchained);
}

QString ChangeHistory::actionText(const QString &action)
{
    // Compares against the stored names, so any other text, such as an event's name, is returned
    // unchanged.
    if (action == Auditor::actionName(Auditor::Action::Insert))
        return kInsert;
    if (action == Auditor::actionName(Auditor::Action::Update))
        return kUpdate;
    if (action == Auditor::actionName(Auditor::Action::Delete))
        return kDelete;
    return action;
}

QString ChangeHistory::storedAction(const QString &text)
{
    const QString typed = text.trimmed();
    // Only the three changes are mapped back. A typed event name, or any other text, is returned
    // trimmed, as it is stored.
    for (Auditor::Action a : {Auditor::Action::Insert, Auditor::Action::Update, Auditor::Action::Delete}) {
        const QString stored = Auditor::actionName(a);
        // The Persian text and the stored name both match, so the action box takes either.
        if (typed == actionText(stored) || typed == stored)
            return stored;
    }
    return typed;
}

QStringList ChangeHistory::shownActions()
{
    return {kInsert, kUpdate, kDelete, Auditor::kLogIn, Auditor::kLogOut, Auditor::kLogInRefused,
            Auditor::kRestore, Auditor::kCopy, Auditor::kUpgrade};
}

QString ChangeHistory::selectSql(const Criteria &c, QVariantList *binds) const
{
    const Dialect &d = m_ws.db().dialect();
    // Every column is qualified with the alias l and quoted by the dialect.
    auto log = [&](const char *column) -> QString { return QStringLiteral("l.") + d.quote(QString::fromLatin1(column)); };

    // In the order open() reads them.
    const QStringList columns{log("date"),     timeOfDay(d, log("time")), log("user"),   log("computer"),
                              log("table_name"), log("row_id"),            log("contract"), log("ID"),
                              log("action"),   log("changes")};
    QStringList where;
    // Adds a condition and its value together, so the ? markers and the binds stay in the same
    // order.
    auto require = [&](const QString &condition, const QVariant &value) {
        where << condition;
        *binds << value;
    };
    if (!c.fromDate.isEmpty())
        require(log("date") + QStringLiteral(" >= ?"), c.fromDate);
    if (!c.toDate.isEmpty())
        require(log("date") + QStringLiteral(" <= ?"), c.toDate);
    // The user is matched by HistoryFilter: a part, yeh and kaf in either form.
    if (!c.table.isEmpty())
        require(log("table_name") + QStringLiteral(" = ?"), HistoryCaptions::auditedTable(c.table));
    if (!c.contract.isEmpty())
        require(log("contract") + QStringLiteral(" = ?"), c.contract);
    if (!c.action.trimmed().isEmpty())
        require(log("action") + QStringLiteral(" = ?"), storedAction(c.action));
    if (c.hasRow()) {
        // This is a second table_name condition next to the table criterion; when both are set and
        // differ, no row matches.
        require(log("table_name") + QStringLiteral(" = ?"), c.rowTable);
        require(log("row_id") + QStringLiteral(" = ?"), c.rowId);
    }
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + d.quote(QStringLiteral("audit_log")) + QStringLiteral(" l");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The log ID breaks ties between entries with the same time.
    sql += QStringLiteral(" ORDER BY %1, %2").arg(log("time"), log("ID"));
    return sql;
}

Status ChangeHistory::open(const Criteria &criteria)
{
    if (Status st = check(criteria); !st.ok())
        return st;
    // Checked again here even though mayOpen() checks it, since open() can be called without it.
    if (!m_ws.keepsHistory())
        return Status::failure(kNoHistory);
    HistoryFilter filter(criteria.user, criteria.company, criteria.field);
    // The filter is prepared against the database before any row is read.
    if (Status st = filter.prepare(m_ws.db()); !st.ok())
        return st;
    QVariantList binds;
    const QString sql = selectSql(criteria, &binds);
    // One grid row per changed field; a change without fields keeps one row.
    QList<QList<QVariant>> grid;
    QList<QList<QVariant>> shownGrid;
    const Status read = m_ws.db().exec(sql, binds, [&](const QSqlQuery &q) {
        const QString action = q.value(8).toString();
        const QList<QVariant> change{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5),
                                     actionText(action), q.value(6)};
        const QString table = q.value(4).toString();
        const QList<Auditor::FieldChange> fields = Auditor::decode(q.value(9).toString());
        // A change the filter rejects as a whole adds no rows at all.
        if (!filter.keepsChange(table, q.value(5).toInt(), q.value(2).toString(), fields))
            return;
        // max(size, 1) keeps one row, with an empty FieldChange, for a change that has no fields.
        for (qsizetype i = 0; i < std::max<qsizetype>(fields.size(), 1); ++i) {
            const Auditor::FieldChange stored = i < fields.size() ? fields[i] : Auditor::FieldChange{};
            // In a change without fields, the field checked is the empty name.
            if (!filter.keepsField(table, stored.field))
                continue;
            const Auditor::FieldChange read = shown(table, stored);
            // The log ID, the field's index within its change and the stored action close every
            // row in both grids.
            const QList<QVariant> tail{q.value(7), int(i), action};
            grid << (change + QList<QVariant>{stored.field, stored.oldValue, stored.newValue} + tail);
            QList<QVariant> shownRow = change;
            // Only the table cell (index 4) differs from the stored row; the action text at index
            // 6 is already Persian in both.
            shownRow[4] = HistoryCaptions::table(table);
            shownGrid << (shownRow + QList<QVariant>{read.field, read.oldValue, read.newValue} + tail);
        }
    });
    if (!read.ok())
        return read;
    // Wraps one grid in an in-memory record set of rowDef(), opened and placed on its first row.
    auto made = [this](QList<QList<QVariant>> cells, std::unique_ptr<RecordSet> *out) {
        auto rows = std::make_unique<RecordSet>(RecordSet::inMemory(m_ws.db(), rowDef()));
        rows->setRows(std::move(cells));
        if (Status st = rows->open(); !st.ok())
            return st;
        rows->first();
        *out = std::move(rows);
        return Status::success();
    };
    std::unique_ptr<RecordSet> rows;
    std::unique_ptr<RecordSet> shownRows;
    // Both sets are built into locals first, so a failure in either leaves the previously read
    // rows and criteria in place.
    if (Status st = made(std::move(grid), &rows); !st.ok())
        return st;
    if (Status st = made(std::move(shownGrid), &shownRows); !st.ok())
        return st;
    m_rows = std::move(rows);
    m_shown = std::move(shownRows);
    m_criteria = criteria;
    return Status::success();
}

Auditor::FieldChange ChangeHistory::shown(const QString &table, const Auditor::FieldChange &change)
{
    // Every field gets its caption and both values made readable; this is the whole answer for
    // fields that are not hidden.
    Auditor::FieldChange out{HistoryCaptions::field(table, change.field),
                             HistoryCaptions::value(table, change.field, change.oldValue),
                             HistoryCaptions::value(table, change.field, change.newValue)};
    // Hidden fields are never shown as their stored value or marker in a case handled below.
    if (!Auditor::isHidden(table, change.field))
        return out;
    const bool oldHidden = change.oldValue == Auditor::kHidden;
    const bool newHidden = change.newValue == Auditor::kHidden;
    // A new marker means set or changed: old empty, new "changed". An old marker with an empty new
    // value means the row was removed: old "changed", new empty. Any other combination keeps the
    // values computed above.
    if (newHidden || (oldHidden && change.newValue.isEmpty())) {
        // Set, changed or removed with its row: said once, where the row's other values stand.
        out.oldValue = newHidden ? QString() : kPasswordChanged;
        out.newValue = newHidden ? kPasswordChanged : QString();
    }
    return out;
}

void ChangeHistory::close()
{
    if (m_rows)
        m_rows->close();
    if (m_shown)
        m_shown->close();
}

RecordSet &ChangeHistory::rows()
{
    // Before the first open() this is a query set with no SQL, never opened, so a grid can bind to
    // it.
    if (!m_rows)
        m_rows = std::make_unique<RecordSet>(RecordSet::query(m_ws.db(), rowDef(), QString()));
    return *m_rows;
}

RecordSet &ChangeHistory::shownRows()
{
    if (!m_shown)
        m_shown = std::make_unique<RecordSet>(RecordSet::query(m_ws.db(), rowDef(), QString()));
    return *m_shown;
}

QString ChangeHistory::heading() const
{
    const Criteria &c = m_criteria;
    // The boxes' labels, not this class's column names of the same names.
    QStringList parts{HistoryTexts::kReportHeading};
    // Each criterion in use adds one part after the heading, and the parts are joined with " - ".
    if (c.hasRow())
        parts << HistoryTexts::kRowPrefix.arg(c.rowId).arg(HistoryCaptions::table(c.rowTable));
    if (!c.fromDate.isEmpty())
        parts << HistoryTexts::kFrom + u' ' + c.fromDate;
    if (!c.toDate.isEmpty())
        parts << HistoryTexts::kTo + u' ' + c.toDate;
    if (!c.user.isEmpty())
        parts << HistoryTexts::kUser + u' ' + c.user;
    // The table is resolved and captioned again, so a stored name typed in the box prints as its
    // caption.
    if (!c.table.isEmpty())
        parts << HistoryTexts::kTable + u' ' + HistoryCaptions::table(HistoryCaptions::auditedTable(c.table));
    if (!c.contract.isEmpty())
        parts << HistoryTexts::kContract + u' ' + c.contract;
    if (!c.company.trimmed().isEmpty())
        parts << HistoryTexts::kCompany + u' ' + c.company.trimmed();
    if (!c.action.trimmed().isEmpty())
        parts << HistoryTexts::kAction + u' ' + actionText(storedAction(c.action));
    if (!c.field.trimmed().isEmpty())
        parts << HistoryTexts::kField + u' ' + c.field.trimmed();
    return parts.join(QStringLiteral(" - "));
}

Status ChangeHistory::layout(ReportBook &book, ReportPages *out)
{
    // The heading placeholder must be set on the template before layout reads it.
    if (Status st = book.setPlaceholder(kTemplate, QStringLiteral("heading"), Placeholder::literal(heading()));
        !st.ok())
        return st;
    // The date line is today's by the clock, the day the list is printed.
    const Organisation &org = m_ws.organisation();
    const QString today = m_ws.currentDate();
    // The lookup answers "date" with today's date and passes any other field to the organisation
    // profile.
    const FieldLookup organisation = [&org, today](const QString &field) {
        return field == u"date" ? QVariant(today) : org.value(field);
    };
    return book.layout(kTemplate, shownRows(), organisation, out);
}
