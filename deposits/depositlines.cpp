/*
 * Drives the lines screen for one contract's deposit or refund lines, over a RecordSet on
 * riz_seporde. open() filters the view to the contract and kind and computes the total shown.
 * beginNew() and beginEdit() enter edit mode; save() checks every entered value, writes only the
 * changed fields plus the contract key, posts, then rereads and recomputes. m_mode sets the order
 * of calls: a second edit, removal, rereading and the refund sheet are refused with kFinishEdit
 * while a line is being edited. The register totals are kept by the hooks of
 * ContractTotals::follow, while m_total and the TotalWriter carry the sum of the lines in view.
 */
#include "depositlines.h"

#include "amount.h"
#include "clock.h"
#include "contracttotals.h"
#include "entryvalues.h"
#include "linestexts.h"
#include "persiancalendar.h"
#include "refundsheet.h"
#include "registertexts.h"
#include "workstation.h"

namespace {

const QString kTable = QStringLiteral("riz_seporde");
const QString kFinishEdit = QStringLiteral("ابتدا سطر در حال ويرايش را ثبت يا لغو كنيد");
const QString kTotalTooLarge = QStringLiteral("جمع مبالغ «%1» از %2 رقم بيشتر مي شود و ثبت نمي شود");
constexpr qint64 kLargestAmount = Q_INT64_C(999999999999999999);

const QString kDate = QStringLiteral("tarikh");
const QString kKind = QStringLiteral("tozihat");
const QString kCreditNumber = QStringLiteral("sh_bestankari");
const QString kCreditRow = QStringLiteral("radif_bestankari");
const QString kCreditYear = QStringLiteral("sal_bestankari");
const QString kDocument = QStringLiteral("sanad");
const QString kAccount = QStringLiteral("shoamre_hesab");
const QString kBank = QStringLiteral("bank");

int widthOf(const QString &field)
{
    // The schema width of a riz_seporde field, or 0 if the table or field is unknown; it is the
    // limit for the text checks.
    const TableDef *t = Schema::table(kTable);
    const FieldDef *f = t ? t->field(field) : nullptr;
    return f ? f->width : 0;
}

// Null shows as empty, and a value that is not a whole number shows as its own text; grouped picks
// Amount::format for the amount and plain digits for the credit fields.
QString numberText(const QVariant &value, bool grouped)
{
    if (value.isNull())
        return QString();
    const std::optional<qint64> n = Amount::fromVariant(value);
    if (!n)
        return value.toString();
    // A stored zero shows as "0", so that saving again keeps it.
    if (*n == 0)
        return QStringLiteral("0");
    return grouped ? Amount::format(*n) : QString::number(*n);
}

// One value to write; what equals the row's value already is left alone.
struct Put
{
    QString field;
    QVariant value;
};

// Numeric fields compare as 64-bit integers, so a stored 5 equals an entered "5", and NULL equals
// only NULL; other fields compare as text, where NULL and "" are equal.
bool sameValue(const QVariant &now, const QVariant &wanted, bool numeric)
{
    if (numeric) {
        if (now.isNull() || wanted.isNull())
            return now.isNull() && wanted.isNull();
        return now.toLongLong() == wanted.toLongLong();
    }
    // An empty box leaves an empty (NULL) text as it is.
    return now.toString() == wanted.toString();
}

} // namespace

DepositLines::DepositLines(Workstation &workstation) : m_ws(workstation), m_view(workstation.db(), kTable)
{
    using namespace LinesTexts;
    m_view.setCaptions({{kDate, kDateCaption},
                        {kKind, kKindCaption},
                        {LineKinds::amountField(LineKind::Deposit), kDepositAmountCaption},
                        {LineKinds::amountField(LineKind::Refund), kRefundAmountCaption},
                        {kCreditNumber, kCreditNumberCaption},
                        {kCreditRow, kCreditRowCaption},
                        {kCreditYear, kCreditYearCaption},
                        {kDocument, kDocumentCaption},
                        {kAccount, kAccountCaption},
                        {kBank, kBankCaption},
                        {QStringLiteral("gharardad"), RegisterTexts::kContractColumn},
                        {QStringLiteral("onvan_sherkat"), RegisterTexts::kCompanyColumn},
                        {QStringLiteral("t_gharardad"), RegisterTexts::kContractDateColumn},
                        {QStringLiteral("noe_seporde"), RegisterTexts::kBudgetKindColumn}});
    // A line is stored only with its contract's totals, as the database
    // holds them with every workstation's lines, stored into its register
    // rows and still within the amounts' digits: the sums are read inside
    // the save's (or the deletion's) transaction, after the line is
    // written, and a sum past the limit fails it.
    ContractTotals::follow(m_view, workstation.db());
}

Status DepositLines::open(LineKind kind, const ContractKey &key, TotalWriter writeTotal)
{
    // Closing first drops any unsaved edit of a previous contract before the kind, key, writer,
    // total and sort order are reset.
    close();
    m_kind = kind;
    m_key = key;
    m_writeTotal = std::move(writeTotal);
    m_total = 0;
    m_order.clear();
    const QString filter = filterText();
    if (Status st = m_view.setReadCondition(filter); !st.ok())
        return st;
    if (Status st = m_view.setFilter(filter); !st.ok())
        return st;
    if (Status st = m_view.open(); !st.ok())
        return st;
    // If the total fails, open() fails with the view already open.
    return recomputeTotals();
}

void DepositLines::close()
{
    // Cancelled before closing, so an unposted insert or edit is dropped rather than left pending.
    m_view.cancel();
    m_view.close();
    m_mode = Mode::Browse;
}

QString DepositLines::title() const
{
    return (m_kind == LineKind::Deposit ? LinesTexts::kDepositTitle : LinesTexts::kRefundTitle) + m_key.contract
        + u' ' + m_key.company;
}

QString DepositLines::amountCaption() const
{
    return m_kind == LineKind::Deposit ? LinesTexts::kDepositAmountCaption : LinesTexts::kRefundAmountCaption;
}

int DepositLines::todayYear() const
{
    return PersianCalendar::fromGregorian(m_ws.clock().today()).year;
}

LineEntry DepositLines::currentEntry() const
{
    LineEntry e;
    // With no current row, all fields come back empty, but an appended row that is not yet posted
    // still has its values read.
    if (!m_view.hasCurrent() && m_view.state() != RecordSet::State::Insert)
        return e;
    e.date = m_view.value(kDate).toString();
    e.kind = m_view.value(kKind).toString();
    e.amount = numberText(m_view.value(amountField()), true);
    e.creditNumber = numberText(m_view.value(kCreditNumber), false);
    e.creditRow = numberText(m_view.value(kCreditRow), false);
    e.creditYear = numberText(m_view.value(kCreditYear), false);
    e.document = m_view.value(kDocument).toString();
    return e;
}

Status DepositLines::beginNew()
{
    if (!isOpen() || m_mode != Mode::Browse)
        return Status::failure(kFinishEdit);
    // Moves to the last row before appending; the key is filled at once, so a new line carries its
    // contract and kind from the start.
    m_view.last();
    if (Status st = m_view.append(); !st.ok())
        return st;
    m_mode = Mode::Edit;
    return fillKey();
}

Status DepositLines::beginEdit()
{
    if (!isOpen() || m_mode != Mode::Browse)
        return Status::failure(kFinishEdit);
    if (Status st = m_view.edit(); !st.ok())
        return st;
    m_mode = Mode::Edit;
    return Status::success();
}

Status DepositLines::fillKey()
{
    const QList<Put> key = {
        {QStringLiteral("gharardad"), m_key.contract},
        {QStringLiteral("t_gharardad"), m_key.contractDate},
        {QStringLiteral("onvan_sherkat"), m_key.company},
        {QStringLiteral("noe_seporde"), m_key.budgetKind},
        {QStringLiteral("sep_est"), LineKinds::code(m_kind)},
    };
    // A key already stored is not written again: rewriting the same
    // contract and company would still rewrite their index entries.
    for (const Put &p : key) {
        const int c = m_view.fieldIndex(p.field);
        const bool numeric = c >= 0 && m_view.fields()[c].isNumeric();
        // In Edit state, key fields that already hold the wanted value are skipped; in Insert
        // state every key field is set. An unknown field (index -1) compares as text.
        if (m_view.state() == RecordSet::State::Edit && sameValue(m_view.value(p.field), p.value, numeric))
            continue;
        if (Status st = m_view.setValue(p.field, p.value); !st.ok())
            return st;
    }
    return Status::success();
}

DepositLines::SaveResult DepositLines::saveCurrent()
{
    // Saves the current line's stored values as they stand, and only in browse mode.
    if (m_mode != Mode::Browse || !m_view.hasCurrent())
        return {};
    return save(currentEntry());
}

DepositLines::SaveResult DepositLines::save(const LineEntry &entry)
{
    SaveResult r;
    // When closed, or browsing with no current line, the result reports neither saved nor an
    // error.
    if (!isOpen() || (m_mode == Mode::Browse && !m_view.hasCurrent()))
        return r;
    // A failed check fills notice and leaves error empty; other failures go into error. If the
    // line changed elsewhere, the mode returns to Browse, so the line shows what is stored.
    if (Status st = store(entry, &r); !st.ok()) {
        // Changed by another user: the line shows what is stored now.
        if (m_view.changedElsewhere())
            m_mode = Mode::Browse;
        if (r.notice.isEmpty())
            r.error = st.message();
        return r;
    }
    r.saved = true;
    // The key is read after the post, so a new line's assigned key is used to find it again after
    // the reread.
    const QVariant id = m_view.value(Schema::kKey);
    m_mode = Mode::Browse;
    Status st = reread();
    if (st.ok())
        locate(id);
    if (st.ok())
        st = recomputeTotals();
    // A failed reread or total is reported as an error even though the line is saved.
    if (!st.ok())
        r.error = st.message();
    return r;
}

Status DepositLines::store(const LineEntry &entry, SaveResult *r)
{
    using namespace LinesTexts;
    // Everything is checked before anything is written into the line.
    QVariant amount;
    QVariant creditNumber;
    QVariant creditRow;
    QVariant creditYear;
    // The credit year goes through widenYear with the current Persian year before it is read as a
    // number.
    const QString year = EntryValues::widenYear(entry.creditYear, todayYear());
    // Every check is evaluated and the first failure in this order is reported; none writes into
    // the line, so a bad date leaves the record untouched.
    const Status checks[] = {
        EntryValues::checkDate(entry.date, kDateCaption, m_view.value(kDate).toString()),
        EntryValues::checkWidth(entry.kind, widthOf(kKind), kKindCaption),
        EntryValues::readNumber(entry.amount, amountCaption(), &amount),
        EntryValues::readNumber(entry.creditNumber, kCreditNumberCaption, &creditNumber),
        EntryValues::readNumber(entry.creditRow, kCreditRowCaption, &creditRow),
        EntryValues::readNumber(year, kCreditYearCaption, &creditYear),
        EntryValues::checkWidth(entry.document, widthOf(kDocument), kDocumentCaption),
        EntryValues::checkWidth(entry.account.value_or(QString()), widthOf(kAccount), kAccountCaption),
        EntryValues::checkWidth(entry.bank.value_or(QString()), widthOf(kBank), kBankCaption),
    };
    for (const Status &st : checks) {
        if (!st.ok()) {
            r->notice = st.message();
            return st;
        }
    }

    // A save from browse mode starts the edit here, so save() works on a line not opened with
    // beginEdit().
    if (m_mode == Mode::Browse) {
        if (Status st = m_view.edit(); !st.ok())
            return st;
        m_mode = Mode::Edit;
    }
    QList<Put> values = {
        {kDate, entry.date},           {kKind, entry.kind},           {amountField(), amount},
        {kCreditNumber, creditNumber}, {kCreditRow, creditRow},       {kCreditYear, creditYear},
        {kDocument, entry.document},
    };
    // Account and bank are written only when given; when they are absent, the stored text stays as
    // it is.
    if (entry.account)
        values.append({kAccount, *entry.account});
    if (entry.bank)
        values.append({kBank, *entry.bank});
    for (const Put &p : std::as_const(values)) {
        const int c = m_view.fieldIndex(p.field);
        const bool numeric = c >= 0 && m_view.fields()[c].isNumeric();
        // Unchanged values are skipped, so a save with nothing changed sets no field.
        if (sameValue(m_view.value(p.field), p.value, numeric))
            continue;
        if (Status st = m_view.setValue(p.field, p.value); !st.ok())
            return st;
    }
    // The key is filled after the values, for an edit too, so the line is brought back to this
    // contract and kind before the post.
    if (Status st = fillKey(); !st.ok())
        return st;
    return m_view.post();
}

void DepositLines::cancel()
{
    m_view.cancel();
    m_mode = Mode::Browse;
}

Status DepositLines::removeCurrent()
{
    if (m_mode != Mode::Browse)
        return Status::failure(kFinishEdit);
    // A removal refused because the line changed elsewhere still rereads, so the view shows what
    // is stored, but the removal's own error is returned.
    const Status removed = m_view.remove();
    if (!removed.ok() && !m_view.changedElsewhere())
        return removed;
    // Deleted, or changed by another user and shown as stored now: the
    // view as stored, on the line now current, and its total.
    Status st = reread();
    if (st.ok())
        st = recomputeTotals();
    return removed.ok() ? st : removed;
}

Status DepositLines::recomputeTotals()
{
    qint64 sum = 0;
    const Status added = m_view.sum(amountField(), &sum);
    // A failed sum is reported as too large, like a sum past 18 digits: 999999999999999999 passes
    // and one more fails.
    if (!added.ok() || sum > kLargestAmount || sum < -kLargestAmount)
        return Status::failure(kTotalTooLarge.arg(amountCaption()).arg(EntryValues::kMaxDigits));
    // The writer runs before m_total changes, so if the writer fails, the old m_total is kept.
    if (m_writeTotal) {
        if (Status st = m_writeTotal(m_kind, sum); !st.ok())
            return st;
    }
    m_total = sum;
    return Status::success();
}

Status DepositLines::setOrder(const QString &field)
{
    if (Status st = m_view.setOrder(field); !st.ok())
        return st;
    // The field is kept only after setOrder succeeds, and reread() applies it again.
    m_order = field;
    return Status::success();
}

bool DepositLines::locate(const QVariant &id)
{
    // A null key, as on a line never stored, locates nothing.
    return !id.isNull() && m_view.locate(Schema::kKey, id);
}

Status DepositLines::reread()
{
    if (m_mode != Mode::Browse)
        return Status::failure(kFinishEdit);
    // The key is taken before the refresh, so the same line is current again afterwards if it
    // still exists; a failed reorder is ignored.
    const QVariant id = m_view.value(Schema::kKey);
    if (Status st = m_view.refresh(); !st.ok())
        return st;
    if (!m_order.isEmpty())
        (void)m_view.setOrder(m_order);
    locate(id);
    return Status::success();
}

Status DepositLines::refundSheet(const QString &account, const QString &bank, RefundSheetData *out)
{
    if (m_mode != Mode::Browse)
        return Status::failure(kFinishEdit);
    *out = RefundSheetData();
    if (!m_view.hasCurrent())
        return Status::success();
    RefundLine line = RefundLine::current(m_view);
    line.account = account;
    line.bank = bank;
    RefundSheet sheet(m_ws.db());
    const Status computed = sheet.compute(line, out);
    // When nothing was printed and there was no error, the view is not reread; otherwise it is
    // reread, even after a failure, and the compute error takes precedence over the reread's.
    if (!out->printed && computed.ok())
        return computed; // a line without a date: nothing happened
    const Status reread = this->reread();
    return computed.ok() ? reread : computed;
}
