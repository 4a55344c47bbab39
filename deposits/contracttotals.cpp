/*
 * Keeps the mablagh_seporde and mablagh_esterdad totals of the seporde register rows equal to the
 * sums of the contract's riz_seporde lines, and reads a contract's balance before a refund.
 * store() locks the register rows, keeps their old totals for the history, sums each requested
 * kind in SQL and writes every total in one UPDATE. follow() installs write and remove hooks on a
 * RecordSet, so that each change to a counted line calls store() for the contracts and kinds it
 * touched. readBalance() adds grouped sums into a Balance with saturated arithmetic, so a sum past
 * 64 bits stops at the limit instead of wrapping.
 */
#include "contracttotals.h"

#include "amount.h"
#include "audit.h"
#include "contractkey.h"
#include "database.h"
#include "entryvalues.h"
#include "linestexts.h"
#include "recordset.h"
#include "registertexts.h"

#include <QSqlQuery>

#include <limits>

namespace {

const QString kLines = QStringLiteral("riz_seporde");
const QString kRegister = QStringLiteral("seporde");
const QString kContract = QStringLiteral("gharardad");
const QString kCompany = QStringLiteral("onvan_sherkat");
const QString kLineKind = QStringLiteral("sep_est");
const QString kDepositKind = QStringLiteral("tozihat");
// Eighteen nines, the largest total that fits the amounts' 18 digits; a total beyond it in either
// sign is refused.
constexpr qint64 kLargestTotal = Q_INT64_C(999999999999999999);

// The fields of a line whose change can change a total.
const QStringList kCounted = {kContract, kCompany, kLineKind, QStringLiteral("mablagh_sep"),
                              QStringLiteral("mablagh_est")};

// A key text as stored, for binding: a stored empty text stays empty and
// is never bound as NULL; false for a NULL, which no contract has.
bool keyText(const QVariant &value, QString *out)
{
    // A NULL value and an invalid (absent) one both count as no key.
    if (value.isNull() || !value.isValid())
        return false;
    *out = value.toString();
    // toString() can give a null QString for a stored empty text; a non-null empty string keeps
    // the key an empty text for the = ? comparison.
    if (out->isNull())
        *out = QStringLiteral("");
    return true;
}

// The kind of a line's sep_est; none for any other value.
std::optional<LineKind> kindOf(const QVariant &sepEst)
{
    bool ok = false;
    // The value is read through its text, so 1 and "1" both give Deposit, while "1.0", NULL or 3
    // give no kind.
    const int code = sepEst.toString().toInt(&ok);
    if (ok && code == LineKinds::code(LineKind::Deposit))
        return LineKind::Deposit;
    if (ok && code == LineKinds::code(LineKind::Refund))
        return LineKind::Refund;
    return std::nullopt;
}

// Stores the totals of these kinds of the contract of these key values,
// unless a key value is NULL (no register row has it).
Status storeKey(Database &db, const QVariant &contract, const QVariant &company, const QList<LineKind> &kinds)
{
    QString g;
    QString c;
    // No kinds, or a NULL key, is a success that stores nothing, since such a line belongs to no
    // register row.
    if (kinds.isEmpty() || !keyText(contract, &g) || !keyText(company, &c))
        return Status::success();
    return ContractTotals::store(db, g, c, kinds);
}

qint64 saturated(qint64 a, qint64 b, bool subtract)
{
    qint64 out = 0;
    // These GCC/Clang builtins report whether the result wrapped and leave the wrapped value in
    // out.
    const bool overflow = subtract ? __builtin_sub_overflow(a, b, &out) : __builtin_add_overflow(a, b, &out);
    if (!overflow)
        return out;
    // On overflow, the sign of b gives the direction: the maximum plus 1 stays the maximum, and
    // the minimum minus 1 stays the minimum.
    return (subtract ? b < 0 : b > 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

namespace ContractTotals {

Status store(Database &db, const QString &contract, const QString &company, const QList<LineKind> &kinds,
             int recordedElsewhere)
{
    // Returns before any lock is taken, so nothing is read or written.
    if (kinds.isEmpty())
        return Status::success();
    const Dialect &d = db.dialect();
    // Both key values are bound rather than spliced in, so a contract text with quotes needs no
    // escaping here.
    const QString where = QStringLiteral(" WHERE %1 = ? AND %2 = ?").arg(d.quote(kContract), d.quote(kCompany));
    QStringList totalFields;
    for (LineKind kind : kinds)
        totalFields << d.quote(LineKinds::totalField(kind));
    // The contract's register rows are locked before the sums are read: a
    // save of another of its lines that ends meanwhile is then in the sums.
    if (Status st = db.exec(QStringLiteral("UPDATE %1 SET %2 = %2").arg(d.quote(kRegister), totalFields.first()) + where,
                            {contract, company});
        !st.ok())
        return st;
    // What the rows hold now, for the history of the ones that change.
    const Auditor *auditor = db.auditor();
    // Each entry pairs a register row's key with its old totals, in the order of kinds; it is
    // filled only when an auditor exists and audits seporde.
    QList<std::pair<int, QVariantList>> before;
    if (auditor && Auditor::audits(kRegister)) {
        const Status read = db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                            .arg(d.quote(Schema::kKey), totalFields.join(QStringLiteral(", ")),
                                                 d.quote(kRegister))
                                        + where,
                                    {contract, company}, [&](const QSqlQuery &q) {
                                        // Column 0 is the key and columns 1 onward the totals, so
                                        // the total of kind i is q.value(i + 1).
                                        QVariantList values;
                                        for (int i = 0; i < kinds.size(); ++i)
                                            values << q.value(i + 1);
                                        before.append({q.value(0).toInt(), values});
                                    });
        if (!read.ok())
            return read;
    }
    QStringList sets;
    QVariantList binds;
    QList<qint64> totals;
    for (LineKind kind : kinds) {
        const QString caption =
            kind == LineKind::Deposit ? LinesTexts::kDepositAmountCaption : LinesTexts::kRefundAmountCaption;
        // Built before the sum, because both an overflowing SUM and a total past the limit report
        // it, naming the amount's caption and the digit count.
        const Status tooLarge = Status::failure(RegisterTexts::kTotalTooLarge.arg(caption).arg(EntryValues::kMaxDigits));
        QVariant sum;
        // Sums the kind's amount column over the contract's lines of that kind; deposit lines of
        // 500 and 700 give 1200 for mablagh_seporde.
        const Status read =
            db.exec(QStringLiteral("SELECT SUM(%1) FROM %2").arg(d.quote(LineKinds::amountField(kind)), d.quote(kLines))
                        + where + QStringLiteral(" AND %1 = ?").arg(d.quote(kLineKind)),
                    {contract, company, LineKinds::code(kind)}, [&](const QSqlQuery &q) { sum = q.value(0); });
        // SQLite's SUM of whole numbers fails past 64 bits: past the limit too.
        if (!read.ok())
            return read.message().contains(QLatin1String("overflow"), Qt::CaseInsensitive) ? tooLarge : read;
        // SUM over no rows is NULL and is taken as 0; a sum Amount::fromVariant cannot turn into a
        // qint64 fails like an oversized one.
        const std::optional<qint64> total = sum.isNull() ? qint64(0) : Amount::fromVariant(sum);
        if (!total || *total > kLargestTotal || *total < -kLargestTotal)
            return tooLarge;
        sets << d.quote(LineKinds::totalField(kind)) + QStringLiteral(" = ?");
        binds << qlonglong(*total);
        totals << *total;
    }
    // The key values go last, after one value per SET clause, to match the two placeholders of
    // where.
    binds << contract << company;
    // The UPDATE runs only after every kind has passed its check, so a failing kind leaves all
    // totals unwritten.
    if (Status st = db.exec(QStringLiteral("UPDATE %1 SET ").arg(d.quote(kRegister)) + sets.join(QStringLiteral(", "))
                                + where,
                            binds);
        !st.ok())
        return st;
    // Only rows read before the update are recorded, each compared total by total.
    for (const auto &[id, values] : std::as_const(before)) {
        if (id == recordedElsewhere)
            continue;
        QList<Auditor::FieldChange> changes;
        for (int i = 0; i < kinds.size(); ++i) {
            // An old NULL total compares as empty text, so a change from NULL to 0 is recorded,
            // while an unchanged 1200 is not.
            const QString old = values[i].isNull() ? QString() : QString::number(Amount::fromVariant(values[i]).value_or(0));
            const QString now = QString::number(totals[i]);
            if (old != now)
                changes.append({LineKinds::totalField(kinds[i]), old, now});
        }
        if (changes.isEmpty())
            continue;
        // The first failed history record ends the loop and fails store().
        if (Status st = auditor->record(db, kRegister, id, Auditor::Action::Update, contract, changes); !st.ok())
            return st;
    }
    return Status::success();
}

void follow(RecordSet &lines, Database &db)
{
    RecordSet *rs = &lines;
    Database *database = &db;
    // A new line always counts; an edit counts only if it changed a field in kCounted, so changing
    // only tozihat stores nothing.
    lines.setAfterWrite([rs, database](int id, const QStringList &changed, QHash<QString, QVariant> *) {
        const bool inserted = rs->state() == RecordSet::State::Insert;
        bool counted = inserted;
        for (const QString &field : changed)
            counted = counted || kCounted.contains(field);
        if (!counted)
            return Status::success();
        // The line as now written, whatever the snapshot read of it.
        const Dialect &d = database->dialect();
        QVariant contract;
        QVariant company;
        QVariant lineKind;
        // Reads the line back by its key, so the contract, company and kind used are the ones just
        // written.
        const Status read = database->exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                                               .arg(d.quote(kContract), d.quote(kCompany), d.quote(kLineKind),
                                                    d.quote(kLines), d.quote(Schema::kKey)),
                                           {id}, [&](const QSqlQuery &q) {
                                               contract = q.value(0);
                                               company = q.value(1);
                                               lineKind = q.value(2);
                                           });
        if (!read.ok())
            return read;
        QList<LineKind> kinds;
        if (const std::optional<LineKind> now = kindOf(lineKind))
            kinds << *now;
        // A line that changes its kind or its contract leaves the total it
        // was in as well (what the snapshot read of it is what it held).
        QList<LineKind> kindsBefore = kinds;
        // readValue gives what the snapshot held before this save, so a line turned from deposit
        // to refund has kinds {Refund} and kindsBefore {Deposit}.
        if (!inserted && changed.contains(kLineKind)) {
            const std::optional<LineKind> before = kindOf(rs->readValue(kLineKind));
            kindsBefore = before ? QList<LineKind>{*before} : QList<LineKind>{};
        }
        // A move needs a changed contract or company whose text actually differs, so retyping the
        // same contract is not a move.
        const bool moved = !inserted && (changed.contains(kContract) || changed.contains(kCompany))
            && (rs->readValue(kContract).toString() != contract.toString()
                || rs->readValue(kCompany).toString() != company.toString());
        // A moved line stores the old contract's total for its old kind, then the new contract's
        // total for its new kind; an unmoved line stores both kinds on its one contract, so a
        // change from 1 to 2 stores Refund and Deposit together.
        if (moved) {
            if (Status st = storeKey(*database, rs->readValue(kContract), rs->readValue(kCompany), kindsBefore); !st.ok())
                return st;
        } else {
            for (LineKind kind : std::as_const(kindsBefore)) {
                if (!kinds.contains(kind))
                    kinds << kind;
            }
        }
        return storeKey(*database, contract, company, kinds);
    });
    // Uses the values the deleted line held; a line whose kind is neither 1 nor 2 stores nothing.
    lines.setAfterRemove([database](int, const QHash<QString, QVariant> &deleted) {
        const std::optional<LineKind> kind = kindOf(deleted.value(kLineKind));
        return storeKey(*database, deleted.value(kContract), deleted.value(kCompany),
                        kind ? QList<LineKind>{*kind} : QList<LineKind>{});
    });
}

qint64 Balance::remaining(const QString &kind) const
{
    // With 1000 deposited and 200 refunded of kind A, the kind has 800 left; if the contract as a
    // whole has 1500 deposited and 1000 refunded, only 500 is returned.
    const qint64 ofKind = saturated(depositedByKind.value(kind), refundedByKind.value(kind), true);
    const qint64 ofContract = saturated(deposited, refunded, true);
    return std::min(ofKind, ofContract);
}

void Balance::addRefund(qint64 amount)
{
    refunded = saturated(refunded, amount, false);
    // A kindless refund is kept under the empty kind and in the contract's total, so through the
    // contract's balance it lowers remaining() for every kind.
    refundedByKind[QString()] = saturated(refundedByKind.value(QString()), amount, false);
}

Status readBalance(Database &db, const QString &contract, const QString &company, Balance *out)
{
    *out = Balance();
    const Dialect &d = db.dialect();
    // Grouping by line kind and deposit kind gives one row per pair; deposit rows use column 2 and
    // refund rows column 3, and the other amount column is ignored.
    const QString sql = QStringLiteral("SELECT %1, %2, SUM(%3), SUM(%4) FROM %5 WHERE %6 = ? AND %7 = ? GROUP BY %1, %2")
                            .arg(d.quote(kLineKind), d.quote(kDepositKind), d.quote(QStringLiteral("mablagh_sep")),
                                 d.quote(QStringLiteral("mablagh_est")), d.quote(kLines), d.quote(kContract),
                                 d.quote(kCompany));
    return db.exec(sql, {contract, company}, [&](const QSqlQuery &q) {
        // A NULL kind and an empty one are the same: no kind.
        const QString kind = q.value(1).toString().isEmpty() ? QString() : q.value(1).toString();
        // Rows whose sep_est is neither 1 nor 2 are skipped.
        const int lineKind = q.value(0).toInt();
        if (lineKind == LineKinds::code(LineKind::Deposit)) {
            const qint64 amount = Amount::fromVariant(q.value(2)).value_or(0);
            out->deposited = saturated(out->deposited, amount, false);
            out->depositedByKind[kind] = saturated(out->depositedByKind.value(kind), amount, false);
        } else if (lineKind == LineKinds::code(LineKind::Refund)) {
            const qint64 amount = Amount::fromVariant(q.value(3)).value_or(0);
            out->refunded = saturated(out->refunded, amount, false);
            out->refundedByKind[kind] = saturated(out->refundedByKind.value(kind), amount, false);
        }
    });
}

} // namespace ContractTotals
