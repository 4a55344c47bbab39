/*
 * Runs the deposit register over the seporde table through one RecordSet. open() reads the rows
 * and goes to the first in browse mode. beginNew() or beginEdit() switches to edit mode, where
 * setText(), setCompany() and setTotal() write into the pending row. save() checks the required
 * fields, the contract date and the widths, posts the row and reads the table again. During the
 * post, the RecordSet's after-write hook runs storeTotals(), which stores the contract's totals
 * from its lines and reads them back into the row. Most calls check m_mode: editing calls need
 * Edit, while beginNew, beginEdit, removeCurrent and reread need Browse.
 */
#include "register.h"

#include "amount.h"
#include "contracttotals.h"
#include "entryvalues.h"
#include "registertexts.h"
#include "workstation.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("seporde");
const QString kNotEditing = QStringLiteral("رديف سپرده در حال ويرايش نيست");
const QString kNotTyped = QStringLiteral("فيلد «%1» از جعبه هاي ورود نيست");
const QString kDateField = QStringLiteral("t_gharardad");

// Declared width of a seporde field from the schema; 0 when the table or the field is not found,
// and that 0 is passed on to checkWidth as is.
int widthOf(const QString &field)
{
    const TableDef *t = Schema::table(kTable);
    const FieldDef *f = t ? t->field(field) : nullptr;
    return f ? f->width : 0;
}

// A key text as the lines store it: empty, never NULL, so that the
// contract filter's '' finds lines of a contract saved with an empty box.
QString keyText(const QVariant &value)
{
    const QString text = value.toString();
    // A NULL value gives a null QString; returning the literal makes it an empty, non-null text.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

const QStringList &Register::typedFields()
{
    // Built once on first call; the returned reference stays valid for the program's life.
    static const QStringList fields = {
        QStringLiteral("noe_seporde"),    QStringLiteral("gharardad"),     QStringLiteral("t_gharardad"),
        QStringLiteral("mozo_gharardad"), QStringLiteral("onvan_sherkat"), QStringLiteral("tozihat"),
    };
    return fields;
}

const QStringList &Register::requiredFields()
{
    static const QStringList fields = {QStringLiteral("noe_seporde"), QStringLiteral("gharardad"),
                                       QStringLiteral("t_gharardad"), QStringLiteral("onvan_sherkat")};
    return fields;
}

QString Register::captionOf(const QString &field)
{
    using namespace RegisterTexts;
    if (field == u"noe_seporde")
        return kBudgetKindColumn;
    if (field == u"gharardad")
        return kContractColumn;
    if (field == u"t_gharardad")
        return kContractDateColumn;
    if (field == u"mozo_gharardad")
        return kSubjectColumn;
    if (field == u"onvan_sherkat")
        return kCompanyColumn;
    if (field == u"tozihat")
        return kDescriptionColumn;
    // Any other field falls back to its own name, e.g. "cod_sherkat" comes back unchanged; the
    // constructor gives that one its caption separately.
    return field;
}

Register::Register(Workstation &workstation) : m_ws(workstation), m_rows(workstation.db(), kTable)
{
    // What the register shows and edits; the stamp columns (user_sabt,
    // date_sabt, time_sabt) and tik belong to no screen and are left unread.
    (void)m_rows.setColumns({QStringLiteral("noe_seporde"), QStringLiteral("gharardad"), QStringLiteral("t_gharardad"),
                             QStringLiteral("cod_sherkat"), QStringLiteral("onvan_sherkat"),
                             QStringLiteral("mozo_gharardad"), QStringLiteral("mablagh_seporde"),
                             QStringLiteral("mablagh_esterdad"), QStringLiteral("tozihat")});
    // The six typed fields, the company code and the two total fields, keyed by the names the row
    // uses, so messages about any of them use a caption.
    QHash<QString, QString> captions;
    for (const QString &field : typedFields())
        captions.insert(field, captionOf(field));
    captions.insert(QStringLiteral("cod_sherkat"), RegisterTexts::kCompanyCodeColumn);
    captions.insert(LineKinds::totalField(LineKind::Deposit), RegisterTexts::kDepositTotalColumn);
    captions.insert(LineKinds::totalField(LineKind::Refund), RegisterTexts::kRefundTotalColumn);
    m_rows.setCaptions(captions);
    // storeTotals runs as the row's after-write step, getting the row's ID, the names of its
    // changed fields and the map that receives the values as stored.
    m_rows.setAfterWrite([this](int id, const QStringList &changed, QHash<QString, QVariant> *stored) {
        return storeTotals(id, changed, stored);
    });
}

// The totals the lines screen wrote into the row are stored as the sums of
// the contract's lines as the database holds them, those of every
// workstation included, in the save's transaction (ContractTotals::store,
// which every change to the lines runs as well); the row takes them as
// stored. A sum past the amounts' digits leaves the row unsaved.
Status Register::storeTotals(int id, const QStringList &changed, QHash<QString, QVariant> *stored)
{
    QList<LineKind> kinds;
    QStringList totals;
    // Only the totals among the changed fields are stored; e.g. a save that changed tozihat and
    // the deposit total gives kinds = {Deposit}.
    for (LineKind kind : {LineKind::Deposit, LineKind::Refund}) {
        if (changed.contains(LineKinds::totalField(kind))) {
            kinds << kind;
            totals << LineKinds::totalField(kind);
        }
    }
    // Neither total changed: nothing to store and the save goes on.
    if (kinds.isEmpty())
        return Status::success();
    // Taken from the pending row, so the contract and company are the ones typed in this edit.
    const ContractKey key = currentKey();
    // This row's change is recorded by its own save; other rows of the contract by store().
    if (Status st = ContractTotals::store(m_ws.db(), key.contract, key.company, kinds, id); !st.ok())
        return st;
    const Dialect &d = m_ws.db().dialect();
    QStringList quoted;
    for (const QString &total : std::as_const(totals))
        quoted << d.quote(total);
    // The selected columns follow the order of totals, so result column i belongs to totals[i];
    // with both kinds, column 0 is the deposit total and column 1 the refund total.
    return m_ws.db().exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(quoted.join(QStringLiteral(", ")), d.quote(kTable), d.quote(Schema::kKey)),
                          {id}, [&](const QSqlQuery &q) {
                              for (int i = 0; i < totals.size(); ++i)
                                  stored->insert(totals[i], q.value(i));
                          });
}

Status Register::open()
{
    // Set before opening, so a failed open still leaves the register in browse mode.
    m_mode = Mode::Browse;
    if (Status st = m_rows.open(); !st.ok())
        return st;
    m_rows.first();
    return Status::success();
}

void Register::close()
{
    // Dropping any pending edit first, so closing never leaves a half-edited row behind.
    m_rows.cancel();
    m_rows.close();
    m_mode = Mode::Browse;
}

Status Register::beginNew()
{
    if (!isOpen() || m_mode != Mode::Browse)
        return Status::failure(QStringLiteral("ابتدا رديف در حال ويرايش را ثبت يا لغو كنيد"));
    // Moving to the last row first places the new blank row after it.
    m_rows.last();
    if (Status st = m_rows.append(); !st.ok())
        return st;
    m_mode = Mode::Edit;
    return Status::success();
}

Status Register::beginEdit()
{
    if (!isOpen() || m_mode != Mode::Browse)
        return Status::failure(QStringLiteral("ابتدا رديف در حال ويرايش را ثبت يا لغو كنيد"));
    if (Status st = m_rows.edit(); !st.ok())
        return st;
    m_mode = Mode::Edit;
    return Status::success();
}

Status Register::setText(const QString &field, const QString &text)
{
    if (m_mode != Mode::Edit)
        return Status::failure(kNotEditing);
    if (!typedFields().contains(field))
        return Status::failure(kNotTyped.arg(field));
    // An equal text is not written, so the field is not marked modified; retyping the stored
    // contract date keeps it treated as stored in save().
    if (m_rows.value(field).toString() == text)
        return Status::success();
    return m_rows.setValue(field, text);
}

QString Register::text(const QString &field) const
{
    return m_rows.value(field).toString();
}

qint64 Register::total(LineKind kind) const
{
    // An empty or unreadable amount counts as 0.
    return Amount::fromVariant(m_rows.value(LineKinds::totalField(kind))).value_or(0);
}

Status Register::setCompany(const QString &name, std::optional<int> code)
{
    if (m_mode != Mode::Edit)
        return Status::failure(kNotEditing);
    if (Status st = m_rows.setValue(QStringLiteral("onvan_sherkat"), name); !st.ok())
        return st;
    // Without a code a NULL is written, so picking a name with no code empties cod_sherkat.
    return m_rows.setValue(QStringLiteral("cod_sherkat"), code ? QVariant(*code) : QVariant());
}

Status Register::setTotal(LineKind kind, qint64 total)
{
    if (m_mode != Mode::Edit)
        return Status::failure(kNotEditing);
    // Widened to qlonglong so that the QVariant holds the full 64-bit amount.
    return m_rows.setValue(LineKinds::totalField(kind), qlonglong(total));
}

ContractKey Register::currentKey() const
{
    // Each part goes through keyText, so a NULL field becomes '' and matches the lines' contract
    // filter.
    return {keyText(m_rows.value(QStringLiteral("gharardad"))), keyText(m_rows.value(QStringLiteral("onvan_sherkat"))),
            keyText(m_rows.value(QStringLiteral("t_gharardad"))), keyText(m_rows.value(QStringLiteral("noe_seporde")))};
}

Register::SaveResult Register::save()
{
    SaveResult r;
    // Outside edit mode nothing happens: saved is false and notice and error are both empty, so
    // the caller shows nothing.
    if (m_mode != Mode::Edit)
        return r;
    // Checked in list order; the first empty field stops the save with the one kIncomplete notice.
    for (const QString &field : requiredFields()) {
        if (text(field).isEmpty()) {
            r.notice = RegisterTexts::kIncomplete;
            return r;
        }
    }
    // A contract date stored before is held only to its length until it is changed.
    const QString storedDate = m_rows.isModified(kDateField) ? QString() : text(kDateField);
    if (Status st = EntryValues::checkDate(text(kDateField), captionOf(kDateField), storedDate); !st.ok()) {
        r.notice = st.message();
        return r;
    }
    // Widths are checked in the Enter order; the first too-long field gives its notice and the
    // edit stays open.
    for (const QString &field : typedFields()) {
        if (Status st = EntryValues::checkWidth(text(field), widthOf(field), captionOf(field)); !st.ok()) {
            r.notice = st.message();
            return r;
        }
    }
    // When posting fails and the row was not changed elsewhere, the register stays in edit mode
    // with the typed values kept.
    if (Status st = m_rows.post(); !st.ok()) {
        // Changed by another user: the row shows what is stored now.
        if (m_rows.changedElsewhere())
            m_mode = Mode::Browse;
        r.error = st.message();
        return r;
    }
    // Browse mode is set before reread(), which refuses to run in edit mode.
    m_mode = Mode::Browse;
    r.saved = true;
    // The row is already posted, so a failed re-read keeps saved true and only adds the error.
    if (Status st = reread(); !st.ok())
        r.error = st.message();
    return r;
}

void Register::cancel()
{
    m_rows.cancel();
    m_mode = Mode::Browse;
}

Status Register::removeCurrent()
{
    if (m_mode != Mode::Browse)
        return Status::failure(QStringLiteral("ابتدا رديف در حال ويرايش را ثبت يا لغو كنيد"));
    return m_rows.remove();
}

bool Register::locate(int id)
{
    return m_rows.locate(Schema::kKey, id);
}

Status Register::reread()
{
    if (m_mode != Mode::Browse)
        return Status::failure(QStringLiteral("ابتدا رديف در حال ويرايش را ثبت يا لغو كنيد"));
    // The ID is kept before refresh(), which can move the cursor; a new unsaved row has a NULL ID
    // and skips the locate.
    const QVariant id = m_rows.value(Schema::kKey);
    if (Status st = m_rows.refresh(); !st.ok())
        return st;
    if (!id.isNull())
        locate(id.toInt());
    return Status::success();
}
