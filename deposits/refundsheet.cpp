/*
 * Computes a refund sheet for one riz_seporde line: for each deposit kind, the contract's
 * deposits, its refunds dated before the line and those on the line's date, then the refunded and
 * remaining sums. readLine loads a line by ID. compute reads the contract's lines once and filters
 * them in memory for each group. In one transaction it then writes the line's account and bank
 * into every refund line it counted, recording their IDs. A line with no date returns at once,
 * unprinted, with nothing read or written.
 */
#include "refundsheet.h"

#include "amount.h"
#include "contractkey.h"
#include "database.h"
#include "filterbuilder.h"
#include "linestexts.h"
#include "recordset.h"

namespace {

const QString kTable = QStringLiteral("riz_seporde");
const QString kTooLarge = QStringLiteral("برگ استرداد: مبلغ «%1» در رديف «%2» از حد مجاز بزرگتر است");

// Uses the compiler's overflow builtin; returns false when a minus b does not fit in qint64.
bool subtract(qint64 a, qint64 b, qint64 *out)
{
    return !__builtin_sub_overflow(a, b, out);
}

// Adds the amount column of every visible row to the figure of its kind.
Status addByKind(const RecordSet &rows, const QString &amountField, qint64 RefundFigures::*figure,
                 std::array<RefundFigures, 6> &sheet)
{
    // Rows whose kind text is not one of the six deposit kinds are skipped and count in no figure.
    const int kind = rows.fieldIndex(QStringLiteral("tozihat"));
    const int amount = rows.fieldIndex(amountField);
    for (int r = 0; r < rows.count(); ++r) {
        const int k = LinesTexts::kDepositKinds.indexOf(rows.valueAt(r, kind).toString());
        if (k < 0)
            continue;
        // A null or unreadable amount counts as 0. A sum that overflows is refused, naming the
        // amount column and the kind's sheet label.
        const qint64 value = Amount::fromVariant(rows.valueAt(r, amount)).value_or(0);
        if (!Amount::add(sheet[k].*figure, value, &(sheet[k].*figure)))
            return Status::failure(kTooLarge.arg(amountField, LinesTexts::kSheetRows[k]));
    }
    return Status::success();
}

} // namespace

RefundLine RefundLine::current(const RecordSet &lines)
{
    RefundLine l;
    const QVariant id = lines.value(Schema::kKey);
    // A row with a null key gives id -1.
    l.id = id.isNull() ? -1 : id.toInt();
    l.date = lines.value(QStringLiteral("tarikh")).toString();
    l.contract = lines.value(QStringLiteral("gharardad")).toString();
    l.company = lines.value(QStringLiteral("onvan_sherkat")).toString();
    l.contractDate = lines.value(QStringLiteral("t_gharardad")).toString();
    l.budgetKind = lines.value(QStringLiteral("noe_seporde")).toString();
    l.account = lines.value(QStringLiteral("shoamre_hesab")).toString();
    l.bank = lines.value(QStringLiteral("bank")).toString();
    return l;
}

RefundSheet::RefundSheet(Database &db) : m_db(db) {}

Status RefundSheet::readLine(Database &db, int id, RefundLine *out)
{
    RecordSet rows(db, kTable);
    // The ID serves as both read condition and filter, so only the matching row is read; no row
    // gives a failure naming the ID.
    const QString filter = QStringLiteral("ID = ") + QString::number(id);
    if (Status st = rows.setReadCondition(filter); !st.ok())
        return st;
    if (Status st = rows.setFilter(filter); !st.ok())
        return st;
    if (Status st = rows.open(); !st.ok())
        return st;
    if (!rows.hasCurrent())
        return Status::failure(QStringLiteral("سطر %1 در جدول riz_seporde نيست").arg(id));
    *out = RefundLine::current(rows);
    return Status::success();
}

Status RefundSheet::compute(const RefundLine &line, RefundSheetData *out)
{
    RefundSheetData sheet;
    sheet.line = line;
    // Without a date the current and earlier refunds cannot be told apart, so the sheet is
    // returned empty and unprinted, and no line is written.
    if (line.date.isEmpty()) {
        *out = sheet;
        return Status::success();
    }
    const ContractKey key{line.contract, line.company, QString(), QString()};
    const QString refunds = key.linesFilter(LineKind::Refund);
    // Current refunds carry exactly the line's date and earlier ones a date that sorts before it,
    // so refunds dated after the line count in neither group.
    const QString currentFilter = refunds + QStringLiteral(" and tarikh = ") + FilterBuilder::quote(line.date);
    const QString earlierFilter = refunds + QStringLiteral(" and tarikh < ") + FilterBuilder::quote(line.date);

    // One read of the contract's lines (by its index); the three groups
    // are then told apart in memory, by the filter's own text order.
    RecordSet lines(m_db, kTable);
    if (Status st = lines.setReadCondition(key.contractFilter()); !st.ok())
        return st;
    if (Status st = lines.open(); !st.ok())
        return st;

    const QString refundAmount = LineKinds::amountField(LineKind::Refund);
    // Each group pairs a filter with the amount column to read and a pointer to the figure it adds
    // into; refunds read the refund column, deposits the deposit column.
    const struct
    {
        QString filter;
        QString amount;
        qint64 RefundFigures::*figure;
    } groups[] = {
        {currentFilter, refundAmount, &RefundFigures::current},
        {earlierFilter, refundAmount, &RefundFigures::earlier},
        {key.linesFilter(LineKind::Deposit), LineKinds::amountField(LineKind::Deposit), &RefundFigures::deposit},
    };
    for (const auto &g : groups) {
        // Each setFilter replaces the previous group's filter on the same record set.
        if (Status st = lines.setFilter(g.filter); !st.ok())
            return st;
        if (Status st = addByKind(lines, g.amount, g.figure, sheet.rows); !st.ok())
            return st;
    }
    for (int k = 0; k < int(sheet.rows.size()); ++k) {
        RefundFigures &f = sheet.rows[k];
        qint64 left = 0;
        // refunded = earlier + current and remaining = deposit − earlier − current: deposit 1000,
        // earlier 300 and current 200 give refunded 500 and remaining 500. Any overflow refuses
        // the sheet, naming the kind's row.
        if (!Amount::add(f.earlier, f.current, &f.refunded) || !subtract(f.deposit, f.earlier, &left)
            || !subtract(left, f.current, &f.remaining))
            return Status::failure(kTooLarge.arg(QStringLiteral("جمع"), LinesTexts::kSheetRows[k]));
    }

    // The account and bank go into every current and earlier refund line.
    Transaction tx(m_db);
    // The transaction opens only once every figure is computed, so a refused sum writes nothing.
    if (!tx.started().ok())
        return tx.started();
    // Current refund lines are written first, then earlier ones; deposit lines are left untouched.
    for (const QString &filter : {currentFilter, earlierFilter}) {
        if (Status st = lines.setFilter(filter); !st.ok())
            return st;
        for (int r = 0; r < lines.count(); ++r) {
            lines.setPosition(r);
            Status st = lines.setValue(QStringLiteral("shoamre_hesab"), line.account);
            if (st.ok())
                st = lines.setValue(QStringLiteral("bank"), line.bank);
            if (st.ok())
                st = lines.post();
            if (!st.ok()) {
                lines.cancel();
                return st;
            }
            // IDs of written lines are collected in the order they were posted.
            sheet.writtenLines << lines.value(Schema::kKey).toInt();
        }
    }
    // printed is set and *out filled only after the commit succeeds; on any failure *out keeps
    // what it held.
    if (Status st = tx.commit(); !st.ok())
        return st;
    sheet.printed = true;
    *out = sheet;
    return Status::success();
}
